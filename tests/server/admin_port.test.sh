#!/usr/bin/env bash
# The admin port of a running server, as an orchestrator and Prometheus use it: systemd hears READY;
# /healthz and /readyz answer; /metrics passes promtool with a player's live figures and is scraped
# by a real Prometheus; SIGHUP reopens a rotated log and the process goes on; POST /drain turns
# /readyz to 503, tells systemd STOPPING, refuses newcomers while the player plays on, and the process
# exits 0 as soon as the last player has left, long before its drain time. The systemd unit that
# runs it so is well-formed.
set -euo pipefail
build="$1"
here="$(cd "$(dirname "$0")" && pwd)"
out="$(mktemp -d)"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; [ -n "${KEEP:-}" ] || rm -rf "$out"; }
trap cleanup EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"

source "$here/../server_ports.sh"
# Prometheus's own listening port (it is not ours to hand port 0)
read -r prom < <(python3 -c 'import socket
s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')

# systemd's side of the notify protocol: a datagram socket, every message written to a file
python3 - "$out/notify.sock" "$out/notify.txt" <<'PY' &
import socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
s.bind(sys.argv[1])
while True:
    with open(sys.argv[2], "a") as f:
        f.write(s.recv(4096).decode() + "\n")
PY
pids+=($!)
for _ in $(seq 50); do [ -S "$out/notify.sock" ] && break; sleep 0.1; done

NOTIFY_SOCKET="$out/notify.sock" "$build/wrendal-server" --web-port 0 --ping-port 0 --game-port 0 \
  --clusters 1 --servers-per-cluster 1 --bots 3 --admin-port 0 --drain-seconds 60 --log "$out/server.log" \
  > "$out/server.out" &
server_pid=$!
pids+=($server_pid)
printed_port "$out/server.out" "web host" > /dev/null || { cat "$out/server.log"; exit 1; }
game="$(printed_port "$out/server.out" "game server")"
admin="$(printed_port "$out/server.out" "admin")"
for _ in $(seq 50); do grep -q 'READY=1' "$out/notify.txt" 2>/dev/null && break; sleep 0.1; done
grep -q 'READY=1' "$out/notify.txt" || { echo "systemd was never told READY"; exit 1; }

# a player, kept playing by a helper that also answers the test's questions through files
python3 - "$here" "$game" "$out" <<'PY' &
import os, sys, time
sys.path.insert(0, sys.argv[1])
from wire_client import Conn
out = sys.argv[3]
c = Conn("127.0.0.1", int(sys.argv[2]))
c.login()
open(f"{out}/playing", "w").close()
c.s.settimeout(0.2)
pinged = 0
while not os.path.exists(f"{out}/leave"):
    try:
        c.read()
    except OSError:
        pass
    if time.time() - pinged > 1:  # a ping a second, as a client does
        c.send(b"\xfb")
        pinged = time.time()
c.s.close()
open(f"{out}/left", "w").close()
PY
pids+=($!)
for _ in $(seq 100); do [ -e "$out/playing" ] && break; sleep 0.1; done
[ -e "$out/playing" ] || { echo "the player never got in"; tail -20 "$out/server.log"; exit 1; }

python3 - "$admin" <<'PY' || { tail -20 "$out/server.log"; exit 1; }
import sys, time, urllib.request
admin = int(sys.argv[1])
def get(path):
    with urllib.request.urlopen(f"http://127.0.0.1:{admin}{path}", timeout=5) as r:
        return r.status, r.read().decode()
assert get("/healthz") == (200, "ok\n"), get("/healthz")
assert get("/readyz") == (200, "ready\n"), get("/readyz")
for _ in range(100):
    page = get("/metrics")[1]
    if any(l.startswith("wrendal_players{") and l.endswith(" 1") for l in page.splitlines()):
        break
    time.sleep(0.1)
else:
    sys.exit("the player is not in /metrics:\n" + page)
PY
curl -sf "http://127.0.0.1:$admin/metrics" > "$out/metrics.txt"
promtool check metrics < "$out/metrics.txt" || { echo "promtool finds fault with /metrics"; exit 1; }
grep -q '^wrendal_tick_seconds_count{server="127.0.0.1:'"$game"'",cluster="0"} [1-9]' "$out/metrics.txt" \
  || { cat "$out/metrics.txt"; exit 1; }

# a real Prometheus scrapes the admin port
cat > "$out/prometheus.yml" <<EOF
global: {scrape_interval: 1s}
scrape_configs:
  - job_name: wrendal
    static_configs: [{targets: ["127.0.0.1:$admin"]}]
EOF
if ! command -v prometheus >/dev/null; then
  echo "SKIPPED the real scrape: no prometheus (Debian's prometheus package)"
else
  prometheus --config.file="$out/prometheus.yml" --storage.tsdb.path="$out/tsdb" \
    --web.listen-address="127.0.0.1:$prom" > "$out/prometheus.log" 2>&1 &
  prom_pid=$!
  pids+=($prom_pid)
  python3 - "$prom" <<'PY' || { tail -20 "$out/prometheus.log"; exit 1; }
import json, sys, time, urllib.parse, urllib.request
prom = int(sys.argv[1])
def query(q):
    url = f"http://127.0.0.1:{prom}/api/v1/query?" + urllib.parse.urlencode({"query": q})
    with urllib.request.urlopen(url, timeout=2) as r:
        return json.loads(r.read())["data"]["result"]
started = False
for _ in range(200):
    try:
        up = query('up{job="wrendal"}')
        started = True
        players = query("sum(wrendal_players)")
        if up and up[0]["value"][1] == "1" and players and players[0]["value"][1] == "1":
            print("prometheus scraped the player")
            sys.exit(0)
    except OSError:
        pass
    time.sleep(0.1)
if not started:
    print("SKIPPED the real scrape: prometheus did not start here")
    sys.exit(0)
sys.exit(f"prometheus did not scrape the admin port: up={up}")
PY
  kill "$prom_pid" 2>/dev/null || true
fi

# log rotation: the old file is moved away, SIGHUP, and the lines go to a new file of that name
mv "$out/server.log" "$out/server.log.1"
kill -HUP "$server_pid"
for _ in $(seq 50); do grep -q '"event":"log_reopened"' "$out/server.log" 2>/dev/null && break; sleep 0.1; done
grep -q '"event":"log_reopened"' "$out/server.log" || { echo "no new log after SIGHUP"; exit 1; }
kill -0 "$server_pid" || { echo "SIGHUP ended the server"; exit 1; }

curl -sf -X POST --data '' "http://127.0.0.1:$admin/drain" | grep -q '^draining$'
python3 - "$admin" "$game" "$here" "$out" <<'PY' || { tail -20 "$out/server.log"; exit 1; }
import os, sys, time, urllib.error, urllib.request
admin, game, here, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]
sys.path.insert(0, here)
from wire_client import Conn
try:
    urllib.request.urlopen(f"http://127.0.0.1:{admin}/readyz", timeout=2)
    sys.exit("/readyz is 200 while draining")
except urllib.error.HTTPError as e:
    assert e.code == 503 and e.read() == b"draining\n", e.code
with urllib.request.urlopen(f"http://127.0.0.1:{admin}/healthz", timeout=2) as r:
    assert r.status == 200
try:
    Conn("127.0.0.1", game, timeout=2).login()
    sys.exit("a newcomer got in while draining")
except (EOFError, OSError):
    pass
time.sleep(1)
assert not os.path.exists(f"{out}/left"), "the player was dropped"
PY
grep -q 'STOPPING=1' "$out/notify.txt" || { echo "systemd was never told STOPPING"; cat "$out/notify.txt"; exit 1; }
kill -0 "$server_pid" || { echo "the server stopped with a player still in"; exit 1; }

# the last player leaves: the drain is over at once
touch "$out/leave"
for _ in $(seq 50); do kill -0 "$server_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$server_pid" 2>/dev/null; then echo "still draining 5 s after the last player left"; exit 1; fi
rc=0
wait "$server_pid" || rc=$?
[ "$rc" = 0 ] || { echo "exit status $rc"; tail -20 "$out/server.log"; exit 1; }
# the log, json by default: every line an object with its time, level, event and host
python3 - "$out/server.log.1" "$out/server.log" <<'PY' || { tail -20 "$out/server.log"; exit 1; }
import json, re, socket, sys
events = {}
for path in sys.argv[1:]:
    for line in open(path):
        d = json.loads(line)
        assert list(d)[:4] == ["ts", "level", "event", "host"], d
        assert re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z", d["ts"]), d
        assert d["host"] == socket.gethostname(), d
        events.setdefault(d["event"], []).append(d)
stop = events["stopping"][0]
assert (stop["signal"], stop["drain_seconds"], stop["players"]) == ("POST /drain", 60, 1), stop
assert events["drained"][0]["players_left"] == 0, events["drained"]
assert events["login"][0]["nick"] == "Scripted" and events["login"][0]["level"] == "info", events["login"]
assert any(d["text"].startswith("assets: ") for d in events["note"]), "free text is not an event"
PY

if command -v systemd-analyze >/dev/null; then
  sed "s|/usr/bin/wrendal-server|$(cd "$build" && pwd)/wrendal-server|" "$here/../../packaging/wrendal-server.service" \
    > "$out/wrendal-server.service"
  systemd-analyze verify "$out/wrendal-server.service" > "$out/verify.txt" 2>&1 || { cat "$out/verify.txt"; exit 1; }
  grep -q . "$out/verify.txt" && { echo "systemd finds fault with the unit:"; cat "$out/verify.txt"; exit 1; }
  grep -q '^Type=notify$' "$out/wrendal-server.service"
else
  echo "SKIPPED the unit check: no systemd-analyze"
fi
echo ok
