#!/usr/bin/env bash
# A whole game through the delaying proxy, 150 ms +-20 each way: the client gets in, sees other
# snakes, and the headings it sends reach the server (its own snake ends up heading where it was
# steered). Only that it plays is checked here; how quickly is scripts/netlab's business.
set -euo pipefail
build="$1"
src="${2:-$(cd "$(dirname "$0")/../.." && pwd)}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
[ -x "$build/wrendal" ] || { echo "no client in $build"; exit 1; }
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
"$src/scripts/netlab" --build "$build" --delay 150 --jitter 20 --seconds 12 --runs 1 --json > "$out/r.json"
python3 - "$out/r.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["runs"][0]
assert "error" not in r, r
assert r["dumps_in_game"] > 50, r
assert r["snakes_seen"] >= 2, f"no other snakes in view: {r['snakes_seen']}"
reached, tried = r["steers_reached"]
assert tried >= 2 and reached >= tried - 1, f"the own snake followed {reached} of {tried} steers"
print("ok")
PY
