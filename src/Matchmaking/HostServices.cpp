/*
 * Feeds the values of a HostMatchmaking's local record to two query libraries, which call back
 * whenever they need text for a reply. For the first library, start() registers four plain
 * functions along with the object, think() polls, and each callback ends in page(), which refills
 * the tables and copies out as much as one buffer holds. The place where a page stopped is kept in
 * the object between calls, so a part spread over several pages relies on its calls coming one
 * after another. The second library's hooks carry no object, so they find theirs through a global
 * pointer and push values one at a time. Both classes do nothing useful until start() has set
 * m_running.
 */
#include "Matchmaking/HostServices.h"

#include <algorithm>
#include <cstring>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Io/Console.h"
#include "Matchmaking/SecondReporter.h"
#include "Matchmaking/ListingSettings.h"
#include "Matchmaking/Matchmaking.h"
#include "Matchmaking/QueryReporter.h"

namespace tovi::matchmaking {

using kov2::DebugMessage;
using kov2::DTError;
using kov2::DTWarning;

namespace {

constexpr const char* c_internetHostSource = "Matchmaking\\InternetHost\\InternetHost";
constexpr const char* c_secondHostSource = "Matchmaking\\SecondListingHost";

// The one SecondListingHost the second reporter's hooks reach.
SecondListingHost* g_secondHost = nullptr;

// The library knows only plain functions and an untyped pointer. The pointer is the `this` given
// to qr_init, so the cast back is valid only while that same InternetHost is alive and has not
// moved.
void basicReply(char* buffer, int size, void* host) { static_cast<InternetHost*>(host)->buildBasicReply(buffer, size); }
void infoReply(char* buffer, int size, void* host) { static_cast<InternetHost*>(host)->buildInfoReply(buffer, size); }
void rulesReply(char* buffer, int size, void* host) { static_cast<InternetHost*>(host)->buildRulesReply(buffer, size); }
void playersReply(char* buffer, int size, void* host)
{
    static_cast<InternetHost*>(host)->buildPlayersReply(buffer, size);
}

// The message box of a process without one: the caption and the text as a Warning.
void showMessage(const char* caption, const std::string& text)
{
    DebugMessage(DTWarning, c_secondHostSource, __LINE__) << caption << ": " << text;
}

} // namespace

// ---- InternetHost ----

InternetHost::InternetHost(const std::string& id, HostMatchmaking* owner, const std::string& bindAddress,
                         int queryPort)
    : m_id(id), m_owner(owner), m_bindAddress(bindAddress), m_queryPort(queryPort)
{
}

// The query reporter holds a pointer to this object from qr_init on, so it has to be closed before
// the object goes away.
InternetHost::~InternetHost() { stop(); }

void InternetHost::start()
{
    if (m_running)
        return;
    // An empty bind address is passed as null rather than as an empty string. The last argument
    // comes back as the host parameter of the four reply functions.
    const int result = qr_init(m_bindAddress.empty() ? nullptr : m_bindAddress.c_str(), m_queryPort,
                               m_owner->getOwnGameName().c_str(), listingSecretKey().c_str(), &basicReply,
                               &infoReply, &rulesReply, &playersReply, this);
    // On failure m_running stays false, so think(), stop() and the reply builders do nothing and a
    // later start() tries again.
    if (result != QROk) {
        DebugMessage(DTError, c_internetHostSource, __LINE__) << "qr_init failed";
        if (kov2::io::mainConsole != nullptr)
            kov2::io::mainConsole->print("The listing query reporter failed to initialize.\n");
        return;
    }
    // A previous run may have been stopped in the middle of a part. A leftover m_done would make
    // the first page of the new run empty, and a leftover m_resume would skip entries.
    m_done = m_resume = false;
    m_running = true;
}

void InternetHost::stop()
{
    if (!m_running)
        return;
    // m_running drops only after both calls, so a reply builder called from inside them would
    // still write its page. qr_close comes last because it ends the reporter that qr_exiting still
    // uses.
    qr_exiting();
    qr_close();
    m_running = false;
}

void InternetHost::think()
{
    if (!m_running)
        return;
    // The id alone picks the mode, in any letter case: "lan" and "LAN" only answer queries, and
    // every other id takes the full poll.
    if (kov2::equalsNoCase(m_id, "lan"))
        qr_poll_queries();
    else
        qr_poll();
}

void InternetHost::sendStateChanged()
{
    if (m_running)
        qr_state_changed();
}

// Appends entries to out until one does not fit, then remembers that entry by key, index and value
// so that the next call can find it again. m_resume outlives the call on purpose: if the
// remembered entry lies in the second table of a part, the walk of the first table skips
// everything and leaves the flag set for the second.
bool InternetHost::pageTable(int table, bool indexed, std::string& out, size_t size)
{
    for (const auto& [position, value] : m_owner->getLocalRecord().table(table)) {
        const std::string index = std::to_string(position.first);
        const std::string& key = position.second;
        if (m_resume) {
            if (key != m_resumeKey || index != m_resumeIndex || value != m_resumeValue)
                continue;
            // The remembered entry itself has not been sent yet, so clearing the flag lets this
            // same pass go on and append it.
            m_resume = false;
        }
        // With index 3, key "ping" and value "45", the indexed form is "\ping_3\45" and the plain
        // form is "\ping\45".
        const std::string entry = indexed ? "\\" + key + "_" + index + "\\" + value : "\\" + key + "\\" + value;
        // The >= keeps one byte for the terminating zero: with size 32 and 20 characters in out,
        // an entry of 11 fits and one of 12 starts the next page.
        if (entry.size() + out.size() >= size) {
            // An entry no page can hold is left out, or every later call would stop at it.
            if (out.empty())
                continue;
            m_resumeKey = key;
            m_resumeIndex = index;
            m_resumeValue = value;
            m_resume = true;
            return false;
        }
        out += entry;
    }
    return true;
}

// A part that needs two pages takes three calls: the first stops at an entry and sets m_resume,
// the second reaches the end and sets m_done, and the third returns an empty text and clears
// m_done, ready for the next part.
void InternetHost::page(std::initializer_list<int> tables, bool indexed, char* buffer, int size)
{
    if (size <= 0)
        return;
    // The text is emptied before any early return, so a stopped service gives an empty reply
    // instead of whatever the buffer held.
    buffer[0] = '\0';
    if (!m_running)
        return;
    // The lobby refills the tables just before they are read.
    for (int table : tables)
        m_owner->refillTable(table);
    if (m_done) {
        m_done = false;
        return;
    }
    std::string out;
    bool complete = true;
    // The walk ends at the first table that did not fit. Going on to the next one would send its
    // entries early and overwrite the resume point.
    for (auto table = tables.begin(); table != tables.end() && complete; ++table)
        complete = pageTable(*table, indexed, out, size_t(size));
    // A page that ends the walk is followed by an empty one; an empty page
    // ends the part itself, and a done flag left behind would swallow the
    // first page of the next part.
    if (complete) {
        m_done = !out.empty();
        m_resume = false;
    }
    const size_t length = std::min(out.size(), size_t(size - 1));
    std::memcpy(buffer, out.data(), length);
    buffer[length] = '\0';
}

void InternetHost::buildBasicReply(char* buffer, int size) { page({ServerRecord::TBasic}, false, buffer, size); }

void InternetHost::buildInfoReply(char* buffer, int size) { page({ServerRecord::TInfo}, false, buffer, size); }

void InternetHost::buildRulesReply(char* buffer, int size) { page({ServerRecord::TRules}, false, buffer, size); }

void InternetHost::buildPlayersReply(char* buffer, int size)
{
    // Players and teams form one part with a single resume point, so their order must be the same
    // on every call.
    page({ServerRecord::TPlayers, ServerRecord::TTeams}, true, buffer, size);
}

// ---- SecondListingHost ----

SecondListingHost::SecondListingHost(const std::string& id, HostMatchmaking* owner, const std::string& bindAddress)
    : m_id(id), m_owner(owner), m_bindAddress(bindAddress)
{
    // The most recently constructed host receives the hooks, even before it is started.
    g_secondHost = this;
    second_set_hooks({&addServerInfo, &addRules, &addPlayers});
}

SecondListingHost::~SecondListingHost()
{
    stop();
    // An older host destroyed after a newer one was made must not cut the newer one off. The hooks
    // themselves stay installed, which is why each of them tests the pointer for null.
    if (g_secondHost == this)
        g_secondHost = nullptr;
}

void SecondListingHost::start()
{
    if (m_running)
        return;
    // After a failed start m_running stays false, so the refills are skipped and start() may be
    // called again.
    if (second_start(m_owner->getGamePort(), true, m_bindAddress.empty() ? nullptr : m_bindAddress.c_str()))
        m_running = true;
    else
        showMessage("Second listing Init Error", second_last_error());
}

void SecondListingHost::stop()
{
    if (!m_running)
        return;
    second_stop();
    m_running = false;
}

void SecondListingHost::think()
{
    // A failed poll is only reported; the service keeps running and polls again at the next
    // think().
    if (m_running && !second_poll())
        showMessage("Second listing Error", second_last_error());
}

void SecondListingHost::refillBasic()
{
    if (m_running)
        m_owner->refillTable(ServerRecord::TBasic);
}

void SecondListingHost::refillInfo()
{
    if (m_running)
        m_owner->refillTable(ServerRecord::TInfo);
}

void SecondListingHost::refillPlayers()
{
    if (!m_running)
        return;
    m_owner->refillTable(ServerRecord::TPlayers);
    m_owner->refillTable(ServerRecord::TTeams);
}

void SecondListingHost::refillRules()
{
    if (m_running)
        m_owner->refillTable(ServerRecord::TRules);
}

void SecondListingHost::addServerInfo()
{
    if (g_secondHost == nullptr)
        return;
    // The refills come before any value is read, so the server info reflects the game's state at
    // the time of the query.
    g_secondHost->refillBasic();
    g_secondHost->refillInfo();
    const ServerRecord& record = g_secondHost->m_owner->getLocalRecord();
    second_add_serverinfo(record.getValue(ServerRecord::TInfo, "hostname"), record.getValue(ServerRecord::TInfo, "gametype"),
                       record.getValue(ServerRecord::TInfo, "mapname"), record.getValue(ServerRecord::TInfo, "version"),
                       record.getValue(ServerRecord::TInfo, "password") == "1",
                       record.getIntValue(ServerRecord::TInfo, "numplayers"),
                       record.getIntValue(ServerRecord::TInfo, "maxplayers"));
}

void SecondListingHost::addRules()
{
    if (g_secondHost == nullptr)
        return;
    g_secondHost->refillRules();
    const ServerRecord& record = g_secondHost->m_owner->getLocalRecord();
    // Only the key half of the position is passed on; the index is dropped.
    for (const auto& [position, value] : record.table(ServerRecord::TRules))
        second_add_rule(position.second, value);
    // These keys live in the info table but are reported as rules, after the entries of the rules
    // table itself.
    static constexpr const char* c_infoRules[] = {"averageFPS", "dedicated", "reservedslots", "roundTime",
                                                  "roundTimeRemain", "status", "tickets1", "tickets2",
                                                  "mapId", "gameId"};
    for (const char* key : c_infoRules)
        second_add_rule(key, record.getValue(ServerRecord::TInfo, key));
}

void SecondListingHost::addPlayers()
{
    if (g_secondHost == nullptr)
        return;
    g_secondHost->refillPlayers();
    const ServerRecord& record = g_secondHost->m_owner->getLocalRecord();
    // The count comes from a text value the game fills in, so it is bounded before it drives the
    // loop: -1 gives no players and 300 gives 256.
    const int players = std::clamp(record.getIntValue(ServerRecord::TInfo, "numplayers"), 0, 256);
    for (int i = 0; i < players; ++i) {
        // The values are kept in named strings because second_add_player takes bare pointers,
        // which must stay valid until it returns.
        const std::string name = record.getValue(ServerRecord::TPlayers, i, "playername");
        const std::string team = record.getValue(ServerRecord::TPlayers, i, "team");
        const std::string ping = record.getValue(ServerRecord::TPlayers, i, "ping");
        // A score of 12 with 8 kills and 3 deaths is shown as "12 (8/3)".
        const std::string score = record.getValue(ServerRecord::TPlayers, i, "score") + " (" +
                                  record.getValue(ServerRecord::TPlayers, i, "kills") + "/" +
                                  record.getValue(ServerRecord::TPlayers, i, "deaths") + ")";
        second_add_player(name.c_str(), team.c_str(), nullptr, score.c_str(), ping.c_str(), nullptr);
    }
}

} // namespace tovi::matchmaking
