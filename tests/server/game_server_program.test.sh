#!/usr/bin/env bash
# wrendal-server runs every game server it lists: each one takes a player through the challenge
# to the setup message, streams its own snake and answers a ping. Asked for port 0 everywhere, it
# binds a port of its own for each game server and one ping port shared by every cluster host.
set -euo pipefail
build="$1"
out="$(mktemp -d)"
server_pid=""
cleanup() { [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true; rm -rf "$out"; }
trap cleanup EXIT

source "$(dirname "$0")/../server_ports.sh"

"$build/wrendal-server" --web-port 0 --ping-port 0 --game-port 0 --clusters 2 \
  --servers-per-cluster 2 --bots 3 --protocol 9 --log "$out/server.log" > "$out/server.out" &
server_pid=$!
printed_port "$out/server.out" "web host" > /dev/null || { cat "$out/server.log"; exit 1; }
grep '^game server:' "$out/server.out" | awk '{print $3}' > "$out/endpoints"
[ "$(sort -u "$out/endpoints" | wc -l)" = 4 ] || { cat "$out/server.out" "$out/server.log"; exit 1; }
grep '^ping service:' "$out/server.out" | awk '{print $3}' > "$out/pings"

python3 - "$out/endpoints" "$out/pings" "$(dirname "$0")" <<'PY' || { cat "$out/server.out" "$out/server.log"; exit 1; }
import socket, sys
sys.path.insert(0, sys.argv[3])
from wire_client import Conn

pings = [l.strip().rsplit(":", 1) for l in open(sys.argv[2])]
assert sorted(h for h, _ in pings) == ["127.0.0.1", "127.0.0.2"], pings
assert len({p for _, p in pings}) == 1 and int(pings[0][1]) > 0, f"one ping port for every host: {pings}"
for host, port in pings:
    with socket.create_connection((host, int(port)), timeout=5) as s:
        s.sendall(b"\0\0\0\1p")
        got = b""
        while len(got) < 5:
            chunk = s.recv(5 - len(got))
            assert chunk, f"ping service on {host} closed"
            got += chunk
        assert got == b"\0\0\0\1p", got

for line in open(sys.argv[1]):
    host, port = line.strip().rsplit(":", 1)
    c = Conn(host, int(port))
    a = c.login()
    assert len(a) == 26, a
    # the default arena is sized for its 120 snakes
    assert int.from_bytes(a[3:6], "big") == 5527 and a[25] == 9, a
    assert c.width == 2
    own = c.read()
    assert own[2:3] == b"s" and b"Scripted" in own, own
    c.send(b"\xfb")
    for _ in range(2000):
        f = c.read()
        if f[2:3] == b"p" and len(f) == 3:
            break
    else:
        raise AssertionError("no pong")
    print("played on", host, port)
PY
