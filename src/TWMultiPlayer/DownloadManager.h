/*
 * The download stream (manager id 3): whole files, or blocks of data from
 * memory, moved to the peer inside the game packets in pieces of at most
 * 128 bytes that fill what the other managers leave free. Pieces (items)
 * travel in numbered blocks; the packet delivery verdicts tell the sender
 * which blocks to write again, and the receiver takes blocks strictly in
 * order, assembles each transfer and queues a completion record:
 *
 *     manager->queueFile(DownloadManager::c_kindSound, "Ping.wav");   // sender
 *     manager->queueData(bytes, size);                                // kind 3
 *     manager->setDownloadFolder(userDataFolder, "10.0.0.1:14567");   // receiver
 *     while (DownloadCompletion* done = manager->getNextCompletedDownload()) {
 *         ... done->kind, done->fileName or done->takeData() ...
 *         delete done;
 *     }
 *
 * The part: an 8-bit item count, a 5-bit block index, then the items: a
 * first flag; for a first item the kind (3 bits, 0..4) and the total size
 * (32 bits); then an 8-bit length and that many bytes (the file name in a
 * file's first item, else the next bytes of the data).
 *
 * What a peer sends is checked: a transfer above 4 MiB, or more than 16 MiB
 * in all on one connection, or an item past its transfer's total fails the
 * read; a file's name must be one plain component with the extension of its
 * kind (textures .dds .tga .bmp, sounds .wav, scripts .con), else the
 * transfer is refused and its bytes dropped. Received files are written only
 * below "<user data>/Downloads/<server address>/", as new files (nothing is
 * overwritten, no link followed); they are never mounted or run.
 */
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "TWMultiPlayer/GameEvent.h"
#include "TWMultiPlayer/IStreamManager.h"

namespace tovi::tw {

// One piece of a transfer on the wire (a game event of type 63).
class DownloadItem final : public GameEvent {
public:
    static constexpr uint32_t c_maxPayload = 255;

    GameEventType getType() const override { return GameEventType::GENone; }
    // The item format; no type id is written.
    bool serialize(kov2::BitStream& stream) override;
    bool deserialize(kov2::BitStream& stream) override;

    bool continuation = false;
    uint32_t kind = 0;      // first item only
    uint32_t totalSize = 0; // first item only
    uint8_t length = 0;
    uint8_t payload[c_maxPayload] = {};
};

// A finished incoming transfer (a game event of type 63).
class DownloadCompletion final : public GameEvent {
public:
    static constexpr uint32_t c_maxName = 127;

    GameEventType getType() const override { return GameEventType::GENone; }
    uint32_t kind = 0;
    char fileName[c_maxName + 1] = {}; // file kinds
    std::unique_ptr<uint8_t[]> data;   // kind 3: the received bytes, the record's own
    uint32_t size = 0;
};

class DownloadManager : public StreamManagerBase {
public:
    static constexpr uint32_t c_kindTexture = 0;
    static constexpr uint32_t c_kindSound = 1;
    static constexpr uint32_t c_kindScript = 2;
    static constexpr uint32_t c_kindData = 3;
    static constexpr uint32_t c_kindOther = 4;
    static constexpr uint32_t c_countBits = 8;
    static constexpr uint32_t c_indexBits = 5;
    static constexpr uint32_t c_blockIndices = 32;
    static constexpr uint32_t c_window = 15;
    static constexpr uint32_t c_maxItems = 255;
    static constexpr uint32_t c_itemPayload = 128;
    static constexpr uint32_t c_maxNameLength = 127;
    static constexpr uint32_t c_maxReceivedName = 64;
    // What one peer may send.
    static constexpr uint32_t c_maxTransferBytes = 4u << 20;
    static constexpr uint64_t c_maxConnectionBytes = 16u << 20;
    static constexpr int32_t c_failed = 2;

    DownloadManager();
    ~DownloadManager() override;

    // A copy of the bytes as a kind-3 transfer; false for none, 0 bytes or no memory.
    bool queueData(const void* buffer, uint32_t length);
    // A file transfer, read through the file manager when its first item is
    // made; names of 128 characters or more are refused ("Filename to long").
    bool queueFile(uint32_t kind, const std::string& fileName);
    // The oldest completion record, the caller's to delete; null when none.
    DownloadCompletion* getNextCompletedDownload();
    // Received files go to "<userDataFolder>/Downloads/<address, ':' as '_'>/".
    // False (nothing set) for an address that is not a plain name; without a
    // folder no received file is written.
    bool setDownloadFolder(const std::string& userDataFolder, const std::string& serverAddress);
    const std::string& getDownloadBase() const { return m_downloadBase; }
    const std::string& getDownloadFolder() const { return m_downloadFolder; }

    // IStreamManager
    bool read(kov2::BitStream& stream) override;
    void handlePacketStatus(const PacketStatus& status, uint8_t delivered) override;
    uint32_t write(kov2::BitStream& stream, PacketStatus& status, uint32_t budget) override;

    uint32_t getSendCounter() const { return m_sendCounter; }
    uint32_t getLastConfirmedIndex() const { return m_lastConfirmed; }
    uint32_t getReceiveCounter() const { return m_receiveCounter; }
    size_t getQueuedTransfers() const { return m_sendQueue.size(); }
    size_t getSentBlocks() const { return m_sentBlocks.size(); }
    size_t getResendBlocks() const { return m_resendBlocks.size(); }
    uint64_t getBytesAccepted() const { return m_bytesAccepted; }
    int32_t getBitsRead() const { return m_bitsRead; }

private:
    struct Outgoing {
        uint32_t kind = c_kindData;
        std::string fileName;
        std::unique_ptr<uint8_t[]> buffer;
        uint32_t size = 0;
        bool loaded = false;
    };
    struct Incoming {
        bool active = false;
        bool refused = false; // its bytes are counted and dropped
        uint32_t kind = 0;
        std::string fileName;
        std::unique_ptr<uint8_t[]> buffer;
        uint32_t totalSize = 0;
        uint32_t received = 0;
    };
    struct Block {
        uint32_t index = 0;
        GameEventList items;
    };

    uint32_t unconfirmedBlocks() const;
    bool writeResend(kov2::BitStream& stream, const GameEventList& items);
    void writeNewBlock(kov2::BitStream& stream, GameEventList& items);
    // The next item of the current or next transfer, written; null when none fits.
    DownloadItem* makeItem(kov2::BitStream& stream);
    DownloadItem* makeFirstItem(kov2::BitStream& stream, Outgoing& transfer);
    DownloadItem* makeContinuation(kov2::BitStream& stream, const Outgoing& transfer);
    bool loadFile(Outgoing& transfer);
    void confirmInOrder();
    bool failRead(kov2::BitStream& stream, const char* message);
    bool readItems(kov2::BitStream& stream, uint32_t count, GameEventList& items);
    // False when a peer's transfer breaks its limits (the read fails).
    enum class Step { Next, StopBlock, Fail };
    bool processBlock(GameEventList& items);
    Step startTransfer(const DownloadItem& item);
    Step appendItem(const DownloadItem& item);
    Step completeTransfer();
    bool writeReceivedFile(const Incoming& transfer);

    std::deque<Outgoing> m_sendQueue;
    uint32_t m_bytesSent = 0;
    bool m_sending = false; // the front of the send queue has started
    uint32_t m_sendCounter = 0;
    uint32_t m_lastConfirmed = c_blockIndices - 1;
    std::deque<Block> m_sentBlocks;
    std::deque<Block> m_resendBlocks;
    GameEventList m_confirmations[c_blockIndices];
    bool m_confirmed[c_blockIndices] = {};
    uint32_t m_receiveCounter = 0;
    std::map<uint32_t, GameEventList> m_receivedBlocks;
    Incoming m_incoming;
    uint64_t m_bytesAccepted = 0;
    GameEventList m_completed;
    std::string m_downloadBase;   // the user data folder
    std::string m_downloadFolder; // "Downloads/<address>" below it
    int32_t m_bitsRead = 0;
};

// A received file's name: one component of letters, digits, '_', '.' and
// '-' (1 to 64), no "..", with an extension the kind allows.
bool isAcceptedDownloadName(uint32_t kind, const std::string& name);

} // namespace tovi::tw
