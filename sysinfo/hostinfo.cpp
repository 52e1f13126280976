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
    case 12: return "  ARM64 processor architecture, ";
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

// Line 5: the architecture and the processors, bound to fewer processors
// than the system has online (a task's affinity, a cgroup's CPU set): "2
// CPUs, bound to processors 0-1 (2 of 16 online)", a long list cut short; a
// quota below the processors: "13 CPUs, limited to 2.00 by the cgroup quota".
static void processorsline(const hostinputs& in, int cpucount, char* line) {
    setline(line, "%s", architecturetext(in.sys.architecture));
    if (cpucount == 1)
        appendline(line, "%s", loglines::infoonecpu);
    else if (cpucount > 1)
        appendline(line, loglines::infocpus, cpucount);
    const bool bound = !in.allowed.empty() && in.allowed.size() < in.online.size();
    const bool limited = in.quotaprocessors > 0 && in.quotaprocessors < cpucount;
    const size_t end = strlen(line);
    if ((bound || limited) && end > 0 && line[end - 1] == ' ') line[end - 1] = 0;
    if (bound) {
        std::string list = cpulisttext(in.allowed);
        if (list.size() > 40) list = list.substr(0, list.rfind(',', 40)) + ",...";
        appendline(line, loglines::infobound, list.c_str(), int(in.allowed.size()), int(in.online.size()));
    }
    if (limited) appendline(line, loglines::infoquota, in.quotaprocessors);
}

// The x86 processor's lines: CPUID's vendor, codes, brand and features.
static void x86lines(const hostinputs& in, infoform form, hostrecord& host) {
    auto& infolines = host.lines;
    cpuidrecord& cpuident = host.cpu;
    const bool withavx = form == infoform::withavx;
    readvendor(in.cpuid, &cpuident);
    cpuident.vendorcode = vendorcodeof(cpuident.vendor, cpuident.vendorcode);
    readfeatures(in.cpuid, &cpuident);
    cpuident.cpucount = int(in.sys.processors);
    char clock[32];
    snprintf(clock, sizeof clock, loglines::infoclock, in.clock());

    // The brand without its leading spaces, within its first 49 bytes.
    int skip = 0;
    while (skip < 49 && cpuident.brand[skip] == ' ') skip++;
    char brand[52] = "";
    if (skip < 49) snprintf(brand, sizeof brand, "%.*s", 49 - skip, cpuident.brand + skip);
    setline(infolines[infobrand], loglines::infomeasured, brand, clock);
    processorsline(in, cpuident.cpucount, infolines[infoprocessors]);

    applyfeaturerules(&cpuident, withavx);
    appendline(infolines[infofeatures], "%s", featureword(cpuident.hasmmx, loglines::infohasmmx, loglines::infonommx));
    appendline(infolines[infofeatures], "%s", featureword(cpuident.hassse, "Has SSE, ", "No SSE, "));
    appendline(infolines[infofeatures], "%s", featureword(cpuident.hassse2, "Has SSE2, ", "No SSE2, "));
    appendline(infolines[infofeatures], "%s", featureword(cpuident.hassse3, "Has SSE3, ", "No SSE3, "));
    if (withavx) appendline(infolines[infofeatures], "%s", featureword(cpuident.hasavx, "Has AVX, ", "No AVX, "));
    appendline(infolines[infofeatures], "%s", featureword(cpuident.has3dnow, "Has 3DNow, ", "No 3DNow,"));

    if (withavx)
        setline(infolines[infocpu], loglines::infocpucodesavx, cpuident.vendor, cpuident.featuresecx, cpuident.featuresedx,
                cpuident.modelcode);
    else
        setline(infolines[infocpu], loglines::infocpucodes, cpuident.vendor, cpuident.featuresedx, cpuident.modelcode);
}

// The AArch64 processor's lines, in the same places: the implementer, MIDR
// and the kernel's feature words, the core's name with the measured clock,
// the features by name with SVE's vector length. One form for every build.
static void armlines(const hostinputs& in, hostrecord& host) {
    auto& infolines = host.lines;
    cpuidrecord& cpuident = host.cpu;
    const armidentity& id = in.arm;
    snprintf(cpuident.vendor, sizeof cpuident.vendor, "%s", armimplementer(id.midr).c_str());
    const std::string core = id.midr ? armcorename(id.midr) : "";
    snprintf(cpuident.brand, sizeof cpuident.brand, "%s", core.c_str());
    cpuident.cpucount = int(in.sys.processors);
    char clock[32];
    snprintf(clock, sizeof clock, loglines::infoclock, in.clock());
    setline(infolines[infocpu], loglines::infoarmcpu, armimplementer(id.midr).c_str(), id.midr, unsigned(id.hwcap & 0xFFFFFFFF),
            unsigned(id.hwcap2 & 0xFFFFFFFF));
    setline(infolines[infobrand], loglines::infomeasured, cpuident.brand, clock);
    setline(infolines[infofeatures], loglines::infoarmfeatures, armfeaturewords(id).c_str());
    processorsline(in, cpuident.cpucount, infolines[infoprocessors]);
    setline(infolines[infohardware], "%s", loglines::infoarmhead);
}

hostrecord buildinfolines(const hostinputs& in, infoform form) {
    hostrecord host;
    auto& infolines = host.lines;
    memset(infolines, 0, sizeof infolines);
    resetcpuident(&host.cpu);

    formatosline(in.os, infolines[infoversion], infolinesize);
    setline(infolines[infoprocessors], "  ");
    setline(infolines[infofeatures], "  ");
    // x86's heading; the AArch64 lines put their own.
    setline(infolines[infohardware], "%s", loglines::infocpuidhead);

    const uint32_t type = in.sys.processortype;
    if (in.isarm)
        armlines(in, host);
    else if (type == 386 || type == 486)
        setline(infolines[infocpu], loglines::infocputype, int(type));
    else
        x86lines(in, form, host);

    setline(infolines[infomemory], loglines::infomemory, megabytes(in.mem.totalphys), megabytes(in.mem.availphys));
    setline(infolines[infovirtual], loglines::infovirtual, megabytes(in.mem.totalvirtual), megabytes(in.mem.availvirtual));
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
    in->isarm = in->sys.architecture == 12;
    if (in->isarm) in->arm = armidentityofthismachine();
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
