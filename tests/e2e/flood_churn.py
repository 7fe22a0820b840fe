#!/usr/bin/env python3
"""A handshake churn for the transport: complete handshakes (connect
request, then the accept acknowledgement with the accept's proof value) at a
steady rate from many source addresses, each walking away at once without
asking for a player. Every address is on loopback, which Linux lets any
socket bind: 127.0.1.N with one address block (/24), else spread over that
many blocks, 127.1.B.N. Standard library only, loopback only, bounded: it
stops after the seconds given.

    flood_churn.py <port> [per_second=300] [seconds=15] [addresses=64] [blocks=1]

Prints "handshakes <n> refused <n> unanswered <n>" at the end."""
import socket, struct, sys, time

port = int(sys.argv[1])
rate = float(sys.argv[2]) if len(sys.argv) > 2 else 300.0
seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 15.0
addresses = int(sys.argv[4]) if len(sys.argv) > 4 else 64
blocks = int(sys.argv[5]) if len(sys.argv) > 5 else 1
if not 1 <= blocks <= 256:
    sys.exit("flood_churn.py: 1 to 256 blocks")
server = ("127.0.0.1", port)
REQUEST = struct.pack("<BH5xII64s4s", 1, 1 << 12, 4098, 1600, b"", b"")
PENDING_LIMIT = 256  # sockets awaiting an answer at most
ANSWER_WAIT = 1.0

totals = {"handshakes": 0, "refused": 0, "unanswered": 0}
pending = []  # (socket, sent at)
started = 0
start = time.monotonic()
end = start + seconds


def source(index):
    """The index-th source address."""
    if blocks == 1:
        return "127.0.1.%d" % (index + 1)
    return "127.1.%d.%d" % (index % blocks, index // blocks + 1)


def answer(sock):
    """True once the socket's handshake is over, one way or the other."""
    while True:
        try:
            packet = sock.recv(2048)
        except (BlockingIOError, ConnectionRefusedError):
            return False
        if len(packet) < 7:
            continue
        kind = struct.unpack_from("<H", packet, 1)[0] >> 12
        if kind == 2 and len(packet) == 13:
            proof = struct.unpack_from("<I", packet, 3)[0]
            sock.sendto(struct.pack("<BHIx", packet[8], 4 << 12, proof), server)
            totals["handshakes"] += 1
            return True
        if kind == 3:
            totals["refused"] += 1
            return True


while True:
    now = time.monotonic()
    if now >= end:
        break
    due = int((now - start) * rate)
    while started < due and len(pending) < PENDING_LIMIT:
        sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        sock.bind((source(started % addresses), 0))
        sock.setblocking(False)
        sock.sendto(REQUEST, server)
        pending.append((sock, now))
        started += 1
    still = []
    for sock, sent in pending:
        if answer(sock):
            sock.close()
        elif now - sent > ANSWER_WAIT:
            totals["unanswered"] += 1
            sock.close()
        else:
            still.append((sock, sent))
    pending = still
    time.sleep(0.005)
for sock, _ in pending:
    sock.close()
print("handshakes %d refused %d unanswered %d" % (totals["handshakes"], totals["refused"], totals["unanswered"]))
