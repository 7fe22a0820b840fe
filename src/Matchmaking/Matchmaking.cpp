/*
 * Routes calls from the game to the services and keeps what they find as server records. A service
 * is built inside a ServiceContainer and joins the list only when that succeeded, so later calls
 * use its typed pointer without a null check. On the join side a service stores a server with
 * addServer, fills it through fillRecord and reports it with deliverRecord or notifyServer, which
 * end in the game's callback. The records of all join services share one map keyed by address and
 * port. The host side holds a single local record and has the game refill its tables through
 * callbacks.
 */
#include "Matchmaking/Matchmaking.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <new>

#include "Engine/Core/DebugMessage.h"
#include "Matchmaking/HostServices.h"
#include "Matchmaking/JoinServices.h"
#include "Matchmaking/KeyMap.h"
#include "Matchmaking/ServerList.h"

namespace tovi::matchmaking {

using kov2::DebugMessage;
using kov2::DTError;
using kov2::DTWarning;

namespace {
constexpr const char* c_containerSource = "Matchmaking\\ServiceContainer";
constexpr const char* c_matchmakingSource = "Matchmaking\\Matchmaking";
// Stored as ordinary text for a key the server did not give, so getValue returns "(NONE)" for it
// rather than "", and getIntValue gives 0.
constexpr const char* c_none = "(NONE)";
} // namespace

// ---- ServerRecord ----

ServerRecord::ServerRecord(Matchmaking* owner, const std::string& serviceId, int id, const std::string& address,
                           int port, ListedServer* listedServer)
    : m_owner(owner), m_serviceId(serviceId), m_address(address), m_port(port), m_id(id),
      m_listedServer(listedServer)
{
}

// Looks up with find rather than operator[], so asking for an absent key adds no empty entry to
// the table.
std::string ServerRecord::getValue(int table, int index, const std::string& key) const
{
    const Table& values = m_tables[tableIndex(table)];
    auto found = values.find({index, key});
    return found != values.end() ? found->second : std::string();
}

int ServerRecord::getIntValue(int table, int index, const std::string& key) const
{
    const std::string value = getValue(table, index, key);
    const long long number = std::strtoll(value.c_str(), nullptr, 10);
    // The text is read as a 64-bit number and then limited to the range of int, so "4294967296"
    // gives INT_MAX instead of wrapping to 0. "12abc" gives 12, since reading stops at the first
    // character that is no digit.
    return int(std::clamp<long long>(number, INT_MIN, INT_MAX));
}

void ServerRecord::setValue(int table, const std::string& key, const std::string& value)
{
    setIndexedValue(table, 0, key, value);
}

void ServerRecord::setIndexedValue(int table, int index, const std::string& key, const std::string& value)
{
    // Adds the entry or overwrites the one with the same index and key. The pair orders by index
    // first, so every value of player 0 comes before those of player 1 when the table is walked.
    m_tables[tableIndex(table)][{index, key}] = value;
}

// The reference stays tied to the record: it sees later changes and must not be kept once the
// record is replaced or cleared.
const ServerRecord::Table& ServerRecord::table(int table) const { return m_tables[tableIndex(table)]; }

void ServerRecord::clearTable(int table) { m_tables[tableIndex(table)].clear(); }

// ---- ServiceContainer ----

bool ServiceContainer::createJoinService(const std::string& id, JoinMatchmaking* owner)
{
    std::unique_ptr<IJoinService> made;
    if (id == "lan")
        made.reset(new (std::nothrow) LanJoin(id, owner));
    else if (id == "internet")
        made.reset(new (std::nothrow) InternetJoin(id, owner));
    else
        DebugMessage(DTError, c_containerSource, __LINE__) << "Unknown service id: " << id;
    // The typed pointer is taken before the move empties the local owner; m_service alone owns the
    // object. With an unknown id or a failed allocation both end up null and the result is false.
    m_join = made.get();
    m_service = std::move(made);
    return m_service != nullptr;
}

bool ServiceContainer::createHostService(const std::string& id, HostMatchmaking* owner,
                                         const std::string& bindAddress, int queryPort)
{
    std::unique_ptr<IHostService> made;
    if (id == "second")
        made.reset(new (std::nothrow) SecondListingHost(id, owner, bindAddress));
    else if (id == "internet" || id == "lan")
        made.reset(new (std::nothrow) InternetHost(id, owner, bindAddress, queryPort));
    else
        DebugMessage(DTError, c_containerSource, __LINE__) << "unknown service: " << id;
    // Same order as for a join service: the raw pointer first, then ownership passes to m_service.
    // Only m_host is set here, so joinService() stays null on a host container.
    m_host = made.get();
    m_service = std::move(made);
    return m_service != nullptr;
}

// ---- Matchmaking ----

Matchmaking::Matchmaking(const std::string& listedGameName, const std::string& ownGameName)
    : m_listedGameName(listedGameName), m_ownGameName(ownGameName)
{
}

Matchmaking::~Matchmaking() = default;

void Matchmaking::think()
{
    for (const auto& container : m_services)
        container->service()->think();
}

// With an id added twice the first container wins. An empty id matches whatever was added first,
// and gives null only while there are no services.
ServiceContainer* Matchmaking::findContainer(const std::string& id) const
{
    for (const auto& container : m_services)
        if (id.empty() || container->getId() == id)
            return container.get();
    return nullptr;
}

// ---- HostMatchmaking ----

HostMatchmaking::HostMatchmaking(TableCallback basic, TableCallback info, TableCallback players, TableCallback teams,
                                 TableCallback rules, void* userData, const std::string& listedGameName,
                                 const std::string& ownGameName)
    : Matchmaking(listedGameName, ownGameName), m_callbacks{basic, info, players, teams, rules},
      m_userData(userData), m_localRecord(this, "", 0, "", 0, nullptr)
{
}

// The services go before the record they read.
HostMatchmaking::~HostMatchmaking() { m_services.clear(); }

bool HostMatchmaking::addService(const std::string& id, const std::string& bindAddress, int queryPort, int)
{
    auto container = std::make_unique<ServiceContainer>(id, this);
    if (!container->createHostService(id, this, bindAddress, queryPort))
        return false;
    // A container is added only once its service exists; think(), start() and stop() rely on this
    // when they call through the pointer unchecked.
    m_services.push_back(std::move(container));
    return true;
}

// Unlike findContainer, the loop does not end at the first match: an empty id starts every
// service, and an id added twice starts both.
void HostMatchmaking::start(const std::string& id)
{
    for (const auto& container : m_services)
        if (id.empty() || container->getId() == id)
            container->hostService()->start();
}

void HostMatchmaking::stop(const std::string& id)
{
    for (const auto& container : m_services)
        if (id.empty() || container->getId() == id)
            container->hostService()->stop();
}

void HostMatchmaking::sendStateChanged()
{
    for (const auto& container : m_services)
        container->hostService()->sendStateChanged();
}

void HostMatchmaking::refillTable(int table)
{
    // The callbacks sit in table order, basic 0 to rules 4, so the table number picks one
    // directly. A number out of range is ignored here, whereas ServerRecord would turn it into
    // table 0.
    if (table < 0 || table >= ServerRecord::c_tableCount || m_callbacks[table] == nullptr)
        return;
    // The callback does the filling; the table is not emptied beforehand.
    m_callbacks[table](m_userData, 0);
}

IHostService* HostMatchmaking::findService(const std::string& id) const
{
    ServiceContainer* container = findContainer(id);
    return container != nullptr ? container->hostService() : nullptr;
}

// ---- JoinMatchmaking ----

JoinMatchmaking::JoinMatchmaking(ServerCallback serverCallback, StateCallback stateCallback, void* userData,
                                 int maxConcurrentQueries, const std::string& listedGameName,
                                 const std::string& ownGameName)
    : Matchmaking(listedGameName, ownGameName), m_maxConcurrentQueries(maxConcurrentQueries), m_userData(userData),
      m_serverCallback(serverCallback), m_stateCallback(stateCallback)
{
}

// The services are destroyed here and not left to the base destructor, because they were given
// this object as their owner and the base runs only after m_servers and the callbacks are gone.
// m_currentService points into m_services, so it is reset first.
JoinMatchmaking::~JoinMatchmaking()
{
    clearServers("");
    m_servers.clear();
    m_currentService = nullptr;
    m_services.clear();
}

IJoinService* JoinMatchmaking::findService(const std::string& id) const
{
    ServiceContainer* container = findContainer(id);
    return container != nullptr ? container->joinService() : nullptr;
}

bool JoinMatchmaking::addService(const std::string& id)
{
    auto container = std::make_unique<ServiceContainer>(id, this);
    if (!container->createJoinService(id, this))
        return false;
    m_services.push_back(std::move(container));
    return true;
}

void JoinMatchmaking::updateServerList(const std::string& id)
{
    // All records go, whichever service found them, and even when no service has the id. Record
    // pointers the game kept from earlier callbacks are invalid from here on.
    clearServers("");
    if (IJoinService* service = findService(id))
        service->update();
}

void JoinMatchmaking::updateFiltered(const std::string& id, const std::string& filter, int queryType)
{
    if (IJoinService* service = findService(id))
        service->updateFiltered(filter, queryType);
}

void JoinMatchmaking::queryServer(const std::string& id, const std::string& address, int port, int queryType)
{
    if (IJoinService* service = findService(id))
        service->queryServer(address, port, queryType);
}

void JoinMatchmaking::halt(const std::string& id)
{
    if (IJoinService* service = findService(id))
        service->halt();
}

bool JoinMatchmaking::isUpdating(const std::string& id)
{
    IJoinService* service = findService(id);
    return service != nullptr && service->isUpdating();
}

void JoinMatchmaking::addCachedServer(const std::string& id, const std::string& address, int port, int ping,
                                      const std::string& values)
{
    if (IJoinService* service = findService(id))
        service->addCachedServer(address, port, ping, values);
}

int JoinMatchmaking::sort(const std::string& id, bool ascending, const std::string& key, int sortType)
{
    ServiceContainer* container = findContainer(id);
    if (container == nullptr)
        return 0;
    // Remembered so that deliverServers() can go on with the same service without an id. The
    // container is held by unique_ptr, so the pointer survives growth of m_services. An unknown id
    // returns earlier and leaves the previous choice in place.
    m_currentService = container;
    return container->joinService()->sort(ascending, key, sortType);
}

int JoinMatchmaking::refresh(const std::string& id)
{
    // The comparison is exact, so an empty id, which elsewhere selects the first service, gives 0
    // here.
    if (id != "internet")
        return 0;
    ServiceContainer* container = findContainer(id);
    if (container == nullptr)
        return 0;
    m_currentService = container;
    return container->joinService()->refresh(false);
}

int JoinMatchmaking::deliverServers()
{
    // Gives 0 until a sort() or refresh() has found its service.
    return m_currentService != nullptr ? m_currentService->joinService()->deliverServers() : 0;
}

void JoinMatchmaking::clearServers(const std::string& id)
{
    // The id limits only which service is cleared; the record map is emptied in any case. Records
    // go first because they hold plain pointers to the service's list entries.
    m_servers.clear();
    if (IJoinService* service = findService(id))
        service->clear();
}

ServerRecord* JoinMatchmaking::findServer(const std::string& address, int port) const
{
    auto found = m_servers.find({address, port});
    return found != m_servers.end() ? found->second.get() : nullptr;
}

int JoinMatchmaking::getServerPort(const std::string& address, const std::string& portText) const
{
    // The empty check is needed because all_of is true for an empty string. At most five digits
    // keeps atoi within int, 99999 being the largest. "14567" yields 14567 if a record exists at
    // that address and port, otherwise 0; "-1" and "014567" yield 0 without a lookup.
    if (portText.empty() || !std::all_of(portText.begin(), portText.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        portText.size() > 5)
        return 0;
    const ServerRecord* record = findServer(address, std::atoi(portText.c_str()));
    return record != nullptr ? record->getPort() : 0;
}

ServerRecord* JoinMatchmaking::addServer(const std::string& serviceId, int recordId, const std::string& address,
                                         int port, ListedServer* listedServer)
{
    auto record = std::make_unique<ServerRecord>(this, serviceId, recordId, address, port, listedServer);
    ServerRecord* made = record.get();
    // A record already stored under this address and port is destroyed and replaced, even if
    // another service added it, so older pointers to it become invalid. The returned pointer holds
    // while other servers are added, until its own entry is replaced or the map is cleared.
    m_servers[{address, port}] = std::move(record);
    return made;
}

void JoinMatchmaking::deliverRecord(const std::string& address, int port, int progress)
{
    if (m_serverCallback == nullptr)
        return;
    // A server no longer in the map is passed over silently; one that is found is always reported
    // as new.
    if (ServerRecord* record = findServer(address, port))
        m_serverCallback(record, progress, true, m_userData);
}

void JoinMatchmaking::notifyServer(ServerRecord* record, int progress, bool isNew)
{
    if (m_serverCallback != nullptr)
        m_serverCallback(record, progress, isNew, m_userData);
}

void JoinMatchmaking::notifyState(int state)
{
    if (m_stateCallback != nullptr)
        m_stateCallback(state, m_userData);
}

void JoinMatchmaking::fillRecord(ServerRecord* record, const ListedServer* server)
{
    // The count comes from the server itself, so it is limited before it drives the loop: 300
    // becomes 256 and -1 becomes 0. A null server also gives 0, which keeps the player loop from
    // dereferencing it.
    const int players = server != nullptr ? std::clamp(server->intValue("numplayers", 0), 0, c_maxPlayers) : 0;
    for (const KeyMapRow& row : keyMapTable()) {
        const std::string category = row.category;
        if (category == "players") {
            // The player number becomes the index, so the same key holds one value for each
            // player.
            for (int player = 0; player < players; ++player)
                record->setIndexedValue(ServerRecord::TPlayers, player, row.serviceKey,
                                        server->playerValue(player, row.serviceKey, c_none));
            continue;
        }
        // Info is the default table: a row of an unrecognised category is logged but its value is
        // still stored there.
        int table = ServerRecord::TInfo;
        if (category == "rules") {
            table = ServerRecord::TRules;
        } else if (category != "info") {
            DebugMessage(DTWarning, c_matchmakingSource, __LINE__) << "unlisted key";
        }
        record->setValue(table, row.serviceKey, server != nullptr ? server->value(row.serviceKey, c_none) : c_none);
    }
}

} // namespace tovi::matchmaking
