"""A game client on the wire for the end-to-end tests, written with the
socket and struct modules: it speaks the transport (handshake,
acknowledgements, data packets) and the game packet (least significant bit
first) to a server on 127.0.0.1, reads the welcome, answers the content
check, asks for its player, acknowledges the databases and reads its own
player's creation; then it leaves.

    wire_client.py [--from <address>] <port> <name> [long-chat | hostile-chat | chat <text> | kit-flood <seconds> [<per datagram> [<datagrams a second>]]]

It sends from 127.0.0.1 unless given another loopback address.

With "long-chat" it stays instead and sends the first fragment of a chat
message claiming 200 characters, more than a message holds, then waits for
the server to close the connection and prints the close reason.

With "hostile-chat" it sends a whole chat line of control characters
around a few letters (one fragment), stays two seconds and leaves. A name
longer than the request's 32 bytes fills them without an ending zero. With
"chat" it sends the text given (at most 15 bytes, one fragment) in the same
way.

With "kit-flood" it stays too: it asks to spawn in its team's base (a kit
change needs a soldier), waits a few seconds for him, then for the given
seconds sends datagrams full of kit changes (255 a datagram unless told),
alternating between the two kits, then leaves. It prints how many it sent.
"""
import socket, struct, sys, time

from packet_check import check

source = "127.0.0.1"
if sys.argv[1:2] == ["--from"]:
    source = sys.argv[2]
    del sys.argv[1:3]
port, name = int(sys.argv[1]), sys.argv[2].encode()
long_chat = sys.argv[3:] == ["long-chat"]
hostile_chat = sys.argv[3:] == ["hostile-chat"]
chat_text = sys.argv[4].encode()[:15] if sys.argv[3:4] == ["chat"] and len(sys.argv) > 4 else None
kit_flood = sys.argv[3:4] == ["kit-flood"]
server = ("127.0.0.1", port)
sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
sock.bind((source, 0))
sock.settimeout(0.02)


class Bits:
    """A bit stream, least significant bit first."""

    def __init__(self, data=b""):
        self.data, self.pos, self.out = data, 0, []

    def read(self, n):
        value = 0
        for i in range(n):
            if self.pos >= len(self.data) * 8:
                raise EOFError("packet ends early")
            value |= ((self.data[self.pos // 8] >> (self.pos % 8)) & 1) << i
            self.pos += 1
        return value

    def bytes(self, n):
        return bytes(self.read(8) for _ in range(n))

    def counted(self):
        return self.bytes(self.read(8))

    def write(self, value, n):
        self.out.extend((value >> i) & 1 for i in range(n))

    def write_bytes(self, data):
        for b in data:
            self.write(b, 8)

    def packed(self):
        out = bytearray((len(self.out) + 7) // 8)
        for i, bit in enumerate(self.out):
            out[i // 8] |= bit << (i % 8)
        return bytes(out)


def skip(bits, *widths):
    return [bits.read(w) for w in widths]


# Payload readers of the events a server sends: type id -> reader.
def create_player(b):
    team, group, remote, pid, net, vehicle, controlled, kit, ai = skip(b, 3, 4, 1, 8, 16, 16, 16, 16, 1)
    return {"remote": remote, "id": pid, "net": net, "name": b.bytes(32).split(b"\0")[0].decode()}


def game_status(b):
    status = b.read(8)
    if status == 5:
        b.bytes(5), b.counted()


def chat_fragment(b):
    if b.read(1):
        _, from_server, _ = skip(b, 1, 1, 1)
        if not from_server:
            b.read(8)
        b.read(8)
    b.bytes(b.read(4))


def score(b):
    kind, _ = skip(b, 4, 8)
    if kind in (3, 6):
        skip(b, 8, 32, 8)


def create_object(b):
    skip(b, 32, 16)
    if b.read(1):
        skip(b, *[32] * 6)


READERS = {
    4: lambda b: skip(b, 1, 32),
    5: lambda b: skip(b, 32, 16, 4),
    6: lambda b: skip(b, 16),
    7: create_object,
    8: create_player,
    9: lambda b: skip(b, 8, 16),
    10: lambda b: skip(b, 8, 16),
    12: lambda b: skip(b, 8),
    13: lambda b: (b.counted(), b.read(8)),
    16: lambda b: skip(b, 8),
    19: lambda b: (lambda add, m, d, mode: (b.bytes(m), b.bytes(d)))(*skip(b, 1, 8, 8, 8)),
    22: lambda b: skip(b, 32, 1, 1, 32, 32, 32, 1),
    23: lambda b: (b.counted(), b.read(8)),
    24: lambda b: skip(b, 32),
    26: lambda b: (b.counted(), b.counted(), b.counted()),
    27: lambda b: b.counted(),
    36: game_status,
    40: chat_fragment,
    41: lambda b: skip(b, 32, 32),
    42: score,
    52: lambda b: skip(b, 16, 16),
    54: lambda b: (b.bytes(128), skip(b, 8, 8, 16, 8, 16, 16, 8, 32, 32)),
    55: lambda b: b.bytes(64),
    57: lambda b: skip(b, 8, 8),
    58: lambda b: skip(b, 16, 1, 8),
}


def drain(link):
    """Takes what arrived, whatever the server sends: a flood needs only the
    acknowledgements that keep the connection."""
    try:
        link.receive()
    except (ValueError, EOFError):
        pass


def flood_kits(link, seconds, per_datagram, per_second=0):
    """A spawn request in the base of team 1 with the first kit, a wait for
    the soldier, then the kit changes (GEClientOption, 62) for the seconds
    given, at most per_second datagrams a second when given (a flood beside
    others on a small machine leaves the server its share); the number sent
    is printed."""
    link.send([(47, [(1, 8), (0, 8)])])
    until = time.time() + 4
    while time.time() < until and link.closed is None:
        drain(link)
        link.send()
        time.sleep(0.02)
    sent = 0
    # A short wait for what arrives: the datagrams go out as fast as they are made.
    sock.settimeout(0.002)
    until = time.time() + seconds
    due = time.time()
    while time.time() < until and link.closed is None:
        # The first change asks for the other kit than the spawn's: a change of a
        # window that finds the kit in hand is spent and makes nothing.
        link.send([(62, [((sent + i + 1) % 2, 8)]) for i in range(per_datagram)])
        sent += per_datagram
        drain(link)
        if per_second > 0:
            due += 1.0 / per_second
            time.sleep(max(0.0, due - time.time()))
    sock.settimeout(0.02)
    print("kit changes sent %d closed %s" % (sent, link.closed))


class Link:
    def __init__(self):
        self.id = None
        self.serial = 1          # of the next data packet sent
        self.last = 0            # last data serial received
        self.mask = 0            # acknowledgement bits of the received serials
        self.block = 0           # next event block sent
        self.expected = 0        # next event block taken
        self.closed = None
        self.proof = 0           # the accept's proof value: echoed in the acknowledgement and the leave, keys the checks

    def connect(self):
        request = struct.pack("<BH5xII64s4s", 1, 1 << 12, 4098, 1600, b"", b"")
        for _ in range(250):
            sock.sendto(request, server)
            try:
                reply = sock.recv(2048)
            except socket.timeout:
                continue
            if len(reply) == 13 and struct.unpack_from("<H", reply, 1)[0] >> 12 == 2:
                self.id = reply[8]
                self.proof = struct.unpack_from("<I", reply, 3)[0]
                sock.sendto(struct.pack("<BHIx", self.id, 4 << 12, self.proof), server)
                return True
        return False

    def send(self, events=()):
        """A data packet: the game packet with an event block, or an empty one
        that only carries the acknowledgements."""
        bits = Bits()
        if events:
            bits.write(1 << 1, 6)
            bits.write(len(events), 8)
            bits.write(self.block, 5)
            bits.write(0, 1)
            for type_id, fields in events:
                bits.write(type_id, 7)
                for value, width in fields:
                    bits.write(value, width)
            self.block = (self.block + 1) % 32
        else:
            bits.write(0, 6)
        payload = bits.packed()
        word = (self.serial & 63) | ((self.last & 63) << 6) | (15 << 12)
        header = struct.pack("<BHIH", self.id, word, self.mask, len(payload))
        sock.sendto(header + struct.pack("<I", check(self.proof, header)) + payload, server)
        self.serial += 1

    def receive(self):
        """The events of the data packets that arrived, in order."""
        events = []
        while True:
            try:
                packet = sock.recv(2048)
            except socket.timeout:
                return events
            kind = struct.unpack_from("<H", packet, 1)[0] >> 12
            if kind == 5 and len(packet) >= 12:
                self.closed = struct.unpack_from("<I", packet, 8)[0]
                return events
            if kind != 15 or len(packet) < 13:
                continue
            serial = struct.unpack_from("<H", packet, 1)[0] & 63
            ahead = (serial - self.last) & 63
            if ahead == 0 or ahead >= 32:
                continue
            self.mask = ((self.mask << ahead) | 1) & 0xFFFFFFFF
            self.last = serial
            length = struct.unpack_from("<H", packet, 7)[0]
            events += self.game_packet(packet[13:13 + length])

    def game_packet(self, data):
        bits = Bits(data)
        parts = bits.read(6)
        # The ghost part (bit 2) follows the events; this client needs none of it.
        if parts & ~6:
            raise ValueError("a part this client cannot read: %d" % parts)
        if not parts & 2:
            return []
        count, block, resend = skip(bits, 8, 5, 1)
        events = []
        for _ in range(count):
            type_id = bits.read(7)
            if type_id not in READERS:
                raise ValueError("no reader for event %d" % type_id)
            events.append((type_id, READERS[type_id](bits)))
        if block != self.expected:
            return []
        self.expected = (self.expected + 1) % 32
        return events

    def leave(self):
        packet = struct.pack("<BHIxI", self.id, 5 << 12, self.proof, 13).ljust(524, b"\0")
        for _ in range(3):
            sock.sendto(packet, server)


link = Link()
if not link.connect():
    sys.exit("no connection")
print("connected", link.id)
# A LAN client, and its content checksum.
link.send([(15, [(5, 3)]), (2, [(0, 32)])])
asked = False
deadline = time.time() + 30
while time.time() < deadline and link.closed is None:
    for type_id, fields in link.receive():
        if type_id == 52 and not asked:
            print("databases complete")
            request = [(1, 3), (0, 4), (0, 1), (0, 8), (0, 16), (0, 16), (0, 16), (0, 16), (0, 1)]
            request += [(b, 8) for b in name[:32].ljust(32, b"\0")]
            link.send([(8, request), (53, [])])
            asked = True
        elif type_id == 8 and not fields["remote"]:
            print("own player %d network id %d name %s" % (fields["id"], fields["net"], fields["name"]))
            if kit_flood:
                flood_kits(link, float(sys.argv[4]), int(sys.argv[5]) if len(sys.argv) > 5 else 255,
                           float(sys.argv[6]) if len(sys.argv) > 6 else 0)
                link.leave()
                sys.exit(0)
            if hostile_chat or chat_text:
                text = chat_text or b"\x1b[2J\x07hi\x08\x7f\x01\r\nyo!"
                link.send([(40, [(1, 1), (1, 1), (0, 1), (0, 1), (0, 8), (len(text), 8), (len(text), 4)] +
                            [(b, 8) for b in text])])
                deadline = time.time() + 2
                while time.time() < deadline and link.closed is None:
                    link.receive()
                    link.send()
                    time.sleep(0.02)
                link.leave()
                print("sent the chat line")
                sys.exit(0)
            if not long_chat:
                link.leave()
                sys.exit(0)
            text = b"far too long a"
            link.send([(40, [(1, 1), (1, 1), (0, 1), (0, 1), (0, 8), (200, 8), (len(text), 4)] +
                        [(b, 8) for b in text])])
            deadline = time.time() + 10
            while time.time() < deadline and link.closed is None:
                link.receive()
                link.send()
                time.sleep(0.02)
            print("closed with %s" % link.closed)
            sys.exit(0)
    link.send()
    time.sleep(0.02)
sys.exit("no player (closed with %s)" % link.closed)

