#!/usr/bin/env python3
"""A stand-in for the version service and the download site: an HTTP server
on 127.0.0.1 that answers each GET by its path (the part before "?") from a
table, a JSON file read afresh for every request:

    {"/motd/vercheck.asp": {"body": "\\\\newver\\\\1\\\\dlurl\\\\http://127.0.0.1/p.zip",
                            "chunked": true},
     "/moved": {"status": 302, "location": "/motd/vercheck.asp"}}

A path not in the table gets 404. Every request goes to the log as its
request line and its User-Agent. Standard library only, bounded: it stops
after the seconds given.

    version_standin.py <port> <table> <log> [seconds=30]"""
import http.server, json, sys, threading

port = int(sys.argv[1])
table_file = sys.argv[2]
log = open(sys.argv[3], "a", buffering=1)
seconds = float(sys.argv[4]) if len(sys.argv) > 4 else 30.0


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        log.write("%s\nUser-Agent: %s\n" % (self.requestline, self.headers.get("User-Agent", "")))
        with open(table_file) as table:
            entry = json.load(table).get(self.path.split("?", 1)[0])
        if entry is None:
            entry = {"status": 404, "body": "not here"}
        body = entry.get("body", "").encode()
        self.send_response(entry.get("status", 200))
        if "location" in entry:
            self.send_header("Location", entry["location"])
        self.send_header("Connection", "close")
        if entry.get("chunked"):
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            for start in range(0, len(body), 7):
                piece = body[start:start + 7]
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
            self.wfile.write(b"0\r\n\r\n")
        else:
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)


server = http.server.HTTPServer(("127.0.0.1", port), Handler)
threading.Timer(seconds, server.shutdown).start()
print("listening", port, flush=True)
server.serve_forever(poll_interval=0.2)
