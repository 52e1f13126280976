#include "hostinfo.h"

#include "processors.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "cpushare.h"
#include "loglines.h"
#include "outsidetext.h"



static void setline(char* line, const char* fmt, ...) __attribute__((format(SUITE_PRINTF, 2, 3)));
static void setline(char* line, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(line, infolinesize, fmt, ap);
    va_end(ap);
}

static void appendline(char* line, const char* fmt, ...) __attribute__((format(SUITE_PRINTF, 2, 3)));
static void appendline(char* line, const char* fmt, ...) {
    size_t len = strlen(line);
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(line + len, infolinesize - len, fmt, ap);
    va_end(ap);
}

void formatosline(const osversion& v, char* out, int size) {
    char name[80] = "";
    char build[20] = "";
    switch (v.platformid) {
    case platformwin32s:
        snprintf(name, sizeof name, " Windows 32s ");
        break;
    case platformwin9x:
        if (v.major == 4) {
            if (v.minor == 0) {
                snprintf(name, sizeof name, " Windows 95 ");
                if (v.csdversion[1] == 'B' || v.csdversion[1] == 'C') strcat(name, "OSR2 ");
                snprintf(build, sizeof build, loglines::infoversionbuild, int(v.build & 0xFFFF));
            } else if (v.minor == 10) {
                snprintf(name, sizeof name, " Windows 98 ");
                if (v.csdversion[1] == 'A') strcat(name, "SE ");
                snprintf(build, sizeof build, loglines::infoversionbuild, int(v.build & 0xFFFF));
            } else if (v.minor == 90) {
                snprintf(name, sizeof name, " Windows ME ");
                snprintf(build, sizeof build, " ");
            }
        }
        break;
    case platformnt:
        snprintf(name, sizeof name, " Windows NT ");
        snprintf(build, sizeof build, loglines::infoversionbuild, int(v.build));
        break;
    case platformlinux:
        snprintf(name, sizeof name, " %.64s ", v.sysname);
        snprintf(build, sizeof build, loglines::infoversionbuild, int(v.build));
        break;
    default:
        snprintf(name, sizeof name, " OS? ");
        break;
    }
    char tail[160];
    snprintf(tail, sizeof tail, "%s %.127s", build, v.csdversion);
    snprintf(out, size, loglines::infoversion, name, int(v.major), int(v.minor), tail);
}

const char* architecturetext(uint16_t architecture) {
    switch (architecture) {
    case 0xFFFF: return "  Unknown processor architecture, ";
    case 0: return "  Intel processor architecture, ";
    case 6: return "  IA64 processor architecture, ";
    case 9: return "  AMD64 processor architecture, ";
    default: return "  ";
    }
}

int megabytes(uintptr_t bytes) {
#if defined(__i386__)  // the 32-bit programs: in the x87 registers
    return int((long double)bytes * 0x1p-20L + 0.9L);
#else
    return int(double(bytes) * 0x1p-20 + 0.9);
#endif
}

static const char* featureword(int flag, const char* set, const char* clear) {
    return flag ? set : clear;
}

hostrecord buildinfolines(const hostinputs& in, infoform form) {
    hostrecord host;
    auto& infolines = host.lines;
    cpuidrecord& cpuident = host.cpu;
    const bool withavx = form == infoform::withavx;
    memset(infolines, 0, sizeof infolines);
    resetcpuident(&cpuident);

    formatosline(in.os, infolines[infoversion], infolinesize);
    setline(infolines[infoprocessors], "  ");
    setline(infolines[infofeatures], "  ");

    const uint32_t type = in.sys.processortype;
    if (type == 386 || type == 486) {
        setline(infolines[infocpu], loglines::infocputype, int(type));
    } else {
        readvendor(in.cpuid, &cpuident);
        cpuident.vendorcode = vendorcodeof(cpuident.vendor, cpuident.vendorcode);
        readfeatures(in.cpuid, &cpuident);
        cpuident.cpucount = int(in.sys.processors);
        char clock[32];
        snprintf(clock, sizeof clock, loglines::infoclock, in.clock());

        const char* arch = architecturetext(in.sys.architecture);
        setline(infolines[infoprocessors], "%s", arch);

        // The brand without its leading spaces, within its first 49 bytes.
        int skip = 0;
        while (skip < 49 && cpuident.brand[skip] == ' ') skip++;
        char brand[52] = "";
        if (skip < 49) snprintf(brand, sizeof brand, "%.*s", 49 - skip, cpuident.brand + skip);
        setline(infolines[infobrand], loglines::infomeasured, brand, clock);

        if (cpuident.cpucount == 1)
            appendline(infolines[infoprocessors], "%s", loglines::infoonecpu);
        else if (cpuident.cpucount > 1)
            appendline(infolines[infoprocessors], loglines::infocpus, cpuident.cpucount);
        // Bound to fewer processors than the system has online (a task's
        // affinity, a cgroup's CPU set): "2 CPUs, bound to processors 0-1 (2
        // of 16 online)", a long list cut short; a quota below the
        // processors: "13 CPUs, limited to 2.00 by the cgroup quota".
        const bool bound = !in.allowed.empty() && in.allowed.size() < in.online.size();
        const bool limited = in.quotaprocessors > 0 && in.quotaprocessors < cpuident.cpucount;
        char* line = infolines[infoprocessors];
        const size_t end = strlen(line);
        if ((bound || limited) && end > 0 && line[end - 1] == ' ') line[end - 1] = 0;
        if (bound) {
            std::string list = cpulisttext(in.allowed);
            if (list.size() > 40) list = list.substr(0, list.rfind(',', 40)) + ",...";
            appendline(line, loglines::infobound, list.c_str(), int(in.allowed.size()), int(in.online.size()));
        }
        if (limited) appendline(line, loglines::infoquota, in.quotaprocessors);

        applyfeaturerules(&cpuident, withavx);
        appendline(infolines[infofeatures], "%s", featureword(cpuident.hasmmx, loglines::infohasmmx, loglines::infonommx));
        appendline(infolines[infofeatures], "%s", featureword(cpuident.hassse, "Has SSE, ", "No SSE, "));
        appendline(infolines[infofeatures], "%s", featureword(cpuident.hassse2, "Has SSE2, ", "No SSE2, "));
        appendline(infolines[infofeatures], "%s", featureword(cpuident.hassse3, "Has SSE3, ", "No SSE3, "));
        if (withavx) appendline(infolines[infofeatures], "%s", featureword(cpuident.hasavx, "Has AVX, ", "No AVX, "));
        appendline(infolines[infofeatures], "%s", featureword(cpuident.has3dnow, "Has 3DNow, ", "No 3DNow,"));

        if (withavx)
            setline(infolines[infocpu], loglines::infocpucodesavx, cpuident.vendor,
                    cpuident.featuresecx, cpuident.featuresedx, cpuident.modelcode);
        else
            setline(infolines[infocpu], loglines::infocpucodes, cpuident.vendor,
                    cpuident.featuresedx, cpuident.modelcode);
    }

    setline(infolines[infomemory], loglines::infomemory, megabytes(in.mem.totalphys), megabytes(in.mem.availphys));
    setline(infolines[infovirtual], loglines::infovirtual, megabytes(in.mem.totalvirtual), megabytes(in.mem.availvirtual));
    setline(infolines[infohardware], "%s", loglines::infocpuidhead);
    setline(infolines[infosystem], "%s", loglines::infosystemhead);
    // The processor's vendor and name (a hypervisor sets them), the system's
    // name and version text come from outside: none may add a line.
    for (char* line : infolines) makeprintable(line);
    return host;
}

void gathersystem(hostinputs* in) {
    getversion(&in->os);
    getsysteminfo(&in->sys);
    getmemorystatus(&in->mem);
    in->cpuid = cpuidinstruction;
    in->clock = clockmhz;
    cpuquota quota;
    in->quotaprocessors = readcpuquota(&quota) ? quota.processors : 0;
    in->allowed = allowedprocessors();
    in->online = onlineprocessors();
}

hostrecord hostinfo(infoform form) {
    hostinputs in;
    gathersystem(&in);
    return buildinfolines(in, form);
}

void useloginfoheadings(hostrecord* host) {
    snprintf(host->lines[infohardware], infolinesize, "%s", loglines::infohardwarehead);
    snprintf(host->lines[infosystem], infolinesize, "%s", loglines::infowindowshead);
}
