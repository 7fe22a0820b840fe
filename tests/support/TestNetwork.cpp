/*
 * Implements a socket layer in memory: plain functions that share one global state, reached
 * through a table of function pointers. Constructing a TestNetwork creates the state and installs
 * the table, and destroying it puts the former layer back. Datagrams go from sendTo, which applies
 * the seeded faults, into a queue per destination address, and receiveFrom takes them out once the
 * clock has reached their delivery time. Streams skip queues and faults: connect pairs two
 * sockets, and send appends straight to the peer's inbox. One mutex guards the state, and helpers
 * that take a State expect the caller to hold it.
 */
#include "TestNetwork.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <tuple>

namespace halvo::test {

using tovi::platform::NetworkInterface;
using tovi::platform::SocketHandle;

namespace {

// Handles count up from here and are not reused, so a handle kept after closing cannot reach a
// newer socket.
constexpr SocketHandle c_firstHandle = 1000;
constexpr uint16_t c_firstEphemeralPort = 49152;
constexpr uint32_t c_broadcast = 0xffffffffu;

// The address sits above the 16 port bits, so each pair has its own key: 0x7f000001 with port 5000
// (0x1388) gives 0x7f0000011388.
uint64_t addressKey(const SocketAddress& a) { return (uint64_t(a.ip) << 16) | a.port; }

struct Queued {
    uint64_t deliverAt; // milliseconds of the installed clock
    // A running number that breaks ties between datagrams due in the same millisecond, keeping
    // them in the order they were queued.
    uint64_t order;
    SocketAddress from;
    std::vector<uint8_t> bytes;
};

// Serves both kinds of socket. A datagram socket uses the first two fields, and its waiting data
// lives in the state's queues, not here.
struct Socket {
    bool bound = false;
    SocketAddress address;
    // Stream sockets: the connected peer's handle, the bytes it sent that
    // wait unread, whether it closed, and a listener's waiting connections.
    bool stream = false;
    bool listening = false;
    SocketHandle peer = tovi::platform::c_invalidSocket;
    bool peerClosed = false;
    std::deque<uint8_t> inbox;
    // Handles of connections already made but not yet accepted. The listener owns them until
    // accept hands them out, and closing the listener closes them.
    std::deque<SocketHandle> pending;
};

// The one network the table's plain functions reach.
struct State {
    std::mutex mutex;
    uint64_t random = 1;
    NetworkFaults faults;
    SocketHandle nextHandle = c_firstHandle;
    uint64_t nextOrder = 0;
    std::map<SocketHandle, Socket> sockets;
    // Maps an address to the socket that owns it. Stream sockets made by connect for the listening
    // side are left out, as they share the listener's address.
    std::map<uint64_t, SocketHandle> bound;
    std::map<uint64_t, SocketHandle> streamBound;
    std::vector<SocketAddress> connections;
    std::function<void(const SocketAddress&)> connectHook;
    // Keyed by destination. A queue appears with the first datagram put in it and goes when the
    // bound socket closes.
    std::map<uint64_t, std::vector<Queued>> queues;
    std::vector<CapturedDatagram> captured;
    std::vector<NetworkInterface> interfaces;
    bool startupFails = false;
    uint32_t anyIp = TestNetwork::c_hostIp;
};

State* g_state = nullptr;
// One error per thread, like errno. Success leaves it alone, so it means something only right
// after a failed call.
thread_local int t_lastError = 0;

template <class T>
T fail(int error, T result)
{
    t_lastError = error;
    return result;
}

// xorshift64*: the same seed gives the same faults.
uint64_t nextRandom(State& s)
{
    // A zero state would stay zero for ever, which is why the constructor replaces seed 0 with 1.
    s.random ^= s.random >> 12;
    s.random ^= s.random << 25;
    s.random ^= s.random >> 27;
    return s.random * 0x2545F4914F6CDD1Dull;
}

// The top 53 bits give a number from 0 up to but excluding 1, so a share of 1 always hits. A share
// of 0 draws nothing, so a fault that is switched off does not shift the random sequence of the
// others.
bool chance(State& s, double share) { return share > 0.0 && double(nextRandom(s) >> 11) / double(1ull << 53) < share; }

// Milliseconds of whatever clock is installed.
uint64_t now(State&)
{
    // Counts per millisecond divide the counter, rounding down: at 10,000,000 counts a second,
    // 25,000 counts read as 2.
    return tovi::platform::performanceCounter() / (tovi::platform::performanceFrequency() / 1000);
}

// Datagram and stream sockets have ports of their own, as UDP and TCP do.
std::map<uint64_t, SocketHandle>& boundTable(State& s, const Socket& socket)
{
    return socket.stream ? s.streamBound : s.bound;
}

// Settles the address and marks the socket bound, but does not enter it in the table; the caller
// must do that under the same lock, or the address would still look free.
bool bindLocked(State& s, Socket& socket, SocketAddress address)
{
    if (socket.bound)
        return fail(EINVAL, false);
    auto& table = boundTable(s, socket);
    if (address.ip == 0)
        address.ip = s.anyIp;
    if (address.port == 0) {
        // The counter is wider than a port so that it can pass 0xffff and end the loop; 16 bits
        // would wrap round. The lowest free port wins, which keeps runs repeatable.
        for (uint32_t port = c_firstEphemeralPort; port <= 0xffff; ++port)
            if (table.count(addressKey({address.ip, uint16_t(port)})) == 0) {
                address.port = uint16_t(port);
                break;
            }
        if (address.port == 0)
            return fail(EADDRINUSE, false);
    }
    if (address.ip == c_broadcast || table.count(addressKey(address)) != 0)
        return fail(address.ip == c_broadcast ? EADDRNOTAVAIL : EADDRINUSE, false);
    socket.bound = true;
    socket.address = address;
    return true;
}

// The earliest datagram that has arrived at the address, if any.
std::vector<Queued>::iterator readyDatagram(State& s, uint64_t key)
{
    auto queue = s.queues.find(key);
    // An empty iterator cannot be compared with a list's end, so callers must make sure the queue
    // exists first, as hasReady and receiveFrom do.
    if (queue == s.queues.end())
        return {};
    auto& list = queue->second;
    auto best = list.end();
    uint64_t time = now(s);
    // The list is in sending order, not delivery order, so all of it is scanned. If the first
    // datagram is due at 120 and the second at 110, the second is taken first at time 110, and the
    // first remains.
    for (auto i = list.begin(); i != list.end(); ++i)
        if (i->deliverAt <= time && (best == list.end() || std::tie(i->deliverAt, i->order) <
                                                              std::tie(best->deliverAt, best->order)))
            best = i;
    return best;
}

bool hasReady(State& s, uint64_t key)
{
    auto queue = s.queues.find(key);
    return queue != s.queues.end() && readyDatagram(s, key) != queue->second.end();
}

void enqueue(State& s, const SocketAddress& from, const SocketAddress& to, std::vector<uint8_t> bytes, uint64_t delay)
{
    auto& list = s.queues[addressKey(to)];
    // A full queue drops the datagram without telling the sender.
    if (list.size() >= TestNetwork::c_maxQueued)
        return;
    list.push_back(Queued{now(s) + delay, s.nextOrder++, from, std::move(bytes)});
}

// ---- the table ----

bool startup() { return g_state != nullptr && !g_state->startupFails; }

// Nothing to release: the state belongs to the TestNetwork object.
void cleanup() {}

SocketHandle createSocket(tovi::platform::SocketType type)
{
    std::lock_guard lock(g_state->mutex);
    SocketHandle handle = g_state->nextHandle++;
    Socket socket;
    socket.stream = type == tovi::platform::SocketType::Stream;
    g_state->sockets[handle] = socket;
    return handle;
}

// The stream peer sees the end of the connection.
void hangUp(State& s, SocketHandle peer)
{
    auto found = s.sockets.find(peer);
    if (found == s.sockets.end())
        return;
    // The inbox is kept, so the other side can still read what was sent before the close. With its
    // peer gone, its own sends now fail with EPIPE.
    found->second.peerClosed = true;
    found->second.peer = tovi::platform::c_invalidSocket;
}

void closeLocked(State& s, SocketHandle handle)
{
    auto found = s.sockets.find(handle);
    if (found == s.sockets.end())
        return;
    // Taken out of the map before anything else, so the calls below, which look up and erase other
    // sockets, work on a map that no longer holds this one.
    Socket socket = std::move(found->second);
    s.sockets.erase(found);
    if (socket.bound) {
        uint64_t key = addressKey(socket.address);
        auto& table = boundTable(s, socket);
        // An accepted stream socket shares its listener's address without owning it.
        if (auto owner = table.find(key); owner != table.end() && owner->second == handle) {
            table.erase(owner);
            // Dropping the queue keeps a later socket on the same address from reading datagrams
            // meant for this one.
            if (!socket.stream)
                s.queues.erase(key);
        }
    }
    if (socket.peer != tovi::platform::c_invalidSocket)
        hangUp(s, socket.peer);
    // Connections never accepted are closed too, and through hangUp their clients see the end of
    // the stream.
    for (SocketHandle waiting : socket.pending)
        closeLocked(s, waiting);
}

void closeSocket(SocketHandle handle)
{
    std::lock_guard lock(g_state->mutex);
    closeLocked(*g_state, handle);
}

bool knownSocket(SocketHandle handle) { return g_state->sockets.count(handle) != 0; }

// Stands for three table entries, and the flag is ignored: receive calls here return at once with
// EAGAIN whatever mode was asked for.
bool setOption(SocketHandle handle, bool)
{
    std::lock_guard lock(g_state->mutex);
    return knownSocket(handle) ? true : fail(EBADF, false);
}

bool bind(SocketHandle handle, const SocketAddress& address)
{
    std::lock_guard lock(g_state->mutex);
    auto found = g_state->sockets.find(handle);
    if (found == g_state->sockets.end())
        return fail(EBADF, false);
    if (!bindLocked(*g_state, found->second, address))
        return false;
    boundTable(*g_state, found->second)[addressKey(found->second.address)] = handle;
    return true;
}

bool localAddress(SocketHandle handle, SocketAddress& address)
{
    std::lock_guard lock(g_state->mutex);
    auto found = g_state->sockets.find(handle);
    if (found == g_state->sockets.end() || !found->second.bound)
        return fail(EINVAL, false);
    address = found->second.address;
    return true;
}

int sendTo(SocketHandle handle, const void* data, uint32_t size, const SocketAddress& to)
{
    std::lock_guard lock(g_state->mutex);
    State& s = *g_state;
    auto found = s.sockets.find(handle);
    if (found == s.sockets.end() || found->second.stream)
        return fail(EBADF, -1);
    // Sending from an unbound socket binds it first, as the system does, so the receiver has an
    // address to answer.
    if (!found->second.bound) {
        if (!bindLocked(s, found->second, SocketAddress{}))
            return -1;
        s.bound[addressKey(found->second.address)] = handle;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    // The bytes are recorded before any fault touches them.
    CapturedDatagram record{now(s), found->second.address, to, std::vector<uint8_t>(bytes, bytes + size), false};
    // A broadcast reaches nobody here. The order of the tests matters for repeatable runs: a
    // broadcast returns before a random number is drawn, while an unbound target is checked after
    // the draw.
    bool lost = to.ip == c_broadcast || chance(s, s.faults.loss) || s.bound.count(addressKey(to)) == 0;
    if (!lost) {
        record.delivered = true;
        std::vector<uint8_t> copy = record.bytes;
        if (!copy.empty() && chance(s, s.faults.corrupt))
            copy[nextRandom(s) % copy.size()] ^= uint8_t(1 + nextRandom(s) % 255);
        uint64_t delay = s.faults.latency;
        if (chance(s, s.faults.reorder))
            delay += 1 + nextRandom(s) % std::max<uint32_t>(s.faults.reorderDelay, 1);
        if (chance(s, s.faults.duplicate))
            enqueue(s, found->second.address, to, copy, delay + 1);
        enqueue(s, found->second.address, to, std::move(copy), delay);
    }
    s.captured.push_back(std::move(record));
    // A lost datagram still reports full success, since a UDP sender cannot tell.
    return int(size);
}

int receiveFrom(SocketHandle handle, void* buffer, uint32_t size, SocketAddress& from)
{
    std::lock_guard lock(g_state->mutex);
    State& s = *g_state;
    auto found = s.sockets.find(handle);
    if (found == s.sockets.end() || found->second.stream)
        return fail(EBADF, -1);
    if (!found->second.bound)
        return fail(EAGAIN, -1);
    uint64_t key = addressKey(found->second.address);
    auto queue = s.queues.find(key);
    if (queue == s.queues.end())
        return fail(EAGAIN, -1);
    auto ready = readyDatagram(s, key);
    if (ready == queue->second.end())
        return fail(EAGAIN, -1);
    // A datagram longer than the buffer is cut, as the system does.
    uint32_t copied = std::min<uint32_t>(size, uint32_t(ready->bytes.size()));
    if (copied > 0)
        std::memcpy(buffer, ready->bytes.data(), copied);
    from = ready->from;
    // The whole datagram goes, even if only part of it fitted. An empty one returns 0, so callers
    // must take only negative results as failure.
    queue->second.erase(ready);
    return int(copied);
}

// A connection is made at once when a listener has the address; the
// connect hook then runs (outside the lock) so a stand-in service can accept
// it and greet before the connecting code reads.
bool connect(SocketHandle handle, const SocketAddress& to, int)
{
    std::function<void(const SocketAddress&)> hook;
    {
        std::lock_guard lock(g_state->mutex);
        State& s = *g_state;
        auto found = s.sockets.find(handle);
        if (found == s.sockets.end() || !found->second.stream || found->second.peer != tovi::platform::c_invalidSocket)
            return fail(EBADF, false);
        // Address 0 means the host here, whatever setAnyAddress chose for binding.
        SocketAddress target{to.ip == 0 ? TestNetwork::c_hostIp : to.ip, to.port};
        // Noted before the listener is looked up, so refused attempts are listed as well.
        s.connections.push_back(target);
        auto listener = s.streamBound.find(addressKey(target));
        if (listener == s.streamBound.end() || !s.sockets[listener->second].listening)
            return fail(ECONNREFUSED, false);
        if (!found->second.bound) {
            if (!bindLocked(s, found->second, SocketAddress{}))
                return false;
            s.streamBound[addressKey(found->second.address)] = handle;
        }
        // The listening side gets a socket of its own, already linked to the caller, so both ends
        // can send before accept is called.
        SocketHandle accepted = s.nextHandle++;
        Socket side;
        side.stream = true;
        side.bound = true;
        side.address = target;
        side.peer = handle;
        s.sockets[accepted] = side;
        s.sockets[handle].peer = accepted;
        s.sockets[listener->second].pending.push_back(accepted);
        // Copied under the lock and run after it is released: the hook calls accept and send,
        // which take the same mutex and would deadlock.
        hook = s.connectHook;
    }
    if (hook)
        hook(to);
    return true;
}

bool listen(SocketHandle handle, int)
{
    std::lock_guard lock(g_state->mutex);
    auto found = g_state->sockets.find(handle);
    if (found == g_state->sockets.end() || !found->second.stream || !found->second.bound)
        return fail(EINVAL, false);
    found->second.listening = true;
    return true;
}

SocketHandle accept(SocketHandle handle, SocketAddress& peer)
{
    std::lock_guard lock(g_state->mutex);
    State& s = *g_state;
    auto found = s.sockets.find(handle);
    if (found == s.sockets.end() || !found->second.listening)
        return fail(EINVAL, tovi::platform::c_invalidSocket);
    if (found->second.pending.empty())
        return fail(EAGAIN, tovi::platform::c_invalidSocket);
    SocketHandle accepted = found->second.pending.front();
    found->second.pending.pop_front();
    // If the client has already closed, the link is gone and the caller gets an empty address, yet
    // the connection is still handed out with any bytes left to read.
    auto client = s.sockets.find(s.sockets[accepted].peer);
    peer = client != s.sockets.end() ? client->second.address : SocketAddress{};
    return accepted;
}

int send(SocketHandle handle, const void* data, uint32_t size)
{
    std::lock_guard lock(g_state->mutex);
    State& s = *g_state;
    auto found = s.sockets.find(handle);
    if (found == s.sockets.end() || !found->second.stream)
        return fail(EBADF, -1);
    auto peer = s.sockets.find(found->second.peer);
    if (peer == s.sockets.end())
        return fail(EPIPE, -1);
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Delivered at once, whole and without a size limit, so a partial send does not occur.
    peer->second.inbox.insert(peer->second.inbox.end(), bytes, bytes + size);
    return int(size);
}

int receive(SocketHandle handle, void* buffer, uint32_t size)
{
    std::lock_guard lock(g_state->mutex);
    auto found = g_state->sockets.find(handle);
    if (found == g_state->sockets.end() || !found->second.stream)
        return fail(EBADF, -1);
    Socket& socket = found->second;
    // Unread bytes come before the end of the stream: 0 is returned once the inbox is empty and
    // the peer has closed, and EAGAIN while it is still open.
    if (socket.inbox.empty())
        return socket.peerClosed ? 0 : fail(EAGAIN, -1);
    uint32_t moved = std::min<uint32_t>(size, uint32_t(socket.inbox.size()));
    std::copy_n(socket.inbox.begin(), moved, static_cast<uint8_t*>(buffer));
    socket.inbox.erase(socket.inbox.begin(), socket.inbox.begin() + moved);
    return int(moved);
}

bool streamReadable(const Socket& socket)
{
    // A closed peer counts as readable so that a waiting reader wakes and gets its 0; a waiting
    // connection does the same for a listener.
    return !socket.inbox.empty() || socket.peerClosed || !socket.pending.empty();
}

bool getHostName(std::string& name)
{
    name = "halvo-test";
    return true;
}

bool resolveHost(const std::string& name, std::vector<uint32_t>& addresses)
{
    if (name != "halvo-test" && name != "localhost")
        return fail(ENOENT, false);
    addresses = {TestNetwork::c_hostIp};
    return true;
}

bool localInterfaces(std::vector<NetworkInterface>& interfaces)
{
    std::lock_guard lock(g_state->mutex);
    interfaces = g_state->interfaces;
    return true;
}

// Ready sockets at once; otherwise the clock is moved on to the next
// delivery within the time (a thread waiting here never sleeps for real).
int waitOnSockets(std::vector<SocketHandle>& readable, std::vector<SocketHandle>& writable, int timeoutMilliseconds)
{
    uint64_t waited = 0;
    for (;;) {
        std::vector<SocketHandle> ready;
        // Stays at the maximum when nothing is queued, and the wait then runs for the rest of the
        // timeout.
        uint64_t nextDelivery = UINT64_MAX;
        {
            std::lock_guard lock(g_state->mutex);
            State& s = *g_state;
            for (SocketHandle handle : readable) {
                auto found = s.sockets.find(handle);
                if (found != s.sockets.end() && found->second.stream) {
                    if (streamReadable(found->second))
                        ready.push_back(handle);
                    continue;
                }
                if (found == s.sockets.end() || !found->second.bound)
                    continue;
                uint64_t key = addressKey(found->second.address);
                if (hasReady(s, key))
                    ready.push_back(handle);
                else if (auto queue = s.queues.find(key); queue != s.queues.end())
                    for (const Queued& q : queue->second)
                        nextDelivery = std::min(nextDelivery, q.deliverAt - now(s));
            }
        }
        // Sending never blocks here, so any writable socket ends the wait at once. A zero or
        // negative timeout looks once and returns.
        if (!ready.empty() || !writable.empty() || timeoutMilliseconds <= 0 ||
            waited >= uint64_t(timeoutMilliseconds)) {
            // The list is narrowed to the ready sockets, while the writable one is returned whole.
            // A result of 0 means the time ran out.
            readable.swap(ready);
            return int(readable.size() + writable.size());
        }
        // With a timeout of 50 and a datagram due in 20, this sleeps 20, looks again and returns
        // it. The least step of 1 keeps the loop moving, and the sleep happens outside the lock so
        // other threads can send.
        uint64_t step = std::min<uint64_t>(nextDelivery, uint64_t(timeoutMilliseconds) - waited);
        step = std::max<uint64_t>(step, 1);
        tovi::platform::sleepMilliseconds(uint32_t(step));
        waited += step;
    }
}

int lastError() { return t_lastError; }

bool wouldBlock() { return t_lastError == EAGAIN; }

} // namespace

TestNetwork::TestNetwork(uint64_t seed, bool fakeClock) : m_previous(tovi::kov2::socketLayer)
{
    if (fakeClock)
        m_clock.emplace();
    // The state has to exist before the table is installed below, because the table's functions
    // use it without a check, startup aside.
    g_state = new State();
    g_state->random = seed == 0 ? 1 : seed;
    g_state->interfaces = {{c_hostIp, true}, {0x7f000002, false}};
    m_layer.startup = &startup;
    m_layer.cleanup = &cleanup;
    m_layer.createSocket = &createSocket;
    m_layer.closeSocket = &closeSocket;
    m_layer.setNonBlocking = &setOption;
    m_layer.setBroadcast = &setOption;
    m_layer.setKeepAlive = &setOption;
    m_layer.bind = &bind;
    m_layer.localAddress = &localAddress;
    m_layer.sendTo = &sendTo;
    m_layer.receiveFrom = &receiveFrom;
    m_layer.connect = &connect;
    m_layer.listen = &listen;
    m_layer.accept = &accept;
    m_layer.send = &send;
    m_layer.receive = &receive;
    m_layer.getHostName = &getHostName;
    m_layer.resolveHost = &resolveHost;
    m_layer.localInterfaces = &localInterfaces;
    m_layer.waitOnSockets = &waitOnSockets;
    m_layer.lastError = &lastError;
    m_layer.wouldBlock = &wouldBlock;
    tovi::kov2::socketLayer = &m_layer;
}

TestNetwork::~TestNetwork()
{
    // The former layer returns before the state is deleted, so new calls no longer land here.
    // Peers must be destroyed earlier, as they close their handles through whichever layer is
    // installed.
    tovi::kov2::socketLayer = m_previous;
    delete g_state;
    g_state = nullptr;
}

void TestNetwork::forge(const SocketAddress& from, const SocketAddress& to, const std::vector<uint8_t>& bytes)
{
    std::lock_guard lock(g_state->mutex);
    // Dropped when no datagram socket owns the target; otherwise readable at once, without
    // latency. The queue's limit still applies.
    if (g_state->bound.count(addressKey(to)) != 0)
        enqueue(*g_state, from, to, bytes, 0);
}

void TestNetwork::setFaults(const NetworkFaults& faults)
{
    std::lock_guard lock(g_state->mutex);
    g_state->faults = faults;
}

// Refers to the live list, which grows with each send; sentTo returns a copy instead.
const std::vector<CapturedDatagram>& TestNetwork::captured() const { return g_state->captured; }

void TestNetwork::clearCaptured()
{
    std::lock_guard lock(g_state->mutex);
    g_state->captured.clear();
}

std::vector<CapturedDatagram> TestNetwork::sentTo(const SocketAddress& to) const
{
    std::lock_guard lock(g_state->mutex);
    std::vector<CapturedDatagram> result;
    for (const CapturedDatagram& d : g_state->captured)
        if (d.to.ip == to.ip && d.to.port == to.port)
            result.push_back(d);
    return result;
}

std::vector<SocketAddress> TestNetwork::connections() const
{
    std::lock_guard lock(g_state->mutex);
    return g_state->connections;
}

void TestNetwork::setConnectHook(std::function<void(const SocketAddress& to)> hook)
{
    std::lock_guard lock(g_state->mutex);
    g_state->connectHook = std::move(hook);
}

void TestNetwork::setInterfaces(const std::vector<NetworkInterface>& interfaces)
{
    std::lock_guard lock(g_state->mutex);
    g_state->interfaces = interfaces;
}

void TestNetwork::setStartupFails(bool fails) { g_state->startupFails = fails; }

void TestNetwork::setAnyAddress(uint32_t ip)
{
    std::lock_guard lock(g_state->mutex);
    // Sockets bound earlier keep the address they have.
    g_state->anyIp = ip;
}

TestPeer::TestPeer(uint32_t ip, uint16_t port)
    : m_handle(tovi::kov2::socketLayer->createSocket(tovi::platform::SocketType::Datagram))
{
    tovi::kov2::socketLayer->setNonBlocking(m_handle, true);
    // The address is read back after binding because port 0 or address 0 is replaced by a real
    // one. If binding fails, the address stays empty.
    m_bound = tovi::kov2::socketLayer->bind(m_handle, SocketAddress{ip, port}) &&
              tovi::kov2::socketLayer->localAddress(m_handle, m_address);
}

TestPeer::~TestPeer() { tovi::kov2::socketLayer->closeSocket(m_handle); }

void TestPeer::send(const SocketAddress& to, const void* data, size_t size)
{
    tovi::kov2::socketLayer->sendTo(m_handle, data, uint32_t(size), to);
}

std::optional<std::vector<uint8_t>> TestPeer::receive(SocketAddress* from)
{
    // Larger than any UDP payload, so nothing is cut.
    std::vector<uint8_t> buffer(65536);
    SocketAddress sender;
    int got = tovi::kov2::socketLayer->receiveFrom(m_handle, buffer.data(), uint32_t(buffer.size()), sender);
    if (got < 0)
        return std::nullopt;
    buffer.resize(size_t(got));
    if (from != nullptr)
        *from = sender;
    return buffer;
}

std::vector<std::vector<uint8_t>> TestPeer::receiveAll()
{
    std::vector<std::vector<uint8_t>> all;
    // Stops at the first failed read, so datagrams whose time has not come stay queued for a later
    // call.
    while (auto datagram = receive())
        all.push_back(std::move(*datagram));
    return all;
}

} // namespace halvo::test
