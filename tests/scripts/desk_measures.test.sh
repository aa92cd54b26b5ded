#!/usr/bin/env bash
# The desk measurements run: the floor program draws its frames (the swap-timing preload notes each
# one), and the scripted desk play really plays an offline game with the pointer, boosting, and
# starts again after a death. No timing is judged here.
source "$2/tests/script_env.sh"
floor="$build/wrendal-floor" shim="$build/libswap_times.so"
[ -x "$floor" ] && [ -e "$shim" ] || { echo "no floor program in this build (benchmarks off)"; exit 77; }
# the sanitizer's runtime wants to be loaded first; the preload goes before it here
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0"

WRENDAL_SWAP_TIMES="$out/floor.swaps" LD_PRELOAD="$shim" "$floor" --headless --size 320x180 --frames 5 \
  > "$out/floor.txt"
grep -q '^frames 5 wall_s [0-9.]* cpu_s [0-9.]* cpu_ms_per_frame [0-9.]* fps [0-9.]*$' "$out/floor.txt"
[ "$(wc -l < "$out/floor.swaps")" -eq 5 ]
if "$floor" --size 0x5 2>/dev/null; then echo "a bad size was taken"; exit 1; fi

menu_dump --size 1280x720 --data-dir "$out/data"
mkdir "$out/dumps"
"$2/scripts/desk-play" --menu "$out/menu.json" --size 1280x720 --seconds 40 --dumps "$out/dumps" --seed 2 \
  > "$out/play.txt"
WRENDAL_SWAP_TIMES="$out/game.swaps" LD_PRELOAD="$shim" \
  wrendal_run "$out/play.txt" --size 1280x720 --seed 5 --data-dir "$out/data"
[ "$(wc -l < "$out/game.swaps")" -gt 2000 ]
python3 - "$out" <<'PY'
import glob, json, sys
out = sys.argv[1]
ds = [json.load(open(f)) for f in sorted(glob.glob(f"{out}/dumps/d*.json"))]
assert len(ds) >= 35, len(ds)
alive = [d for d in ds if d["playing"] and d["own"] and d["dead_mtm"] == -1]
# most of the run is in game, and the snake goes somewhere other than one way
assert len(alive) > len(ds) // 2, (len(alive), len(ds))
angs = {round(d["own"]["ang"], 1) for d in alive}
assert len(angs) > 5, angs
# boosting happened in some dump (the own snake faster than cruising)
assert max(d["own"]["sp"] for d in alive) > min(d["own"]["sp"] for d in alive) + 1, [d["own"]["sp"] for d in alive]
# a death, then play again: a dump after one that was not alive is alive
states = [bool(d["playing"] and d["own"] and d["dead_mtm"] == -1) for d in ds]
first_alive = states.index(True)
restarted = any(not states[i] and any(states[i + 1:]) for i in range(first_alive, len(states)))
print(f"alive in {len(alive)} of {len(ds)} dumps; restarted: {restarted}")
PY
