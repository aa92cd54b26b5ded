#!/usr/bin/env bash
# A deployment over several hosts, each a network namespace of its own joined by a bridge: the web
# host (--role web), two game servers (--role game --register, clusters 0 and 1, ping service on
# port 81 as clients expect) and a client. The client fetches the live list, pings both clusters
# and plays on one of the registered servers. Needs root and network namespaces; skipped without.
# Where buildah and the server image (scripts/image) are there, the three servers run from the
# image, as its unprivileged user; elsewhere they run from the build, and the test says so.
set -euo pipefail
build="$1"
out="$(mktemp -d)"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"

skip() { echo "SKIPPED: $*"; rm -rf "$out"; exit 77; }
[ "$(id -u)" = 0 ] || skip "network namespaces need root"
command -v ip >/dev/null || skip "no ip command (iproute2)"

id=$(( $$ % 100000 ))
sw="wr$id-sw" web="wr$id-web" g1="wr$id-g1" g2="wr$id-g2" cl="wr$id-cl"
made=()
pids=()
ctrs=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  # a program in a container is not buildah's child to signal: everything in our namespaces goes
  for n in "${made[@]}"; do
    for p in $(ip netns pids "$n" 2>/dev/null); do kill "$p" 2>/dev/null || true; done
  done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  for c in "${ctrs[@]}"; do buildah rm "$c" > /dev/null 2>&1 || true; done
  # deleting a namespace takes its ends of the links with it
  for n in "${made[@]}"; do ip netns del "$n" 2>/dev/null || true; done
  [ -n "${KEEP:-}" ] || rm -rf "$out"
}
trap cleanup EXIT

ip netns add "$sw" 2>/dev/null || skip "cannot create network namespaces here"
made+=("$sw")
ip -n "$sw" link add br0 type bridge
ip -n "$sw" link set br0 up
net=10.203.0
declare -A addr=(["$web"]=$net.1 ["$g1"]=$net.2 ["$g2"]=$net.3 ["$cl"]=$net.10)
for n in "$web" "$g1" "$g2" "$cl"; do
  ip netns add "$n"
  made+=("$n")
  port="p${n##*-}"
  ip -n "$sw" link add "$port" type veth peer name eth0 netns "$n"
  ip -n "$sw" link set "$port" master br0 up
  ip -n "$n" link set lo up
  ip -n "$n" addr add "${addr[$n]}/24" dev eth0
  ip -n "$n" link set eth0 up
done

token="wr-$RANDOM$RANDOM$RANDOM"
echo "{\"role\": \"web\", \"token\": \"$token\", \"web-port\": 8480, \"admin-port\": 8490}" > "$out/web.json"
echo "{\"role\": \"game\", \"token\": \"$token\", \"register\": \"http://$net.1:8480\", \"heartbeat-ms\": 500}" \
  > "$out/game.json"

image="${WRENDAL_IMAGE:-localhost/wrendal-server:latest}"
use_image=""
if ! command -v buildah > /dev/null; then
  echo "SKIPPED (the image part): no buildah; the servers run from the build"
elif ! buildah inspect --type image "$image" > /dev/null 2>&1; then
  echo "SKIPPED (the image part): no image $image (scripts/image builds it); the servers run from the build"
else
  use_image=1
  echo "the servers run from the image $image"
  # the configs hold the token: readable by the image's user (uid 10001) through its group only
  chown root:10001 "$out/web.json" "$out/game.json"
  chmod 0640 "$out/web.json" "$out/game.json"
  chmod 0755 "$out"
fi
# server NAMESPACE CONFIG NAME [options]: one wrendal-server on that host, from the image or the
# build, its output and log in NAME.log
server() {
  local ns="$1" config="$2" name="$3"
  shift 3
  if [ -n "$use_image" ]; then
    local ctr
    ctr="$(buildah from "$image")"
    ctrs+=("$ctr")
    # chroot isolation keeps the namespace's network; the folder is read-only, so the log is the output
    ip netns exec "$ns" buildah run --isolation chroot --user wrendal -v "$out:/etc/wrendal:ro" "$ctr" -- \
      /usr/local/bin/wrendal-server --config "/etc/wrendal/$config.json" "$@" \
      > "$out/$name.log" 2>&1 &
  else
    ip netns exec "$ns" "$build/wrendal-server" --config "$out/$config.json" "$@" \
      > "$out/$name.log" 2>&1 &
  fi
  pids+=($!)
}
server "$web" web web --bind "$net.1"
server "$g1" game g1 --bind "$net.2" --cluster 0 --clusters 1 --servers-per-cluster 1 --target-snakes 40
server "$g2" game g2 --bind "$net.3" --cluster 1 --clusters 1 --servers-per-cluster 1 --target-snakes 40

logs() { for f in web g1 g2 client; do [ -f "$out/$f.log" ] && { echo "--- $f"; tail -15 "$out/$f.log"; }; done; }

# on the web host's own machine (its admin port is on loopback): both game servers registered
ip netns exec "$web" python3 - <<'PY' || { logs; exit 1; }
import json, sys, time, urllib.request
for _ in range(150):
    try:
        with urllib.request.urlopen("http://127.0.0.1:8490/status.json", timeout=2) as r:
            s = json.loads(r.read())["servers"]
        if sorted((x["address"], x["cluster"], x["source"]) for x in s) == [
                ("10.203.0.2", 0, "registered"), ("10.203.0.3", 1, "registered")]:
            sys.exit(0)
    except OSError:
        pass
    time.sleep(0.2)
sys.exit("the game servers did not register")
PY

client() {
  ip netns exec "$cl" "$build/wrendal" --headless --size 1280x720 --data-dir "$out/data" --script "$1" \
    --web-host "http://$net.1:8480" --log "$out/client.log"
}
cat > "$out/first.txt" <<SCRIPT
300 dump $out/menu.json
350 quit
SCRIPT
client "$out/first.txt" || { logs; exit 1; }
python3 - "$out" <<'PY'
import json, sys
out = sys.argv[1]
x, y, w, h = json.load(open(f"{out}/menu.json"))["buttons"]["playbtn"]["rect"]
open(f"{out}/play.txt", "w").write(f"""\
2500 click {x + w / 2:.1f} {y + h / 2:.1f}
5500 dump {out}/game1.json
6500 dump {out}/game2.json
6600 quit
""")
PY
client "$out/play.txt" || { logs; exit 1; }

python3 - "$out" <<'PY' || { logs; exit 1; }
import json, math, sys
out = sys.argv[1]
d1 = json.load(open(f"{out}/game1.json"))
d = json.load(open(f"{out}/game2.json"))
assert d["sos"] == 2, d["sos"]
assert sorted(s["ip"] for s in d["servers"]) == ["10.203.0.2", "10.203.0.3"], d["servers"]
assert sorted(d["clusters"]) == ["0", "1"], d["clusters"]
for c, samples in d["clusters"].items():
    assert len(samples) == 3, f"cluster {c} pinged {samples}"
assert d["connected"] and d["playing"], {k: d[k] for k in ("connected", "playing", "connecting")}
assert d["net"]["game_server"] in ("10.203.0.2:8500", "10.203.0.3:8500"), d["net"]["game_server"]
own = d["own"]
assert own is not None and not own["dead"] and own["length"] > 0, own
moved = math.hypot(own["xx"] - d1["own"]["xx"], own["yy"] - d1["own"]["yy"])
assert moved > 20, f"own snake moved only {moved}"
assert d["snakes"] >= 2 and d["foods"] > 0, (d["snakes"], d["foods"])
print("played on", d["net"]["game_server"])
PY
if grep -q -- "$token" "$out"/*.log; then echo "the token is in a log"; exit 1; fi
echo ok
