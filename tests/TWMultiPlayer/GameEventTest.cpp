// The game events: type names, the registry and pool, every payload's exact
// width, round trips, the constructors' cuts, bounded readers, traces and
// what a confirmed event asks of the server.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/BitStream.h"
#include "TWGame/GameEnums.h"
#include "TWMultiPlayer/GameEvent.h"
#include "TWMultiPlayer/GameEvents.h"
#include "TWMultiPlayer/DownloadManager.h"
#include "support/GameEventSamples.h"
#include "support/NetworkDoubles.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::tw;
using halvo::test::MessageCapture;

namespace {

using Bytes = std::vector<uint8_t>;

// The outcome of one serialize call. The count of bits is exact, while the bytes are whole, so a 7
// bit event still fills a byte and its last bits are padding.
struct Written {
    bool ok;
    uint32_t bits;
    Bytes bytes;
};

Written writeOf(GameEvent&& event);
Written writeOf(GameEvent& event)
{
    // Each event gets a stream of its own, so the type id begins at bit 0 and the payload at bit
    // 7. The bit offsets in the tests below count from there.
    BitStream stream(2048);
    const bool ok = event.serialize(stream);
    return {ok, stream.getSizeInBits(), Bytes(stream.getData(), stream.getData() + stream.getSizeInBytes())};
}

// Lets a test pass a temporary. Inside, event has a name and is therefore an lvalue, so the call
// picks the overload above and does not recurse.
Written writeOf(GameEvent&& event) { return writeOf(event); }

// The bits of the stream's bytes from first, lowest first.
std::string bitsOf(const Bytes& bytes, uint32_t first, uint32_t count)
{
    std::string text;
    // Bit i sits in byte i / 8 at position i % 8, so three bits from 7 are the top bit of byte 0
    // and the two lowest of byte 1. The range is not checked against the size: callers must stay
    // within the bytes.
    for (uint32_t i = first; i < first + count; ++i)
        text += (bytes[i / 8] >> (i % 8) & 1) != 0 ? '1' : '0';
    return text;
}

// Reads what a writer wrote, as the event stream does: the type id, then the
// payload into an empty event of the type. Null when it cannot be read.
std::unique_ptr<GameEvent> readBack(const Bytes& bytes, uint32_t* bitsRead = nullptr)
{
    BitStream stream(2048);
    stream.setData(bytes.data(), uint32_t(bytes.size()));
    stream.seek(0);
    stream.setMode(BitStream::c_modeRead);
    const GameEventMaker* maker = gameEventRegistry::findMaker(stream.readUInt(c_gameEventTypeBits));
    if (maker == nullptr)
        return nullptr;
    // Owned before the payload is read, so an event whose deserialize fails is freed on the early
    // return.
    std::unique_ptr<GameEvent> event(maker->create());
    if (!event->deserialize(stream))
        return nullptr;
    // A deserialize that reports success must not have left the stream in error, so a reader that
    // hides an error fails the test here.
    EXPECT_FALSE(stream.isError());
    // Set only after a full read; on either null return the caller's value stays as it was.
    if (bitsRead != nullptr)
        *bitsRead = stream.getBitPosition();
    return event;
}

template <class T>
std::unique_ptr<T> readAs(const Bytes& bytes)
{
    // A failed read passes through as null, since dynamic_cast of a null pointer gives null. Tests
    // that expect a good read can go straight to the type's own fields.
    std::unique_ptr<GameEvent> event = readBack(bytes);
    return std::unique_ptr<T>(dynamic_cast<T*>(event.release()));
}

// A counted-text event's bytes with a length field of its own choosing.
Bytes handMade(GameEventType type, const std::function<void(BitStream&)>& fill)
{
    // Bypasses the constructors, which cut long texts, and so can build payloads that they would
    // not produce. Only the type id is written here; fill must write the fields in the order the
    // reader takes them.
    BitStream stream(2048);
    stream.writeUInt(uint32_t(type), c_gameEventTypeBits);
    fill(stream);
    return Bytes(stream.getData(), stream.getData() + stream.getSizeInBytes());
}

void writeText(BitStream& stream, const std::string& text)
{
    // The length goes in 8 bits and counts bytes, so text can hold at most 255. No NUL is added: a
    // caller whose field counts one must put it in the text.
    stream.writeUInt(uint32_t(text.size()), 8);
    stream.writeBits(text.data(), uint32_t(text.size()) * 8);
}

struct GameEventTest : ::testing::Test {
    // Runs for each test, which works because registering again is silent once the types are in.
    // The capture member is built before this body runs, so messages from registering would show
    // up in a test's expectations.
    GameEventTest() { registerGameEventTypes(); }
    MessageCapture capture;
};

} // namespace

TEST_F(GameEventTest, TypeNamesBothWays)
{
    // 63 is what an unknown name reads as, and GENone is what an id without a name prints as. 22
    // and 62 are registered types that still have no name, so a name cannot be used to tell
    // whether a type exists.
    const std::pair<uint32_t, const char*> names[] = {{2, "GEAckEvent"},      {8, "GECreatePlayer"},
                                                      {27, "GEServerInfoEvent2"}, {61, "GERemoteCommand"},
                                                      {22, "GENone"},          {62, "GENone"},
                                                      {63, "GENone"},          {0, "GENone"},
                                                      {100, "GENone"}};
    for (const auto& [type, name] : names)
        EXPECT_STREQ(gameEventTypeName(type), name) << type;
    EXPECT_EQ(readGameEventType("GEMap"), 19u);
    EXPECT_EQ(readGameEventType("GEChatFragment"), 40u);
    EXPECT_EQ(readGameEventType("GERoundStatus"), 63u); // registered, but without a name
    // The lookup is case sensitive.
    EXPECT_EQ(readGameEventType("gemap"), 63u);
    EXPECT_EQ(readGameEventType(""), 63u);
}

TEST_F(GameEventTest, TheRegistryHoldsTheFortyEightTypesAndKeepsTheFirstMaker)
{
    const std::vector<uint32_t> registered = {2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
                                              18, 19, 22, 23, 24, 25, 26, 27, 30, 35, 36, 37, 38, 39, 40, 41,
                                              42, 47, 48, 49, 50, 51, 52, 53, 54, 55, 57, 58, 59, 60, 61, 62};
    ASSERT_EQ(registered.size(), 48u);
    // 128 is every value a 7 bit type id can carry, so the ids that must have no maker are checked
    // as well as the 48 that must.
    for (uint32_t type = 0; type < 128; ++type) {
        const bool expected = std::find(registered.begin(), registered.end(), type) != registered.end();
        const GameEventMaker* maker = gameEventRegistry::findMaker(type);
        ASSERT_EQ(maker != nullptr, expected) << type;
        if (maker != nullptr) {
            std::unique_ptr<GameEvent> event(maker->create());
            ASSERT_NE(event, nullptr);
            // Catches a maker registered under another type's id, which would make the reader
            // decode a payload with the wrong layout.
            EXPECT_EQ(uint32_t(event->getType()), type);
            EXPECT_EQ(event->getNext(), nullptr);
        }
    }

    const GameEventMaker* first = gameEventRegistry::findMaker(8);
    // Static, so that a pointer handed to the process-wide registry would stay valid after this
    // test even if it were kept.
    static const GameEventMakerOf<GEDebugEvent> other;
    // A duplicate still returns true. The only signs of the refusal are the logged error and the
    // unchanged maker, so callers cannot detect it from the result.
    EXPECT_TRUE(gameEventRegistry::registerMaker(8, &other));
    EXPECT_EQ(gameEventRegistry::findMaker(8), first);
    EXPECT_EQ(capture.texts(DTError), std::vector<std::string>{"attempting to register an already registred type"});
    // A second game object fills nothing twice.
    capture.clear();
    registerGameEventTypes();
    EXPECT_TRUE(capture.texts(DTError).empty());
}

TEST_F(GameEventTest, EveryEventFitsOnePoolElement)
{
    ASSERT_NE(getGameEventPool(), nullptr);
    const size_t element = gameEventElementSize();
    // A multiple of 16 keeps neighbouring elements in a block at the same 16 byte alignment.
    EXPECT_EQ(element % 16, 0u);
    // A selection of types, not all of them: one that outgrows the element is noticed by this test
    // only if it is listed here. The two download types are held to the same limit.
    for (size_t size : {sizeof(GESetLevel), sizeof(GECreatePlayer), sizeof(GERemoteCommand), sizeof(GEMap),
                        sizeof(GEStatsHits), sizeof(DownloadItem), sizeof(DownloadCompletion)})
        EXPECT_LE(size, element);
    // A pool holds the events of the process: 1,024 to a block, more chained on.
    std::vector<std::unique_ptr<GameEvent>> many;
    // Ten more than one block holds. Every event stays alive in the vector, because freeing each
    // in turn would let one element be reused and the second block would never be needed.
    for (uint32_t i = 0; i < c_gameEventPoolElements + 10; ++i) {
        many.emplace_back(new GESuicide());
        ASSERT_NE(many.back(), nullptr);
    }
}

TEST_F(GameEventTest, CloneCopiesEverythingButTheLink)
{
    GEDestroyObject source(77);
    source.setSequence(12);
    GESuicide next;
    source.setNext(&next);
    // Type 6 is GEDestroyObject, the type of source. The maker is looked up by id, so the id and
    // the event's class must agree.
    std::unique_ptr<GameEvent> copy(gameEventRegistry::findMaker(6)->clone(source));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getSequence(), 12);
    EXPECT_EQ(copy->getNext(), nullptr);
    EXPECT_EQ(static_cast<GEDestroyObject*>(copy.get())->objectId, 77);
    // next is declared after source and so is destroyed first. Unlinking here keeps source from
    // holding a pointer to a dead event.
    source.setNext(nullptr);
}

TEST_F(GameEventTest, EveryTypeReadsBackWhatItWrote)
{
    for (const auto& make : halvo::test::everyGameEventType()) {
        std::unique_ptr<GameEvent> event(make());
        // Compares bytes and not fields, so one loop serves all types: write, read, write again. A
        // field the reader drops or misplaces changes the second set of bytes, provided the sample
        // gave it a value other than the default.
        const Written first = writeOf(*event);
        ASSERT_TRUE(first.ok) << gameEventTypeName(event->getType());
        uint32_t bitsRead = 0;
        std::unique_ptr<GameEvent> back = readBack(first.bytes, &bitsRead);
        ASSERT_NE(back, nullptr) << gameEventTypeName(event->getType());
        EXPECT_EQ(back->getType(), event->getType());
        // The reader must stop exactly where the writer did. Reading too few bits would shift
        // every event that follows in a shared packet.
        EXPECT_EQ(bitsRead, first.bits) << gameEventTypeName(event->getType());
        const Written again = writeOf(*back);
        EXPECT_EQ(again.bytes, first.bytes) << gameEventTypeName(event->getType());
    }
}

TEST_F(GameEventTest, PayloadWidths)
{
    auto bits = [](GameEvent&& event) { return writeOf(event).bits; };
    EXPECT_EQ(bits(GECreatePlayer()), 344u);
    GECreatePlayer named;
    // The name is cut to 31 characters and a NUL. The width stays 344 because the name field is
    // sent whole, whatever its length.
    named.setName(std::string(40, 'n'));
    EXPECT_EQ(writeOf(named).bits, 344u);
    EXPECT_STREQ(named.name, std::string(31, 'n').c_str());
    // The level event is fixed width too: a path of 12 characters and one of 100 both give 1175
    // bits.
    EXPECT_EQ(bits(halvo::test::levelEvent("Levels/Demo/")), 1175u);
    EXPECT_EQ(bits(halvo::test::levelEvent(std::string(100, 'x'))), 1175u);
    // Type 7 and status 8 make 15 bits. A restart adds a password field of 5 bytes, always sent in
    // full, then a length byte and the mod name: 15 + 40 + 8 + 5 * 8 = 103.
    EXPECT_EQ(bits(GEGameStatus(3)), 15u);
    EXPECT_EQ(bits(GEGameStatus(c_gameStatusRestart, "pw", "Halvo")), 15u + 40u + 8u + 40u);
    GEStatsHits hits;
    hits.count = 2;
    EXPECT_EQ(writeOf(hits).bits, 503u);
    // The last single bit says whether the two vectors follow. When it is set they add 96 bits
    // each, 192 together.
    EXPECT_EQ(bits(GECreateObject(1, 2, false, Vec3(), Vec3())), 7u + 32u + 16u + 1u);
    EXPECT_EQ(bits(GECreateObject(1, 2, true, Vec3(), Vec3())), 7u + 32u + 16u + 1u + 192u);
    // The first argument picks the layout: 7 and 2 send only the 4 bit kind and one player, 19
    // bits in all, while 3 adds 48 bits. The 9 given with kind 2 is therefore lost to the
    // receiver.
    EXPECT_EQ(bits(GEScoreMsg(7, 1)), 7u + 4u + 8u);
    EXPECT_EQ(bits(GEScoreMsg(2, 1, 9)), 7u + 4u + 8u); // no second player on the wire
    EXPECT_EQ(bits(GEScoreMsg(3, 1, 9, 5, 1)), 7u + 4u + 8u + 48u);
    EXPECT_EQ(bits(GESuicide()), 7u);

    ChatMessage message;
    std::strcpy(message.text, "abcdef");
    message.length = 6;
    message.fromServer = true;
    // A later fragment of four characters has no header: 7 + 1 + 4 + 32 = 44 bits. The first
    // fragment adds 3 + 8, giving 55, and a message from a player adds 8 more for its sender,
    // giving 63.
    EXPECT_EQ(bits(GEChatFragment(message, 2, 4, false)), 7u + 1u + 4u + 32u);
    EXPECT_EQ(bits(GEChatFragment(message, 0, 4, true)), 7u + 1u + 3u + 8u + 4u + 32u); // no sender id
    message.fromServer = false;
    EXPECT_EQ(bits(GEChatFragment(message, 0, 4, true)), 7u + 1u + 3u + 8u + 8u + 4u + 32u);
}

TEST_F(GameEventTest, RangedAndSignedFields)
{
    const Written type = writeOf(GEConnectionType(CTLanT1));
    EXPECT_EQ(type.bits, 10u);
    // Bits 7 to 9 cross from the first byte into the second, so this also pins the packing across
    // a byte boundary.
    EXPECT_EQ(bitsOf(type.bytes, 7, 3), "101"); // 5, lowest bit first

    GEVote vote;
    vote.m_voteType = 3;
    const Written voted = writeOf(vote);
    EXPECT_EQ(voted.bits, 7u + 40u + 32u + 3u + 3u);
    // The vote type starts at bit 82. 3 in three bits, lowest first, reads 110.
    EXPECT_EQ(bitsOf(voted.bytes, 7 + 40 + 32 + 3, 3), "110");
    // 4 would fit in three bits, but the field is limited to a smaller range, so the write fails
    // and sends no wrong value.
    vote.m_voteType = 4;
    EXPECT_FALSE(writeOf(vote).ok);

    const Written line = writeOf(GEWelcomeLine(-3, "hi"));
    // The text counts its NUL, so "hi" takes three bytes and the index starts at bit 7 + 8 + 24 =
    // 39.
    const uint32_t index = 7 + 8 + 3 * 8;
    EXPECT_EQ(line.bits, index + 8);
    // Sign and magnitude, not two's complement: the sign bit goes first, then seven bits of 3. As
    // two's complement -3 would read 10111111 here.
    EXPECT_EQ(bitsOf(line.bytes, index, 8), "1" "1100000"); // sign 1, magnitude 3
}

TEST_F(GameEventTest, ConstructorsCutLongTexts)
{
    GESetPlayerName name(std::string(40, 'a'), 1);
    // This length includes the NUL: 32 characters and one more. The map lengths below count
    // characters only, so the two conventions must not be mixed.
    EXPECT_EQ(name.length, 33);
    EXPECT_EQ(readAs<GESetPlayerName>(writeOf(name).bytes)->name, std::string(32, 'a'));

    GEMap map(true, std::string(70, 'm'), GPM_CQ, std::string(31, 'o'));
    EXPECT_EQ(capture.texts(DTWarning), std::vector<std::string>{"mapname to long " + std::string(70, 'm')});
    // The cut length must match the cut text, because the reader uses it to find where the map
    // name ends and the mod name begins.
    EXPECT_EQ(map.mapLength, 63);
    EXPECT_EQ(map.modLength, 31); // 31 characters go whole, unlogged
    std::unique_ptr<GEMap> readMap = readAs<GEMap>(writeOf(map).bytes);
    ASSERT_NE(readMap, nullptr);
    EXPECT_EQ(readMap->mapName, std::string(63, 'm'));
    EXPECT_EQ(readMap->modName, std::string(31, 'o'));
    // The expectations compare the whole list of messages, so earlier ones have to be dropped
    // before the next case.
    capture.clear();
    GEMap longMod(true, "x", 1, std::string(32, 'o'));
    EXPECT_EQ(capture.texts(DTWarning), std::vector<std::string>{"modname to long " + std::string(32, 'o')});
    EXPECT_EQ(longMod.modLength, 31);

    capture.clear();
    // 15 characters are the longest that fit beside the NUL and must log nothing; 16 lose one and
    // log an error. The cases for the server name and the mod name sit on the same edge.
    GEServerInfoEvent whole("g", std::string(15, 'd'), "m");
    EXPECT_TRUE(capture.texts(DTError).empty());
    GEServerInfoEvent cut("g", std::string(16, 'd'), "m");
    EXPECT_EQ(capture.texts(DTError), std::vector<std::string>{"modId to long " + std::string(16, 'd')});
    EXPECT_EQ(std::string(cut.modId), std::string(15, 'd'));
    capture.clear();
    GEServerInfoEvent2 server(std::string(32, 's'));
    EXPECT_EQ(capture.texts(DTError), std::vector<std::string>{"serverName to long " + std::string(32, 's')});
    EXPECT_EQ(std::string(server.serverName), std::string(31, 's'));

    GEWelcomeLine welcome(0, std::string(80, 'w'));
    // The same limit the reader keeps: a welcome line with a length of 65 is refused in the next
    // test.
    EXPECT_EQ(welcome.length, 64);

    capture.clear();
    GECreateMultipleObjects many(1, 100, 16);
    // A count that is too high is not cut as the texts are. The whole event fails to write, so its
    // objects are not created in part.
    EXPECT_FALSE(writeOf(many).ok);
    EXPECT_EQ(capture.texts(DTWarning), std::vector<std::string>{"Too many objects in createMultipleObjectsEvent"});

    ChatMessage message;
    // The text gets no NUL here on purpose: the fragment must go by message.length and the
    // requested count, not by a terminator.
    std::memset(message.text, 'c', 40);
    message.length = 40;
    capture.clear();
    GEChatFragment clipped(message, 0, 20, true);
    // The fragment carries 15 of the 20 characters asked for, so a caller that advances by 20
    // would lose five. The warning names both numbers.
    EXPECT_EQ(clipped.length, 15);
    EXPECT_EQ(capture.texts(DTWarning),
              std::vector<std::string>{"chat fragment to large for buffer; clipping! Adjust your call (saw:20, max:15)"});
}

TEST_F(GameEventTest, CountedTextsLongerThanTheirFieldFailTheRead)
{
    using T = GameEventType;
    const std::pair<const char*, Bytes> cases[] = {
        {"map of 64", handMade(T::GEMap,
                               [](BitStream& s) {
                                   s.writeBool(true);
                                   s.writeUInt(64, 8);
                                   s.writeUInt(1, 8);
                                   s.writeUInt(2, 8);
                                   // 64 for the map and 1 for the mod, 65 bytes in all. The bytes
                                   // promised are really there, so the read fails on the length
                                   // and not for want of data.
                                   s.writeBits(std::string(65, 'm').data(), 65 * 8);
                               })},
        {"mod of 32", handMade(T::GEMap,
                               [](BitStream& s) {
                                   s.writeBool(true);
                                   s.writeUInt(1, 8);
                                   s.writeUInt(32, 8);
                                   s.writeUInt(2, 8);
                                   // One byte of map name and 32 of mod name, complete again, so
                                   // that only the mod length is at fault.
                                   s.writeBits(std::string(33, 'm').data(), 33 * 8);
                               })},
        {"game id of 16", handMade(T::GEServerInfoEvent, [](BitStream& s) { writeText(s, std::string(16, 'g')); })},
        {"mod id of 16", handMade(T::GEServerInfoEvent,
                                  [](BitStream& s) {
                                      writeText(s, "g");
                                      writeText(s, std::string(16, 'd'));
                                      writeText(s, "m");
                                  })},
        {"server name of 32",
         handMade(T::GEServerInfoEvent2, [](BitStream& s) { writeText(s, std::string(32, 's')); })},
        {"player name of 34",
         handMade(T::GESetPlayerName,
                  [](BitStream& s) {
                      // One above the 33 that the constructor writes, a count that includes the
                      // NUL.
                      writeText(s, std::string(34, 'p'));
                      s.writeUInt(1, 8);
                  })},
        {"welcome line of 65",
         handMade(T::GEWelcomeLine,
                  [](BitStream& s) {
                      writeText(s, std::string(65, 'w'));
                      s.writeUInt(0, 8);
                  })},
        {"path of 64", handMade(T::GECheckSumEvent,
                                [](BitStream& s) {
                                    writeText(s, std::string(64, 'p'));
                                    writeText(s, "f");
                                    s.writeUInt(1, 32);
                                })},
        {"file of 32", handMade(T::GECheckSumEvent,
                                [](BitStream& s) {
                                    writeText(s, "p");
                                    writeText(s, std::string(32, 'f'));
                                    s.writeUInt(1, 32);
                                })},
        {"restart mod of 32", handMade(T::GEGameStatus,
                                       [](BitStream& s) {
                                           s.writeUInt(5, 8);
                                           // 40 bits are five bytes: the four letters and the
                                           // literal's own NUL.
                                           s.writeBits("pass", 40);
                                           writeText(s, std::string(32, 'o'));
                                       })},
        {"cut short", Bytes{uint8_t(uint32_t(T::GECreatePlayer) | 0x80), 0xff}},
        {"connection type 7", handMade(T::GEConnectionType, [](BitStream& s) { s.writeUInt(7, 3); })},
    };
    for (const auto& [what, bytes] : cases)
        EXPECT_EQ(readBack(bytes), nullptr) << what;

    // At the limit they read.
    EXPECT_NE(readBack(handMade(T::GESetPlayerName,
                                [](BitStream& s) {
                                    // 32 characters and the NUL make 33, the largest length
                                    // accepted. The NUL has to be appended by hand because
                                    // writeText sends none.
                                    writeText(s, std::string(32, 'p') + '\0');
                                    s.writeUInt(1, 8);
                                })),
              nullptr);
    std::unique_ptr<GECheckSumEvent> checkSum = readAs<GECheckSumEvent>(handMade(T::GECheckSumEvent, [](BitStream& s) {
        // 63 and 31 leave room for the NUL that ends each field in the event; one more of either
        // fails above.
        writeText(s, std::string(63, 'p'));
        writeText(s, std::string(31, 'f'));
        s.writeUInt(9, 32);
    }));
    ASSERT_NE(checkSum, nullptr);
    EXPECT_EQ(std::string(checkSum->filePath), std::string(63, 'p'));
    EXPECT_EQ(checkSum->checksum, 9u);
}

TEST_F(GameEventTest, FixedTextsEndInANulWhateverWasSent)
{
    std::unique_ptr<GEGameStatus> status = readAs<GEGameStatus>(handMade(GameEventType::GEGameStatus, [](BitStream& s) {
        s.writeUInt(5, 8);
        // Five letters fill the field and leave no NUL. The reader overwrites the last byte, so
        // the e is lost and the text still ends inside its buffer, while the mod name after it is
        // read from the right place.
        s.writeBits("abcde", 40);
        writeText(s, "Halvo");
    }));
    ASSERT_NE(status, nullptr);
    EXPECT_STREQ(status->reconnectPassword, "abcd");
    EXPECT_STREQ(status->modName, "Halvo");
    // A status other than a restart carries no texts, so the mod name must come out empty and not
    // unset.
    std::unique_ptr<GEGameStatus> playing = readAs<GEGameStatus>(writeOf(GEGameStatus(1)).bytes);
    EXPECT_STREQ(playing->modName, "");

    GERemoteCommand command;
    std::strcpy(command.password, "12345678");
    std::strcpy(command.command, "admin.kickPlayer 3");
    const Written written = writeOf(command);
    // The password field is wider than its eight characters. Its terminator is sent as part of the
    // field, at bits 71 to 78.
    EXPECT_EQ(bitsOf(written.bytes, 7 + 64, 8), "00000000"); // the ninth byte: its NUL
    std::unique_ptr<GERemoteCommand> read = readAs<GERemoteCommand>(written.bytes);
    EXPECT_STREQ(read->password, "12345678");
    EXPECT_STREQ(read->command, "admin.kickPlayer 3");

    Bytes unterminated = handMade(GameEventType::GESessionId, [](BitStream& s) {
        // No terminator at all: the 64th byte gives way to the NUL and 63 characters remain.
        s.writeBits(std::string(64, 'i').data(), 64 * 8);
    });
    EXPECT_EQ(std::string(readAs<GESessionId>(unterminated)->sessionId), std::string(63, 'i'));
}

TEST_F(GameEventTest, TracesShowTheFieldsAndNeverThePassword)
{
    GECreatePlayer player;
    player.setName("Bob");
    player.playerId = 3;
    player.netId = 10;
    player.controlledId = 11;
    player.defaultVehicleId = 12;
    player.kitId = 13;
    player.spawnGroup = 2;
    player.remote = true;
    player.setSequence(4);
    // The first argument chooses the direction: true writes S_GE to the log for a sent event,
    // false writes R_GE as a debug message. The second is the connection number.
    player.trace(true, 1);

    GERemoteCommand command;
    std::strcpy(command.password, "hunter2");
    std::strcpy(command.command, "quit");
    command.trace(false, 2);

    GEDestroyPlayer destroyed(7);
    destroyed.trace(false, 2);
    GERoundStatus round;
    // This type has no name, so its line shows GENone.
    round.trace(true, 0);
    GEDatabaseComplete database(5, 6);
    database.trace(true, 0);
    GEExitVehicle exit(true, 4);
    exit.trace(true, 0);

    // The texts are compared exactly, including missing spaces and trailing ones. The database
    // line prints its second argument first: 5 and 6 come out as 6, then 5.
    const std::vector<std::string> sent = {
        "conn:1 S_GE:4 GECreatePlayer Name:Bob pId:3 netId:10 mCId:11 mDVId:12 KitId:13 sg:2 remote:1",
        "conn:0 S_GE:0 GENone",
        "conn:0 S_GE:0 GEDatabaseCompleteScoreMngrID:6 SpawnPointMngrId:5",
        "conn:0 S_GE:0 GEExitVehicle pId:4 ExitPlayer ",
    };
    EXPECT_EQ(capture.texts(DTLog), sent);
    // Received events trace as Debug messages of their own directory.
    const std::vector<std::string> received = {
        "conn:2 R_GE:0 GERemoteCommand password:**** Command:quit",
        "conn:2 R_GE:0 GEDestroyPlayerpId:7",
    };
    EXPECT_EQ(capture.texts(DTDebug), received);
    // Looks through every captured message, whatever its type, so a password that slipped into
    // another kind of message would be found as well.
    for (const auto& message : capture.messages()) {
        EXPECT_EQ(message.text.find("hunter2"), std::string::npos);
        if (message.type == DTDebug) {
            EXPECT_EQ(message.directory, c_eventTraceDirectory);
        }
    }

    // Their switch off, no event writes a line either way, nor is its line
    // made: an unknown template is not even looked up.
    capture.clear();
    // One switch governs both directions, although sent events are written as DTLog and not as
    // DTDebug.
    turnOffDebug(DTDebug, c_eventTraceDirectory);
    EXPECT_FALSE(gameEventTraceOn());
    GERadioMessage radio(12, true, 3);
    radio.trace(false, 2);
    radio.trace(true, 2);
    // Template 9999 does not exist, so building this line would raise an assert message. An empty
    // capture proves that the trace returned before the lookup.
    GECreateObject unknown(9999, 5, false, Vec3(), Vec3());
    unknown.trace(true, 3);
    // Switched on again because the setting is not part of the fixture and the last case needs it.
    // front() below is reached only when the check fails, so it is not called on an empty list.
    turnOnDebug(DTDebug, c_eventTraceDirectory);
    EXPECT_TRUE(capture.messages().empty()) << capture.messages().front().text;

    capture.clear();
    GECreateObject object(9999, 5, false, Vec3(), Vec3());
    object.trace(true, 3);
    // With the switch on, the same event does the lookup and reports the failure, yet its line is
    // still written, with nothing after the slash where the template's name would be.
    EXPECT_EQ(capture.texts(DTAssert), std::vector<std::string>{"Template not found 9999"});
    EXPECT_EQ(capture.texts(DTLog), std::vector<std::string>{"conn:3 S_GE:0 GECreateObjectwith id:5 tId:9999/"});
}

TEST_F(GameEventTest, ConfirmedCreationsAndGhostingReachTheServer)
{
    {
        // Lives in a block of its own so that it is gone before the second double is made; the
        // events reach the server without being given it.
        halvo::test::RecordingServer server;
        GECreateMultipleObjects run(1, 100, 3);
        // A run is a first id and a count, so 100 and 3 put 100, 101 and 102 in scope for
        // connection 4, one entry per object in rising order.
        run.acknowledged(4);
        GECreateObject one(1, 7, false, Vec3(), Vec3());
        one.acknowledged(5);
        GEEnableGhosting ghosting(1600);
        ghosting.acknowledged(6);
        GEAckEvent answer(1);
        // An acknowledged answer asks nothing of the server; it is here to show that the lists
        // gain no entry from it.
        answer.acknowledged(6);
        const std::vector<std::pair<int32_t, int32_t>> scope = {{4, 100}, {4, 101}, {4, 102}, {5, 7}};
        EXPECT_EQ(server.inScope, scope);
        EXPECT_EQ(server.ghostingEnabled, std::vector<int32_t>{6});
    }
    // The same confirmations, with a double that is not a server. Nothing may be recorded, since a
    // client has no scope or ghosting to manage.
    halvo::test::RecordingServer client(false);
    GECreateObject one(1, 7, false, Vec3(), Vec3());
    one.acknowledged(5);
    GEEnableGhosting ghosting(1600);
    ghosting.acknowledged(6);
    EXPECT_TRUE(client.inScope.empty());
    EXPECT_TRUE(client.ghostingEnabled.empty());
}

TEST_F(GameEventTest, ListsLinkAndOwnTheirEvents)
{
    GameEventList list;
    // Null is refused with false and must not count as an event, as the count of 2 below confirms.
    EXPECT_FALSE(list.append(nullptr));
    list.append(new GEDebugEvent(1));
    list.append(new GEDebugEvent(2));
    EXPECT_EQ(list.count(), 2u);
    // Removing hands the event to the caller, who has to free it. Its link is cleared, so it can
    // be appended to another list without dragging the old chain along.
    std::unique_ptr<GameEvent> first(list.removeFirst());
    EXPECT_EQ(static_cast<GEDebugEvent*>(first.get())->number, 1);
    EXPECT_EQ(first->getNext(), nullptr);
    std::unique_ptr<GameEvent> second(list.removeFirst());
    EXPECT_TRUE(list.empty());
    // Taking the last event must reset both ends; a stale last pointer would make the next append
    // link onto an event the list no longer owns.
    EXPECT_EQ(list.first(), nullptr);
    EXPECT_EQ(list.last(), nullptr);
    EXPECT_EQ(list.removeFirst(), nullptr);
    // Released, because the list takes over the event and two owners would free it twice. It also
    // shows that an emptied list can be used again.
    list.append(second.release());
    GameEventList moved(std::move(list));
    EXPECT_EQ(moved.count(), 1u);
    // The source has to be empty after the move, or both lists would own the same event.
    EXPECT_TRUE(list.empty());
}
