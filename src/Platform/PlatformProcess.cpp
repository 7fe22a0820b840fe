#include "Platform/PlatformProcess.h"

#include "Platform/PlatformSafeFile.h"

#include <fcntl.h>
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

extern "C" void onQuitSignal(int) { g_quitSignal = 1; }

} // namespace

bool catchQuitSignals()
{
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted waits resume; the request is polled, not acted on here.
    action.sa_flags = SA_RESTART;
    return sigaction(SIGINT, &action, nullptr) == 0 && sigaction(SIGTERM, &action, nullptr) == 0;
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
    ::execv("/proc/self/exe", argv.data());
    error = std::strerror(errno);
    return false;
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

bool setOwnerReadWrite(const std::string& path)
{
    std::string base, name;
    splitBelowBase(path, base, name);
    return setFileModeBelow(base, name, 0600);
}

} // namespace tovi::platform
