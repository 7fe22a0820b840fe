#!/usr/bin/env python3
"""A stand-in for the lobby's chat server: the part of the line protocol the
tests use (NICK and USER with the welcome, JOIN with the names list, MODE of
a channel, NAMES, PRIVMSG and NOTICE to channels and nicks, PART, QUIT, PING).
Standard library only, 127.0.0.1 only, bounded: lines of 4096 bytes, 16
connections, and it stops after the seconds given. Every line a client sends
goes to the log as "<nick> <line>".

With --residents N every channel also holds N users of the server's own,
R01 to RNN (the even ones with long nicks, so that a list scrolled by a row
shows a row of another length). R01 answers each channel line of a client
with "heard <nick>" and, with --greet N, greets each client that joins with
N lines of its own (again short and long by turns), the last of them
hostile: control characters, a direction override and broken UTF-8.
A client that says "flood us" on a channel then gets, for 6 s and as fast
as it reads, joins of ever new users and their lines, hostile as above.

    chat_standin.py <port> <log> [seconds=30] [--residents N] [--greet N]"""
import argparse, selectors, socket, sys, time

arguments = argparse.ArgumentParser()
arguments.add_argument("port", type=int)
arguments.add_argument("log")
arguments.add_argument("seconds", type=float, nargs="?", default=30.0)
arguments.add_argument("--residents", type=int, default=0)
arguments.add_argument("--greet", type=int, default=0)
options = arguments.parse_args()
port = options.port
log = open(options.log, "a", buffering=1)
seconds = options.seconds
SERVER = "chat.halvo.test"
MAX_LINE = 4096
MAX_CLIENTS = 16

selector = selectors.DefaultSelector()
clients = {}
channels = {}


class Client:
    def __init__(self, sock):
        self.sock = sock
        self.data = b""
        self.nick = None
        self.user = None
        self.welcomed = False

    def prefix(self):
        return "%s!%s@127.0.0.1" % (self.nick, self.user or "user")

    def send(self, line):
        try:
            self.sock.sendall((line + "\r\n").encode("utf-8", "surrogateescape"))
        except OSError:
            pass


class Resident:
    """A user of the server's own: in every channel, never connected."""

    def __init__(self, number):
        self.nick = "R%02d" % number + ("x" * 20 if number % 2 == 0 else "")

    def prefix(self):
        return "%s!resident@127.0.0.1" % self.nick

    def send(self, line):
        pass


residents = [Resident(n + 1) for n in range(options.residents)]
HOSTILE = "\x1b[2J\x07bell \u202egnirts\u202c " + "\udcff\udcfe"


def members_of(channel):
    return channels.setdefault(channel.lower(), list(residents))


def resident_says(client, channel, text):
    client.send(":%s PRIVMSG %s :%s" % (residents[0].prefix(), channel, text))


def greet(client, channel):
    for n in range(1, options.greet + 1):
        text = HOSTILE if n == options.greet else "greeting %02d" % n + (" of the lobby" * 4 if n % 2 == 0 else "")
        resident_says(client, channel, text)


FLOOD_SECONDS = 6.0
# Each flooded client: [channel, until, users so far].
flooding = {}


def flood(client, state):
    """As much of the flood as the client's socket takes now; a line cut
    short runs into the next, which a hostile server may well do."""
    channel, _, count = state
    lines = []
    for n in range(count + 1, count + 201):
        lines.append(":F%d!f@127.0.0.1 JOIN %s" % (n, channel))
        lines.append(":F%d!f@127.0.0.1 PRIVMSG %s :%s %d" % (n, channel, HOSTILE, n))
    state[2] = count + 200
    try:
        client.sock.send(("\r\n".join(lines) + "\r\n").encode("utf-8", "surrogateescape"))
    except OSError:
        pass


def numeric(client, code, text):
    client.send(":%s %s %s %s" % (SERVER, code, client.nick or "*", text))


def names(client, channel):
    members = channels.get(channel.lower(), [])
    # Lines of a few hundred bytes, as a server would split a long list.
    for at in range(0, len(members), 20):
        numeric(client, "353", "= %s :%s" % (channel, " ".join(m.nick for m in members[at:at + 20])))
    numeric(client, "366", "%s :End of /NAMES list." % channel)


def part(client, channel, line):
    members = channels.get(channel.lower(), [])
    if client in members:
        for member in members:
            member.send(line)
        members.remove(client)


def drop(client):
    for members in channels.values():
        if client in members:
            members.remove(client)
    selector.unregister(client.sock)
    client.sock.close()
    del clients[client.sock]


def handle(client, line):
    log.write("%s %s\n" % (client.nick or "-", line))
    words = line.split(" ")
    command = words[0].upper()
    args = words[1:]
    trailing = line.split(" :", 1)[1] if " :" in line else (args[-1] if args else "")
    if command == "NICK" and args:
        nick = args[0].lstrip(":")
        if any(c is not client and c.nick and c.nick.lower() == nick.lower() for c in clients.values()):
            numeric(client, "433", "%s :Nickname is already in use" % nick)
            return
        client.nick = nick
    elif command == "USER" and args:
        client.user = args[0]
    elif command == "PING":
        client.send(":%s PONG %s" % (SERVER, " ".join(args)))
    elif command == "JOIN" and args and client.welcomed:
        channel = args[0]
        members = members_of(channel)
        if client not in members:
            members.append(client)
            for member in members:
                member.send(":%s JOIN %s" % (client.prefix(), channel))
        names(client, channel)
        if residents:
            greet(client, channel)
    elif command == "NAMES" and args:
        names(client, args[0])
    elif command == "MODE" and args and args[0].startswith("#") and len(args) == 1:
        numeric(client, "324", "%s +tn" % args[0])
    elif command in ("PRIVMSG", "NOTICE") and len(args) >= 2:
        target = args[0]
        out = ":%s %s %s :%s" % (client.prefix(), command, target, trailing)
        if target.startswith("#"):
            for member in channels.get(target.lower(), []):
                if member is not client:
                    member.send(out)
            if residents and command == "PRIVMSG" and client in channels.get(target.lower(), []):
                for member in channels[target.lower()]:
                    resident_says(member, target, "heard %s" % client.nick)
                if trailing == "flood us":
                    flooding[client] = [target, time.time() + FLOOD_SECONDS, 0]
        else:
            for other in clients.values():
                if other.nick and other.nick.lower() == target.lower():
                    other.send(out)
    elif command == "PART" and args:
        part(client, args[0], ":%s PART %s :%s" % (client.prefix(), args[0], trailing))
    elif command == "QUIT":
        for members in list(channels.values()):
            for member in members:
                if member is not client:
                    member.send(":%s QUIT :%s" % (client.prefix(), trailing))
        client.send("ERROR :Closing link")
        drop(client)
        return
    if client.nick and client.user and not client.welcomed:
        client.welcomed = True
        numeric(client, "001", ":Welcome to the stand-in chat, %s" % client.nick)


listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", port))
listener.listen(MAX_CLIENTS)
listener.setblocking(False)
selector.register(listener, selectors.EVENT_READ)
print("listening", port, flush=True)

deadline = time.time() + seconds
while time.time() < deadline:
    for client, state in list(flooding.items()):
        if time.time() > state[1] or client.sock not in clients:
            del flooding[client]
        else:
            flood(client, state)
    for key, _ in selector.select(timeout=0.02 if flooding else 0.2):
        if key.fileobj is listener:
            sock, _ = listener.accept()
            if len(clients) >= MAX_CLIENTS:
                sock.close()
                continue
            sock.setblocking(False)
            clients[sock] = Client(sock)
            selector.register(sock, selectors.EVENT_READ)
            continue
        client = clients.get(key.fileobj)
        if client is None:
            continue
        try:
            chunk = client.sock.recv(4096)
        except OSError:
            chunk = b""
        if not chunk:
            drop(client)
            continue
        client.data += chunk
        while client.sock in clients:
            end = client.data.find(b"\n")
            if end < 0:
                if len(client.data) > MAX_LINE:
                    drop(client)
                break
            line = client.data[:end].rstrip(b"\r").decode("utf-8", "replace")
            client.data = client.data[end + 1:]
            if line:
                handle(client, line)
