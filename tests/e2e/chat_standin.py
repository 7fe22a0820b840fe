#!/usr/bin/env python3
"""A stand-in for the lobby's chat server: the part of the line protocol the
tests use (NICK and USER with the welcome, JOIN with the names list, MODE of
a channel, NAMES, PRIVMSG and NOTICE to channels and nicks, PART, QUIT, PING).
Standard library only, 127.0.0.1 only, bounded: lines of 4096 bytes, 16
connections, and it stops after the seconds given. Every line a client sends
goes to the log as "<nick> <line>".

    chat_standin.py <port> <log> [seconds=30]"""
import selectors, socket, sys, time

port = int(sys.argv[1])
log = open(sys.argv[2], "a", buffering=1)
seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 30.0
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
            self.sock.sendall((line + "\r\n").encode())
        except OSError:
            pass


def numeric(client, code, text):
    client.send(":%s %s %s %s" % (SERVER, code, client.nick or "*", text))


def names(client, channel):
    members = channels.get(channel.lower(), [])
    numeric(client, "353", "= %s :%s" % (channel, " ".join(m.nick for m in members)))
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
        members = channels.setdefault(channel.lower(), [])
        if client not in members:
            members.append(client)
            for member in members:
                member.send(":%s JOIN %s" % (client.prefix(), channel))
        names(client, channel)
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
    for key, _ in selector.select(timeout=0.2):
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
