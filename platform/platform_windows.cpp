// The platform services on Windows, from the Windows services themselves:
// QueryPerformanceCounter, GetVersionExA, GetSystemInfo, GlobalMemoryStatus,
// VirtualAlloc, LockFileEx, the console control handler, CreateProcess.
#include <windows.h>
#include <conio.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform.h"
#include "windowstext.h"

static int64_t performancecounter() {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t.QuadPart;
}

int64_t monotonicnanoseconds() {
    static const int64_t frequency = perffrequency();
    const int64_t t = performancecounter();
    return t / frequency * 1000000000 + t % frequency * 1000000000 / frequency;
}

int64_t perfcounter() { return perfcountersource(); }

int64_t perffrequency() {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f.QuadPart;
}

void getversion(osversion* v) {
    memset(v, 0, sizeof *v);
    OSVERSIONINFOA info;
    memset(&info, 0, sizeof info);
    info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!GetVersionExA(&info)) return;
#pragma GCC diagnostic pop
    v->major = info.dwMajorVersion;
    v->minor = info.dwMinorVersion;
    v->build = info.dwBuildNumber;
    v->platformid = info.dwPlatformId;
    snprintf(v->csdversion, sizeof v->csdversion, "%s", info.szCSDVersion);
}

void getsysteminfo(systeminfo* s) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    s->architecture = info.wProcessorArchitecture;
    s->processortype = info.dwProcessorType;
    // The processors this process may run on, as on Linux: a run started
    // with an affinity (start /affinity, a job, taskset under Wine) counts
    // those alone.
    DWORD_PTR process = 0, system = 0;
    const int allowed = GetProcessAffinityMask(GetCurrentProcess(), &process, &system)
                            ? __builtin_popcountll(uint64_t(process))
                            : 0;
    s->processors = allowed > 0 ? DWORD(allowed) : info.dwNumberOfProcessors;
}

// The counts as GlobalMemoryStatus gives them: a 32-bit program, linked
// large-address aware, sees them saturate at 4 GiB - 1.
void getmemorystatus(memorystatus* m) {
    MEMORYSTATUS status;
    status.dwLength = sizeof status;
    GlobalMemoryStatus(&status);
    m->totalphys = status.dwTotalPhys;
    m->availphys = status.dwAvailPhys;
    m->totalvirtual = status.dwTotalVirtual;
    m->availvirtual = status.dwAvailVirtual;
}

void* alignedalloc(size_t alignment, size_t bytes) { return _aligned_malloc(bytes ? bytes : 1, alignment); }

void alignedfree(void* p) { _aligned_free(p); }

void* pagealloc(size_t bytes) {
    if (bytes == 0) bytes = 1;
    return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void pagefree(void* region, size_t) {
    if (region) VirtualFree(region, 0, MEM_RELEASE);
}

void guardstandarddescriptors() {
    for (int fd = 0; fd <= 2; fd++) {
        if (_get_osfhandle(fd) != -1) continue;
        FILE* stream = fd == 0 ? stdin : fd == 1 ? stdout : stderr;
        if (!freopen("NUL", fd == 0 ? "r" : "w", stream)) continue;
    }
}

// Windows has neither signal: such writes fail anyway.
void ignorewritesignals() {}

void dropconsole() {
    fflush(stdout);
    if (freopen("NUL", "w", stdout)) setvbuf(stdout, nullptr, _IONBF, 0);
    clearerr(stdout);
}

static bool consoleisterminal() { return _isatty(_fileno(stdout)) != 0; }

void lineconsole() {
    if (!consoleisterminal()) setvbuf(stdout, nullptr, _IONBF, 0);
}

void consolewriteraw(const char* text) {
    size_t left = strlen(text);
    while (left > 0) {
        const int n = _write(1, text, unsigned(left));
        if (n <= 0) return;
        text += n;
        left -= size_t(n);
    }
}

FILE* openlogfile(const char* name, char* reason, size_t reasonsize) {
    const DWORD attributes = GetFileAttributesA(name);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        snprintf(reason, reasonsize, "Is a directory");
        return nullptr;
    }
    const int fd = _open(name, _O_RDWR | _O_APPEND | _O_CREAT | _O_TEXT | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (fd < 0) {
        snprintf(reason, reasonsize, "%s", strerror(errno));
        return nullptr;
    }
    if (GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd))) != FILE_TYPE_DISK) {
        snprintf(reason, reasonsize, "not a regular file");
        _close(fd);
        return nullptr;
    }
    FILE* f = _fdopen(fd, "a+");
    if (!f) {
        snprintf(reason, reasonsize, "%s", strerror(errno));
        _close(fd);
    }
    return f;
}

static lockresult lockwith(FILE* f, DWORD flags) {
    const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)));
    if (h == INVALID_HANDLE_VALUE) return lockunsupported;
    OVERLAPPED at;
    memset(&at, 0, sizeof at);
    if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | flags, 0, MAXDWORD, MAXDWORD, &at)) return lockheld;
    const DWORD error = GetLastError();
    return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? lockbusy : lockunsupported;
}

lockresult trylockfile(FILE* f) { return lockwith(f, LOCKFILE_FAIL_IMMEDIATELY); }
lockresult waitlockfile(FILE* f) { return lockwith(f, 0); }

const int stopsignals[3] = {2, 21, 1};
// What the console control handlers reach, on a thread of their own that
// brings no argument of the program's: the run's stop handler, and the child
// in progress, which they wait for before this process ends.
static struct {
    void (*stophandler)(int);
    HANDLE runningchild;
} controlstate;

// Runs on the console's control thread. Ctrl-C and Ctrl-Break return at
// once, and the run stops after the row in progress. Closing the console
// ends the process when the handler returns: the handler waits a while for
// the run to write its end first.
static BOOL WINAPI oncontrol(DWORD event) {
    int sig;
    switch (event) {
    case CTRL_C_EVENT: sig = 2; break;
    case CTRL_BREAK_EVENT: sig = 21; break;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: sig = 1; break;
    default: return FALSE;
    }
    if (controlstate.stophandler) controlstate.stophandler(sig);
    if (sig == 1) Sleep(4000);
    return TRUE;
}

void catchstopsignals(void (*handler)(int sig)) {
    controlstate.stophandler = handler;
    SetConsoleCtrlHandler(oncontrol, TRUE);
}

void releasestopsignals() {
    SetConsoleCtrlHandler(oncontrol, FALSE);
    controlstate.stophandler = nullptr;
}

int stopexitstatus(int) { return int(0xC000013A); }  // STATUS_CONTROL_C_EXIT
const char stopstatuswords[] = "0xC000013A stopped by Ctrl-C, Ctrl-Break or closing the console";

void endbysignal(int sig) {
    fflush(nullptr);
    ExitProcess(UINT(stopexitstatus(sig)));
}

const char* signalname(int sig) {
    switch (sig) {
    case 2: return "SIGINT";
    case 21: return "SIGBREAK";
    case 1: return "SIGHUP";
    default: return "signal";
    }
}

void readkey() {
    if (_isatty(_fileno(stdin))) {
        (void)_getch();
        return;
    }
    unsigned char c;
    (void)!_read(0, &c, 1);
}

int threadprocessors() {
    DWORD_PTR process = 0, system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return 0;
    return __builtin_popcountll(uint64_t(process));
}

void systemerrortext(DWORD error, char* out, size_t size) {
    wchar_t text[512];
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                             sizeof text / sizeof text[0], nullptr);
    while (n > 0 && (text[n - 1] == L'\r' || text[n - 1] == L'\n' || text[n - 1] == L' ' || text[n - 1] == L'.')) n--;
    text[n] = 0;
    char words[400] = "";
    if (n) WideCharToMultiByte(CP_UTF8, 0, text, -1, words, sizeof words, nullptr, nullptr);
    snprintf(out, size, "%s (Windows error %lu)", words[0] ? words : "unknown error", error);
}

void appendargument(std::wstring* line, const std::wstring& arg) {
    if (!line->empty()) *line += L' ';
    *line += L'"';
    int slashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            slashes++;
            continue;
        }
        line->append(size_t(c == L'"' ? 2 * slashes + 1 : slashes), L'\\');
        slashes = 0;
        *line += c;
    }
    line->append(size_t(2 * slashes), L'\\');
    *line += L'"';
}

std::wstring widetext(const char* text) {
    const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::wstring w(size_t(n > 0 ? n : 1), L'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, text, -1, &w[0], n);
    w.resize(wcslen(w.c_str()));
    return w;
}

// While the child runs: Ctrl-C and Ctrl-Break reach it through the console
// both share, and it ends its row first, so this process waits for it.
// Closing the console ends this process when the handler returns: it waits
// a while for the child to write its end.
static BOOL WINAPI leavetochild(DWORD event) {
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        if (controlstate.runningchild) WaitForSingleObject(controlstate.runningchild, 4500);
    return TRUE;
}

void runbeside(const char* name, char* const argv[], childrun* r) {
    memset(r, 0, sizeof *r);
    // Wide-character calls throughout: a folder name outside the ANSI code
    // page stays what it is.
    std::wstring self(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, &self[0], DWORD(self.size()));
    self.resize(n < self.size() ? n : 0);
    const size_t slash = self.rfind(L'\\');
    if (slash == std::wstring::npos) {
        r->outcome = childnotfound;
        systemerrortext(n ? ERROR_PATH_NOT_FOUND : GetLastError(), r->reason, sizeof r->reason);
        return;
    }
    char shortname[64];
    snprintf(shortname, sizeof shortname, "%.59s.exe", name);  // a program file names its kind
    const std::wstring path = self.substr(0, slash + 1) + widetext(shortname);
    WideCharToMultiByte(CP_UTF8, 0, path.c_str(), -1, r->path, sizeof r->path, nullptr, nullptr);
    std::wstring line;
    appendargument(&line, path);
    for (int i = 1; argv[i]; i++) appendargument(&line, widetext(argv[i]));
    fflush(stdout);
    // The child lives in a job that ends with this process, however it ends.
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits;
        memset(&limits, 0, sizeof limits);
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }
    STARTUPINFOW startup;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    SetConsoleCtrlHandler(leavetochild, TRUE);
    if (!CreateProcessW(path.c_str(), &line[0], nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr, &startup,
                        &process)) {
        r->outcome = childnotstarted;
        systemerrortext(GetLastError(), r->reason, sizeof r->reason);
        SetConsoleCtrlHandler(leavetochild, FALSE);
        if (job) CloseHandle(job);
        return;
    }
    if (job) AssignProcessToJobObject(job, process.hProcess);
    controlstate.runningchild = process.hProcess;
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);
    DWORD status = 0;
    if (WaitForSingleObject(process.hProcess, INFINITE) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(process.hProcess, &status)) {
        r->outcome = childlost;
        systemerrortext(GetLastError(), r->reason, sizeof r->reason);
    } else {
        r->outcome = childexited;
        r->status = int(status);
    }
    controlstate.runningchild = nullptr;
    CloseHandle(process.hProcess);
    // The job stays open until this process ends: closing it is harmless now.
}

char** environmententries() { return _environ; }

void unsetenvironment(const char* name) {
    char entry[512];
    snprintf(entry, sizeof entry, "%s=", name);
    _putenv(entry);
}

void setenvironment(const char* name, const char* value) {
    char entry[1024];
    snprintf(entry, sizeof entry, "%s=%s", name, value);
    _putenv(entry);
}

// A driver's library is looked for beside the program and in the system's
// folders, never in the current folder or the PATH, where anyone's file
// could stand in for it. A Windows without those search flags (7 before its
// update of 2011) refuses them; it gets the plain search.
void* openlibrary(const char* name, char* error, size_t errorsize) {
    HMODULE library = LoadLibraryExA(name, nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (!library && GetLastError() == ERROR_INVALID_PARAMETER) library = LoadLibraryA(name);
    if (!library) {
        char words[300];
        systemerrortext(GetLastError(), words, sizeof words);
        snprintf(error, errorsize, "%s cannot be loaded: %s", name, words);
    }
    return reinterpret_cast<void*>(library);
}

void* libraryentry(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}
