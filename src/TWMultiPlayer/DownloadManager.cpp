/*
 * Moves files and memory blocks between two peers as small items grouped into numbered blocks, at
 * most one block for each write(). On the sending side, queued transfers are cut into items by
 * makeItem(), and the written block waits in m_sentBlocks until handlePacketStatus() either
 * confirms it or moves it to m_resendBlocks. On the receiving side, read() parses a whole block,
 * holds it in m_receivedBlocks until its turn comes, and passes its items to startTransfer() and
 * appendItem(), which fill m_incoming. A finished transfer becomes a record in m_completed. Both
 * sides count blocks with free-running counters and compare them modulo 32, so the send window and
 * the receiver's duplicate test depend on each other.
 */
#include "TWMultiPlayer/DownloadManager.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Io/BitStream.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/IoFile/IStream.h"
#include "Platform/PlatformSafeFile.h"
#include "TWMultiPlayer/GameEvents.h"

namespace tovi::tw {

using kov2::BitStream;
using kov2::DebugMessage;
using kov2::DTDebug;
using kov2::DTError;
using kov2::DTInfo;
using kov2::DTWarning;
using kov2::formatString;

namespace {

constexpr const char* c_downloadManagerSource = "TWMultiPlayer\\DownloadManager";
// The header of a continuation item: the first-item flag and the 8-bit length. A first item also
// carries kind and size, so this sum does not hold for it.
constexpr uint32_t c_itemHeaderBits = 1 + 8;
constexpr uint32_t c_maxKind = DownloadManager::c_kindOther;
constexpr unsigned c_fileMode = 0644;

bool isPlainNameCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '-';
}

// Path separators, colons, spaces and control characters all fail the character test, so a name
// that passes cannot add a path component. An empty name fails too.
bool isPlainName(const std::string& name, size_t maxLength)
{
    return !name.empty() && name.size() <= maxLength && name.find("..") == std::string::npos &&
           std::all_of(name.begin(), name.end(), isPlainNameCharacter);
}

// The name has to be longer than the suffix, so a bare ".wav" does not count as a sound file.
bool endsWithNoCase(const std::string& name, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    return name.size() > n && kov2::compareNoCase(name.substr(name.size() - n), suffix) == 0;
}

// The nothrow form turns a failed allocation into a null pointer that callers test. A size of 0
// still gives a non-null pointer, so an empty file is not mistaken for a lack of memory.
std::unique_ptr<uint8_t[]> allocateBytes(uint32_t size) { return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[size]); }

} // namespace

bool isAcceptedDownloadName(uint32_t kind, const std::string& name)
{
    if (!isPlainName(name, DownloadManager::c_maxReceivedName))
        return false;
    switch (kind) {
    case DownloadManager::c_kindTexture:
        return endsWithNoCase(name, ".dds") || endsWithNoCase(name, ".tga") || endsWithNoCase(name, ".bmp");
    case DownloadManager::c_kindSound:
        return endsWithNoCase(name, ".wav");
    case DownloadManager::c_kindScript:
        return endsWithNoCase(name, ".con");
    // Kinds 3 and 4 have no accepted extension. A kind-4 file can be queued and sent, but a
    // receiver running this check refuses it.
    default:
        return false;
    }
}

// ---- items ----

bool DownloadItem::serialize(BitStream& stream)
{
    // The bit on the wire is the inverse of the member: 1 marks a first item, followed by kind and
    // size, and 0 a continuation, which goes straight to the length.
    stream.writeBool(!continuation);
    if (!continuation) {
        stream.writeRange(kind, 0, c_maxKind);
        stream.writeUInt(totalSize, 32);
    }
    stream.writeUInt(length, 8);
    if (length > 0)
        stream.writeBits(payload, uint32_t(length) * 8);
    if (!stream.isError())
        return true;
    // The stream's error is cleared here and reported through the return value instead, so an item
    // that does not fit leaves no error standing for what is written afterwards.
    stream.clearError();
    return false;
}

bool DownloadItem::deserialize(BitStream& stream)
{
    continuation = !stream.readBool();
    kind = 0;
    totalSize = 0;
    if (!continuation) {
        kind = stream.readRange(0, c_maxKind);
        totalSize = stream.readUInt(32);
    }
    // Eight bits give at most 255, exactly the size of payload, so the read below cannot run past
    // the array whatever length was sent.
    length = uint8_t(stream.readUInt(8));
    if (length > 0 && !stream.isError())
        stream.readBits(payload, uint32_t(length) * 8);
    if (!stream.isError())
        return true;
    stream.clearError();
    return false;
}

// ---- the manager ----

DownloadManager::DownloadManager() = default;

DownloadManager::~DownloadManager() = default;

// The transfer keeps the default kind, c_kindData, and is marked loaded because its bytes are
// already in memory. The caller may free its buffer as soon as this returns.
bool DownloadManager::queueData(const void* buffer, uint32_t length)
{
    if (buffer == nullptr || length == 0)
        return false;
    Outgoing transfer;
    transfer.buffer = allocateBytes(length);
    if (transfer.buffer == nullptr)
        return false;
    std::memcpy(transfer.buffer.get(), buffer, length);
    transfer.size = length;
    transfer.loaded = true;
    m_sendQueue.push_back(std::move(transfer));
    return true;
}

// The file is not opened here, so true does not mean that it exists; loadFile() finds that out
// when the first item is made. The limit of 127 characters also keeps the name within the item's
// 8-bit length and its payload.
bool DownloadManager::queueFile(uint32_t kind, const std::string& fileName)
{
    if (fileName.size() > c_maxNameLength) {
        DebugMessage(DTWarning, c_downloadManagerSource, __LINE__) << "Filename to long";
        return false;
    }
    // A kind-3 transfer carries data, not a file; a kind above 4 cannot be written.
    if (kind == c_kindData || kind > c_kindOther) {
        DebugMessage(DTWarning, c_downloadManagerSource, __LINE__) << "No file download of kind " << kind;
        return false;
    }
    Outgoing transfer;
    transfer.kind = kind;
    transfer.fileName = fileName;
    m_sendQueue.push_back(std::move(transfer));
    return true;
}

DownloadCompletion* DownloadManager::getNextCompletedDownload()
{
    // The cast holds because completeTransfer() is the one place that appends to m_completed, and
    // it appends DownloadCompletion records.
    return static_cast<DownloadCompletion*>(m_completed.removeFirst());
}

bool DownloadManager::setDownloadFolder(const std::string& userDataFolder, const std::string& serverAddress)
{
    std::string folder = serverAddress;
    std::replace(folder.begin(), folder.end(), ':', '_');
    if (userDataFolder.empty() || !isPlainName(folder, c_maxReceivedName)) {
        DebugMessage(DTWarning, c_downloadManagerSource, __LINE__)
            << "No download folder for the server address " << kov2::printableText(serverAddress);
        return false;
    }
    m_downloadBase = userDataFolder;
    m_downloadFolder = "Downloads/" + folder;
    return true;
}

// ---- writing ----

uint32_t DownloadManager::unconfirmedBlocks() const
{
    // Counts the blocks between the last confirmed index and the next one to send. The unsigned
    // wrap is harmless because 32 divides 2^32. At the start, 0 - 31 - 1 gives 0; with a counter
    // of 34 and index 31 confirmed, 2 - 31 - 1 = -30 gives 2, the blocks with indices 0 and 1.
    return (m_sendCounter % c_blockIndices - m_lastConfirmed - 1) % c_blockIndices;
}

bool DownloadManager::writeResend(BitStream& stream, const GameEventList& items)
{
    for (GameEvent* item = items.first(); item != nullptr; item = item->getNext())
        if (!writeEventMarked(stream, *item))
            return false;
    return true;
}

bool DownloadManager::loadFile(Outgoing& transfer)
{
    kov2::INonlinearStream* file = kov2::io::fileManager != nullptr
                                       ? kov2::io::fileManager->open(transfer.fileName, kov2::OMOpenExisting,
                                                                     kov2::OARead, 0)
                                       : nullptr;
    if (file == nullptr) {
        DebugMessage(DTWarning, c_downloadManagerSource, __LINE__) << "file not found";
        return false;
    }
    const uint32_t size = file->getSize();
    std::unique_ptr<uint8_t[]> buffer = allocateBytes(size);
    if (buffer == nullptr) {
        DebugMessage(DTError, c_downloadManagerSource, __LINE__) << "Failed to allocate memory for buffer";
        file->release();
        return false;
    }
    uint32_t done = 0;
    // A read may return fewer bytes than asked for, so it is repeated until the size is reached or
    // nothing more comes. The count actually read becomes the transfer's size, so the announced
    // total matches the bytes in the buffer even when the file ends early.
    while (done < size) {
        const uint32_t n = file->read(buffer.get() + done, size - done);
        if (n == 0)
            break;
        done += n;
    }
    file->release();
    DebugMessage(DTDebug, c_downloadManagerSource, __LINE__) << "Read file of size" << done;
    transfer.buffer = std::move(buffer);
    transfer.size = done;
    transfer.loaded = true;
    return true;
}

DownloadItem* DownloadManager::makeFirstItem(BitStream& stream, Outgoing& transfer)
{
    DebugMessage(DTDebug, c_downloadManagerSource, __LINE__) << "New download ";
    if (transfer.kind != c_kindData) {
        DebugMessage(DTDebug, c_downloadManagerSource, __LINE__) << formatString("Should read file %s", transfer.fileName.c_str());
        // The loaded flag keeps the file from being read again when its first item did not fit
        // into an earlier packet and is now tried once more.
        if (!transfer.loaded && !loadFile(transfer))
            return nullptr;
    }
    auto* item = new DownloadItem();
    if (item == nullptr)
        return nullptr;
    item->kind = transfer.kind;
    item->totalSize = transfer.size;
    if (transfer.kind != c_kindData) {
        // The name goes out without a terminating NUL; the length alone tells the receiver where
        // it ends. A data transfer leaves the length at 0.
        item->length = uint8_t(transfer.fileName.size());
        std::memcpy(item->payload, transfer.fileName.data(), item->length);
    }
    if (!writeEventMarked(stream, *item)) {
        delete item;
        return nullptr;
    }
    return item;
}

DownloadItem* DownloadManager::makeContinuation(BitStream& stream, const Outgoing& transfer)
{
    const uint32_t room = stream.getRemainingBits();
    // Requires room for the header and at least one byte, 17 bits, so that no empty continuation
    // is made.
    if (room < c_itemHeaderBits + 8)
        return nullptr;
    // The smallest of the item limit, the whole bytes that fit and the bytes left. With 500 bits
    // of room and plenty of data, (500 - 9) / 8 gives 61 bytes. The last term is above 0 here
    // because makeItem() removes a transfer once all its bytes are sent.
    const uint32_t length = std::min({c_itemPayload, (room - c_itemHeaderBits) / 8, transfer.size - m_bytesSent});
    auto* item = new DownloadItem();
    if (item == nullptr)
        return nullptr;
    item->continuation = true;
    item->length = uint8_t(length);
    std::memcpy(item->payload, transfer.buffer.get() + m_bytesSent, length);
    if (!writeEventMarked(stream, *item)) {
        delete item;
        return nullptr;
    }
    // Advances after the item is written, so a failed write leaves the same bytes for the next
    // attempt.
    m_bytesSent += length;
    return item;
}

DownloadItem* DownloadManager::makeItem(BitStream& stream)
{
    if (m_sendQueue.empty())
        return nullptr;
    Outgoing& transfer = m_sendQueue.front();
    DownloadItem* item = nullptr;
    if (m_sending) {
        item = makeContinuation(stream, transfer);
    } else if ((item = makeFirstItem(stream, transfer)) != nullptr) {
        m_sending = true;
        m_bytesSent = 0;
    }
    // A transfer of size 0 ends with its first item, since m_bytesSent is then 0 as well;
    // startTransfer() completes it at the same point. The buffer can go at once because the items
    // hold copies of their bytes, and a resend writes those items again.
    if (item != nullptr && m_bytesSent >= transfer.size) {
        m_sendQueue.pop_front(); // its buffer goes with it
        m_sending = false;
    }
    return item;
}

// Fills the block until nothing more fits, the queue is empty or the count reaches 255, the
// largest the 8-bit field holds. One block can carry the end of one transfer and the start of the
// next.
void DownloadManager::writeNewBlock(BitStream& stream, GameEventList& items)
{
    while (items.count() < c_maxItems)
        if (!items.append(makeItem(stream)))
            return;
}

uint32_t DownloadManager::write(BitStream& stream, PacketStatus& status, uint32_t budget)
{
    // Allows at most 14 unconfirmed blocks. That keeps the receiver's test in read() unambiguous:
    // a new block then lies 0 to 13 ahead of the receiver's counter, while a repeat of one it has
    // taken lies at most 14 behind, which modulo 32 is 18 or more and so above c_window.
    const bool canMakeBlock = !m_sendQueue.empty() && unconfirmedBlocks() + 1 < c_window;
    // Nothing to write: the packet is left as it is.
    if (m_resendBlocks.empty() && !canMakeBlock)
        return 0;
    StreamPart part(stream, budget, c_countBits + c_indexBits);
    if (!part.isOpen())
        return 0;
    Block block;
    if (!m_resendBlocks.empty()) {
        // A lost block goes again whole, or waits for a packet it fits: its
        // receiver takes a block once, so a cut one would lose the rest.
        if (!writeResend(stream, m_resendBlocks.front().items))
            return part.discard();
        block = std::move(m_resendBlocks.front());
        m_resendBlocks.pop_front();
    } else {
        writeNewBlock(stream, block.items);
        // An empty block must not use up an index: the receiver takes blocks in order and would
        // wait for the missing number.
        if (block.items.empty())
            return part.discard();
        block.index = m_sendCounter % c_blockIndices;
        ++m_sendCounter;
    }
    // Count and index are copied out before the block is moved into m_sentBlocks, as the
    // moved-from block can no longer supply its item count.
    const uint32_t count = block.items.count();
    const uint32_t index = block.index;
    PacketStatus::setField(status.downloadInfo, PacketStatus::c_downloadCountShift, PacketStatus::c_downloadCountBits,
                           count);
    PacketStatus::setField(status.downloadInfo, PacketStatus::c_downloadBlockShift, PacketStatus::c_downloadBlockBits,
                           index);
    m_sentBlocks.push_back(std::move(block));
    // The index comes round again after 32 blocks, so what an earlier block left under it is
    // cleared before this one awaits its verdict.
    m_confirmations[index].deleteAll();
    m_confirmed[index] = false;
    // Fills in the 13 header bits set aside when the part was opened: the count in the low 8 bits,
    // the index in the 5 above. Three items in block 5 give 3 + 5 * 256 = 1283.
    return part.finish(count | index << c_countBits);
}

// ---- delivery verdicts ----

void DownloadManager::handlePacketStatus(const PacketStatus&, uint8_t delivered)
{
    if (m_sentBlocks.empty())
        return;
    Block& block = m_sentBlocks.front();
    if (delivered != 0) {
        m_confirmations[block.index] = std::move(block.items);
        m_confirmed[block.index] = true;
        confirmInOrder();
    } else if (!block.items.empty()) {
        m_resendBlocks.push_back(std::move(block));
    }
    m_sentBlocks.pop_front();
}

// Moves m_lastConfirmed over the unbroken run of confirmed indices, which is what reopens the send
// window. If block 1 is confirmed before block 0, its flag waits; the verdict for block 0 then
// moves the mark over both. The run ends at the latest at the next index to be sent.
void DownloadManager::confirmInOrder()
{
    for (;;) {
        const uint32_t next = (m_lastConfirmed + 1) % c_blockIndices;
        if (!m_confirmed[next] || next == m_sendCounter % c_blockIndices)
            return;
        DebugMessage(DTDebug, c_downloadManagerSource, __LINE__)
            << "conn: " << m_connectionId << " Confirmed blockindex " << next;
        m_confirmations[next].deleteAll(); // a data item asks for nothing more
        m_confirmed[next] = false;
        m_lastConfirmed = next;
    }
}

// ---- reading ----

bool DownloadManager::failRead(BitStream& stream, const char* message)
{
    DebugMessage(DTWarning, c_downloadManagerSource, __LINE__) << message;
    stream.clearError();
    m_failed = c_failed;
    return false;
}

bool DownloadManager::readItems(BitStream& stream, uint32_t count, GameEventList& items)
{
    for (uint32_t i = 0; i < count; ++i) {
        auto* item = new DownloadItem();
        if (item == nullptr) {
            DebugMessage(DTError, c_downloadManagerSource, __LINE__) << "Failed to create event";
            return false;
        }
        // The item joins the list before it is parsed, so on a failure it belongs to the list and
        // needs no separate delete.
        items.append(item);
        if (!item->deserialize(stream)) {
            DebugMessage(DTError, c_downloadManagerSource, __LINE__) << "Failed to deSerialize event";
            return false;
        }
    }
    return true;
}

bool DownloadManager::read(BitStream& stream)
{
    const uint32_t start = stream.getBitPosition();
    const uint32_t count = stream.readUInt(c_countBits);
    const uint32_t index = stream.readUInt(c_indexBits);
    if (stream.isError())
        return failRead(stream, "Failed to read DownloadManagerHeader");
    // The items are parsed before the index is judged, even for a repeated block, because the
    // stream has to move past this part in either case.
    GameEventList items;
    if (!readItems(stream, count, items))
        return failRead(stream, "Failed to receive eventBlock");
    // How far the block lies ahead of the next one expected. With a counter of 34, index 3 gives 3
    // - 34 = -31, which is 1: it waits for block 2. Index 1 gives -33, which is 31: it was taken
    // before.
    const uint32_t distance = (index - m_receiveCounter) % c_blockIndices;
    if (distance > c_window) {
        // Delivered already: kept, it would pass for the block 32 later.
        DebugMessage(DTWarning, c_downloadManagerSource, __LINE__) << "THIS MUST BE A RESENT INDEX " << distance << " index "
                                                        << index;
    } else {
        if (m_receivedBlocks.count(index) != 0)
            return failRead(stream, "overwriting old block index");
        m_receivedBlocks.emplace(index, std::move(items));
        // One arrival can release several blocks: those stored behind a gap are processed in turn
        // once the missing one is here. Each is taken out of the map and counted before its items
        // are processed, which frees its index for later use.
        for (auto found = m_receivedBlocks.find(m_receiveCounter % c_blockIndices); found != m_receivedBlocks.end();
             found = m_receivedBlocks.find(m_receiveCounter % c_blockIndices)) {
            GameEventList block = std::move(found->second);
            m_receivedBlocks.erase(found);
            ++m_receiveCounter;
            if (!processBlock(block))
                return failRead(stream, "Failed to receive eventBlock");
        }
    }
    m_bitsRead = int32_t(stream.getBitPosition() - start);
    return true;
}

// ---- assembling transfers ----

bool DownloadManager::processBlock(GameEventList& items)
{
    while (GameEvent* event = items.removeFirst()) {
        std::unique_ptr<DownloadItem> item(static_cast<DownloadItem*>(event));
        const Step step = item->continuation ? appendItem(*item) : startTransfer(*item);
        if (step == Step::Fail)
            return false;
        if (step == Step::StopBlock)
            return true; // the rest of the block goes with the list
    }
    return true;
}

DownloadManager::Step DownloadManager::startTransfer(const DownloadItem& item)
{
    DebugMessage(DTDebug, c_downloadManagerSource, __LINE__) << "new download started";
    DebugMessage(DTDebug, c_downloadManagerSource, __LINE__) << "size " << item.totalSize;
    if (m_incoming.active) {
        DebugMessage(DTError, c_downloadManagerSource, __LINE__) << "currentdownload item already active";
        return Step::StopBlock;
    }
    // The announced size is charged before anything is checked or allocated, so transfers refused
    // for their name count as well. The 64-bit sum cannot wrap on a 32-bit size. Four transfers of
    // 4 MiB reach the 16 MiB limit exactly and pass; one more byte fails.
    m_bytesAccepted += item.totalSize;
    if (item.totalSize > c_maxTransferBytes || m_bytesAccepted > c_maxConnectionBytes) {
        DebugMessage(DTWarning, c_downloadManagerSource, __LINE__) << formatString(
            "conn %d: download of %u bytes refused, %llu bytes in all", int(m_connectionId), unsigned(item.totalSize),
            static_cast<unsigned long long>(m_bytesAccepted));
        return Step::Fail;
    }
    Incoming transfer;
    transfer.active = true;
    transfer.kind = item.kind;
    transfer.totalSize = item.totalSize;
    if (item.kind != c_kindData) {
        const char* name = reinterpret_cast<const char*>(item.payload);
        // The sender's bytes need not contain a NUL, so the search for one is bounded by the
        // item's length.
        transfer.fileName.assign(name, strnlen(name, item.length));
        if (!isAcceptedDownloadName(item.kind, transfer.fileName)) {
            DebugMessage(DTWarning, c_downloadManagerSource, __LINE__)
                << "conn " << m_connectionId << ": download of kind " << item.kind << " named '"
                << kov2::printableText(transfer.fileName) << "' refused";
            // A refused transfer still becomes active, without a buffer, so that its continuation
            // items are counted off and the next transfer starts at the right place.
            transfer.refused = true;
        }
    }
    if (!transfer.refused) {
        transfer.buffer = allocateBytes(item.totalSize);
        // m_incoming stays inactive here, and appendItem() then skips the continuation items that
        // still arrive for this transfer.
        if (transfer.buffer == nullptr)
            return Step::StopBlock;
    }
    m_incoming = std::move(transfer);
    // Nothing more comes for an empty transfer: it is complete now.
    return item.totalSize == 0 ? completeTransfer() : Step::Next;
}

DownloadManager::Step DownloadManager::appendItem(const DownloadItem& item)
{
    if (!m_incoming.active)
        return Step::Next;
    // The sum is widened to 64 bits so that it cannot wrap. This check is what keeps the copy
    // below inside the buffer, which holds exactly totalSize bytes.
    if (uint64_t(m_incoming.received) + item.length > m_incoming.totalSize) {
        DebugMessage(DTWarning, c_downloadManagerSource, __LINE__)
            << formatString("conn %d: download item of %d bytes at %u passes the total of %u", int(m_connectionId),
                            int(item.length), unsigned(m_incoming.received), unsigned(m_incoming.totalSize));
        return Step::Fail;
    }
    if (!m_incoming.refused)
        std::memcpy(m_incoming.buffer.get() + m_incoming.received, item.payload, item.length);
    m_incoming.received += item.length;
    return m_incoming.received >= m_incoming.totalSize ? completeTransfer() : Step::Next;
}

DownloadManager::Step DownloadManager::completeTransfer()
{
    DebugMessage(DTDebug, c_downloadManagerSource, __LINE__) << "download complete " << m_incoming.received << " bytes received";
    // Moving leaves plain members such as active and received as they were, so m_incoming has to
    // be reset as well; otherwise the next first item would find a transfer still active.
    Incoming transfer = std::move(m_incoming);
    // Whatever happens to it, the transfer ends here: a later one can start.
    m_incoming = Incoming();
    if (transfer.refused)
        return Step::Next;
    auto* record = new DownloadCompletion();
    if (record == nullptr) {
        DebugMessage(DTError, c_downloadManagerSource, __LINE__) << "Failed to create event";
        return Step::StopBlock;
    }
    record->kind = transfer.kind;
    if (transfer.kind == c_kindData) {
        record->size = transfer.totalSize;
        record->data = std::move(transfer.buffer);
    } else {
        copyEventText(record->fileName, sizeof record->fileName, transfer.fileName, DownloadCompletion::c_maxName);
        // The file is written before the record is queued, so a record of a file kind means that
        // its file was stored. On failure no record is queued.
        if (!writeReceivedFile(transfer)) {
            delete record;
            return Step::StopBlock;
        }
    }
    m_completed.append(record);
    return Step::Next;
}

bool DownloadManager::writeReceivedFile(const Incoming& transfer)
{
    const std::string name = m_downloadFolder + "/" + transfer.fileName;
    if (m_downloadFolder.empty() || !platform::createFoldersBelow(m_downloadBase, m_downloadFolder) ||
        !platform::writeNewFileBelow(m_downloadBase, name, transfer.buffer.get(), transfer.totalSize, c_fileMode)) {
        DebugMessage(DTWarning, c_downloadManagerSource, __LINE__)
            << formatString("Failed to create file %s!", kov2::printableText(name).c_str());
        return false;
    }
    DebugMessage(DTInfo, c_downloadManagerSource, __LINE__)
        << "conn " << m_connectionId << ": downloaded " << m_downloadBase << "/" << name << ", " << transfer.totalSize
        << " bytes";
    return true;
}

} // namespace tovi::tw
