#!/usr/bin/env bash
# The client against wrendal-server on loopback: it downloads the server list and the initial data,
# decodes every server and pings every cluster three times; without a web host it carries on.
set -euo pipefail
build="$1"
out="$(mktemp -d)"
server_pid=""
cleanup() { [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true; rm -rf "$out"; }
trap cleanup EXIT

source "$(dirname "$0")/../server_ports.sh"

"$build/wrendal-server" --web-port 0 --ping-port 0 --game-port 0 --clusters 3 --servers-per-cluster 2 \
  --log "$out/server.log" > "$out/server.out" &
server_pid=$!
web="$(printed_port "$out/server.out" "web host")" || { cat "$out/server.log"; exit 1; }
ping="$(printed_port "$out/server.out" "ping service")"
# the client pings every cluster host on the one ping port
[ "$(grep -c "^ping service: 127\.0\.0\.[123]:$ping\$" "$out/server.out")" = 3 ] || { cat "$out/server.out"; exit 1; }

cat > "$out/s.txt" <<SCRIPT
3000 dump $out/d.json
3100 quit
SCRIPT
"$build/wrendal" --headless --size 640x360 --data-dir "$out/data" --script "$out/s.txt" \
  --web-host "http://127.0.0.1:$web" --ping-port "$ping" --log "$out/client.log" || { cat "$out/client.log"; exit 1; }

python3 - "$out/d.json" <<'PY' || { cat "$out/client.log"; exit 1; }
import json, sys
d = json.load(open(sys.argv[1]))
assert d["sos"] == 6, f"servers: {d['sos']}"
ips = sorted({s["ip"] for s in d["servers"]})
assert ips == ["127.0.0.1", "127.0.0.2", "127.0.0.3"], ips
assert sorted(d["clusters"]) == ["0", "1", "2"], d["clusters"]
for c, samples in d["clusters"].items():
    assert len(samples) == 3, f"cluster {c} has {samples}"
    assert all(s >= 0 for s in samples), samples
assert d["filters"]["flt_a"] >= 1, d["filters"]
PY

# no web host at all: the client runs on and says why in its log
cat > "$out/s2.txt" <<SCRIPT
1500 dump $out/d2.json
1600 quit
SCRIPT
"$build/wrendal" --headless --size 640x360 --data-dir "$out/data2" --script "$out/s2.txt" \
  --web-host "http://127.0.0.1:1" --log "$out/client2.log"
python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); assert d["sos"] == 0 and d["clusters"] == {}, d' "$out/d2.json"
grep -qi "i33628" "$out/client2.log" || { echo "the failed download is not in the log"; cat "$out/client2.log"; exit 1; }
echo ok
