#include "armident.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "loglines.h"
#include "textformat.h"

uint32_t midrofsysfs(const char* text) {
    char* end = nullptr;
    const unsigned long long v = strtoull(text, &end, 16);
    if (end == text || v == 0 || v > 0xFFFFFFFFull) return 0;
    return uint32_t(v);
}

// The value of the first "name : value" line of text, a number in any base
// strtoul reads (cpuinfo gives "0x41" and "1"); -1 where there is none.
static long cpuinfofield(const std::string& text, const char* name) {
    const size_t len = strlen(name);
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (line.compare(0, len, name) == 0) {
            const size_t colon = line.find(':', len);
            if (colon != std::string::npos && line.find_first_not_of(" \t", len) == colon) {
                const char* v = line.c_str() + colon + 1;
                char* stop = nullptr;
                const long n = strtol(v, &stop, 0);
                return stop == v || n < 0 ? -1 : n;
            }
        }
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return -1;
}

uint32_t midrofcpuinfo(const std::string& text) {
    const long implementer = cpuinfofield(text, "CPU implementer"), part = cpuinfofield(text, "CPU part");
    if (implementer <= 0 || implementer > 0xFF || part < 0 || part > 0xFFF) return 0;
    const long variant = cpuinfofield(text, "CPU variant"), revision = cpuinfofield(text, "CPU revision");
    return uint32_t(implementer) << 24 | uint32_t(variant >= 0 && variant <= 0xF ? variant : 0) << 20 | 0xFu << 16 |
           uint32_t(part) << 4 | uint32_t(revision >= 0 && revision <= 0xF ? revision : 0);
}

std::string armimplementer(uint32_t midr) {
    switch (midr >> 24) {
    case 0x41: return "ARM";
    case 0x42: return "Broadcom";
    case 0x43: return "Cavium";
    case 0x46: return "Fujitsu";
    case 0x48: return "HiSilicon";
    case 0x4E: return "NVIDIA";
    case 0x50: return "APM";
    case 0x51: return "Qualcomm";
    case 0x61: return "Apple";
    case 0xC0: return "Ampere";
    case 0x00: return "unknown";
    default: return textf("implementer 0x%02X", unsigned(midr >> 24));
    }
}

std::string armcorename(uint32_t midr) {
    struct core {
        uint32_t implementer, part;
        const char* name;
    };
    static const core cores[] = {
        {0x41, 0xD03, "Cortex-A53"},  {0x41, 0xD07, "Cortex-A57"},  {0x41, 0xD08, "Cortex-A72"},
        {0x41, 0xD0B, "Cortex-A76"},  {0x41, 0xD0C, "Neoverse N1"}, {0x41, 0xD40, "Neoverse V1"},
        {0x41, 0xD49, "Neoverse N2"}, {0x41, 0xD4F, "Neoverse V2"}, {0x41, 0xD8E, "Neoverse N3"},
        {0x41, 0xD84, "Neoverse V3"}, {0x46, 0x001, "A64FX"},       {0x48, 0xD01, "TaiShan v110"},
        {0x4E, 0x004, "Carmel"},      {0xC0, 0xAC3, "Ampere-1"},    {0xC0, 0xAC4, "Ampere-1a"},
        {0x50, 0x000, "X-Gene"},      {0x43, 0x0AF, "ThunderX2"},
    };
    const uint32_t implementer = midr >> 24, part = (midr >> 4) & 0xFFF;
    std::string name = textf("part 0x%03X", unsigned(part));
    for (const core& c : cores)
        if (c.implementer == implementer && c.part == part) name = c.name;
    return name + textf(" r%up%u", unsigned((midr >> 20) & 0xF), unsigned(midr & 0xF));
}

std::string cachewords(const std::vector<cacheentry>& caches) {
    std::string words;
    for (const cacheentry& c : caches) {
        const char* kind = c.type == "Data" ? "d" : c.type == "Instruction" ? "i" : "";
        words += textf("%sL%.4s%s %.16s", words.empty() ? "" : ", ", c.level.c_str(), kind, c.size.c_str());
    }
    return words;
}

std::string armfeaturewords(const armidentity& id) {
    auto word = [](bool has, const char* name) { return textf("%s %s, ", has ? "Has" : "No", name); };
    std::string text = word(id.hwcap & hwcapfp, "FP") + word(id.hwcap & hwcapasimd, "ASIMD") +
                       word(id.hwcap & hwcapsve, "SVE") + word(id.hwcap2 & hwcap2sve2, "SVE2");
    if (id.svebytes > 0)
        text += textf(loglines::infosvelength, id.svebytes * 8);
    else
        text += "no SVE vectors";
    if (!id.caches.empty()) text += "; caches " + id.caches;
    return text;
}
