#!/usr/bin/env bash
# The server image (scripts/image builds it) as its unprivileged user: it reads a config only that
# user's group may read, binds the ping service's port 81 without root, never logs the token, and
# drains and exits 0 on SIGTERM. Skipped where the image or buildah is missing.
set -euo pipefail
image="${WRENDAL_IMAGE:-localhost/wrendal-server:latest}"
skip() { echo "SKIPPED: $*"; exit 77; }
command -v buildah >/dev/null || skip "no buildah"
buildah inspect --type image "$image" >/dev/null 2>&1 || skip "no image $image (scripts/image builds it)"
[ "$(id -u)" = 0 ] || skip "buildah run needs root here"
out="$(mktemp -d)"
ctr=""
cleanup() { [ -n "$ctr" ] && buildah rm "$ctr" >/dev/null 2>&1 || true; rm -rf "$out"; }
trap cleanup EXIT

read -r game < <(python3 -c 'import socket
s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
address="127.0.0.$(( 100 + $$ % 100 ))"  # port 81 on an address of its own: other tests may hold 127.0.0.1:81
token="img-$RANDOM$RANDOM"
cat > "$out/server.json" <<JSON
{"role": "game", "token": "$token", "register": "http://127.0.0.1:9", "clusters": 1, "servers-per-cluster": 1,
 "bind": "$address", "game-port": $game, "ping-port": 81, "bots": 0, "drain-seconds": 1}
JSON
chown root:10001 "$out/server.json"
chmod 0640 "$out/server.json"
chmod 0755 "$out"  # the folder may be listed; the file is for the group alone
ctr="$(buildah from "$image")"
buildah run --isolation chroot --user wrendal -v "$out:/etc/wrendal:ro" "$ctr" -- sh -c '
  id -u; /usr/local/bin/wrendal-server --config /etc/wrendal/server.json & p=$!
  sleep 3
  kill -TERM $p; wait $p; echo "exit=$?"' > "$out/run.out" 2>&1 || true
grep -qx 10001 "$out/run.out" || { echo "not run as the image's user"; cat "$out/run.out"; exit 1; }
grep -q "^ping service: $address:81$" "$out/run.out" || { echo "port 81 not bound"; cat "$out/run.out"; exit 1; }
grep -q '"event":"drained"' "$out/run.out" && grep -q '^exit=0$' "$out/run.out" || { cat "$out/run.out"; exit 1; }
if grep -q -- "$token" "$out/run.out"; then echo "the token is in the log"; exit 1; fi
echo ok
