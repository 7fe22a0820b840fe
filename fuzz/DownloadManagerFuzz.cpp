// The download stream's reader fed arbitrary parts, with a download folder
// below a temporary user data folder (or none): whatever it writes must be a
// plain file right in "Downloads/<server>/", never a link, a folder or
// anything elsewhere. After each input the folder is emptied again. A read
// that fails makes the owner give the connection up: a new manager follows.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "Engine/Core/RefPtr.h"
#include "Engine/Io/BitStream.h"
#include "StreamPartsInput.h"
#include "TWMultiPlayer/DownloadManager.h"
#include "FuzzTarget.h"

using namespace tovi::kov2;
using namespace tovi::tw;
namespace fs = std::filesystem;

namespace {

constexpr const char* c_downloadServer = "127.0.0.1:14567";
constexpr const char* c_downloadFolder = "Downloads/127.0.0.1_14567";

using halvo::fuzz::require;

// Made once, removed at exit (the text outlives every exit handler).
const std::string& userData()
{
    static const std::string* root = [] {
        auto* pattern = new std::string((fs::temp_directory_path() / "halvo-download-fuzz-XXXXXX").string());
        require(::mkdtemp(pattern->data()) != nullptr, "no temporary folder");
        std::atexit([] {
            std::error_code error;
            fs::remove_all(userData(), error);
        });
        return pattern;
    }();
    return *root;
}

RefPtr<DownloadManager> freshDownloadManager(bool withFolder)
{
    RefPtr<DownloadManager> manager(new DownloadManager());
    manager->setConnection(7);
    if (withFolder)
        require(manager->setDownloadFolder(userData(), c_downloadServer), "download folder refused");
    return manager;
}

// Only plain files directly in the download folder; then the folder is emptied.
void checkAndEmpty()
{
    const fs::path root = userData();
    const fs::path folder = root / c_downloadFolder;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(root, error)) {
        const fs::path& path = entry.path();
        if (path == root / "Downloads" || path == folder)
            continue;
        require(path.parent_path() == folder, "something written outside the download folder");
        require(entry.is_regular_file() && !entry.is_symlink(), "not a plain file");
    }
    fs::remove_all(folder, error);
}

} // namespace

HALVO_FUZZ_TARGET(download_manager)(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    halvo::fuzz::registerGameEvents();
    const bool withFolder = (data[0] & halvo::fuzz::c_streamOption) != 0;
    RefPtr<DownloadManager> manager = freshDownloadManager(withFolder);
    size_t at = 1;
    while (at + 2 <= size) {
        size_t length = size_t(data[at]) | (size_t(data[at + 1]) << 8);
        at += 2;
        length = std::min(length, size - at);
        BitStream in(uint32_t(length) + 1);
        in.setData(data + at, uint32_t(length));
        in.seek(0);
        in.setMode(BitStream::c_modeRead);
        at += length;

        const bool read = manager->read(in);
        require(in.getBitPosition() <= in.getSizeInBits(), "read past the end of the part");
        require(!in.isError(), "the reader left the stream's error set");
        require(read == (manager->hasFailed() == 0), "a read's result and the failure state disagree");
        while (DownloadCompletion* done = manager->getNextCompletedDownload()) {
            std::unique_ptr<DownloadCompletion> owned(done);
            require(done->kind != DownloadManager::c_kindData || done->data != nullptr || done->size == 0,
                    "data without its buffer");
        }
        if (!read)
            manager = freshDownloadManager(withFolder);
    }
    checkAndEmpty();
    return 0;
}
