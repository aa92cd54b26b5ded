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

python3 - "$out/endpoints" <<'PY' || { cat "$out/server.log"; exit 1; }
import socket, struct, sys, zlib

def frame(payload, width):
    return len(payload).to_bytes(width, "big") + bytes(payload)

class Conn:
    def __init__(self, host, port):
        self.s = socket.create_connection((host, port), timeout=5)
        self.buf = b""
        self.width = 4
    def read(self):
        while True:
            if len(self.buf) >= self.width:
                n = int.from_bytes(self.buf[:self.width], "big")
                if len(self.buf) >= self.width + n:
                    f = self.buf[self.width:self.width + n]
                    self.buf = self.buf[self.width + n:]
                    if n:
                        return f
                    continue
            chunk = self.s.recv(65536)
            assert chunk, "closed by the server"
            self.buf += chunk
    def send(self, payload):
        self.s.sendall(frame(payload, self.width))

def answer(c):
    # the shared challenge constants: addend 29, start 11, step 7
    d = bytes((c[i + 1] + i * 29) & 255 for i in range(len(c) - 1))
    crc = zlib.crc32(d) & 0xFFFFFFFF
    s, out = 11, ""
    for k in range(8):
        out += chr(ord("A") + (((crc >> (28 - 4 * k)) & 15) + s) % 26)
        s += 7
    return out.encode()

for line in open(sys.argv[1]):
    host, port = line.strip().rsplit(":", 1)
    c = Conn(host, int(port))
    c.send(b"c")
    ch = c.read()
    assert len(ch) >= 4, ch
    c.send(answer(ch))
    c.send(b"s\x08\x03Scripted")
    a = c.read()
    assert a[2:3] == b"a" and len(a) == 26, a
    # the default arena is sized for its 120 snakes
    assert int.from_bytes(a[3:6], "big") == 7817 and a[25] == 9, a
    c.width = 2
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
