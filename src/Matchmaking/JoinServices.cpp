/*
 * Drives one ServerList per service and turns its reports into records and notices for the owner.
 * A call such as update starts list work and sets m_busy; think then polls the list, whose reports
 * come back through listCallback to onServerUpdated or onStateChanged. fileServer matches a reply
 * to the owner's record by address and port, and keeps that record pointing at the list's entry.
 * InternetJoin adds two gates: m_pending marks a request that met a busy list and mutes reports,
 * and m_delivering stops polling while servers go out in batches. LanJoin uses neither gate: it
 * scans a port range and delivers in one go.
 */
#include "Matchmaking/JoinServices.h"

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Profiler.h"
#include "Matchmaking/KeyMap.h"
#include "Matchmaking/ListingKit.h"
#include "Matchmaking/ListingSettings.h"
#include "Matchmaking/Matchmaking.h"
#include "Matchmaking/ServerList.h"

namespace tovi::matchmaking {

using kov2::DebugMessage;
using kov2::DTDebug;

namespace {
constexpr const char* c_internetJoinSource = "Matchmaking\\InternetJoin\\InternetJoin";
}

// ---- common ----

JoinServiceBase::JoinServiceBase(const std::string& id, JoinMatchmaking* owner)
    : m_id(id), m_owner(owner),
      m_list(std::make_unique<ServerList>(owner->getListedGameName(), owner->getOwnGameName(), listingSecretKey(),
                                          owner->getMaxConcurrentQueries(), &listCallback, this))
{
}

// Defaulted here and not in the header, where ServerList is just declared and the unique_ptr could
// not delete it.
JoinServiceBase::~JoinServiceBase() = default;

int JoinServiceBase::clear() { return m_list->clear(); }

void JoinServiceBase::notifyServer(ServerRecord* record, int progress, bool isNew)
{
    m_owner->notifyServer(record, progress, isNew);
}

void JoinServiceBase::notifyState(int state) { m_owner->notifyState(state); }

int JoinServiceBase::mapQueryType(int queryType)
{
    // Numbers outside the known range, such as -1, end up as LTStatus below, so a caller's odd
    // value never reaches the list.
    if (queryType >= LTBasic && queryType <= LTInfoRules)
        return queryType;
    return queryType == 6 ? LTInfo2 : LTStatus;
}

int JoinServiceBase::mapSortType(int sortType)
{
    return sortType == STInteger || sortType == STFloat || sortType == STTextNoCase ? sortType : STText;
}

ServerRecord* JoinServiceBase::fileServer(ListedServer* server, bool& isNew)
{
    const std::string address = server->addressText();
    ServerRecord* record = m_owner->findServer(address, server->port());
    isNew = record == nullptr;
    if (isNew) {
        // The counter goes up before use, so numbers start at 1 and 0 keeps meaning a record
        // without a number, which the other branch tests for.
        record = m_owner->addServer(m_id, ++m_nextRecordId, address, server->port(), server);
    } else {
        if (record->getId() == 0)
            record->setId(++m_nextRecordId);
        // Always the list's current entry: an entry the list freed is never left behind.
        record->setListedServer(server);
    }
    m_owner->fillRecord(record, server);
    return record;
}

void JoinServiceBase::addCached(const std::string& address, int port, int ping, const std::string& values)
{
    ListedServer* server = m_list->addWithValues(address, port, ping, values);
    if (server == nullptr)
        return;
    bool isNew = false;
    ServerRecord* record = fileServer(server, isNew);
    // Written after fileServer, so the saved ping stands over whatever filling the record put
    // under the same key.
    record->setValue(ServerRecord::TInfo, "ping", std::to_string(ping));
}

void JoinServiceBase::onStateChanged()
{
    switch (m_list->state()) {
    case ServerList::SLIdle:
        // Cleared before the owner is told: if its handler starts a new update, the busy flag that
        // update sets must survive.
        m_busy = false;
        notifyState(JoinMatchmaking::JSListEnded);
        break;
    case ServerList::SLReceivingList: notifyState(JoinMatchmaking::JSReceivingList); break;
    case ServerList::SLQuerying: notifyState(JoinMatchmaking::JSQuerying); break;
    default: break;
    }
}

void JoinServiceBase::listCallback(ServerList*, int message, void* instance, ListedServer* server, int progress)
{
    // The instance is the this pointer given to the list in the constructor, where it already has
    // the type JoinServiceBase*, so the cast back is exact.
    auto* service = static_cast<JoinServiceBase*>(instance);
    // This drops state changes too: when a halted list goes idle with a request waiting, m_busy
    // stays true and the owner hears no JSListEnded.
    if (service->ignoresReports())
        return;
    if (message == ServerList::SLServerUpdated && server != nullptr)
        service->onServerUpdated(server, progress);
    else if (message == ServerList::SLStateChanged)
        service->onStateChanged();
}

// ---- InternetJoin ----

void InternetJoin::think()
{
    // A waiting request is held back during a delivery because update clears the list that
    // m_deliverIndex is walking.
    if (m_pending != 0 && m_delivering == 0) {
        if (m_pending == 1)
            update();
        else
            updateFiltered(m_pendingFilter, m_pendingQueryType);
    }
    // Polling rests during a delivery as well, so no reply alters the list between two batches.
    if (m_busy && m_delivering == 0)
        m_list->poll();
}

void InternetJoin::remember(const std::string& filter, int queryType)
{
    m_pending = 2;
    m_pendingFilter = filter;
    m_pendingQueryType = queryType;
}

int InternetJoin::update()
{
    m_busy = true;
    m_list->clear();
    const int result = m_list->requestList(true, "", LTStatus);
    if (result == ServerList::SLBusy) {
        // Set before halt, so that any report raised while halting is already ignored.
        m_pending = 1;
        m_list->halt();
    } else {
        m_pending = 0;
    }
    return result;
}

int InternetJoin::updateFiltered(const std::string& filter, int queryType)
{
    m_busy = true;
    // Any state but idle means an earlier run is still going, so the request is stored and the
    // caller gets SLBusy.
    if (m_list->state() != ServerList::SLIdle) {
        remember(filter, queryType);
        m_list->halt();
        return ServerList::SLBusy;
    }
    m_pending = 0;
    m_pendingFilter.clear();
    if (!filter.empty()) {
        m_list->clear();
        const int result = m_list->requestList(true, filter, mapQueryType(queryType));
        if (result == ServerList::SLBusy) {
            remember(filter, queryType);
            m_list->halt();
        }
        return result;
    }
    // The list is kept here, not cleared: its entries supply the addresses to query again.
    // m_pending is already 0, so the guard in queryServer lets them through.
    for (int i = 0; i < m_list->count(); ++i) {
        const ListedServer* server = m_list->serverAt(i);
        queryServer(server->addressText(), server->port(), queryType);
    }
    return ServerList::SLOk;
}

void InternetJoin::queryServer(const std::string& address, int port, int queryType)
{
    if (m_pending == 2 && !m_pendingFilter.empty())
        return;
    m_busy = true;
    // A record already known shows 9999 until a reply lets onServerUpdated write the measured
    // ping; an unknown server gets no record yet.
    if (ServerRecord* record = m_owner->findServer(address, port))
        record->setValue(ServerRecord::TInfo, "ping", "9999");
    m_list->queryOne(address, port, true, mapQueryType(queryType));
}

int InternetJoin::halt()
{
    m_busy = false;
    // Cleared before the loop, so think starts nothing afterwards and reports raised while polling
    // reach the owner again, the closing JSListEnded among them.
    m_pending = 0;
    m_list->halt();
    // While the master list arrives the list sees the halt only with more
    // data; a master that sends nothing more is cut off after a while.
    const uint32_t start = kitTicks();
    // Blocks the caller until the list is idle. The time limit applies just while the master list
    // arrives; in other states polling alone brings the end.
    while (m_list->state() != ServerList::SLIdle) {
        if (m_list->state() == ServerList::SLReceivingList && kitTicks() - start >= c_haltWait)
            m_list->closeTransfer();
        m_list->poll();
        if (m_list->state() != ServerList::SLIdle)
            kitSleep(10);
    }
    return ServerList::SLOk;
}

void InternetJoin::addCachedServer(const std::string& address, int port, int ping, const std::string& values)
{
    KOV2_PROFILE_SCOPE("Addserver");
    addCached(address, port, ping, values);
}

int InternetJoin::sort(bool ascending, const std::string& key, int sortType)
{
    m_list->sort(ascending, KeyMap::instance().convertKey(key), mapSortType(sortType));
    // A new order makes the old position meaningless, so delivery starts over. The result is 1
    // even for an empty list; the first deliverServers call then gives 0.
    refresh(false);
    return m_delivering;
}

int InternetJoin::refresh(bool deliverAll)
{
    m_deliverIndex = 0;
    m_delivering = 1;
    // Draining here sends every batch within this call and returns 0; otherwise the caller makes
    // the calls.
    if (deliverAll)
        while (deliverServers() != 0) {
        }
    return m_delivering;
}

int InternetJoin::deliverServers()
{
    const int count = m_list->count();
    DebugMessage(DTDebug, c_internetJoinSource, __LINE__) << "Iterator: " << m_deliverIndex << " Servers: " << count;
    int delivered = 0;
    // The limit counts servers delivered, not entries passed. With 120 entries that all have
    // values, three calls send 50, 50 and 20 and return 1, 1 and 0; entries without values are
    // skipped and use up no place.
    while (m_deliverIndex < count && delivered < c_deliverBatch) {
        const ListedServer* server = m_list->serverAt(m_deliverIndex);
        if (server->hasValues()) {
            m_owner->deliverRecord(server->addressText(), server->port(),
                                   count + JoinMatchmaking::c_deliveredProgress);
            ++delivered;
        }
        ++m_deliverIndex;
    }
    if (m_deliverIndex >= count)
        m_delivering = 0;
    return m_delivering;
}

void InternetJoin::onServerUpdated(ListedServer* server, int progress)
{
    bool isNew = false;
    ServerRecord* record = fileServer(server, isNew);
    record->setValue(ServerRecord::TInfo, "ping", std::to_string(server->ping()));
    notifyServer(record, progress, isNew);
}

// ---- LanJoin ----

void LanJoin::think()
{
    if (m_busy)
        m_list->poll();
}

int LanJoin::update()
{
    m_busy = true;
    m_list->clear();
    return m_list->scanLan(true, c_lanFirstPort, c_lanLastPort, 1);
}

// The filter and query type are ignored: a LAN search asks no master, so each call is a full new
// scan.
int LanJoin::updateFiltered(const std::string&, int) { return update(); }

// Scans the whole port range rather than asking the one address, and unlike update keeps the
// entries already listed.
void LanJoin::queryServer(const std::string&, int, int)
{
    m_busy = true;
    m_list->scanLan(true, c_lanFirstPort, c_lanLastPort, 1);
}

int LanJoin::halt()
{
    m_busy = false;
    m_list->halt();
    return ServerList::SLOk;
}

int LanJoin::sort(bool ascending, const std::string& key, int sortType)
{
    m_list->sort(ascending, KeyMap::instance().convertKey(key), mapSortType(sortType));
    // Every entry goes out at once, hence the 0 returned: no deliverServers calls need follow.
    for (int i = 0; i < m_list->count(); ++i) {
        const ListedServer* server = m_list->serverAt(i);
        m_owner->deliverRecord(server->addressText(), server->port(), 100);
    }
    return 0;
}

void LanJoin::onServerUpdated(ListedServer* server, int progress)
{
    // Other games answer the LAN search too; a server that names no game counts as ours.
    if (server->value("gamename", m_owner->getListedGameName()) != m_owner->getListedGameName())
        return;
    // Reached after the game test, so a server of another game takes up neither a record nor a
    // number.
    bool isNew = false;
    ServerRecord* record = fileServer(server, isNew);
    record->setValue(ServerRecord::TInfo, "ping", std::to_string(server->ping()));
    notifyServer(record, progress, isNew);
}

} // namespace tovi::matchmaking
