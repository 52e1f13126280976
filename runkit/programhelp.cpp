#include "programhelp.h"

#include <cstdio>
#include <cstring>

#include "outsidetext.h"
#include "platform.h"
#include "textformat.h"

static const char* const helpwords[] = {"-h", "--help", "-help", "help", "-?", "/?", "/h", "/help"};

bool ishelpword(const char* word) {
    for (const char* w : helpwords)
        if (strcmp(word, w) == 0) return true;
    return false;
}

bool answerhelp(int argc, char** argv, const char* usage, const char* version) {
    if (argc < 2) return false;
    const char* a = argv[1];
    if (ishelpword(a)) {
        fputs(usage, stdout);
        return true;
    }
    if (strcmp(a, "--version") == 0) {
        printf("%s\n", version);
        return true;
    }
    return false;
}

const char* programname(const char* argv0, const char* fallback) {
    static char name[64];
    if (!argv0 || !*argv0) return fallback;
    const char* base = argv0;
    for (const char* p = argv0; *p; p++)
        if (*p == '/' || *p == '\\') base = p + 1;
    snprintf(name, sizeof name, "%s", base);
    const size_t n = strlen(name);
    if (n > 4 && strcmp(name + n - 4, ".exe") == 0) name[n - 4] = 0;
    makeprintable(name);  // the name it was started by may hold anything
    return name[0] ? name : fallback;
}

// text broken into lines before 80 columns, at its blanks.
static std::string wrapped(const std::string& text) {
    std::string out;
    size_t column = 0;
    for (size_t p = 0; p < text.size();) {
        size_t end = text.find(' ', p);
        if (end == std::string::npos) end = text.size();
        const size_t length = end - p;
        if (column > 0 && column + 1 + length > 79) {
            out += "\n";
            column = 0;
        } else if (column > 0) {
            out += " ";
            column++;
        }
        out.append(text, p, length);
        column += length;
        p = end < text.size() ? end + 1 : end;
    }
    return out;
}

std::string exitstatuswords(const char* failures, const char* wrong, const char* lacking, bool deviceerrors) {
    std::string words = textf("Exit status: 0 every row passed; 1 %s, or the log could not be opened or written (the run then "
                              "ends with \"Run ended on an error\"); 2 %s",
                              failures, wrong);
    if (lacking) words += textf("; 3 this machine lacks what the program measures (%s)", lacking);
    words += textf("; %s", stopstatuswords);
    if (deviceerrors) words += "; 255 a device error";
    return wrapped(words + ".") + "\n";
}
