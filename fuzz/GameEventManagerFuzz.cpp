// The game event stream's reader fed arbitrary parts: each is read as a
// block of the peer, then every event delivered is traced and deleted, as
// the game does. A read that fails makes the owner give the connection up:
// a new manager takes its place. Nothing may be read past a part, no error
// may be left set, and a manager that read a part has not failed.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "Engine/Core/RefPtr.h"
#include "Engine/Io/BitStream.h"
#include "StreamPartsInput.h"
#include "TWMultiPlayer/GameEventManager.h"
#include "FuzzTarget.h"

using namespace tovi::kov2;
using namespace tovi::tw;

namespace {

using halvo::fuzz::require;

RefPtr<GameEventManager> freshManager(bool verbose)
{
    RefPtr<GameEventManager> manager(new GameEventManager());
    manager->setConnection(7);
    manager->setVerbose(verbose);
    return manager;
}

} // namespace

HALVO_FUZZ_TARGET(game_event_manager)(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    halvo::fuzz::registerGameEvents();
    const bool verbose = (data[0] & halvo::fuzz::c_streamOption) != 0;
    RefPtr<GameEventManager> manager = freshManager(verbose);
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
        require(manager->getWaitingBlocks() < GameEventManager::c_blockIndices, "more blocks waiting than indexes");
        while (GameEvent* event = manager->nextReceivedEvent()) {
            std::unique_ptr<GameEvent> owned(event);
            require(event->getNext() == nullptr, "a delivered event still linked");
            event->trace(false, 7);
        }
        if (!read)
            manager = freshManager(verbose);
    }
    return 0;
}
