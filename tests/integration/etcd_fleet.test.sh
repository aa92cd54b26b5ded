#!/usr/bin/env bash
# The fleet's list in etcd over several hosts, each a network namespace joined by a bridge: three
# etcd members, two web hosts and game hosts that keep their records in etcd. It checks that any
# web host serves the whole list, that the list outlives a web host and the etcd leader, and that
# a server killed without a word leaves every list when its lease ends. It prints the times it
# measures; ROUNDS=5 repeats the start/kill/stop rounds for their medians. Needs root, network
# namespaces and etcd; skipped without.
set -euo pipefail
build="$1"
out="$(mktemp -d)"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"

skip() { echo "SKIPPED: $*"; rm -rf "$out"; exit 77; }
[ "$(id -u)" = 0 ] || skip "network namespaces need root"
command -v ip >/dev/null || skip "no ip command (iproute2)"
command -v etcd >/dev/null || skip "no etcd (the etcd-server package; scripts/install-deps)"

id=$(( $$ % 100000 ))
sw="we$id-sw"
hosts=(e1 e2 e3 w1 w2 g1 g2 g3)
declare -A addr=([e1]=11 [e2]=12 [e3]=13 [w1]=1 [w2]=2 [g1]=21 [g2]=22 [g3]=23)
made=()
cleanup() {
  # every process in our namespaces, whatever started it
  for n in "${made[@]}"; do
    for p in $(ip netns pids "$n" 2>/dev/null); do kill -9 "$p" 2>/dev/null || true; done
  done
  for n in "${made[@]}"; do ip netns del "$n" 2>/dev/null || true; done
  [ -n "${KEEP:-}" ] || rm -rf "$out"
}
trap cleanup EXIT

ip netns add "$sw" 2>/dev/null || skip "cannot create network namespaces here"
made+=("$sw")
net=10.204.0
ip -n "$sw" link add br0 type bridge
ip -n "$sw" addr add "$net.100/24" dev br0
ip -n "$sw" link set br0 up
ip -n "$sw" link set lo up
for h in "${hosts[@]}"; do
  n="we$id-$h"
  ip netns add "$n"
  made+=("$n")
  ip -n "$sw" link add "p$h" type veth peer name eth0 netns "$n"
  ip -n "$sw" link set "p$h" master br0 up
  ip -n "$n" link set lo up
  ip -n "$n" addr add "$net.${addr[$h]}/24" dev eth0
  ip -n "$n" link set eth0 up
done

# everything below runs from the bridge's own namespace, which reaches every host
ip netns exec "$sw" python3 - "$build" "$out" "$id" "$net" "${ROUNDS:-1}" <<'PY'
import json, os, signal, statistics, subprocess, sys, time, urllib.request

build, out, nid, net, rounds = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5])
ip = {"e1": 11, "e2": 12, "e3": 13, "w1": 1, "w2": 2, "g1": 21, "g2": 22, "g3": 23}
ip = {h: f"{net}.{n}" for h, n in ip.items()}
procs = {}

def start(host, name, argv):
    log = open(f"{out}/{name}.out", "a")
    procs[name] = subprocess.Popen(["ip", "netns", "exec", f"we{nid}-{host}"] + argv, stdout=log, stderr=log)
    return procs[name]

def logs():
    for f in sorted(os.listdir(out)):
        if f.endswith(".log") or f.endswith(".out"):
            print(f"--- {f}")
            print("".join(open(f"{out}/{f}", errors="replace").readlines()[-12:]))

def fail(why):
    logs()
    sys.exit(why)

def get(url, timeout=1.0):
    with urllib.request.urlopen(url, timeout=timeout) as r:
        return r.read()

cluster = ",".join(f"e{i}=http://{ip[f'e{i}']}:2380" for i in (1, 2, 3))
for i in (1, 2, 3):
    h = f"e{i}"
    start(h, h, ["etcd", "--name", h, "--data-dir", f"{out}/{h}.data",
                 "--listen-client-urls", f"http://{ip[h]}:2379", "--advertise-client-urls", f"http://{ip[h]}:2379",
                 "--listen-peer-urls", f"http://{ip[h]}:2380", "--initial-advertise-peer-urls", f"http://{ip[h]}:2380",
                 "--initial-cluster", cluster, "--initial-cluster-token", f"wr{nid}", "--initial-cluster-state", "new"])

def healthy(h):
    try:
        return json.loads(get(f"http://{ip[h]}:2379/health"))["health"] == "true"
    except (OSError, ValueError, KeyError):
        return False

for _ in range(200):
    if all(healthy(f"e{i}") for i in (1, 2, 3)):
        break
    time.sleep(0.1)
else:
    fail("etcd did not come up")

registry = "etcd://" + ",".join(f"{ip[f'e{i}']}:2379" for i in (1, 2, 3))
beat_ms = 2000  # a lease of three beats: 6 s

def web(h):
    return start(h, h, [f"{build}/wrendal-server", "--role", "web", "--registry", registry, "--bind", ip[h],
                        "--web-port", "8480", "--admin-port", "8490", "--admin-bind", ip[h], "--log", f"{out}/{h}.log"])

def game(h, port):
    return start(h, f"{h}-{port}", [f"{build}/wrendal-server", "--role", "game", "--registry", registry,
                                   "--bind", ip[h], "--clusters", "1", "--servers-per-cluster", "1",
                                   "--game-port", str(port), "--target-snakes", "20", "--heartbeat-ms", str(beat_ms),
                                   "--log", f"{out}/{h}-{port}.log"])

def listed(h):
    """What web host h lists: its status page, and the public list beside it; None when it does not answer."""
    try:
        s = json.loads(get(f"http://{ip[h]}:8490/status.json"))["servers"]
        get(f"http://{ip[h]}:8480/i33628.txt")
    except (OSError, ValueError, KeyError):
        return None
    return sorted((x["address"], x["port"]) for x in s if x["source"] == "etcd")

def wait_for(cond, limit, what):
    t0 = time.monotonic()
    while time.monotonic() - t0 < limit:
        if cond():
            return time.monotonic() - t0
        time.sleep(0.02)
    fail(f"{what}: not within {limit} s")

webs = ["w1", "w2"]
for h in webs:
    web(h)
wait_for(lambda: all(listed(h) == [] for h in webs), 10, "the web hosts did not come up")

def everywhere(want):
    return lambda: all(listed(h) == want for h in webs)

g1 = (ip["g1"], 8500)
g2 = (ip["g2"], 8500)
t = time.monotonic()
game("g1", 8500)
game("g2", 8500)
wait_for(everywhere(sorted([g1, g2])), 10, "both game servers in both lists")
print(f"both game servers listed on both web hosts {time.monotonic() - t:.2f} s after their start")

# a web host killed: the other serves the full list; started again, it has the full list at once
procs["w1"].send_signal(signal.SIGKILL)
procs["w1"].wait()
if listed("w2") != sorted([g1, g2]):
    fail(f"w2 lists {listed('w2')} once w1 is gone")
web("w1")
wait_for(lambda: listed("w1") is not None, 10, "w1 back")
if listed("w1") != sorted([g1, g2]):
    fail(f"w1 lists {listed('w1')} right after its restart")
print("a web host killed: the other lists both; restarted, it lists both at once")

def leader():
    ids = {}
    for i in (1, 2, 3):
        h = f"e{i}"
        try:
            req = urllib.request.Request(f"http://{ip[h]}:2379/v3/maintenance/status", data=b"{}", method="POST")
            with urllib.request.urlopen(req, timeout=1) as r:
                st = json.loads(r.read())
            ids[st["header"]["member_id"]] = h
            lead = st["leader"]
        except (OSError, ValueError, KeyError):
            continue
    return ids.get(lead)

boss = leader()
if not boss:
    fail("no etcd leader found")
procs[boss].send_signal(signal.SIGKILL)
killed = time.monotonic()
# a server starting right then: its registration goes on through the other members
g3 = (ip["g3"], 8500)
game("g3", 8500)
gap, last_ok, seen = 0.0, time.monotonic(), None
while time.monotonic() - killed < 5:
    now_listed = [listed(h) for h in webs]
    now = time.monotonic()
    if all(x in (sorted([g1, g2]), sorted([g1, g2, g3])) for x in now_listed):
        last_ok = now
    if seen is None and all(x == sorted([g1, g2, g3]) for x in now_listed):
        seen = now - killed
    gap = max(gap, now - last_ok)
    time.sleep(0.05)
if gap > 0.5:
    fail(f"the list was not served whole for {gap:.2f} s after the leader was killed")
if seen is None:
    fail("a server started as the leader died was not listed everywhere within 5 s")
print(f"etcd leader {boss} killed: the lists stayed whole (longest gap {gap:.2f} s); "
      f"a server started then was listed everywhere {seen:.2f} s after the kill")
# the older servers' leases are kept alive through the new leader, well past their 6 s
time.sleep(7)
if not everywhere(sorted([g1, g2, g3]))():
    fail(f"after the leader's death the lists lost servers: {listed('w1')} / {listed('w2')}")

# a game server killed without a word: gone when its lease ends
procs["g2-8500"].send_signal(signal.SIGKILL)
t = time.monotonic()
took = wait_for(everywhere(sorted([g1, g3])), 10, "a killed game server left both lists")
print(f"a game server killed -9 left both lists in {took:.2f} s (lease {3 * beat_ms / 1000:.0f} s)")
procs["g1-8500"].send_signal(signal.SIGTERM)
took = wait_for(everywhere([g3]), 5, "a stopped game server left both lists")
if procs["g1-8500"].wait(timeout=40) != 0:
    fail("the stopped game server did not exit 0")
print(f"a game server stopped with SIGTERM left both lists in {took:.2f} s")

# more rounds, for medians: ROUNDS of their own, so that ROUNDS=5 gives medians of 5
times = {"listed": [], "kill": [], "term": []}
for r in range(rounds if rounds > 1 else 0):
    port = 8600 + r
    me = (ip["g2"], port)
    t = time.monotonic()
    game("g2", port)
    times["listed"].append(wait_for(everywhere(sorted([g3, me])), 10, "listed"))
    procs[f"g2-{port}"].send_signal(signal.SIGKILL)
    times["kill"].append(wait_for(everywhere([g3]), 10, "gone after kill -9"))
    game("g2", port + 50)
    me = (ip["g2"], port + 50)
    wait_for(everywhere(sorted([g3, me])), 10, "listed")
    procs[f"g2-{port + 50}"].send_signal(signal.SIGTERM)
    times["term"].append(wait_for(everywhere([g3]), 5, "gone after SIGTERM"))
    procs[f"g2-{port + 50}"].wait(timeout=40)
for k, v in times.items():
    if v:
        print(f"{k}: median {statistics.median(v):.3f} s, min {min(v):.3f}, max {max(v):.3f} over {len(v)}")

for name, p in procs.items():
    if p.poll() is None:
        p.send_signal(signal.SIGTERM)
PY
echo ok
