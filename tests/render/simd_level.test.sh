#!/usr/bin/env bash
# The body kernels' level through the real program: without --simd the best the processor has is
# taken and logged once; --simd plain is used as asked; a level it does not know is refused.
set -euo pipefail
build="$1"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
run() {
  local log="$1"
  shift
  "$build/wrendal" --headless --size 480x270 --fixed-frame-ms 16 --exit-after-frames 5 --data-dir "$out/data" \
    --log "$log" --web-host http://127.0.0.1:1 "$@" || { tail -20 "$log"; exit 1; }
}
fail() { echo "simd_level: $*" >&2; exit 1; }

run "$out/best.txt"
[ "$(grep -c 'body kernels: ' "$out/best.txt")" = 1 ] || fail "the level is not logged exactly once: $(grep 'body kernels' "$out/best.txt")"
grep -Eq 'body kernels: (plain|avx2|avx512) \(the best this processor has\)' "$out/best.txt" || fail "no best level logged"

run "$out/plain.txt" --simd plain
[ "$(grep -c 'body kernels: ' "$out/plain.txt")" = 1 ] || fail "--simd plain logged $(grep -c 'body kernels: ' "$out/plain.txt") lines"
grep -q 'body kernels: plain (asked for)' "$out/plain.txt" || fail "--simd plain not used"

set +e
"$build/wrendal" --simd sse9 > "$out/bad.txt" 2>&1
rc=$?
set -e
[ "$rc" = 2 ] || fail "--simd sse9 exited $rc"
grep -q -- '--simd wants plain, avx2 or avx512' "$out/bad.txt" || fail "no reason given: $(cat "$out/bad.txt")"
"$build/wrendal" --help | grep -q -- '--simd LEVEL' || fail "--help does not list --simd"
echo "simd_level: ok"
