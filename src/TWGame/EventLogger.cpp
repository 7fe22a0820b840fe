/*
 * Turns a round's start, its events and its closing figures into XML text and writes it to one
 * file, plain or deflated. Callers go from open through beginLog, beginRound, the events and
 * logRoundStats to close; the steps in between only warn and return when no file is held. Start
 * tags and contents pass through writeCapped, which refuses text past the byte cap, while
 * m_logOpen, m_roundOpen and m_eventOpen remember which starts got in and are owed an end tag.
 * Below that, write counts the bytes and, when compressing, feeds one zlib stream that lasts until
 * close.
 */
#include "TWGame/EventLogger.h"

#include <locale>
#include <string>
#include <sstream>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/System.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/World/IObject.h"
#include "Engine/World/IPlayer.h"
#include "TWGame/GameApplication.h"

namespace tovi::tw {

using namespace kov2;
using world::IObject;
using world::IPlayer;
using world::IPlayerManager;

namespace {

constexpr const char* c_eventLoggerSource = "TWMainNewRend\\EventLogger";

// Shared by all loggers and never deleted here: whoever sets it must keep it alive, or set null
// again, as long as round figures may be logged.
IRoundScoreSource* g_scoreSource = nullptr;
double (*g_clock)() = &io::getTime;

// Every line is composed in one of these: the C locale's number forms.
class Text : public std::ostringstream {
public:
    // A stream takes the global locale when it is built. With a decimal comma or digit grouping in
    // that locale, 12.5 would become "12,5" and port 14567 "14,567".
    Text() { imbue(std::locale::classic()); }
};

// A start tag stamped with the time: "<tw:round timestamp="12.5">".
void startTag(std::ostream& out, const std::string& element)
{
    // The element may bring attributes of its own: beginEvent passes the event's name that way,
    // and the timestamp follows it. The end tag is left to the caller.
    out << "<tw:" << element << " timestamp=\"" << g_clock() << "\">\n";
}

const char* gamePlayModeText(int mode)
{
    // Modes count from 1 and the array from 0: 1 gives "GPM_CTF", 5 the last entry. 0, which
    // beginRound uses without an application, gives "unknown".
    static const char* const names[] = {"GPM_CTF", "GPM_CQ", "GPM_TDM", "GPM_COOP", "GPM_OBJECTIVEMODE"};
    return mode >= 1 && mode <= 5 ? names[mode - 1] : "unknown";
}

// The value goes in as it is, so text from outside has to come through escape first.
template <class T>
void setting(std::ostream& out, const char* name, const T& value)
{
    out << "  <tw:setting name=\"" << name << "\">" << value << "</tw:setting>\n";
}

void stat(std::ostream& out, const char* name, int value)
{
    out << "    <tw:statparam name=\"" << name << "\">" << value << "</tw:statparam>\n";
}

} // namespace

// Room under the cap for the note and the end tags of an event, a round and the log.
constexpr uint64_t c_closingReserve = 256;
// The note takes 64 characters with its line break, the three end tags 34 together, which the 64
// added here covers. A note grown too long for the reserve stops the build.
static_assert(std::char_traits<char>::length(EventLogger::c_fullNote) + 64 <= c_closingReserve);

EventLogger::EventLogger(bool compressed, uint64_t maxBytes)
    : m_compressed(compressed), m_buffer(new uint8_t[c_bufferSize]), m_maxBytes(maxBytes)
{
}

EventLogger::~EventLogger()
{
    // This comes before the buffer is deleted: closing may still write end tags, and finishStream
    // deflates into m_buffer.
    close();
    delete[] m_buffer;
}

void EventLogger::setScoreSource(IRoundScoreSource* source) { g_scoreSource = source; }

IRoundScoreSource* EventLogger::getScoreSource() { return g_scoreSource; }

// Null puts the engine clock back, so startTag can call g_clock without a check.
void EventLogger::setClock(double (*clock)()) { g_clock = clock != nullptr ? clock : &io::getTime; }

std::string EventLogger::escape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Where char is signed, byte 233 would read as -23 and be logged as that. Through unsigned
        // char it is wrapped as 233, and a line break as 10.
        auto byte = static_cast<unsigned char>(c);
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (byte < 32 || byte >= 127)
            out += "<tw:nonprint>" + std::to_string(byte) + "</tw:nonprint>";
        else
            out += c;
    }
    return out;
}

bool EventLogger::open(const std::string& fileName)
{
    // A held file is left alone: resetting the stream and the counters below would break the log
    // being written.
    if (m_file != nullptr)
        return false;
    // Zeroed allocator fields tell zlib to use its own allocation functions. deflateInit reads
    // them, so they must be set first.
    m_stream = z_stream{};
    m_streamReady = false;
    m_written = 0;
    m_full = false;
    m_eventOpen = false;
    m_eventDropped = false;
    if (m_compressed) {
        if (deflateInit(&m_stream, 9) == Z_OK)
            m_streamReady = true;
        else
            DebugMessage(DTError, c_eventLoggerSource, __LINE__) << "Couldn't initialize compressed stream.";
    }
    if (io::fileManager != nullptr)
        m_file = io::fileManager->open(fileName, OMCreate, OAWrite, OONoFollow); // never through a planted link
    // close() returns at once without a file, so the deflate state has to be freed here or it
    // would leak.
    if (m_file == nullptr && m_streamReady) {
        deflateEnd(&m_stream);
        m_streamReady = false;
    }
    return m_file != nullptr;
}

bool EventLogger::checkOpen(const char* operation)
{
    if (m_file != nullptr)
        return true;
    DebugMessage(DTWarning, c_eventLoggerSource, __LINE__) << operation << " with no file opened";
    return false;
}

void EventLogger::beginLog()
{
    if (!checkOpen("beginLog"))
        return;
    // Appended to one string: g++ 12 takes the chain of temporaries for an overflow.
    std::string head = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<tw:log version=\"1.1\" xmlns:tw=\"";
    head.append(c_namespace).append("\">\n");
    // Stays false when even the head does not fit under the cap; close() then writes no end tag
    // for the log.
    m_logOpen = writeCapped(head);
}

void EventLogger::beginRound()
{
    if (!checkOpen("beginRound"))
        return;
    // A round the caller left open is ended first, so that rounds follow one another and never
    // nest.
    if (m_roundOpen)
        endRound();
    ServerSettings s;
    std::string mod;
    std::string map;
    // Without an application these values and the defaults of ServerSettings are logged, so the
    // server block has the same entries either way.
    int mode = 0;
    int contentCheck = 0;
    if (const IGameApplication* app = getGameApplication()) {
        s = app->getServerSettings();
        mod = app->getCurrentModName();
        map = app->getCurrentLevel().map;
        mode = app->getGamePlayMode();
        contentCheck = app->getServerContentCheck();
    }
    Text out;
    startTag(out, "round");
    out << "<tw:server>\n";
    setting(out, "server name", escape(s.serverName));
    setting(out, "port", s.serverPort);
    setting(out, "dedicated", int(s.dedicated));
    // Mod and map names come from folders and administrators: escaped like any text.
    setting(out, "modid", escape(mod));
    // The level list of the menus names the level's mod; none yet.
    setting(out, "mapid", std::string());
    setting(out, "map", escape(map));
    setting(out, "game mode", gamePlayModeText(mode));
    setting(out, "gametime", s.gameTime);
    setting(out, "maxplayers", s.maxPlayers);
    setting(out, "scorelimit", s.scoreLimit);
    setting(out, "norounds", s.numberOfRounds);
    setting(out, "spawntime", s.spawnTime);
    setting(out, "spawndelay", s.spawnDelay);
    setting(out, "gamestartdelay", s.gameStartDelay);
    setting(out, "roundstartdelay", s.roundStartDelay);
    setting(out, "soldierff", s.soldierFriendlyFire);
    setting(out, "vehicleff", s.vehicleFriendlyFire);
    setting(out, "ticketratio", s.ticketRatio);
    setting(out, "internet", int(s.internet));
    setting(out, "alliedtr", s.alliedTeamRatio);
    setting(out, "axistr", s.axisTeamRatio);
    setting(out, "coopskill", s.coopAiSkill);
    setting(out, "coopcpu", s.coopCpu);
    setting(out, "reservedslots", s.numReservedSlots);
    setting(out, "allownosecam", int(s.allowNoseCam));
    setting(out, "freecamera", int(s.freeCamera));
    setting(out, "externalviews", int(s.externalViews));
    setting(out, "autobalance", int(s.autoBalanceTeams));
    setting(out, "tagdistance", s.nameTagDistance);
    setting(out, "tagdistancescope", s.nameTagDistanceScope);
    setting(out, "kickback", s.kickBack);
    setting(out, "kickbacksplash", s.kickBackOnSplash);
    setting(out, "soldierffonsplash", s.soldierFriendlyFireOnSplash);
    setting(out, "vehicleffonsplash", s.vehicleFriendlyFireOnSplash);
    setting(out, "hitindication", int(s.hitIndication));
    setting(out, "tkpunish", int(s.tkPunishMode));
    setting(out, "crosshairpoint", int(s.crossHairCenterPoint));
    setting(out, "deathcamtype", s.deathCameraType);
    setting(out, "contentcheck", contentCheck);
    out << "</tw:server>\n";
    // Start tag and settings go out as one text: the file gets the whole server block or none of
    // it, and m_roundOpen tells endRound which.
    m_roundOpen = writeCapped(out.str());
}

void EventLogger::beginEvent(const std::string& name, IPlayer* player)
{
    if (!checkOpen("beginEvent"))
        return;
    Text out;
    startTag(out, "event name=\"" + name + "\"");
    // A start that got in is owed an end tag; a refused one makes writeParam and endEvent skip the
    // rest of the event.
    m_eventOpen = writeCapped(out.str());
    m_eventDropped = !m_eventOpen;
    if (player == nullptr || m_eventDropped)
        return;
    addEventParam("player_id", int(player->getId()));
    // The object he is in (soldier, vehicle or camera), where it stands in
    // the world: a root object's relative position is always the origin.
    IObject* object = player->getVehicle();
    if (object != nullptr)
        addEventParam("player_location", object->getAbsolutePosition());
    else
        addEventParam("player_location", std::string("(unknown)"));
}

void EventLogger::addEventParam(const std::string& name, const std::string& value)
{
    // Only this overload escapes: the number and vector forms produce no markup characters.
    writeParam("string", name, escape(value));
}

void EventLogger::addEventParam(const std::string& name, int value) { writeParam("int", name, std::to_string(value)); }

void EventLogger::addEventParam(const std::string& name, const Vec3& value)
{
    Text out;
    // A position of 1.5, 20 and -3 is written as 1.5/20/-3.
    out << value.x << "/" << value.y << "/" << value.z;
    writeParam("vec3", name, out.str());
}

void EventLogger::writeParam(const char* type, const std::string& name, const std::string& value)
{
    if (!checkOpen("addEventParam") || m_eventDropped)
        return;
    // One value is one text, so the cap can cut between values but not inside one. An event may
    // lose its later values this way and still gets its end tag.
    writeCapped(std::string("    <tw:param type=\"") + type + "\" name=\"" + name + "\">" + value + "</tw:param>\n");
}

void EventLogger::endEvent()
{
    if (!checkOpen("endEvent"))
        return;
    if (m_eventDropped) {
        m_eventDropped = false;
        return;
    }
    writeEndTag(m_eventOpen, "</tw:event>\n");
}

// Composes the winner, the tickets of teams 1 and 2 and one block per player into a single text,
// so the cap takes or drops the figures as a whole. No flag is kept, as start and end tag travel
// together.
void EventLogger::logRoundStats(IPlayerManager* players)
{
    if (!checkOpen("logRoundStats"))
        return;
    Text out;
    startTag(out, "roundstats");
    IRoundScoreSource* score = g_scoreSource;
    out << "  <tw:winningteam>" << (score != nullptr ? score->getWinningTeam() : 0) << "</tw:winningteam>\n";
    out << "  <tw:victorytype>" << (score != nullptr ? score->getVictoryType() : 0) << "</tw:victorytype>\n";
    for (int team = 1; team <= 2; ++team)
        out << "  <tw:teamtickets team=\"" << team << "\">" << (score != nullptr ? score->getTickets(team) : 0)
            << "</tw:teamtickets>\n";
    if (players != nullptr) {
        for (IPlayer* player : players->getPlayers()) {
            if (player == nullptr)
                continue;
            // Built anew for each player, so that one without the interface shows zeros and not
            // the figures of the player before.
            PlayerRoundStats stats;
            if (auto* source = queryInterfaceAs<IPlayerRoundStats>(player))
                stats = source->getRoundStats();
            out << "  <tw:playerstat playerid=\"" << player->getId() << "\">\n";
            out << "    <tw:statparam name=\"player_name\">" << escape(player->getName()) << "</tw:statparam>\n";
            stat(out, "is_ai", stats.isAi ? 1 : 0);
            stat(out, "team", stats.team);
            stat(out, "score", stats.score);
            stat(out, "kills", stats.kills);
            stat(out, "deaths", stats.deaths);
            stat(out, "tks", stats.teamKills);
            stat(out, "captures", stats.captures);
            stat(out, "attacks", stats.attacks);
            stat(out, "defences", stats.defences);
            stat(out, "objectives", stats.objectives);
            stat(out, "objectivetks", stats.objectiveTeamKills);
            out << "  </tw:playerstat>\n";
        }
    }
    out << "</tw:roundstats>\n";
    writeCapped(out.str());
}

void EventLogger::endRound()
{
    if (!checkOpen("endRound"))
        return;
    writeEndTag(m_roundOpen, "</tw:round>\n");
}

void EventLogger::endLog()
{
    if (!checkOpen("endLog"))
        return;
    // The round lies inside the log, so its end tag must come first.
    if (m_roundOpen)
        endRound();
    writeEndTag(m_logOpen, "</tw:log>\n");
}

void EventLogger::close()
{
    if (m_file == nullptr)
        return;
    // Ends go innermost first. The round is tested apart from the log because it can be open
    // without a beginLog call.
    if (m_roundOpen)
        endRound();
    if (m_logOpen)
        endLog();
    // The end tags above pass through deflate too, and its last bytes still go to m_file, so this
    // stands between them and the release.
    finishStream();
    m_file->release();
    m_file = nullptr;
}

void EventLogger::writeToFile(const void* data, uint32_t size)
{
    if (size == 0)
        return;
    if (m_file->write(data, size) != size && !m_writeErrorReported) {
        m_writeErrorReported = true;
        DebugMessage(DTWarning, c_eventLoggerSource, __LINE__) << "Couldn't write to the event log";
    }
}

bool EventLogger::writeCapped(const std::string& text)
{
    // With a cap of 1000 bytes and 700 written, a text of 44 still fits (700 + 44 + 256 = 1000)
    // and one of 45 does not.
    if (!m_full && m_written + text.size() + c_closingReserve <= m_maxBytes) {
        write(text);
        return true;
    }
    // The first refusal is final: later texts are dropped even if short enough to fit, so only end
    // tags follow the note. The note itself goes straight to write and uses the reserve.
    if (!m_full) {
        m_full = true;
        write(c_fullNote);
        DebugMessage(DTWarning, c_eventLoggerSource, __LINE__) << "Event log full: its events are dropped until the next start";
    }
    return false;
}

void EventLogger::writeEndTag(bool& open, const char* tag)
{
    // The start went in under the cap, which kept room for its end.
    if (open)
        write(tag);
    else
        writeCapped(tag);
    // Cleared so that close() does not end the same element again.
    open = false;
}

void EventLogger::write(const std::string& text)
{
    // Counted before compression: the cap measures the document's text, not the size of the file.
    m_written += text.size();
    if (!m_compressed) {
        writeToFile(text.data(), uint32_t(text.size()));
        return;
    }
    if (!m_streamReady) {
        DebugMessage(DTWarning, c_eventLoggerSource, __LINE__) << "deflate() failed";
        return;
    }
    m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    m_stream.avail_in = uInt(text.size());
    // Each turn empties the buffer into the file. A full buffer (avail_out 0) can mean that more
    // output is waiting, so the loop goes on even when all input is taken.
    do {
        m_stream.next_out = m_buffer;
        m_stream.avail_out = c_bufferSize;
        // Z_NO_FLUSH lets zlib gather text over several calls, so a short event may put no bytes
        // into the file yet.
        int result = deflate(&m_stream, Z_NO_FLUSH);
        // No progress possible is not a failure: nothing is left to do.
        if (result == Z_BUF_ERROR)
            break;
        if (result != Z_OK) {
            DebugMessage(DTWarning, c_eventLoggerSource, __LINE__) << "deflate() failed";
            break;
        }
        writeToFile(m_buffer, c_bufferSize - m_stream.avail_out);
    } while (m_stream.avail_out == 0 || m_stream.avail_in != 0);
    // The text belongs to the caller and the stream outlives it, so no pointer into it is kept.
    m_stream.next_in = nullptr;
    m_stream.avail_in = 0;
}

void EventLogger::finishStream()
{
    if (!m_compressed || !m_streamReady)
        return;
    // Z_FINISH makes deflate give out what it held back and the stream's trailer. Z_OK means the
    // buffer was too small for that, so it is written out and the call repeated until
    // Z_STREAM_END.
    for (;;) {
        m_stream.next_in = nullptr;
        m_stream.avail_in = 0;
        m_stream.next_out = m_buffer;
        m_stream.avail_out = c_bufferSize;
        int result = deflate(&m_stream, Z_FINISH);
        if (result == Z_STREAM_ERROR || result == Z_BUF_ERROR)
            break;
        writeToFile(m_buffer, c_bufferSize - m_stream.avail_out);
        if (result == Z_STREAM_END)
            break;
    }
    deflateEnd(&m_stream);
    // A second call then returns at the top, and zlib's state is freed once.
    m_streamReady = false;
}

void logGameEvent(const char* name, kov2::world::IPlayer* player,
                  std::initializer_list<std::pair<const char*, std::string>> values)
{
    IGameApplication* app = getGameApplication();
    EventLogger* log = app != nullptr ? app->getEventLogger() : nullptr;
    // Tested here because beginEvent and the calls after it would each raise a warning without a
    // file.
    if (log == nullptr || !log->isOpen())
        return;
    log->beginEvent(name, player);
    // Values go through the string overload, so they are escaped and typed as strings. They follow
    // the player's id and location, which beginEvent adds.
    for (const auto& [key, value] : values)
        log->addEventParam(key, value);
    log->endEvent();
}

} // namespace tovi::tw
