#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "files.h"
#include "windowstext.h"

FILE* createnewfile(const std::string& path) {
    const int fd = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (fd < 0) return nullptr;
    FILE* f = _fdopen(fd, "wb");
    if (!f) {
        const int error = errno;
        _close(fd);
        _unlink(path.c_str());
        errno = error;
    }
    return f;
}

bool flushtodisk(FILE* f) { return fflush(f) == 0 && _commit(_fileno(f)) == 0; }

// The program's file in the folders of the PATH, never the current folder
// (which CreateProcess would search first).
static std::wstring frompath(const std::wstring& name) {
    const DWORD n = GetEnvironmentVariableW(L"PATH", nullptr, 0);
    if (n == 0) return L"";
    std::wstring path(n, L'\0');
    path.resize(GetEnvironmentVariableW(L"PATH", &path[0], n));
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find(L';', start);
        if (end == std::wstring::npos) end = path.size();
        std::wstring folder = path.substr(start, end - start);
        start = end + 1;
        if (folder.size() >= 2 && folder.front() == L'"' && folder.back() == L'"') folder = folder.substr(1, folder.size() - 2);
        if (folder.empty()) continue;
        if (folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
        const DWORD a = GetFileAttributesW((folder + name).c_str());
        if (a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY)) return folder + name;
    }
    return L"";
}

std::string runfrompath(const std::string& program, const std::vector<std::string>& args) {
    const std::wstring file = frompath(widetext((program + ".exe").c_str()));
    if (file.empty()) return "cannot start " + program + ": " + program + ".exe is not in any folder of the PATH";
    std::wstring line;
    appendargument(&line, file);
    for (const std::string& a : args) appendargument(&line, widetext(a.c_str()));
    STARTUPINFOW start = {};
    start.cb = sizeof start;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(file.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &process)) {
        char words[300];
        systemerrortext(GetLastError(), words, sizeof words);
        return "cannot start " + program + ": " + words;
    }
    CloseHandle(process.hThread);
    DWORD status = 1;
    if (WaitForSingleObject(process.hProcess, INFINITE) != WAIT_OBJECT_0 || !GetExitCodeProcess(process.hProcess, &status))
        status = 1;
    CloseHandle(process.hProcess);
    return status == 0 ? "" : program + " failed";
}

bool replacefile(const std::string& from, const std::string& to) {
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
    return false;
}

size_t folderlength(const std::string& path) {
    const size_t separator = path.find_last_of("/\\:");
    return separator == std::string::npos ? 0 : separator + 1;
}

std::string newtemporaryfolder(const std::string& prefix, std::string* error) {
    char folder[MAX_PATH + 1];
    const DWORD n = GetTempPathA(sizeof folder, folder);
    for (int attempt = 0; n > 0 && n < sizeof folder && attempt < 100; attempt++) {
        const std::string path = folder + prefix + "." + randomletters(6);
        if (CreateDirectoryA(path.c_str(), nullptr)) return path;
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    char words[300];
    systemerrortext(GetLastError(), words, sizeof words);
    *error = words;
    return "";
}

// A file's volume and index, which together name it (the C runtime's
// stat gives every file the index 0).
static bool fileidentity(const std::string& path, BY_HANDLE_FILE_INFORMATION* info) {
    const HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool ok = GetFileInformationByHandle(h, info) && !(info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    CloseHandle(h);
    return ok;
}

std::string regularfileidentity(const std::string& path) {
    BY_HANDLE_FILE_INFORMATION x;
    if (!fileidentity(path, &x)) return "";
    return std::to_string(x.dwVolumeSerialNumber) + ":" + std::to_string(x.nFileIndexHigh) + ":" + std::to_string(x.nFileIndexLow);
}

bool sameregularfile(const std::string& a, const std::string& b) {
    BY_HANDLE_FILE_INFORMATION x, y;
    return fileidentity(a, &x) && fileidentity(b, &y) && x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
           x.nFileIndexHigh == y.nFileIndexHigh && x.nFileIndexLow == y.nFileIndexLow;
}
