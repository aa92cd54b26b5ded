#!/usr/bin/env bash
# A page's connections: WebSocket on the game and ping ports (told apart from TCP by their first
# bytes) and on ports of their own. A player logs in, sees the arena, steers and pings; a foreign
# page is refused; a malformed or slow handshake, text, oversized and never-ending messages and a
# ping flood each cost only their own connection, with a line in the log, and the server serves on.
# The load tool connects the same way.
set -euo pipefail
build="$1"
here="$(cd "$(dirname "$0")" && pwd)"
out="$(mktemp -d)"
server_pid=""
cleanup() { [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true; rm -rf "$out"; }
trap cleanup EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"

source "$here/../server_ports.sh"
# Debian's python3-websockets lives with Debian's Python
py=/usr/bin/python3
[ -x "$py" ] || py=python3

"$build/wrendal-server" --clusters 1 --servers-per-cluster 1 --target-snakes 40 --web-port 0 --ping-port 0 \
  --game-port 0 --game-ws-port 0 --ping-ws-port 0 --log "$out/server.log" > "$out/server.out" 2>&1 &
server_pid=$!
web="$(printed_port "$out/server.out" "web host")" || { cat "$out/server.log"; exit 1; }
game="$(printed_port "$out/server.out" "game server")"
game_ws="$(printed_port "$out/server.out" "game server websocket")"
ping="$(printed_port "$out/server.out" "ping service")"
ping_ws="$(printed_port "$out/server.out" "ping service websocket")"

"$py" - "$here" "$web" "$game" "$game_ws" "$ping" "$ping_ws" <<'PY' || { cat "$out/server.out" "$out/server.log"; exit 1; }
import math, socket, sys, time
sys.path.insert(0, sys.argv[1])
sys.path.insert(0, sys.argv[1] + "/../server")
import websockets
from ws_client import WsConn
from wire_client import Conn

web, game, game_ws, ping, ping_ws = (int(p) for p in sys.argv[2:7])
ours = f"http://127.0.0.1:{web}"
H = "127.0.0.1"


def play(port, origin):
    c = WsConn(H, port, origin=origin)
    a = c.login(nick=b"WebPlayer")
    assert len(a) == 26 and a[25] == 11 and c.width == 2, a
    own = c.read()
    assert own[2:3] == b"s" and b"WebPlayer" in own, own
    own_id = int.from_bytes(own[3:5], "big")
    others = set()
    c.send(bytes([125]))  # half a turn of 251 steps
    turned = ponged = False
    c.send(b"\xfb")
    until = time.time() + 5
    while not (turned and ponged and len(others) >= 2) and time.time() < until:
        f = c.read()
        kind, sid = f[2:3], int.from_bytes(f[3:5], "big")
        if kind == b"s" and sid != own_id:
            others.add(sid)
        if kind in (b"e", b"E") and len(f) == 8 and sid == own_id:
            assert abs(f[6] * 2 * math.pi / 256 - 125 * 2 * math.pi / 251) < 0.03, f
            turned = True
        if kind == b"p" and len(f) == 3:
            ponged = True
    assert turned and ponged and len(others) >= 2, (turned, ponged, others)
    c.close()


def ws_ping(port, origin):
    c = WsConn(H, port, origin=origin)
    for _ in range(3):  # in sequence, as the client probes a cluster
        c.send_message(b"\0\0\0\1p")
        assert c.read() == b"p"
    c.close()


def refused(port, origin):
    try:
        WsConn(H, port, origin=origin)
    except websockets.exceptions.InvalidStatusCode as e:
        assert e.status_code == 403, e
        return
    raise AssertionError(f"{origin} was let in on {port}")


def raw_answer(port, data, wait=5):
    """What the server writes back to raw bytes before it closes (b"" if nothing)."""
    s = socket.create_connection((H, port), timeout=wait)
    s.sendall(data)
    got = b""
    try:
        while True:
            chunk = s.recv(4096)
            if not chunk:
                break
            got += chunk
    except (ConnectionResetError, socket.timeout):
        pass
    s.close()
    return got


# a page of ours, and a program that sends no Origin, play on both the shared and the own port
play(game, ours)
play(game_ws, None)
play(game, f"http://localhost:{web}")
for port in (ping, ping_ws):
    ws_ping(port, ours)
print("played and pinged")

for port in (game, game_ws, ping, ping_ws):
    refused(port, "http://evil.example")
    refused(port, f"http://127.0.0.1:{web + 1}")
print("foreign pages refused")

for port in (game, game_ws, ping, ping_ws):
    # plain HTTP, and bytes that only start like a handshake: an HTTP error, then the end
    got = raw_answer(port, b"GET / HTTP/1.1\r\nHost: x\r\n\r\n")
    assert got.startswith(b"HTTP/1.1 4"), got
    got = raw_answer(port, b"GET \x00\x01\xff\r\n\r\n")
    assert got == b"" or got.startswith(b"HTTP/1.1 4"), got
# a TCP client on the WebSocket-only port is no handshake either: closed by the deadline at the latest
got = raw_answer(game_ws, b"\0\0\0\1c")
assert got == b"" or got.startswith(b"HTTP/1.1 4"), got

# a handshake trickled a byte at a time is cut off by the handshake deadline (3 s)
for port in (game, ping):
    s = socket.create_connection((H, port), timeout=10)
    start = time.time()
    closed = False
    try:
        for b in b"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n":
            s.sendall(bytes([b]))
            time.sleep(0.25)
    except (BrokenPipeError, ConnectionResetError):
        closed = True
    if not closed:
        s.settimeout(10)
        try:
            closed = s.recv(100) == b""
        except ConnectionResetError:
            closed = True
    assert closed and time.time() - start < 9, (port, time.time() - start)
    s.close()
print("bad handshakes handled")

for port in (game, game_ws):
    cases = [
        ("text", "hello", 1003),
        # these two are still being sent when they are cut off: the close frame may be lost to
        # the reset (the log says why, below)
        ("oversized", b"\0" * 100000, (1009, None)),
        ("never-ending fragments", [b""] * 20000, (1008, None)),
    ]
    for what, message, code in cases:
        c = WsConn(H, port, origin=ours)
        c.login()
        try:
            c.send_message(message)
        except websockets.exceptions.ConnectionClosed:
            pass
        got = c.closed_code()
        assert got in (code if isinstance(code, tuple) else (code,)), (port, what, got)
        assert c.ws.closed, (port, what)
        c.loop.close()
    # pings cost what frames cost: a flood of them ends the connection
    c = WsConn(H, port, origin=ours)
    c.login()
    waiters = []
    try:
        for _ in range(400):
            waiters.append(c.run(c.ws.ping()))
    except websockets.exceptions.ConnectionClosed:
        pass
    c.closed_code()
    assert c.ws.closed, "a ping flood was let go on"
    for w in waiters:
        w.cancel()  # pongs that never come
    c.loop.close()
print("bad messages handled")

# and it serves on, over TCP and WebSocket
t = Conn(H, game)
assert t.login()[2:3] == b"a"
play(game, ours)
ws_ping(ping, ours)
print("still serving")
PY

# the load tool plays as pages do: every one logs in, sees snakes and is answered its pings
"$build/wrendal-loadtest" --port "$game" --clients 4 --seconds 2 --ramp 0.5 --ws --json > "$out/load.json"
"$py" - "$out/load.json" <<'PY' || { cat "$out/load.json" "$out/server.log"; exit 1; }
import json, sys
r = json.load(open(sys.argv[1]))
assert r["websocket"] and r["failed_logins"] == 0 and r["pongs"] > 0 and r["bytes_per_client_s"] > 500, r
PY

grep -q '"websocket_refused".*evil.example' "$out/server.log" || { echo "no refusal line"; cat "$out/server.log"; exit 1; }
for why in "text message" "message too big" "nothing whole" "bad handshake"; do
  grep -q "\"websocket_dropped\".*\"why\":\"$why\"" "$out/server.log" || { echo "no line for $why"; cat "$out/server.log"; exit 1; }
done
kill -0 "$server_pid"
echo ok
