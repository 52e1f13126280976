#include "programhelp.h"

#include <cstdio>
#include <cstring>

#include "outsidetext.h"
#include "platform.h"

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

// Appends text to out at column *column, breaking lines before 80 columns.
static void wrapped(char* out, size_t size, int* column, const char* text) {
    for (const char* p = text; *p;) {
        const char* end = p;
        while (*end && *end != ' ') end++;
        const int length = int(end - p);
        size_t at = strlen(out);
        if (*column > 0 && *column + 1 + length > 79) {
            snprintf(out + at, size - at, "\n");
            *column = 0;
        } else if (*column > 0) {
            snprintf(out + at, size - at, " ");
            (*column)++;
        }
        at = strlen(out);
        snprintf(out + at, size - at, "%.*s", length, p);
        *column += length;
        p = *end ? end + 1 : end;
    }
}

const char* exitstatuswords(const char* failures, const char* wrong, const char* lacking, bool deviceerrors) {
    static char text[1200];
    char words[1000];
    int n = snprintf(words, sizeof words,
                     "Exit status: 0 every row passed; 1 %s, or the log could not be opened or written (the run then "
                     "ends with \"Run ended on an error\"); 2 %s",
                     failures, wrong);
    if (lacking) n += snprintf(words + n, sizeof words - n, "; 3 this machine lacks what the program measures (%s)", lacking);
    n += snprintf(words + n, sizeof words - n, "; %s", stopstatuswords);
    if (deviceerrors) snprintf(words + n, sizeof words - n, "; 255 a device error");
    strncat(words, ".", sizeof words - strlen(words) - 1);
    text[0] = 0;
    int column = 0;
    wrapped(text, sizeof text, &column, words);
    const size_t at = strlen(text);
    snprintf(text + at, sizeof text - at, "\n");
    return text;
}
