#!/usr/bin/env python3
"""Slot holders for the transport: N peers on one loopback address
(127.0.0.1 unless given) that each complete
the handshake (connect request, accept acknowledgement with the accept's
proof value) and then only ping, never asking for a player. One that is
closed or refused asks again a second later. Standard library only, loopback
only, bounded: it stops after the seconds given.

    flood_holders.py <port> [holders=16] [seconds=20] [address=127.0.0.1]

Prints "handshakes <n> closed <n> refused <n>" at the end."""
import socket, struct, sys, time

from packet_check import check

port = int(sys.argv[1])
count = int(sys.argv[2]) if len(sys.argv) > 2 else 16
seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 20.0
source = sys.argv[4] if len(sys.argv) > 4 else "127.0.0.1"
server = ("127.0.0.1", port)
REQUEST = struct.pack("<BH5xII64s4s", 1, 1 << 12, 4098, 1600, b"", b"")


class Holder:
    def __init__(self):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind((source, 0))
        self.sock.setblocking(False)
        self.id = None
        self.proof = 0
        self.next_action = 0.0
        self.heard = 0.0

    def step(self, now, totals):
        while True:
            try:
                packet = self.sock.recv(2048)
            except BlockingIOError:
                break
            if len(packet) < 7:
                continue
            self.heard = now
            kind = struct.unpack_from("<H", packet, 1)[0] >> 12
            if kind == 2 and len(packet) == 13:
                if self.id is None:
                    totals["handshakes"] += 1
                self.id = packet[8]
                self.proof = struct.unpack_from("<I", packet, 3)[0]
                self.sock.sendto(struct.pack("<BHIx", self.id, 4 << 12, self.proof), server)
                self.next_action = now
            elif (kind == 3 or kind == 5) and self.id is not None or kind == 3:
                totals["refused" if kind == 3 else "closed"] += 1
                self.id = None
                self.next_action = now + 1.0
        if self.id is not None and now - self.heard > 3.0:
            self.id = None  # its handshake went astray: the server never counted it
        if now < self.next_action:
            return
        if self.id is None:
            self.sock.sendto(REQUEST, server)
            self.heard = now
            self.next_action = now + 1.0
        else:
            ping = struct.pack("<BHIxIB", self.id, 7 << 12, 0, int(now * 1000) & 0xFFFFFFFF, 0)
            self.sock.sendto(ping + struct.pack("<I", check(self.proof, ping)), server)
            self.next_action = now + 0.5


totals = {"handshakes": 0, "closed": 0, "refused": 0}
holders = [Holder() for _ in range(count)]
start = time.monotonic()
for i, holder in enumerate(holders):
    holder.next_action = start + 0.1 * i  # one handshake at a time, as half-open ones are few
end = start + seconds
while time.monotonic() < end:
    now = time.monotonic()
    for holder in holders:
        holder.step(now, totals)
    time.sleep(0.02)
print("handshakes %d closed %d refused %d" % (totals["handshakes"], totals["closed"], totals["refused"]))
