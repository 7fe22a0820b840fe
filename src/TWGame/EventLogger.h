/*
 * The server's XML event log: one document per server run, plain or one
 * zlib stream (".zxml"). Setup creates and opens it when event logging is
 * on; the game server opens and closes rounds and writes the events:
 *
 *     EventLogger log(compressed);
 *     if (log.open("mods/Halvo/Logs/ev_14567-20261214_0300.xml")) {
 *         log.beginLog();
 *         log.beginRound();                 // settings from the application
 *         log.beginEvent("kill", player);
 *         log.addEventParam("weapon", "rifle");
 *         log.endEvent();
 *         log.logRoundStats(players);
 *         log.endRound();
 *     }                                     // close() ends what is open
 *
 * Texts that come from players, servers or administrators are escaped:
 * "&", "<", ">" as entities, bytes outside printable ASCII as
 * <tw:nonprint>value</tw:nonprint>. A compressed log is complete only after
 * close(). The file stream's write errors raise one Warning per logger.
 *
 * A log never holds more than its cap of text (c_maxLogBytes unless the
 * constructor says otherwise), whatever players make the server log: what
 * would pass it is dropped from then until the next open, with one comment
 * in the document and one Warning saying so. The end tags of what is open
 * still come, so the document stays whole.
 */
#pragma once

#include <zlib.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "Engine/Core/IBase.h"
#include "Engine/Math/Vector.h"
#include "TWGame/LogCap.h"

namespace tovi::kov2 {
class INonlinearStream;
namespace world {
class IPlayer;
class IPlayerManager;
} // namespace world
} // namespace tovi::kov2

namespace tovi::tw {

// The round figures of one player, as the game's player object keeps them.
struct PlayerRoundStats {
    bool isAi = false;
    int team = 0;
    int score = 0;
    int kills = 0;
    int deaths = 0;
    int teamKills = 0;
    int captures = 0;
    int attacks = 0;
    int defences = 0;
    int objectives = 0;
    int objectiveTeamKills = 0;
};

// Answered (queryInterface) by a player that keeps round figures; a player
// without it is logged with zeros.
class IPlayerRoundStats : public kov2::IBase {
public:
    static constexpr uint32_t c_iid = 0x7e4a1c21;
    virtual PlayerRoundStats getRoundStats() = 0;

protected:
    ~IPlayerRoundStats() = default;
};

// The score manager's end-of-round figures.
class IRoundScoreSource {
public:
    virtual ~IRoundScoreSource() = default;
    virtual int getWinningTeam() = 0;
    virtual int getVictoryType() = 0;
    virtual int getTickets(int team) = 0;
};

class EventLogger {
public:
    static constexpr uint32_t c_bufferSize = 1024;
    static constexpr const char* c_namespace = "https://halvo.invalid/xmlns/tw/1.1";
    static constexpr uint64_t c_maxLogBytes = c_maxLogFileBytes;
    // Written once where the log reached its cap.
    static constexpr const char* c_fullNote = "<!-- Log full: what follows is dropped until the next start -->\n";

    explicit EventLogger(bool compressed, uint64_t maxBytes = c_maxLogBytes);
    ~EventLogger();
    EventLogger(const EventLogger&) = delete;
    EventLogger& operator=(const EventLogger&) = delete;

    // False when a file is already held or the file cannot be created.
    bool open(const std::string& fileName);
    void beginLog();
    void beginRound();
    // With a player: its id and where its object is ("(unknown)" without one).
    void beginEvent(const std::string& name, kov2::world::IPlayer* player);
    void addEventParam(const std::string& name, const std::string& value);
    void addEventParam(const std::string& name, int value);
    void addEventParam(const std::string& name, const kov2::Vec3& value);
    void endEvent();
    void logRoundStats(kov2::world::IPlayerManager* players);
    void endRound();
    void endLog();
    void close();

    bool isOpen() const { return m_file != nullptr; }
    bool isCompressed() const { return m_compressed; }

    // Where the winning team, victory type and tickets come from; zeros without one.
    static void setScoreSource(IRoundScoreSource* source);
    static IRoundScoreSource* getScoreSource();
    // Seconds since program start; the engine clock unless replaced.
    static void setClock(double (*clock)());

    // "&amp;", "&lt;", "&gt;" and the non-printable wrapper; other bytes as they are.
    static std::string escape(const std::string& text);

private:
    bool checkOpen(const char* operation);
    // Writes the text when it fits under the cap, leaving room for the note
    // and the end tags; false (and the note, the first time) when it does not.
    bool writeCapped(const std::string& text);
    // An element's end tag, closing it: past the cap when its start was written.
    void writeEndTag(bool& open, const char* tag);
    // One value of the open event: "<tw:param type=... name=...>value</tw:param>".
    void writeParam(const char* type, const std::string& name, const std::string& value);
    void write(const std::string& text);
    void writeToFile(const void* data, uint32_t size);
    void finishStream();

    kov2::INonlinearStream* m_file = nullptr;
    bool m_compressed;
    bool m_streamReady = false;
    bool m_writeErrorReported = false;
    z_stream m_stream{};
    uint8_t* m_buffer;
    bool m_roundOpen = false;
    bool m_logOpen = false;
    // An event begun within the cap: its end tag comes whatever the cap says.
    bool m_eventOpen = false;
    // An event begun past the cap: its values and end are dropped with it.
    bool m_eventDropped = false;
    const uint64_t m_maxBytes;
    uint64_t m_written = 0;
    bool m_full = false;
};

// One event with its values in the application's open event log; nothing
// when logging is off.
void logGameEvent(const char* name, kov2::world::IPlayer* player,
                  std::initializer_list<std::pair<const char*, std::string>> values);

} // namespace tovi::tw
