#include "Matchmaking/HostServices.h"

#include <algorithm>
#include <cstring>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Io/Console.h"
#include "Matchmaking/AseReporter.h"
#include "Matchmaking/ListingSettings.h"
#include "Matchmaking/Matchmaking.h"
#include "Matchmaking/QueryReporter.h"

namespace tovi::matchmaking {

using kov2::DebugMessage;
using kov2::DTError;
using kov2::DTWarning;

namespace {

constexpr const char* c_gameSpyHostSource = "Matchmaking\\GameSpyHost\\GameSpyHost";
constexpr const char* c_aseHostSource = "Matchmaking\\AseHost";

// The one AseHost the second reporter's hooks reach.
AseHost* g_aseHost = nullptr;

void basicReply(char* buffer, int size, void* host) { static_cast<GameSpyHost*>(host)->buildBasicReply(buffer, size); }
void infoReply(char* buffer, int size, void* host) { static_cast<GameSpyHost*>(host)->buildInfoReply(buffer, size); }
void rulesReply(char* buffer, int size, void* host) { static_cast<GameSpyHost*>(host)->buildRulesReply(buffer, size); }
void playersReply(char* buffer, int size, void* host)
{
    static_cast<GameSpyHost*>(host)->buildPlayersReply(buffer, size);
}

// The message box of a process without one: the caption and the text as a Warning.
void showMessage(const char* caption, const std::string& text)
{
    DebugMessage(DTWarning, c_aseHostSource, __LINE__) << caption << ": " << text;
}

} // namespace

// ---- GameSpyHost ----

GameSpyHost::GameSpyHost(const std::string& id, HostMatchmaking* owner, const std::string& bindAddress,
                         int queryPort)
    : m_id(id), m_owner(owner), m_bindAddress(bindAddress), m_queryPort(queryPort)
{
}

GameSpyHost::~GameSpyHost() { stop(); }

void GameSpyHost::start()
{
    if (m_running)
        return;
    const int result = qr_init(m_bindAddress.empty() ? nullptr : m_bindAddress.c_str(), m_queryPort,
                               m_owner->getOwnGameName().c_str(), listingSecretKey().c_str(), &basicReply,
                               &infoReply, &rulesReply, &playersReply, this);
    if (result != QROk) {
        DebugMessage(DTError, c_gameSpyHostSource, __LINE__) << "qr_init failed";
        if (kov2::io::mainConsole != nullptr)
            kov2::io::mainConsole->print("The GameSpy QR SDK failed to initialize.\n");
        return;
    }
    m_done = m_resume = false;
    m_running = true;
}

void GameSpyHost::stop()
{
    if (!m_running)
        return;
    qr_exiting();
    qr_close();
    m_running = false;
}

void GameSpyHost::think()
{
    if (!m_running)
        return;
    if (kov2::equalsNoCase(m_id, "lan"))
        qr_poll_queries();
    else
        qr_poll();
}

void GameSpyHost::sendStateChanged()
{
    if (m_running)
        qr_state_changed();
}

bool GameSpyHost::pageTable(int table, bool indexed, std::string& out, size_t size)
{
    for (const auto& [position, value] : m_owner->getLocalRecord().table(table)) {
        const std::string index = std::to_string(position.first);
        const std::string& key = position.second;
        if (m_resume) {
            if (key != m_resumeKey || index != m_resumeIndex || value != m_resumeValue)
                continue;
            m_resume = false;
        }
        const std::string entry = indexed ? "\\" + key + "_" + index + "\\" + value : "\\" + key + "\\" + value;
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

void GameSpyHost::page(std::initializer_list<int> tables, bool indexed, char* buffer, int size)
{
    if (size <= 0)
        return;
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

void GameSpyHost::buildBasicReply(char* buffer, int size) { page({ServerRecord::TBasic}, false, buffer, size); }

void GameSpyHost::buildInfoReply(char* buffer, int size) { page({ServerRecord::TInfo}, false, buffer, size); }

void GameSpyHost::buildRulesReply(char* buffer, int size) { page({ServerRecord::TRules}, false, buffer, size); }

void GameSpyHost::buildPlayersReply(char* buffer, int size)
{
    page({ServerRecord::TPlayers, ServerRecord::TTeams}, true, buffer, size);
}

// ---- AseHost ----

AseHost::AseHost(const std::string& id, HostMatchmaking* owner, const std::string& bindAddress)
    : m_id(id), m_owner(owner), m_bindAddress(bindAddress)
{
    g_aseHost = this;
    ase_set_hooks({&addServerInfo, &addRules, &addPlayers});
}

AseHost::~AseHost()
{
    stop();
    if (g_aseHost == this)
        g_aseHost = nullptr;
}

void AseHost::start()
{
    if (m_running)
        return;
    if (ase_start(m_owner->getGamePort(), true, m_bindAddress.empty() ? nullptr : m_bindAddress.c_str()))
        m_running = true;
    else
        showMessage("ASEHost.dll Init Error", ase_last_error());
}

void AseHost::stop()
{
    if (!m_running)
        return;
    ase_stop();
    m_running = false;
}

void AseHost::think()
{
    if (m_running && !ase_poll())
        showMessage("ASEHost.dll Error", ase_last_error());
}

void AseHost::refillBasic()
{
    if (m_running)
        m_owner->refillTable(ServerRecord::TBasic);
}

void AseHost::refillInfo()
{
    if (m_running)
        m_owner->refillTable(ServerRecord::TInfo);
}

void AseHost::refillPlayers()
{
    if (!m_running)
        return;
    m_owner->refillTable(ServerRecord::TPlayers);
    m_owner->refillTable(ServerRecord::TTeams);
}

void AseHost::refillRules()
{
    if (m_running)
        m_owner->refillTable(ServerRecord::TRules);
}

void AseHost::addServerInfo()
{
    if (g_aseHost == nullptr)
        return;
    g_aseHost->refillBasic();
    g_aseHost->refillInfo();
    const ServerRecord& record = g_aseHost->m_owner->getLocalRecord();
    ase_add_serverinfo(record.getValue(ServerRecord::TInfo, "hostname"), record.getValue(ServerRecord::TInfo, "gametype"),
                       record.getValue(ServerRecord::TInfo, "mapname"), record.getValue(ServerRecord::TInfo, "version"),
                       record.getValue(ServerRecord::TInfo, "password") == "1",
                       record.getIntValue(ServerRecord::TInfo, "numplayers"),
                       record.getIntValue(ServerRecord::TInfo, "maxplayers"));
}

void AseHost::addRules()
{
    if (g_aseHost == nullptr)
        return;
    g_aseHost->refillRules();
    const ServerRecord& record = g_aseHost->m_owner->getLocalRecord();
    for (const auto& [position, value] : record.table(ServerRecord::TRules))
        ase_add_rule(position.second, value);
    static constexpr const char* c_infoRules[] = {"averageFPS", "dedicated", "reservedslots", "roundTime",
                                                  "roundTimeRemain", "status", "tickets1", "tickets2",
                                                  "mapId", "gameId"};
    for (const char* key : c_infoRules)
        ase_add_rule(key, record.getValue(ServerRecord::TInfo, key));
}

void AseHost::addPlayers()
{
    if (g_aseHost == nullptr)
        return;
    g_aseHost->refillPlayers();
    const ServerRecord& record = g_aseHost->m_owner->getLocalRecord();
    const int players = std::clamp(record.getIntValue(ServerRecord::TInfo, "numplayers"), 0, 256);
    for (int i = 0; i < players; ++i) {
        const std::string name = record.getValue(ServerRecord::TPlayers, i, "playername");
        const std::string team = record.getValue(ServerRecord::TPlayers, i, "team");
        const std::string ping = record.getValue(ServerRecord::TPlayers, i, "ping");
        const std::string score = record.getValue(ServerRecord::TPlayers, i, "score") + " (" +
                                  record.getValue(ServerRecord::TPlayers, i, "kills") + "/" +
                                  record.getValue(ServerRecord::TPlayers, i, "deaths") + ")";
        ase_add_player(name.c_str(), team.c_str(), nullptr, score.c_str(), ping.c_str(), nullptr);
    }
}

} // namespace tovi::matchmaking
