#!/usr/bin/env python3
"""A stand-in web host and a game-connection relay for the chaos tests.

usage: chaos_peer.py UPSTREAM_PORT CONTROL_FILE

Both listen on free ports of 127.0.0.1 and print them, as wrendal-server does, once they listen:
"web host: http://127.0.0.1:P" and "relay: 127.0.0.1:R".
The web host serves a server list naming one game server, the relay, in cluster 0 (every other
path is a 404). The relay passes every connection on to 127.0.0.1:UPSTREAM_PORT
while CONTROL_FILE holds "pass"; once it holds "silent" it stops passing bytes either way and
keeps every socket open, like a game server that hangs without closing.
"""
import http.server
import select
import socket
import sys
import threading
import time

upstream_port, control = int(sys.argv[1]), sys.argv[2]
listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", 0))
listener.listen(64)
relay_port = listener.getsockname()[1]


def server_list(records):
    """The letter encoding of the server list: each byte two letters, the shift growing by 7."""
    data = b""
    for ip, port, activity, cluster in records:
        data += bytes(int(x) for x in ip.split(".")) + (port - 10).to_bytes(3, "big")
        data += activity.to_bytes(3, "big") + bytes([cluster])
    out, shift = ["a"], 0
    for b in data:
        for nibble in (b >> 4, b & 15):
            out.append(chr(ord("a") + (nibble + shift) % 26))
            shift += 7
    return "".join(out)


LIST = server_list([("127.0.0.1", relay_port, 30, 0)]).encode()


class Web(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if self.path == "/i33628.txt":
            self.send_response(200)
            self.send_header("Content-Length", str(len(LIST)))
            self.end_headers()
            self.wfile.write(LIST)
        else:
            self.send_error(404)

    def log_message(self, *args):
        pass


def silent():
    try:
        with open(control) as f:
            return f.read().strip() == "silent"
    except OSError:
        return False


def relay(client):
    up = None
    held = [client]
    try:
        if not silent():
            up = socket.create_connection(("127.0.0.1", upstream_port), timeout=5)
            held.append(up)
        while True:
            if silent():
                time.sleep(0.1)  # everything stays open; nothing moves
                continue
            ready, _, _ = select.select(held, [], [], 0.1)
            for s in ready:
                data = s.recv(65536)
                if not data:
                    return
                (up if s is client else client).sendall(data)
    except OSError:
        pass
    finally:
        if not silent():
            for s in held:
                s.close()


def relay_forever():
    while True:
        c, _ = listener.accept()
        threading.Thread(target=relay, args=(c,), daemon=True).start()


threading.Thread(target=relay_forever, daemon=True).start()
web = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Web)
print(f"web host: http://127.0.0.1:{web.server_address[1]}", flush=True)
print(f"relay: 127.0.0.1:{relay_port}", flush=True)
web.serve_forever()
