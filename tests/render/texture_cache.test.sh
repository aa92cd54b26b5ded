#!/usr/bin/env bash
# The texture cache, whole program: two games that start at once on an empty cache both come up and
# leave one sound entry, which the next start uses; its sheets equal the drawn ones byte for byte.
# A cache folder that cannot be written still starts the game.
set -euo pipefail
build="$1"
out="$(mktemp -d)"
trap 'chmod -R u+w "$out" 2>/dev/null; rm -rf "$out"' EXIT
run() {  # run NAME CACHE [extra options]
  local name="$1" cache="$2"
  shift 2
  XDG_CACHE_HOME="$cache" "$build/wrendal" --headless --fixed-frame-ms 16 --exit-after-frames 3 \
    --data-dir "$out/data-$name" --log "$out/$name.log" --web-host http://127.0.0.1:1 "$@"
}
fail() { echo "FAIL: $*"; for f in "$out"/*.log; do echo "== $f"; cat "$f"; done; exit 1; }

# two at once, both drawing (each writes through its own temporary file)
run a "$out/cache" --export-sheets "$out/sheets-a" & pa=$!
run b "$out/cache" & pb=$!
wait $pa || fail "first of two simultaneous starts"
wait $pb || fail "second of two simultaneous starts"
grep -q "first frame shown" "$out/a.log" || fail "a showed no frame"
grep -q "first frame shown" "$out/b.log" || fail "b showed no frame"
ls "$out/cache/wrendal"/sheets-*.bin >/dev/null || fail "no entry was written"
if ls "$out/cache/wrendal"/*.tmp >/dev/null 2>&1; then fail "a temporary file was left behind"; fi

# the next start takes the sheets from the cache, and they are the drawn ones
run c "$out/cache" --export-sheets "$out/sheets-c" || fail "warm start"
grep -q "from the cache" "$out/c.log" || fail "warm start did not use the cache"
for f in "$out/sheets-a"/*; do cmp -s "$f" "$out/sheets-c/$(basename "$f")" || fail "$(basename "$f") differs"; done

# a cache folder that cannot be written: the game starts all the same
mkdir -p "$out/ro/wrendal"
chmod a-w "$out/ro/wrendal"
run d "$out/ro" || fail "read-only cache folder"
grep -q "first frame shown" "$out/d.log" || fail "d showed no frame"
# (root may write anyway; a file where the folder should be stops everyone)
: > "$out/blocked"
run e "$out/blocked" || fail "cache folder that is a file"
grep -q "first frame shown" "$out/e.log" || fail "e showed no frame"
grep -q "not cached" "$out/e.log" || fail "e did not say the sheets were not cached"
echo ok
