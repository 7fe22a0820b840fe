/*
 * Keeps named text values in one small per-user file. A read loads the whole file, parses it into
 * a sorted map and picks one entry; a write loads the same map, changes one entry and replaces the
 * file whole, so damaged lines drop out at the next write. Nothing is cached between calls. Names
 * and values are checked both when parsed and before being written, so an accepted value reads
 * back as the same single line.
 */
#include "Platform/PlatformRegistry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "Platform/PlatformProcess.h"
#include "Platform/PlatformUser.h"

namespace tovi::platform {

namespace {

constexpr size_t c_maxFileBytes = 64 * 1024;
constexpr size_t c_maxNameBytes = 64;
constexpr const char* c_folderName = "/Tidewar Halvo";

bool isValidName(std::string_view name)
{
    if (name.empty() || name.size() > c_maxNameBytes)
        return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

// Bytes from 0x80 up pass, so UTF-8 text is allowed. The cast matters because a signed char would
// make them negative and so less than 0x20. An empty value passes too.
bool isValidValue(std::string_view value)
{
    for (char c : value)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    return true;
}

bool readRegistryFile(std::string& text)
{
    std::string path = registryFilePath();
    if (path.empty())
        return false;
    // O_NONBLOCK keeps the open from stalling on a FIFO; the S_ISREG test then turns it away.
    int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file < 0)
        return false;
    struct stat info = {};
    bool ok = ::fstat(file, &info) == 0 && S_ISREG(info.st_mode) && size_t(info.st_size) <= c_maxFileBytes;
    if (ok) {
        text.resize(size_t(info.st_size));
        size_t done = 0;
        while (done < text.size()) {
            ssize_t n = ::read(file, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += size_t(n);
        }
        // A file that shrank after fstat gives fewer bytes, so the unfilled tail is cut off.
        text.resize(done);
    }
    ::close(file);
    return ok;
}

// Each folder of the path, as on a fresh account even the data folder may be missing.
void makeFolders(const std::string& path)
{
    // For "/a/b" this makes "/a" at i = 2 and "/a/b" at i = 4; starting at 1 skips the root.
    // Results are ignored because a folder already there fails with EEXIST, and one that is still
    // missing makes the later write fail.
    for (size_t i = 1; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/')
            ::mkdir(path.substr(0, i).c_str(), 0700);
}

} // namespace

std::string registryFilePath()
{
    std::string documents = documentsFolder();
    if (documents.empty())
        return std::string();
    return documents + c_folderName + "/registry.cfg";
}

RegistryValues parseRegistryText(std::string_view text)
{
    RegistryValues values;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        start = end == std::string_view::npos ? text.size() : end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // The first '=' splits the line, so "A=b=c" gives the value "b=c".
        size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        std::string_view name = line.substr(0, equals);
        std::string_view value = line.substr(equals + 1);
        if (isValidName(name) && isValidValue(value))
            values[std::string(name)] = std::string(value);
    }
    return values;
}

std::string formatRegistryText(const RegistryValues& values)
{
    std::string text;
    for (const auto& [name, value] : values)
        text += name + "=" + value + "\n";
    return text;
}

bool readRegistryValue(const std::string& name, size_t maxBytes, std::string& value)
{
    std::string text;
    if (!readRegistryFile(text))
        return false;
    RegistryValues values = parseRegistryText(text);
    auto found = values.find(name);
    if (found == values.end())
        return false;
    value = found->second.substr(0, maxBytes);
    return true;
}

bool writeRegistryValue(const std::string& name, const std::string& value)
{
    if (!isValidName(name) || !isValidValue(value))
        return false;
    std::string documents = documentsFolder();
    if (documents.empty())
        return false;
    std::string text;
    // A missing file counts as an empty registry, so the first write creates it.
    RegistryValues values = readRegistryFile(text) ? parseRegistryText(text) : RegistryValues();
    values[name] = value;
    makeFolders(documents + c_folderName);
    return replaceFileContents(registryFilePath(), formatRegistryText(values), 0600);
}

} // namespace tovi::platform
