// The input of the game event and download stream fuzz targets, shared with
// the seed writer, in the layout of the client connection's input:
//
//   u8 setup: bit 0 the manager's verbose lines (events) or its download
//             folder (downloads)
//   then parts, each: u16 size (little-endian), the bytes.
//
// The seeds are parts our managers write: a block of each event type, blocks
// out of order and again, blocks of chat fragments against their totals; the
// blocks of a file, a data transfer and an empty file.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ClientConnectionInput.h"
#include "Engine/Core/ClassManager.h"
#include "Engine/Core/IModule.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Io/BitStream.h"
#include "TWMultiPlayer/DownloadManager.h"
#include "TWMultiPlayer/GameEvents.h"
#include "TWMultiPlayer/GameEventManager.h"
#include "tests/support/GameEventSamples.h"

namespace tovi::kov2 {
IModule* createModule_Engine_Core();
}

namespace halvo::fuzz {

constexpr uint8_t c_streamOption = 1;

// The memory pool classes, then the event makers and their pool; once.
inline void registerGameEvents()
{
    static bool done = [] {
        tovi::kov2::IModule* core = tovi::kov2::createModule_Engine_Core();
        tovi::kov2::classManager->registerModule(core); // kept for the whole run
        tovi::tw::registerGameEventTypes();
        return true;
    }();
    (void)done;
}

// The next part the manager writes, as its packet would carry it; empty when none.
template <class Manager>
std::string nextPart(Manager& manager, uint32_t capacity)
{
    tovi::kov2::BitStream stream(capacity);
    tovi::tw::PacketStatus status;
    if (manager.write(stream, status, 0) == 0)
        return std::string();
    return std::string(reinterpret_cast<const char*>(stream.getData()), stream.getSizeInBytes());
}

inline GamePacketStream& addPart(GamePacketStream& input, const std::string& part)
{
    return input.packet(reinterpret_cast<const uint8_t*>(part.data()), part.size());
}

// Chat fragments by case: totals shorter than, equal to and longer than
// their text, a total above the 63 characters of a message, and bytes past
// the total; each case ends with a short message that completes.
inline std::vector<std::pair<std::string, std::vector<tovi::tw::GEChatFragment>>> chatTotalCases()
{
    using tovi::tw::ChatMessage;
    using tovi::tw::GEChatFragment;
    struct Piece {
        int32_t position;
        int32_t length;
    };
    const struct {
        const char* name;
        int32_t total;
        std::vector<Piece> pieces; // the first fragment, then the rest
    } cases[] = {
        {"short_total", 3, {{0, 11}}},
        {"exact_total", 11, {{0, 11}}},
        {"long_total", 26, {{0, 11}, {11, 15}}},
        {"long_total_open", 40, {{0, 11}, {11, 15}}},
        {"total_above_message", 200, {{0, 15}, {15, 15}, {30, 15}, {45, 15}, {60, 3}}},
        {"past_total", 20, {{0, 15}, {15, 15}}},
    };
    ChatMessage next;
    next.toAll = 1;
    next.senderId = 0;
    next.length = 4;
    std::copy_n("next", 4, next.text);
    std::vector<std::pair<std::string, std::vector<GEChatFragment>>> seeds;
    for (const auto& c : cases) {
        ChatMessage message;
        message.toAll = 1;
        message.senderId = 0;
        for (int i = 0; i < 63; ++i)
            message.text[i] = char('a' + i % 26);
        message.length = c.total;
        std::vector<GEChatFragment> fragments;
        for (size_t i = 0; i < c.pieces.size(); ++i)
            fragments.emplace_back(message, c.pieces[i].position, c.pieces[i].length, i == 0);
        fragments.emplace_back(next, 0, 4, true);
        seeds.emplace_back(c.name, std::move(fragments));
    }
    return seeds;
}

inline std::vector<std::pair<std::string, std::string>> gameEventSeeds()
{
    using namespace tovi::tw;
    registerGameEvents();
    std::vector<std::pair<std::string, std::string>> seeds;
    int index = 0;
    for (const auto& make : halvo::test::everyGameEventType()) {
        tovi::kov2::RefPtr<GameEventManager> manager(new GameEventManager());
        std::unique_ptr<GameEvent> event(make());
        manager->sendEvent(event.get());
        GamePacketStream input(c_streamOption);
        addPart(input, nextPart(*manager, 1024));
        seeds.emplace_back(std::string("type_") + gameEventTypeName(event->getType()) + "_" + std::to_string(index++),
                           input.str());
    }
    // Blocks 1 and 0 out of order, then block 0 once more.
    tovi::kov2::RefPtr<GameEventManager> manager(new GameEventManager());
    std::vector<std::string> blocks;
    for (int i = 0; i < 3; ++i) {
        GEDebugEvent event(i);
        manager->sendEvent(&event);
        blocks.push_back(nextPart(*manager, 1024));
    }
    GamePacketStream reordered(0);
    for (int i : {1, 0, 2, 0})
        addPart(reordered, blocks[size_t(i)]);
    seeds.emplace_back("reordered", reordered.str());

    // Each chat case in one block, as a server's packet carries it.
    for (const auto& [name, fragments] : chatTotalCases()) {
        tovi::kov2::RefPtr<GameEventManager> chat(new GameEventManager());
        for (const GEChatFragment& fragment : fragments)
            chat->sendEvent(&fragment);
        GamePacketStream input(0);
        addPart(input, nextPart(*chat, 1024));
        seeds.emplace_back("chat_" + name, input.str());
    }
    return seeds;
}

inline std::vector<std::pair<std::string, std::string>> downloadSeeds()
{
    using namespace tovi::tw;
    registerGameEvents();
    std::vector<std::pair<std::string, std::string>> seeds;
    auto blocksOf = [](DownloadManager& sender, uint32_t capacity) {
        GamePacketStream input(c_streamOption);
        for (std::string part; !(part = nextPart(sender, capacity)).empty();)
            addPart(input, part);
        return input.str();
    };
    tovi::kov2::RefPtr<DownloadManager> data(new DownloadManager());
    std::string bytes(700, 'd');
    data->queueData(bytes.data(), uint32_t(bytes.size()));
    seeds.emplace_back("data", blocksOf(*data, 200));

    // A file's first item names it; the bytes follow.
    tovi::kov2::BitStream file(1024);
    file.writeUInt(3, 8);
    file.writeUInt(0, 5);
    for (const auto& [first, payload] : std::vector<std::pair<bool, std::string>>{
             {true, "Crate.dds"}, {false, std::string(128, 'c')}, {false, std::string(44, 'e')}}) {
        DownloadItem item;
        item.continuation = !first;
        item.totalSize = first ? 172 : 0;
        item.length = uint8_t(payload.size());
        std::copy(payload.begin(), payload.end(), item.payload);
        item.serialize(file);
    }
    GamePacketStream files(c_streamOption);
    files.packet(file.getData(), file.getSizeInBytes());
    seeds.emplace_back("file", files.str());

    tovi::kov2::BitStream empty(64);
    empty.writeUInt(1, 8);
    empty.writeUInt(0, 5);
    DownloadItem item;
    item.kind = DownloadManager::c_kindScript;
    const std::string name = "empty.con";
    item.length = uint8_t(name.size());
    std::copy(name.begin(), name.end(), item.payload);
    item.serialize(empty);
    GamePacketStream emptyFile(c_streamOption);
    emptyFile.packet(empty.getData(), empty.getSizeInBytes());
    seeds.emplace_back("empty_file", emptyFile.str());
    return seeds;
}

} // namespace halvo::fuzz
