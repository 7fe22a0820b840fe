#include "Platform/PlatformProcess.h"

#include "Platform/PlatformSafeFile.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace tovi::platform {

namespace {

volatile std::sig_atomic_t g_quitSignal = 0;
// The locked process-id file, open for the process's life.
int g_processIdFile = -1;

extern "C" void onQuitSignal(int) { g_quitSignal = 1; }

// The path of the running executable. The process takes the name of the
// file it executes, so the restarted program keeps its name only when
// started from the real path, not from "/proc/self/exe". That link stays
// the fallback: it still reaches the running file when the path is gone or
// now names another file (a rebuild).
std::string ownExecutablePath()
{
    constexpr const char* c_link = "/proc/self/exe";
    std::error_code failed;
    const std::filesystem::path real = std::filesystem::read_symlink(c_link, failed);
    struct stat running = {}, named = {};
    if (failed || ::stat(c_link, &running) != 0 || ::stat(real.c_str(), &named) != 0 ||
        running.st_dev != named.st_dev || running.st_ino != named.st_ino)
        return c_link;
    return real.string();
}

} // namespace

bool catchQuitSignals()
{
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted waits resume; the request is polled, not acted on here.
    action.sa_flags = SA_RESTART;
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    return sigaction(SIGINT, &action, nullptr) == 0 && sigaction(SIGTERM, &action, nullptr) == 0 &&
           sigaction(SIGHUP, &action, nullptr) == 0 && sigaction(SIGPIPE, &ignore, nullptr) == 0;
}

bool quitSignalReceived() { return g_quitSignal != 0; }

void clearQuitSignal() { g_quitSignal = 0; }

void markDescriptorsCloseOnExec()
{
    // The listing's own descriptor is among those marked; it closes anyway.
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", failed)) {
        const std::string name = entry.path().filename().string();
        char* end = nullptr;
        long fd = std::strtol(name.c_str(), &end, 10);
        if (end == name.c_str() || *end != '\0' || fd <= 2)
            continue;
        int flags = ::fcntl(int(fd), F_GETFD);
        if (flags >= 0)
            ::fcntl(int(fd), F_SETFD, flags | FD_CLOEXEC);
    }
}

bool reexecuteSelf(const std::vector<std::string>& arguments, std::string& error)
{
    if (arguments.empty()) {
        error = "no program name";
        return false;
    }
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    markDescriptorsCloseOnExec();
    std::fflush(nullptr);
    ::execv(ownExecutablePath().c_str(), argv.data());
    error = std::strerror(errno);
    return false;
}

bool setEnvironmentValue(const std::string& name, const std::string& value)
{
    return ::setenv(name.c_str(), value.c_str(), 1) == 0;
}

std::string takeEnvironmentValue(const std::string& name)
{
    const char* value = std::getenv(name.c_str());
    std::string taken = value != nullptr ? value : "";
    ::unsetenv(name.c_str());
    return taken;
}

std::string environmentValue(const std::string& name)
{
    const char* value = std::getenv(name.c_str());
    return value != nullptr ? value : "";
}

void exitProcess(int code)
{
    std::fflush(nullptr);
    std::_Exit(code);
}

bool replaceFileContents(const std::string& path, const std::string& content, unsigned mode)
{
    std::string base, name;
    splitBelowBase(path, base, name);
    return writeFileBelow(base, name, content, mode);
}

ProcessIdLock lockProcessIdFile(const std::string& path)
{
    std::string base, name;
    splitBelowBase(path, base, name);
    int fd = openOrCreateFileBelow(base, name, 0644);
    if (fd < 0)
        return ProcessIdLock::Failed;
    // The file this process holds already: a second lock would meet the first.
    struct stat held = {}, opened = {};
    if (g_processIdFile >= 0 && ::fstat(g_processIdFile, &held) == 0 && ::fstat(fd, &opened) == 0 &&
        held.st_dev == opened.st_dev && held.st_ino == opened.st_ino) {
        ::close(fd);
        return ProcessIdLock::Held;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        return busy ? ProcessIdLock::HeldByOther : ProcessIdLock::Failed;
    }
    if (g_processIdFile >= 0)
        ::close(g_processIdFile);
    g_processIdFile = fd;
    return ProcessIdLock::Held;
}

bool rewriteLockedProcessIdFile(const std::string& content)
{
    if (g_processIdFile < 0 || ::ftruncate(g_processIdFile, 0) != 0)
        return false;
    size_t done = 0;
    while (done < content.size()) {
        ssize_t n = ::pwrite(g_processIdFile, content.data() + done, content.size() - done, off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

std::string currentProgramName()
{
    FILE* file = std::fopen("/proc/self/cmdline", "rb");
    if (file == nullptr)
        return std::string();
    std::string name;
    for (int c = std::fgetc(file); c != EOF && c != '\0'; c = std::fgetc(file))
        name.push_back(char(c));
    std::fclose(file);
    return name;
}

bool setOwnerReadWrite(const std::string& path)
{
    std::string base, name;
    splitBelowBase(path, base, name);
    return addFileModeBelow(base, name, 0600);
}

bool openWebPage(const std::string& address)
{
    if (address.empty())
        return false;
    // "--" keeps an address that starts with "-" from being read as an option.
    std::string program = "xdg-open";
    std::string separator = "--";
    std::string argument = address;
    char* argv[] = {program.data(), separator.data(), argument.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, "xdg-open", nullptr, nullptr, argv, environ) != 0)
        return false;
    // The opener hands the page on and ends; reap it if it already has.
    waitpid(child, nullptr, WNOHANG);
    return true;
}

} // namespace tovi::platform
