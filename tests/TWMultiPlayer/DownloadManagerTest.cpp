// The download stream: items and blocks on the sender, the window and
// resends, in-order assembly on the receiver, completion records, and what
// a hostile peer cannot make it write.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Io/BitStream.h"
#include "TWMultiPlayer/DownloadManager.h"
#include "support/DiskFiles.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::tw;
using halvo::test::MessageCapture;
using halvo::test::TempDir;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;
// The address given to setDownloadFolder, and the folder the manager makes of it below the user
// data path: the colon becomes an underscore. The two must change together.
constexpr const char* c_server = "127.0.0.1:14567";
constexpr const char* c_folder = "Downloads/127.0.0.1_14567";

// An item in readable form. The opening item of a transfer carries kind, total size and, for a
// file, its name as payload. The items after it have first false and carry only bytes.
struct Item {
    bool first = false;
    uint32_t kind = 0;
    uint32_t total = 0;
    std::string payload;
};

// One written packet: the raw bytes for the receiver, the status that handlePacketStatus wants
// back later, and the decoded items for the checks. With bytes at 0, index and items keep their
// defaults and mean nothing.
struct Part {
    uint32_t bytes = 0;
    PacketStatus status;
    Bytes data;
    uint32_t index = 0;
    std::vector<Item> items;
};

// Lets the manager write one packet, then decodes it from the same stream. The block starts with 8
// bits of item count and 5 bits of block index, so an index is 0 to 31.
Part writePart(DownloadManager& manager, uint32_t capacity = 1024)
{
    BitStream stream(capacity);
    Part part;
    part.bytes = manager.write(stream, part.status, 0);
    // Copied before the stream is rewound and read, so that readPart can hand the receiver exactly
    // what was written.
    part.data.assign(stream.getData(), stream.getData() + stream.getSizeInBytes());
    if (part.bytes == 0)
        return part;
    stream.seek(0);
    stream.setMode(BitStream::c_modeRead);
    const uint32_t count = stream.readUInt(8);
    part.index = stream.readUInt(5);
    for (uint32_t i = 0; i < count; ++i) {
        DownloadItem item;
        EXPECT_TRUE(item.deserialize(stream));
        // The payload is counted, not terminated: building the string from its length keeps zero
        // bytes inside the data.
        part.items.push_back({!item.continuation, item.kind, item.totalSize,
                              std::string(reinterpret_cast<const char*>(item.payload), item.length)});
    }
    return part;
}

// A block as a peer writes it.
Bytes wire(uint32_t index, const std::vector<Item>& items)
{
    // Room for the largest block a test builds: 255 items of 255 bytes are 65025 bytes of payload,
    // and the rest is left for the headers.
    BitStream stream(70000);
    stream.writeUInt(uint32_t(items.size()), 8);
    // Five bits hold 0 to 31, so callers with a running block number pass it modulo 32.
    stream.writeUInt(index, 5);
    for (const Item& source : items) {
        DownloadItem item;
        item.continuation = !source.first;
        item.kind = source.kind;
        item.totalSize = source.total;
        // The length travels as one byte, so a payload may have at most 255 bytes.
        item.length = uint8_t(source.payload.size());
        std::memcpy(item.payload, source.payload.data(), source.payload.size());
        EXPECT_TRUE(item.serialize(stream));
    }
    return Bytes(stream.getData(), stream.getData() + stream.getSizeInBytes());
}

// Feeds one block to the manager and returns its verdict. The stream must be free of errors even
// when the block is refused, so the manager has to notice a short block before it reads past the
// end.
bool readPart(DownloadManager& manager, const Bytes& data)
{
    BitStream stream(uint32_t(data.size()) + 8);
    stream.setData(data.data(), uint32_t(data.size()));
    stream.seek(0);
    stream.setMode(BitStream::c_modeRead);
    const bool read = manager.read(stream);
    EXPECT_FALSE(stream.isError());
    return read;
}

// Byte i is seed + 7 * i modulo 256. As 7 is odd, the values repeat only after 256 bytes, so a
// lost, doubled or swapped 128-byte piece shows up in a comparison.
std::string pattern(size_t size, char seed = 0)
{
    std::string text(size, '\0');
    for (size_t i = 0; i < size; ++i)
        text[i] = char(seed + char(i * 7));
    return text;
}

// A file that does not exist reads as an empty string. Where an empty file is expected, check its
// size or its presence instead.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every path below the folder that is not a folder.
std::vector<std::string> filesBelow(const std::string& root)
{
    // The iterator does not descend into linked folders, and is_directory follows links. The extra
    // is_symlink test keeps a link to a folder in the list.
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (!entry.is_directory() || entry.is_symlink())
            files.push_back(entry.path().lexically_relative(root).string());
    // Folder iteration has no fixed order; sorting allows a comparison with a literal list.
    std::sort(files.begin(), files.end());
    return files;
}

// Two managers with no network between them. A test carries each packet over by hand and tells the
// sender its fate, 1 for arrived and 0 for lost, and so can drop, swap or repeat blocks at will.
struct DownloadTest : ::testing::Test {
    DownloadTest()
    {
        registerGameEventTypes();
        sender->setConnection(1);
        receiver->setConnection(2);
        EXPECT_TRUE(receiver->setDownloadFolder(userData.path(), c_server));
    }
    // Takes the next completion record, if there is one, and owns it; null means no transfer has
    // completed since the last call.
    std::unique_ptr<DownloadCompletion> completed()
    {
        return std::unique_ptr<DownloadCompletion>(receiver->getNextCompletedDownload());
    }

    // Members are destroyed in reverse order, so both managers are released before the temporary
    // folder and the message capture go.
    MessageCapture capture;
    TempDir userData;
    RefPtr<DownloadManager> sender{new DownloadManager()};
    RefPtr<DownloadManager> receiver{new DownloadManager()};
};

} // namespace

// An idle sender does not even write an item count of zero. Reporting its untouched status as lost
// must not bring a resend into being.
TEST_F(DownloadTest, NothingQueuedWritesNothing)
{
    BitStream stream(64);
    PacketStatus status;
    EXPECT_EQ(sender->write(stream, status, 0), 0u);
    EXPECT_EQ(stream.getSizeInBits(), 0u);
    sender->handlePacketStatus(status, 0);
    EXPECT_EQ(sender->getResendBlocks(), 0u);
    EXPECT_EQ(receiver->getNextCompletedDownload(), nullptr);
}

TEST_F(DownloadTest, AFileOf300BytesGoesAsItsNameThen128And128And44)
{
    TempDir game;
    game.writeFile("Crate.dds", pattern(300));
    halvo::test::DiskFileManager files;
    // The queued name is relative, so the file has to be found from the working folder.
    halvo::test::WorkingFolder folder(game.path());
    ASSERT_TRUE(sender->queueFile(DownloadManager::c_kindTexture, "Crate.dds"));
    Part part = writePart(*sender);
    EXPECT_EQ(part.index, 0u);
    ASSERT_EQ(part.items.size(), 4u);
    EXPECT_TRUE(part.items[0].first);
    EXPECT_EQ(part.items[0].kind, 0u);
    EXPECT_EQ(part.items[0].total, 300u);
    EXPECT_EQ(part.items[0].payload, "Crate.dds");
    EXPECT_EQ(part.items[1].payload.size(), 128u);
    EXPECT_EQ(part.items[2].payload.size(), 128u);
    EXPECT_EQ(part.items[3].payload.size(), 44u);
    EXPECT_FALSE(part.items[3].first);
    // The status carries the item count as well, in an 8-bit field of downloadInfo.
    EXPECT_EQ(PacketStatus::field(part.status.downloadInfo, PacketStatus::c_downloadCountShift, 8), 4u);
    EXPECT_EQ(sender->getQueuedTransfers(), 0u);
    EXPECT_TRUE(capture.contains(DTDebug, "Should read file Crate.dds"));
    EXPECT_TRUE(capture.contains(DTDebug, "Read file of size300"));

    ASSERT_TRUE(readPart(*receiver, part.data));
    std::unique_ptr<DownloadCompletion> done = completed();
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->kind, 0u);
    EXPECT_STREQ(done->fileName, "Crate.dds");
    EXPECT_EQ(readFile(fs::path(userData.path()) / c_folder / "Crate.dds"), pattern(300));
    EXPECT_TRUE(capture.contains(DTDebug, "download complete 300 bytes received"));
    EXPECT_EQ(receiver->getBytesAccepted(), 300u);

    // The same name again is not written over.
    ASSERT_TRUE(sender->queueFile(DownloadManager::c_kindTexture, "Crate.dds"));
    // The sender opens the file when it writes, not when it is queued, so this transfer carries
    // the new 10 bytes. The receiver still accepts the block, but makes no completion record and
    // leaves the first file alone.
    game.writeFile("Crate.dds", pattern(10, 'x'));
    ASSERT_TRUE(readPart(*receiver, writePart(*sender).data));
    EXPECT_EQ(completed(), nullptr);
    EXPECT_TRUE(capture.contains(DTWarning, std::string("Failed to create file ") + c_folder + "/Crate.dds!"));
    EXPECT_EQ(readFile(fs::path(userData.path()) / c_folder / "Crate.dds"), pattern(300));
}

TEST_F(DownloadTest, DataTransfersHandTheirBufferOverAndWriteNoFile)
{
    const std::string data = pattern(1000, 3);
    ASSERT_TRUE(sender->queueData(data.data(), uint32_t(data.size())));
    EXPECT_FALSE(sender->queueData(nullptr, 5));
    EXPECT_FALSE(sender->queueData(data.data(), 0));
    // The limit of 20 packets keeps a sender that makes no progress from looping forever.
    for (int packet = 0; packet < 20 && sender->getQueuedTransfers() > 0; ++packet) {
        Part part = writePart(*sender, 200);
        ASSERT_GT(part.bytes, 0u);
        EXPECT_LE(part.data.size(), 200u);
        ASSERT_TRUE(readPart(*receiver, part.data));
        sender->handlePacketStatus(part.status, 1);
    }
    std::unique_ptr<DownloadCompletion> done = completed();
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->kind, DownloadManager::c_kindData);
    ASSERT_EQ(done->size, 1000u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(done->data.get()), done->size), data);
    // Neither setDownloadFolder nor a data transfer creates the folder on disk.
    EXPECT_FALSE(fs::exists(fs::path(userData.path()) / "Downloads"));
}

TEST_F(DownloadTest, FourteenUnconfirmedBlocksStopNewOnesButNotResends)
{
    const std::string data = pattern(5000);
    ASSERT_TRUE(sender->queueData(data.data(), uint32_t(data.size())));
    std::vector<Part> sent;
    // 15 packets of 40 bytes could carry at most 600 of the 5000 bytes, so the missing 15th block
    // is due to the window and not to a lack of data.
    for (int i = 0; i < 15; ++i) {
        Part part = writePart(*sender, 40);
        if (part.bytes > 0)
            sent.push_back(part);
    }
    ASSERT_EQ(sent.size(), 14u);
    for (uint32_t i = 0; i < 14; ++i)
        EXPECT_EQ(sent[i].index, i);
    // A resend keeps its index and its bytes and goes out although the window is full. Once it is
    // out, the next write again gives nothing.
    sender->handlePacketStatus(sent[0].status, 0);
    Part again = writePart(*sender, 40);
    EXPECT_EQ(again.index, 0u);
    EXPECT_EQ(again.data, sent[0].data);
    EXPECT_EQ(writePart(*sender, 40).bytes, 0u);
    // Block 0 arrives now; block 1 was lost: the new block keeps its own index.
    for (uint32_t i = 1; i < 14; ++i)
        sender->handlePacketStatus(sent[i].status, i == 1 ? 0 : 1);
    sender->handlePacketStatus(again.status, 1);
    // Blocks 2 to 13 have been confirmed too, but the last confirmed index stops before the gap at
    // block 1.
    EXPECT_EQ(sender->getLastConfirmedIndex(), 0u);
    EXPECT_EQ(writePart(*sender, 40).index, 1u); // the resend first
    Part fresh = writePart(*sender, 40);
    EXPECT_EQ(fresh.index, 14u);
}

TEST_F(DownloadTest, ALostBlockGoesAgainWholeOrWaitsForAPacketItFits)
{
    const std::string data = pattern(600);
    ASSERT_TRUE(sender->queueData(data.data(), uint32_t(data.size())));
    Part whole = writePart(*sender, 400);
    ASSERT_GT(whole.items.size(), 2u);
    // The lost block holds more than two items, yet it is not split to suit a smaller packet. It
    // stays queued as one resend until a packet has room for all of it.
    sender->handlePacketStatus(whole.status, 0);
    EXPECT_EQ(writePart(*sender, 100).bytes, 0u); // does not fit: nothing is cut off
    EXPECT_EQ(sender->getResendBlocks(), 1u);
    Part again = writePart(*sender, 400);
    EXPECT_EQ(again.data, whole.data);
    // The receiver gets it all.
    ASSERT_TRUE(readPart(*receiver, again.data));
    Part rest = writePart(*sender, 400);
    // The attempt that did not fit used up no index.
    EXPECT_EQ(rest.index, 1u);
    ASSERT_TRUE(readPart(*receiver, rest.data));
    std::unique_ptr<DownloadCompletion> done = completed();
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(done->data.get()), done->size), data);
}

TEST_F(DownloadTest, BlocksWaitForTheirPredecessorAndIndexesWrap)
{
    const std::string data = pattern(3000);
    ASSERT_TRUE(sender->queueData(data.data(), uint32_t(data.size())));
    std::vector<Part> parts;
    // Each block is confirmed at once, so the window never fills. 3000 bytes in packets of at most
    // 60 need 50 blocks or more, enough to pass index 31.
    while (sender->getQueuedTransfers() > 0) {
        parts.push_back(writePart(*sender, 60));
        sender->handlePacketStatus(parts.back().status, 1);
    }
    ASSERT_GT(parts.size(), 33u);
    EXPECT_EQ(parts[31].index, 31u);
    EXPECT_EQ(parts[32].index, 0u); // the 33rd block
    // Block 5 now comes before block 4. The receiver must hold it back and take both, in order,
    // when block 4 arrives.
    std::swap(parts[4], parts[5]);
    for (size_t i = 0; i < parts.size(); ++i) {
        ASSERT_TRUE(readPart(*receiver, parts[i].data)) << i;
        if (i == 4) {
            EXPECT_EQ(receiver->getReceiveCounter(), 4u); // block 5 waits for block 4
        }
    }
    std::unique_ptr<DownloadCompletion> done = completed();
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(done->data.get()), done->size), data);

    // A late duplicate is dropped, not taken for the block 32 later.
    const Part& late = parts[parts.size() - 2];
    // This block is two behind the next one expected. Counted forward modulo 32 that is 30 ahead,
    // more than the 14 blocks a sender may have open, so it can only be an old one.
    ASSERT_TRUE(readPart(*receiver, late.data));
    EXPECT_TRUE(capture.contains(DTWarning, "THIS MUST BE A RESENT INDEX 30 index " + std::to_string(late.index)));
    EXPECT_EQ(receiver->hasFailed(), 0);
    // A block at the next expected index shows that the duplicate did not move the counter. The
    // counter itself runs on past 31, hence the modulo.
    ASSERT_TRUE(readPart(*receiver, wire(receiver->getReceiveCounter() % 32, {{true, 3, 1, ""}, {false, 0, 0, "z"}})));
    std::unique_ptr<DownloadCompletion> next = completed();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->size, 1u);
}

TEST_F(DownloadTest, HostilePeersWriteNothingOutsideTheDownloadFolder)
{
    TempDir outside;
    outside.writeFile("target.dds", "mine");
    const fs::path folder = fs::path(userData.path()) / c_folder;
    fs::create_directories(folder);
    fs::create_symlink(fs::path(outside.path()) / "target.dds", folder / "evil.dds");

    // What read returns, and whether a completion record follows. A bad name costs only its own
    // file and the stream goes on; a bad size fails the whole connection.
    struct Case {
        const char* what;
        std::vector<Item> items;
        bool read;
        bool completes;
    };
    const std::string five = std::string(5, 'b');
    // Unless the size is the point, the total matches the five bytes sent, so a refusal comes from
    // the name or kind. The name with the zero byte ends there and is stored as ok.dds. 5 MiB is
    // above the 4 MiB limit for one transfer. A total of 0 completes with the opening item alone.
    const Case cases[] = {
        {"long name", {{true, 0, 5, std::string(61, 'n') + ".dds"}, {false, 0, 0, five}}, true, false},
        {"dot dot", {{true, 2, 5, ".."}, {false, 0, 0, five}}, true, false},
        {"dots inside", {{true, 2, 5, "a..con"}, {false, 0, 0, five}}, true, false},
        {"absolute", {{true, 0, 5, "/x.dds"}, {false, 0, 0, five}}, true, false},
        {"folder", {{true, 0, 5, "a/b.dds"}, {false, 0, 0, five}}, true, false},
        {"back slash", {{true, 0, 5, "a\\b.dds"}, {false, 0, 0, five}}, true, false},
        {"wrong extension", {{true, 1, 5, "x.con"}, {false, 0, 0, five}}, true, false},
        {"kind 4", {{true, 4, 5, "x.dds"}, {false, 0, 0, five}}, true, false},
        {"a link in place", {{true, 0, 5, "evil.dds"}, {false, 0, 0, five}}, true, false},
        {"nul in the name", {{true, 0, 5, std::string("ok.dds\0/../../x", 15)}, {false, 0, 0, five}}, true, true},
        {"5 MiB", {{true, 3, 5u << 20, ""}}, false, false},
        {"past the total", {{true, 3, 4, ""}, {false, 0, 0, five}}, false, false},
        {"0 bytes", {{true, 2, 0, "empty.con"}}, true, true},
        {"after 0 bytes", {{true, 2, 0, "empty2.con"}, {true, 1, 5, "ping.wav"}, {false, 0, 0, five}}, true, true},
    };
    for (const Case& c : cases) {
        // A new manager each time expects block 0 and carries no earlier failure. The folder is
        // shared, so the files of all cases are checked together after the loop.
        RefPtr<DownloadManager> manager(new DownloadManager());
        ASSERT_TRUE(manager->setDownloadFolder(userData.path(), c_server));
        EXPECT_EQ(readPart(*manager, wire(0, c.items)), c.read) << c.what;
        EXPECT_EQ(manager->hasFailed() != 0, !c.read) << c.what;
        std::unique_ptr<DownloadCompletion> done(manager->getNextCompletedDownload());
        EXPECT_EQ(done != nullptr, c.completes) << c.what;
    }
    EXPECT_EQ(filesBelow(userData.path()),
              (std::vector<std::string>{std::string(c_folder) + "/empty.con", std::string(c_folder) + "/empty2.con",
                                        std::string(c_folder) + "/evil.dds", std::string(c_folder) + "/ok.dds",
                                        std::string(c_folder) + "/ping.wav"}));
    EXPECT_TRUE(fs::is_symlink(folder / "evil.dds"));
    EXPECT_EQ(readFile(fs::path(outside.path()) / "target.dds"), "mine");
    EXPECT_EQ(fs::file_size(folder / "empty.con"), 0u);
    EXPECT_EQ(readFile(folder / "ping.wav"), five);
    EXPECT_EQ(filesBelow(outside.path()), std::vector<std::string>{"target.dds"});

    // The download folder itself a link: nothing is written through it.
    TempDir other;
    fs::create_directories(fs::path(other.path()) / "Downloads");
    fs::create_symlink(outside.path(), fs::path(other.path()) / c_folder);
    RefPtr<DownloadManager> linked(new DownloadManager());
    ASSERT_TRUE(linked->setDownloadFolder(other.path(), c_server));
    EXPECT_TRUE(readPart(*linked, wire(0, {{true, 0, 5, "x.dds"}, {false, 0, 0, five}})));
    EXPECT_EQ(linked->getNextCompletedDownload(), nullptr);
    EXPECT_EQ(filesBelow(outside.path()), std::vector<std::string>{"target.dds"});
}

// The limit counts over all transfers of a connection, not for each one.
TEST_F(DownloadTest, OneConnectionTakesAtMost16MiB)
{
    // Four data transfers of 4 MiB each pass; one byte more fails the read.
    const std::string chunk(255, 'd');
    uint32_t index = 0;
    for (int transfer = 0; transfer < 4; ++transfer) {
        uint32_t left = DownloadManager::c_maxTransferBytes;
        std::vector<Item> items = {{true, 3, left, ""}};
        while (left > 0) {
            const uint32_t n = std::min<uint32_t>(left, 255);
            items.push_back({false, 0, 0, chunk.substr(0, n)});
            left -= n;
            // The count field allows 255 items, so a block is sent when it is full or the transfer
            // ends. Each transfer has one opening and 16449 data items, which makes 65 blocks, and
            // the index runs on from one transfer to the next.
            if (items.size() == 255 || left == 0) {
                ASSERT_TRUE(readPart(*receiver, wire(index++ % 32, items)));
                items.clear();
            }
        }
        std::unique_ptr<DownloadCompletion> done = completed();
        ASSERT_NE(done, nullptr);
        EXPECT_EQ(done->size, DownloadManager::c_maxTransferBytes);
    }
    // The announced size alone breaks the limit: no data byte has to arrive.
    EXPECT_FALSE(readPart(*receiver, wire(index % 32, {{true, 3, 1, ""}})));
    EXPECT_EQ(receiver->hasFailed(), DownloadManager::c_failed);
}

TEST_F(DownloadTest, QueueingAndFolderRules)
{
    EXPECT_FALSE(sender->queueFile(0, std::string(128, 'n')));
    EXPECT_TRUE(capture.contains(DTWarning, "Filename to long"));
    // Queueing checks the length and the kind, but not whether the file exists or has a fitting
    // extension.
    EXPECT_TRUE(sender->queueFile(0, std::string(127, 'n')));
    EXPECT_FALSE(sender->queueFile(3, "x.dds"));
    EXPECT_FALSE(sender->queueFile(5, "x.dds"));

    // A file that cannot be opened stays first and makes no item.
    halvo::test::DiskFileManager files;
    EXPECT_EQ(writePart(*sender).bytes, 0u);
    EXPECT_TRUE(capture.contains(DTWarning, "file not found"));
    EXPECT_EQ(sender->getQueuedTransfers(), 1u);

    RefPtr<DownloadManager> manager(new DownloadManager());
    EXPECT_TRUE(manager->setDownloadFolder("/data", "10.0.0.1:14567"));
    EXPECT_EQ(manager->getDownloadFolder(), "Downloads/10.0.0.1_14567");
    // A refused address leaves the folder set before in place, as the check after the loop shows.
    for (const char* bad : {"", "..", "../x", "a/b", "a b", "x\n"})
        EXPECT_FALSE(manager->setDownloadFolder("/data", bad)) << bad;
    EXPECT_FALSE(manager->setDownloadFolder("", "10.0.0.1:1"));
    EXPECT_EQ(manager->getDownloadFolder(), "Downloads/10.0.0.1_14567");

    // Without a folder a received file is not written; the next transfer still goes.
    RefPtr<DownloadManager> none(new DownloadManager());
    // The refused file still uses up its block and its bytes, so block 1 is next and its data
    // transfer is the only one to complete.
    EXPECT_TRUE(readPart(*none, wire(0, {{true, 1, 2, "a.wav"}, {false, 0, 0, "hi"}})));
    EXPECT_TRUE(readPart(*none, wire(1, {{true, 3, 2, ""}, {false, 0, 0, "ok"}})));
    std::unique_ptr<DownloadCompletion> done(none->getNextCompletedDownload());
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->kind, 3u);
    EXPECT_EQ(none->getNextCompletedDownload(), nullptr);
}

TEST_F(DownloadTest, BrokenPartsFailTheRead)
{
    const Bytes cases[] = {
        Bytes{0x01},                                                      // no room for the header
        [] { Bytes b = wire(0, {{true, 3, 9, ""}, {false, 0, 0, "abc"}}); b.pop_back(); return b; }(),
        [] {
            // Written field by field, 8 + 5 + 1 + 3 + 32 + 8 = 57 bits, which fit into 8 bytes.
            // Three bits can carry a kind of up to 7, so the reader has to check the range.
            BitStream s(8);
            s.writeUInt(1, 8);
            s.writeUInt(0, 5);
            s.writeBool(true);
            s.writeUInt(6, 3); // kind 6: outside 0..4
            s.writeUInt(0, 32);
            s.writeUInt(0, 8);
            return Bytes(s.getData(), s.getData() + s.getSizeInBytes());
        }(),
    };
    for (const Bytes& data : cases) {
        RefPtr<DownloadManager> manager(new DownloadManager());
        EXPECT_FALSE(readPart(*manager, data));
        EXPECT_EQ(manager->hasFailed(), DownloadManager::c_failed);
    }
    // Block 3 comes early and is held, as block 0 is still awaited. A second block 3 while the
    // first is held fails the read, unlike a late duplicate of a block already taken, which is
    // only dropped.
    ASSERT_TRUE(readPart(*receiver, wire(3, {{true, 3, 9, ""}})));
    EXPECT_FALSE(readPart(*receiver, wire(3, {{true, 3, 9, ""}})));
    EXPECT_TRUE(capture.contains(DTWarning, "overwriting old block index"));
}
