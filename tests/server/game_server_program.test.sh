#!/usr/bin/env bash
# wrendal-server runs every game server it lists: each one takes a player through the challenge
# to the setup message, streams its own snake and answers a ping.
set -euo pipefail
build="$1"
out="$(mktemp -d)"
server_pid=""
cleanup() { [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true; rm -rf "$out"; }
trap cleanup EXIT

read -r web ping game < <(python3 -c 'import socket
s=[socket.socket() for _ in range(3)]
[x.bind(("127.0.0.1",0)) for x in s]
print(*[x.getsockname()[1] for x in s])')

"$build/wrendal-server" --web-port "$web" --ping-port "$ping" --game-port "$game" --clusters 2 \
  --servers-per-cluster 1 --bots 3 --protocol 9 --log "$out/server.log" > "$out/server.out" &
server_pid=$!
for _ in $(seq 50); do [ "$(grep -c '^game server:' "$out/server.out" 2>/dev/null)" = 2 ] && break; sleep 0.1; done
grep '^game server:' "$out/server.out" | awk '{print $3}' > "$out/endpoints"
[ "$(wc -l < "$out/endpoints")" = 2 ] || { cat "$out/server.out" "$out/server.log"; exit 1; }

python3 - "$out/endpoints" "$(dirname "$0")" <<'PY' || { cat "$out/server.log"; exit 1; }
import sys
sys.path.insert(0, sys.argv[2])
from wire_client import Conn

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
