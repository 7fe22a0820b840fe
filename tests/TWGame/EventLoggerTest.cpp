// The XML event log: the document byte for byte, escaping of outside
// texts, the compressed form, and the server start's logger.
#include <zlib.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Engine/WorldPlayer/Player.h"
#include "Engine/WorldPlayer/PlayerManager.h"
#include "TWGame/EventLogger.h"
#include "TWMainNewRend/ServerShell.h"
#include "support/DiskFiles.h"
#include "support/NetworkDoubles.h"
#include "support/SetupFixture.h"

using namespace tovi::kov2;
using tovi::tw::EventLogger;
using tovi::tw::IPlayerRoundStats;
using tovi::tw::IRoundScoreSource;
using tovi::tw::PlayerRoundStats;

namespace {

// The time that fakeClock reports. Tests set it before an operation to fix the timestamp that
// operation writes.
double g_now = 0.0;
// A free function over a global, because the logger takes its clock as a plain function pointer
// that can carry no state.
double fakeClock() { return g_now; }
// A fixed local time, so that log file names built from it can be compared literally.
std::time_t fakeWallClock()
{
    std::tm local = {};
    local.tm_year = 2026 - 1900;
    // Months count from 0, so 11 becomes the 12 in the expected file name.
    local.tm_mon = 11;
    local.tm_mday = 14;
    local.tm_hour = 3;
    local.tm_min = 7;
    // A negative value lets mktime work out daylight saving itself, so the hour stays 3 in
    // whatever time zone the test runs.
    local.tm_isdst = -1;
    return std::mktime(&local);
}

// A game player: an object it controls or none, and its round figures.
class StatsPlayer final : public world::PlayerBase, public IPlayerRoundStats {
public:
    StatsPlayer(int id, const std::string& name, PlayerRoundStats stats) : m_stats(stats)
    {
        setId(id);
        setName(name);
    }
    // The counting is forwarded to PlayerBase so that a player has one reference count, whichever
    // of its interfaces the caller holds.
    int addRef() override { return PlayerBase::addRef(); }
    int release() override { return PlayerBase::release(); }
    // Answers the round figures' interface itself and leaves other ids to PlayerBase. The cast
    // picks which base to return, since both lead to IBase. No reference is added in this branch.
    IBase* queryInterface(uint32_t iid) override
    {
        if (iid == IPlayerRoundStats::c_iid)
            return static_cast<IPlayerRoundStats*>(this);
        return PlayerBase::queryInterface(iid);
    }
    world::IObject* getVehicle() override { return object; }
    PlayerRoundStats getRoundStats() override { return m_stats; }

    // Not owned. While it is null the log gives the player's location as "(unknown)"; writeSample
    // points it at the fixture's object for one of its two players.
    world::IObject* object = nullptr;

private:
    PlayerRoundStats m_stats;
};

// Fixed round figures that differ from the zeros written when no source is set, so the two
// expected documents can be told apart.
class ScoreDouble : public IRoundScoreSource {
public:
    int getWinningTeam() override { return 2; }
    int getVictoryType() override { return 3; }
    int getTickets(int team) override { return team == 1 ? 0 : 47; }
};

// Asks xmllint to parse the file without printing it and goes by the exit status. A machine
// without xmllint therefore fails these checks as well.
bool xmlWellFormed(const std::string& path)
{
    std::string command = "xmllint --noout '" + path + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

// Decompresses a whole zlib stream from memory. The flag tells whether the stream reached its end
// marker with no bytes left over; what could be decoded is returned either way, which lets a log
// be examined before it is finished.
std::string inflateAll(const std::string& data, bool& complete)
{
    // Zeroing the struct leaves the allocator pointers null, which makes zlib use its own.
    z_stream stream{};
    EXPECT_EQ(inflateInit(&stream), Z_OK);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = uInt(data.size());
    std::string out;
    int result = Z_OK;
    char buffer[4096];
    // A full output buffer means more may be pending even with no input left, so the loop goes on
    // in that case. If nothing was pending, inflate reports that it made no progress and the loop
    // ends.
    do {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        // avail_out is the unused space: with 4000 bytes still free of 4096, 96 bytes are
        // appended.
        out.append(buffer, sizeof buffer - stream.avail_out);
    } while (result == Z_OK && (stream.avail_in > 0 || stream.avail_out == 0));
    // A cut-off stream stops with another result than Z_STREAM_END, and trailing bytes leave
    // avail_in above zero; both count as incomplete.
    complete = result == Z_STREAM_END && stream.avail_in == 0;
    inflateEnd(&stream);
    return out;
}

// Turns each non-printable wrapper back into its byte and each entity into its character.
std::string unescape(const std::string& text)
{
    static const std::string open = "<tw:nonprint>";
    static const std::string close = "</tw:nonprint>";
    std::string out;
    size_t i = 0;
    // One pass from left to right whose output is not looked at again, so an escaped "&amp;amp;"
    // gives "&amp;" and is not reduced further to "&".
    while (i < text.size()) {
        if (text.compare(i, open.size(), open) == 0) {
            size_t end = text.find(close, i);
            // The wrapper holds the byte's value in decimal: 233 becomes the single byte 0xE9, and
            // 9 becomes a tab.
            out += char(std::stoi(text.substr(i + open.size(), end - i - open.size())));
            i = end + close.size();
        } else if (text.compare(i, 5, "&amp;") == 0) {
            out += '&';
            i += 5;
        } else if (text.compare(i, 4, "&lt;") == 0) {
            out += '<';
            i += 4;
        } else if (text.compare(i, 4, "&gt;") == 0) {
            out += '>';
            i += 4;
        } else {
            out += text[i++];
        }
    }
    return out;
}

// Every value between the start tag (up to its end) and the end tag, in order.
std::vector<std::string> values(const std::string& document, const std::string& startTag, const std::string& endTag)
{
    std::vector<std::string> found;
    // The search resumes one character past the last start tag, so values are found in document
    // order. They are returned still escaped; callers pass them through unescape.
    for (size_t at = document.find(startTag); at != std::string::npos; at = document.find(startTag, at + 1)) {
        size_t begin = at + startTag.size();
        found.push_back(document.substr(begin, document.find(endTag, begin) - begin));
    }
    return found;
}

} // namespace

class EventLoggerTest : public SetupTest {
protected:
    EventLoggerTest()
    {
        g_now = 0.0;
        // The clock belongs to the logger class and not to one logger, so it stays in force until
        // the destructor resets it.
        EventLogger::setClock(&fakeClock);
        // Holds the three characters that must become entities, so the server name and the map
        // name below both exercise escaping.
        m_setup.serverShell().m_serverSettings.serverName = "A&B<C>";
        m_setup.serverShell().m_serverSettings.dedicated = true;
        m_setup.serverShell().m_serverSettings.kickBack = 0.25f;
        // Shows the rounding of decimals: one third must appear as 0.333333, six significant
        // digits.
        m_setup.serverShell().m_serverSettings.kickBackOnSplash = 1.0f / 3.0f;
        m_setup.serverShell().m_serverSettings.contentCheck = 2;
        m_setup.serverShell().m_maps.current.map = "Wake & <Isle>";
        // A mode number that the log must name as "unknown" in its game mode setting.
        m_setup.session().m_gamePlayMode = 7;
    }
    ~EventLoggerTest() override
    {
        // Both hooks outlive the fixture, and the score source would point at a destroyed member,
        // so they are cleared for the next test.
        EventLogger::setClock(nullptr);
        EventLogger::setScoreSource(nullptr);
        m_players->release();
    }

    std::string path(const std::string& name) const { return m_dir.path() + "/" + name; }
    // Reads from disk, so with a log still open it shows just what has already reached the file.
    std::string read(const std::string& name) const { return m_dir.readFile(name); }

    // The same operations in either mode: two rounds, events with and
    // without an object, the round statistics.
    void writeSample(EventLogger& log)
    {
        // The figures stand in the order in which the document lists them: is_ai, team, score,
        // kills, deaths, tks, captures, attacks, defences, objectives, objectivetks. This player
        // is thus a human on team 1 with a score of 12 and 3 kills.
        auto* located = new StatsPlayer(4, "A&B<C>", {false, 1, 12, 3, 1, 0, 2, 1, 0, 1, 0});
        // The byte 0xE9 and the tab must both come out in non-printable wrappers, as 233 and 9. A
        // negative score and the AI flag are covered here too.
        auto* unlocated = new StatsPlayer(9, std::string("Ren\xE9\tX"), {true, 2, -5, 0, 4, 1, 0, 0, 3, 0, 2});
        m_players->addPlayer(located);
        m_players->addPlayer(unlocated);
        // Only this player gets an object, so its event carries a vec3 location while the other's
        // carries a string.
        located->object = &m_object;
        m_object.setPosition(Vec3{1.5f, -2.0f, 1234.567f});

        log.beginLog();
        g_now = 1.25;
        log.beginRound();
        // Six significant digits are written, so this appears as 1234.57. The clock then stands
        // still for three events, which share the timestamp.
        g_now = 1234.56789;
        log.beginEvent("kill", located);
        // Quotes inside element text need no escaping and must appear in the document as they are.
        log.addEventParam("weapon", std::string("Rifle \"M1\""));
        log.addEventParam("damage", -17);
        log.addEventParam("at", Vec3{0.1f, 2.0f, -3.0f});
        log.endEvent();
        log.beginEvent("spawn", unlocated);
        log.endEvent();
        // With no player the event has neither an id nor a location parameter.
        log.beginEvent("roundstart", nullptr);
        log.endEvent();
        g_now = 2.0;
        log.logRoundStats(m_players);
        g_now = 3.0;
        // The sample stops with this round open. How the document ends is left to the caller,
        // through endLog or the logger's destructor.
        log.beginRound();
    }

    AppSetup m_setup;
    halvo::test::DiskFileManager m_files;
    // Held by a counted pointer so that a test can release it and start again with an empty player
    // list.
    world::PlayerManager* m_players = new world::PlayerManager;
    halvo::test::NetObject m_object{nullptr, false};
    // Not installed by default; tests that expect real round figures pass it to setScoreSource
    // first.
    ScoreDouble m_score;
};

namespace {

// The expected start of a round with its complete settings block. Settings that the fixture does
// not assign are expected at their defaults. The timestamp is passed as text because its
// formatting is part of what is checked.
std::string serverBlock(const std::string& timestamp)
{
    return "<tw:round timestamp=\"" + timestamp +
           "\">\n"
           "<tw:server>\n"
           "  <tw:setting name=\"server name\">A&amp;B&lt;C&gt;</tw:setting>\n"
           "  <tw:setting name=\"port\">14567</tw:setting>\n"
           "  <tw:setting name=\"dedicated\">1</tw:setting>\n"
           "  <tw:setting name=\"modid\">Halvo</tw:setting>\n"
           "  <tw:setting name=\"mapid\"></tw:setting>\n"
           "  <tw:setting name=\"map\">Wake &amp; &lt;Isle&gt;</tw:setting>\n"
           "  <tw:setting name=\"game mode\">unknown</tw:setting>\n"
           "  <tw:setting name=\"gametime\">0</tw:setting>\n"
           "  <tw:setting name=\"maxplayers\">32</tw:setting>\n"
           "  <tw:setting name=\"scorelimit\">0</tw:setting>\n"
           "  <tw:setting name=\"norounds\">5</tw:setting>\n"
           "  <tw:setting name=\"spawntime\">20</tw:setting>\n"
           "  <tw:setting name=\"spawndelay\">3</tw:setting>\n"
           "  <tw:setting name=\"gamestartdelay\">20</tw:setting>\n"
           "  <tw:setting name=\"roundstartdelay\">10</tw:setting>\n"
           "  <tw:setting name=\"soldierff\">100</tw:setting>\n"
           "  <tw:setting name=\"vehicleff\">100</tw:setting>\n"
           "  <tw:setting name=\"ticketratio\">100</tw:setting>\n"
           "  <tw:setting name=\"internet\">1</tw:setting>\n"
           "  <tw:setting name=\"alliedtr\">1</tw:setting>\n"
           "  <tw:setting name=\"axistr\">1</tw:setting>\n"
           "  <tw:setting name=\"coopskill\">75</tw:setting>\n"
           "  <tw:setting name=\"coopcpu\">20</tw:setting>\n"
           "  <tw:setting name=\"reservedslots\">0</tw:setting>\n"
           "  <tw:setting name=\"allownosecam\">1</tw:setting>\n"
           "  <tw:setting name=\"freecamera\">0</tw:setting>\n"
           "  <tw:setting name=\"externalviews\">1</tw:setting>\n"
           "  <tw:setting name=\"autobalance\">0</tw:setting>\n"
           "  <tw:setting name=\"tagdistance\">50</tw:setting>\n"
           "  <tw:setting name=\"tagdistancescope\">300</tw:setting>\n"
           "  <tw:setting name=\"kickback\">0.25</tw:setting>\n"
           "  <tw:setting name=\"kickbacksplash\">0.333333</tw:setting>\n"
           "  <tw:setting name=\"soldierffonsplash\">100</tw:setting>\n"
           "  <tw:setting name=\"vehicleffonsplash\">100</tw:setting>\n"
           "  <tw:setting name=\"hitindication\">1</tw:setting>\n"
           "  <tw:setting name=\"tkpunish\">0</tw:setting>\n"
           "  <tw:setting name=\"crosshairpoint\">1</tw:setting>\n"
           "  <tw:setting name=\"deathcamtype\">1</tw:setting>\n"
           "  <tw:setting name=\"contentcheck\">2</tw:setting>\n"
           "</tw:server>\n";
}

const std::string c_opening = std::string("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n"
                                          "<tw:log version=\"1.1\" xmlns:tw=\"") +
                              EventLogger::c_namespace + "\">\n";

// The exact document that writeSample must leave on disk, up to the open second round and without
// the closing tags. The flag switches the team figures between those of ScoreDouble and zeros.
std::string sampleDocument(bool withStats)
{
    std::string text = c_opening + serverBlock("1.25") +
                       "<tw:event name=\"kill\" timestamp=\"1234.57\">\n"
                       "    <tw:param type=\"int\" name=\"player_id\">4</tw:param>\n"
                       "    <tw:param type=\"vec3\" name=\"player_location\">1.5/-2/1234.57</tw:param>\n"
                       "    <tw:param type=\"string\" name=\"weapon\">Rifle \"M1\"</tw:param>\n"
                       "    <tw:param type=\"int\" name=\"damage\">-17</tw:param>\n"
                       "    <tw:param type=\"vec3\" name=\"at\">0.1/2/-3</tw:param>\n"
                       "</tw:event>\n"
                       "<tw:event name=\"spawn\" timestamp=\"1234.57\">\n"
                       "    <tw:param type=\"int\" name=\"player_id\">9</tw:param>\n"
                       "    <tw:param type=\"string\" name=\"player_location\">(unknown)</tw:param>\n"
                       "</tw:event>\n"
                       "<tw:event name=\"roundstart\" timestamp=\"1234.57\">\n"
                       "</tw:event>\n"
                       "<tw:roundstats timestamp=\"2\">\n";
    // Just the winner, victory type and tickets depend on the score source. The player figures
    // that follow come from the players themselves and are the same in both cases.
    if (withStats)
        text += "  <tw:winningteam>2</tw:winningteam>\n"
                "  <tw:victorytype>3</tw:victorytype>\n"
                "  <tw:teamtickets team=\"1\">0</tw:teamtickets>\n"
                "  <tw:teamtickets team=\"2\">47</tw:teamtickets>\n";
    else
        text += "  <tw:winningteam>0</tw:winningteam>\n"
                "  <tw:victorytype>0</tw:victorytype>\n"
                "  <tw:teamtickets team=\"1\">0</tw:teamtickets>\n"
                "  <tw:teamtickets team=\"2\">0</tw:teamtickets>\n";
    text += "  <tw:playerstat playerid=\"4\">\n"
            "    <tw:statparam name=\"player_name\">A&amp;B&lt;C&gt;</tw:statparam>\n"
            "    <tw:statparam name=\"is_ai\">0</tw:statparam>\n"
            "    <tw:statparam name=\"team\">1</tw:statparam>\n"
            "    <tw:statparam name=\"score\">12</tw:statparam>\n"
            "    <tw:statparam name=\"kills\">3</tw:statparam>\n"
            "    <tw:statparam name=\"deaths\">1</tw:statparam>\n"
            "    <tw:statparam name=\"tks\">0</tw:statparam>\n"
            "    <tw:statparam name=\"captures\">2</tw:statparam>\n"
            "    <tw:statparam name=\"attacks\">1</tw:statparam>\n"
            "    <tw:statparam name=\"defences\">0</tw:statparam>\n"
            "    <tw:statparam name=\"objectives\">1</tw:statparam>\n"
            "    <tw:statparam name=\"objectivetks\">0</tw:statparam>\n"
            "  </tw:playerstat>\n"
            "  <tw:playerstat playerid=\"9\">\n"
            "    <tw:statparam name=\"player_name\">Ren<tw:nonprint>233</tw:nonprint><tw:nonprint>9</tw:nonprint>X"
            "</tw:statparam>\n"
            "    <tw:statparam name=\"is_ai\">1</tw:statparam>\n"
            "    <tw:statparam name=\"team\">2</tw:statparam>\n"
            "    <tw:statparam name=\"score\">-5</tw:statparam>\n"
            "    <tw:statparam name=\"kills\">0</tw:statparam>\n"
            "    <tw:statparam name=\"deaths\">4</tw:statparam>\n"
            "    <tw:statparam name=\"tks\">1</tw:statparam>\n"
            "    <tw:statparam name=\"captures\">0</tw:statparam>\n"
            "    <tw:statparam name=\"attacks\">0</tw:statparam>\n"
            "    <tw:statparam name=\"defences\">3</tw:statparam>\n"
            "    <tw:statparam name=\"objectives\">0</tw:statparam>\n"
            "    <tw:statparam name=\"objectivetks\">2</tw:statparam>\n"
            "  </tw:playerstat>\n"
            "</tw:roundstats>\n"
            // A round begun inside a round ends the open one first.
            "</tw:round>\n" +
            serverBlock("3");
    return text;
}

} // namespace

TEST_F(EventLoggerTest, PlainDocumentByteForByte)
{
    EventLogger::setScoreSource(&m_score);
    EventLogger log(false);
    ASSERT_TRUE(log.open(path("ev.xml")));
    writeSample(log);
    // The log is still open here, so each operation must have put its text into the file without
    // waiting for endLog or close.
    EXPECT_EQ(read("ev.xml"), sampleDocument(true));
    // Ending the log must first end the round that the sample left open.
    log.endLog();
    const std::string complete = sampleDocument(true) + "</tw:round>\n</tw:log>\n";
    EXPECT_EQ(read("ev.xml"), complete);
    // After endLog there is nothing left to add, so closing must not write the end tags a second
    // time.
    log.close();
    EXPECT_EQ(read("ev.xml"), complete);
    EXPECT_TRUE(xmlWellFormed(path("ev.xml")));
}

TEST_F(EventLoggerTest, WithoutScoreSourceTheRoundFiguresAreZeroAndUnpureModsCheckNothing)
{
    // The name is given in lower case while the running mod is "Halvo", so the match must ignore
    // case. Content checking is then logged as 0 although the setting is 2.
    m_setup.serverShell().setServerUnpureMods("halvo");
    EventLogger log(false);
    ASSERT_TRUE(log.open(path("ev.xml")));
    writeSample(log);
    std::string expected = sampleDocument(false);
    const std::string check = "<tw:setting name=\"contentcheck\">2</tw:setting>";
    // The sample has two rounds and so two settings blocks to change. Searching again from the
    // same position ends, because the replacement holds 0 and no longer matches.
    for (size_t at = expected.find(check); at != std::string::npos; at = expected.find(check, at))
        expected.replace(at, check.size(), "<tw:setting name=\"contentcheck\">0</tw:setting>");
    EXPECT_EQ(read("ev.xml"), expected);
}

TEST_F(EventLoggerTest, DestroyingAnOpenLoggerCompletesTheDocument)
{
    // The inner scope destroys the logger with no endLog or close, once with a round open and once
    // without. Both passes use one file name, so the second must start the file afresh or xmllint
    // would find two documents in it.
    for (bool inRound : {true, false}) {
        {
            EventLogger log(false);
            ASSERT_TRUE(log.open(path("ev.xml")));
            log.beginLog();
            if (inRound)
                log.beginRound();
        }
        std::string text = read("ev.xml");
        std::string tail = inRound ? "</tw:server>\n</tw:round>\n</tw:log>\n" : c_opening + "</tw:log>\n";
        // Guards the subtraction below, which would wrap around for a text shorter than the tail.
        ASSERT_GE(text.size(), tail.size());
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << inRound;
        EXPECT_TRUE(xmlWellFormed(path("ev.xml")));
    }
}

TEST_F(EventLoggerTest, SecondOpenFailsAndLeavesTheFileAlone)
{
    EventLogger log(false);
    ASSERT_TRUE(log.open(path("first.xml")));
    log.beginLog();
    // The refusal has to come before the second file is created, and the first must stay open and
    // usable, which the endLog below proves.
    EXPECT_FALSE(log.open(path("second.xml")));
    EXPECT_FALSE(std::filesystem::exists(path("second.xml")));
    EXPECT_EQ(read("first.xml"), c_opening);
    log.endLog();
    EXPECT_EQ(read("first.xml"), c_opening + "</tw:log>\n");
}

TEST_F(EventLoggerTest, OperationsWithoutAFileWarnAndWriteNothing)
{
    // Ten of the eleven calls below must warn, naming the operation; close without a file stays
    // silent and so has no entry in the list.
    halvo::test::MessageCapture capture;
    EventLogger log(false);
    log.beginLog();
    log.beginRound();
    log.beginEvent("kill", nullptr);
    log.addEventParam("a", std::string("b"));
    log.addEventParam("a", 1);
    log.addEventParam("a", Vec3{});
    log.endEvent();
    log.logRoundStats(m_players);
    log.endRound();
    log.endLog();
    log.close();
    const std::vector<std::string> expected = {
        "beginLog with no file opened",      "beginRound with no file opened",    "beginEvent with no file opened",
        "addEventParam with no file opened", "addEventParam with no file opened", "addEventParam with no file opened",
        "endEvent with no file opened",      "logRoundStats with no file opened", "endRound with no file opened",
        "endLog with no file opened"};
    EXPECT_EQ(capture.texts(DTWarning), expected);
    for (const auto& message : capture.messages())
        EXPECT_EQ(message.sourcePath, "TWMainNewRend\\EventLogger");
}

TEST_F(EventLoggerTest, CompressedLogInflatesToThePlainDocument)
{
    EventLogger::setScoreSource(&m_score);
    {
        EventLogger plain(false);
        ASSERT_TRUE(plain.open(path("ev.xml")));
        // The logger's destructor at the end of this scope completes the document, so the text
        // read afterwards includes the closing tags.
        writeSample(plain);
    }
    const std::string expected = read("ev.xml");
    // writeSample adds its two players again, so it needs an empty manager; otherwise the players
    // of the plain run would be listed in the statistics as well.
    m_players->release();
    m_players = new world::PlayerManager;
    halvo::test::MessageCapture capture;
    {
        EventLogger log(true);
        ASSERT_TRUE(log.open(path("ev.zxml")));
        // Repeats the plain run exactly. The clock still stands at 3 when the log begins, which
        // does not matter because the opening has no timestamp.
        writeSample(log);
        // Before the finish the stream holds a prefix of the document.
        bool complete = true;
        std::string early = inflateAll(read("ev.zxml"), complete);
        EXPECT_FALSE(complete);
        // How much has been decoded by now depends on what deflate still holds back, so the prefix
        // is compared at whatever length it has.
        EXPECT_EQ(early, expected.substr(0, early.size()));
    }
    bool complete = false;
    EXPECT_EQ(inflateAll(read("ev.zxml"), complete), expected);
    EXPECT_TRUE(complete);
    EXPECT_TRUE(capture.texts(DTWarning).empty());
    EXPECT_TRUE(capture.texts(DTError).empty());
}

TEST_F(EventLoggerTest, LargeCompressedEventsLoseNothing)
{
    // Pseudo-random bytes that hardly compress, so deflate has a lot of output to deliver. The
    // fixed seed makes the run repeatable, and unsigned overflow wraps as the generator needs.
    std::string noise;
    unsigned seed = 12345;
    for (int i = 0; i < 50000; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Takes bits 16 to 23, since the lowest bits of such a generator repeat in short cycles.
        noise += char((seed >> 16) & 0xff);
    }
    std::string plainText;
    // The plain pass comes first because its file is the reference for the compressed one.
    for (bool compressed : {false, true}) {
        halvo::test::MessageCapture capture;
        {
            EventLogger log(compressed);
            ASSERT_TRUE(log.open(path(compressed ? "big.zxml" : "big.xml")));
            log.beginLog();
            log.beginRound();
            // Sizes run from a single byte to the whole of the noise. The written text is longer
            // still, as a wrapped byte such as 233 takes 30 characters.
            for (size_t size : {1u, 1000u, 1024u, 4096u, 50000u}) {
                log.beginEvent("noise", nullptr);
                log.addEventParam("data", noise.substr(0, size));
                log.endEvent();
            }
        }
        if (!compressed) {
            plainText = read("big.xml");
            continue;
        }
        bool complete = false;
        EXPECT_EQ(inflateAll(read("big.zxml"), complete), plainText);
        EXPECT_TRUE(complete);
        // deflate's "no progress possible" is no failure.
        EXPECT_TRUE(capture.texts(DTWarning).empty());
    }
    EXPECT_TRUE(xmlWellFormed(path("big.xml")));
}

// A flood of events stops at the cap, in either form: the document keeps
// whole events, says once that it is full and still ends its round and log.
TEST_F(EventLoggerTest, EventsStopAtTheCapAndTheDocumentStaysWhole)
{
    // Small enough to be passed quickly: the start and end tags of one event alone take over 50
    // bytes, so 2000 events would need more than 100000.
    constexpr uint64_t c_cap = 8 * 1024;
    auto count = [](const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    for (bool compressed : {false, true}) {
        const std::string name = compressed ? "full.zxml" : "full.xml";
        halvo::test::MessageCapture capture;
        {
            EventLogger log(compressed, c_cap);
            ASSERT_TRUE(log.open(path(name)));
            log.beginLog();
            log.beginRound();
            for (int i = 0; i < 2000; ++i) {
                log.beginEvent("setTeam", nullptr);
                log.addEventParam("team", i);
                log.addEventParam("name", std::string("Flood <") + std::to_string(i) + ">");
                log.endEvent();
            }
            log.logRoundStats(m_players);
            // Past the cap this call may not open another round, nor may it leave an end tag for
            // one that was dropped.
            log.beginRound();
        }
        // Starts as true because the plain pass does not set it.
        bool complete = true;
        const std::string file = read(name);
        const std::string text = compressed ? inflateAll(file, complete) : file;
        EXPECT_TRUE(complete);
        // The cap holds for the document's text as well as for the file, so a compressed log
        // cannot grow past it once inflated.
        EXPECT_LE(text.size(), c_cap) << compressed;
        EXPECT_LE(file.size(), c_cap) << compressed;
        const size_t events = count(text, "<tw:event ");
        EXPECT_GT(events, 10u) << "events within the cap are kept";
        EXPECT_LT(events, 2000u);
        // As many ends as starts: an event is either written whole or left out.
        EXPECT_EQ(count(text, "</tw:event>"), events);
        EXPECT_EQ(count(text, EventLogger::c_fullNote), 1u);
        const std::string tail = "</tw:round>\n</tw:log>\n";
        ASSERT_GE(text.size(), tail.size());
        // The end tags must still fit under the cap, so room for them has to be kept while events
        // are being written.
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
        // The trailing space in the search text keeps the roundstats tag from being counted.
        EXPECT_EQ(count(text, "<tw:round "), 1u) << "the round begun past the cap is dropped with its end";
        EXPECT_EQ(capture.texts(DTWarning).size(), 1u);
        if (!compressed) {
            EXPECT_TRUE(xmlWellFormed(path(name)));
        }
    }
}

TEST_F(EventLoggerTest, HostileStringsRoundTrip)
{
    std::string allBytes;
    // An int counter can reach 256 and end the loop, which a char could not. The zero byte is
    // included, so texts must be handled by length and not as C strings.
    for (int b = 0; b < 256; ++b)
        allBytes += char(b);
    // Texts that look like markup or like finished escapes. "&amp;" must come back as those five
    // characters, which works if its ampersand is escaped again.
    const std::vector<std::string> hostile = {allBytes, "&amp;", "]]>", "</tw:param>", "\"", "'", "<!--", "\t", "\r"};
    {
        EventLogger log(false);
        ASSERT_TRUE(log.open(path("hostile.xml")));
        log.beginLog();
        for (const std::string& text : hostile) {
            // The settings are changed before the round begins because beginRound writes them. One
            // round per text therefore yields one value for each checked field.
            m_setup.serverShell().m_serverSettings.serverName = text;
            m_setup.serverShell().m_maps.current.map = text;
            m_setup.mods().m_currentModName = text;
            log.beginRound();
            log.beginEvent("chat", nullptr);
            log.addEventParam("text", text);
            log.endEvent();
            auto* player = new StatsPlayer(1, text, {});
            m_players->addPlayer(player);
            log.logRoundStats(m_players);
            // Takes the player out and drops the reference held since its creation, so the next
            // round's statistics list one player with the next name.
            m_players->removePlayer(player);
            player->release();
            log.endRound();
        }
        log.endLog();
    }
    EXPECT_TRUE(xmlWellFormed(path("hostile.xml")));
    const std::string document = read("hostile.xml");
    struct Field {
        const char* start;
        const char* end;
    };
    const Field fields[] = {
        {"<tw:setting name=\"server name\">", "</tw:setting>\n"},
        {"<tw:setting name=\"map\">", "</tw:setting>\n"},
        {"<tw:setting name=\"modid\">", "</tw:setting>\n"},
        {"<tw:param type=\"string\" name=\"text\">", "</tw:param>\n"},
        {"<tw:statparam name=\"player_name\">", "</tw:statparam>\n"},
    };
    for (const Field& field : fields) {
        std::vector<std::string> found = values(document, field.start, field.end);
        // A missing or extra value would shift the pairing by index below, so the counts must
        // agree before the texts are compared.
        ASSERT_EQ(found.size(), hostile.size()) << field.start;
        for (size_t i = 0; i < hostile.size(); ++i)
            EXPECT_EQ(unescape(found[i]), hostile[i]) << field.start << " #" << i;
    }
}

TEST_F(EventLoggerTest, WriteErrorsWarnOncePerLogger)
{
    // A file size limit makes the disk refuse the rest of the document.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going past the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails with an error that the logger can report.
    void (*savedSignal)(int) = std::signal(SIGXFSZ, SIG_IGN);
    halvo::test::MessageCapture capture;
    {
        EventLogger log(false);
        ASSERT_TRUE(log.open(path("full.xml")));
        rlimit limit = saved;
        // Just the soft limit is lowered; the hard limit stays, so the old value can be restored
        // without privileges. 64 bytes falls inside the second line of the opening, so the first
        // write is already cut short.
        limit.rlim_cur = 64;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        log.beginLog();
        log.beginRound();
        log.endRound();
        log.close();
        // The limit holds for the whole process, so it is lifted as soon as the log is closed,
        // before later code writes files.
        setrlimit(RLIMIT_FSIZE, &saved);
    }
    std::signal(SIGXFSZ, savedSignal);
    // Several operations fail after the limit is reached, yet a single warning is expected, so a
    // full disk does not flood the messages.
    EXPECT_EQ(capture.texts(DTWarning), std::vector<std::string>{"Couldn't write to the event log"});
    EXPECT_EQ(read("full.xml"), c_opening.substr(0, 64));
}

TEST_F(EventLoggerTest, ServerStartOpensTheNamedLog)
{
    m_setup.serverShell().setWallClock(&fakeWallClock);
    const std::string plainName = "mods/Halvo/Logs/ev_14567-20261214_0307.xml";
    // Event logging is off until the setting is turned on, so this call must create neither a
    // logger nor a file.
    m_setup.serverShell().openEventLog();
    EXPECT_EQ(m_setup.getEventLogger(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(path(plainName)));

    m_setup.serverShell().m_serverSettings.eventLogging = true;
    m_setup.serverShell().openEventLog();
    ASSERT_NE(m_setup.getEventLogger(), nullptr);
    EXPECT_FALSE(m_setup.getEventLogger()->isCompressed());
    // The opening is on disk as soon as the server has opened the log, before a round has begun.
    EXPECT_EQ(read(plainName), c_opening);
    EXPECT_EQ(read(plainName).substr(0, c_opening.find('\n') + 1),
              "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n");
    // Closing completes the document and also drops the logger, so the getter returns null again.
    m_setup.serverShell().closeEventLog();
    EXPECT_EQ(m_setup.getEventLogger(), nullptr);
    EXPECT_EQ(read(plainName), c_opening + "</tw:log>\n");
    EXPECT_TRUE(xmlWellFormed(path(plainName)));

    m_setup.serverShell().m_serverSettings.eventLogCompression = true;
    // The port is part of the file name, and compression changes the extension to zxml, so this
    // log does not meet the first one.
    m_setup.serverShell().m_serverSettings.serverPort = 23000;
    m_setup.serverShell().openEventLog();
    ASSERT_NE(m_setup.getEventLogger(), nullptr);
    EXPECT_TRUE(m_setup.getEventLogger()->isCompressed());
    m_setup.serverShell().closeEventLog();
    bool complete = false;
    EXPECT_EQ(inflateAll(read("mods/Halvo/Logs/ev_23000-20261214_0307.zxml"), complete), c_opening + "</tw:log>\n");
    EXPECT_TRUE(complete);

    // A restart within the same minute keeps the earlier run's log.
    m_setup.serverShell().openEventLog();
    m_setup.serverShell().closeEventLog();
    EXPECT_EQ(read("mods/Halvo/Logs/ev_23000-20261214_0307.zxml").empty(), false);
    // The fixed wall clock gives both runs the same name. The first file must still inflate to its
    // complete document, while the second run's log goes to a name ending in _1.
    EXPECT_EQ(inflateAll(read("mods/Halvo/Logs/ev_23000-20261214_0307.zxml"), complete), c_opening + "</tw:log>\n");
    EXPECT_TRUE(std::filesystem::exists(path("mods/Halvo/Logs/ev_23000-20261214_0307_1.zxml")));

    // A log that cannot be created is reported and dropped.
    halvo::test::MessageCapture capture;
    // Folders cannot be created under /proc, whatever the user's rights, so opening the log fails
    // reliably.
    m_setup.mods().m_currentModPath = "/proc/no-such-folder/";
    m_setup.serverShell().m_serverSettings.eventLogCompression = false;
    m_setup.serverShell().openEventLog();
    EXPECT_EQ(m_setup.getEventLogger(), nullptr);
    // The failure is reported once at the plain log level, with the full path. The name still has
    // port 23000, and ends in xml because compression was switched off again.
    EXPECT_EQ(capture.texts(DTLog),
              std::vector<std::string>{"Couldn't open event log /proc/no-such-folder/Logs/ev_23000-20261214_0307.xml"});
}
