#!/usr/bin/env bash
# A setting changed 100 ms before the program ends is on disk after it: once when a script quits,
# once when the program is stopped from outside with SIGTERM (SDL turns it into the same quit event
# a closed window sends). The deferred save alone would only write it a second after the change.
set -euo pipefail
build="$1"
out="$(mktemp -d)"
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$out"' EXIT
run() {  # run DATA_DIR SCRIPT
  "$build/wrendal" --headless --size 1280x720 --fixed-frame-ms 16 --data-dir "$1" --script "$2" \
    --log "$out/log.txt" --web-host http://127.0.0.1:1 || { tail -20 "$out/log.txt"; exit 1; }
}

cat > "$out/first.txt" <<SCRIPT
300 dump $out/menu.json
350 quit
SCRIPT
run "$out/first" "$out/first.txt"

# Settings opens, a control mode is picked (each pick is one write), and 100 ms later the end.
python3 - "$out" <<'PY'
import json, sys
out = sys.argv[1]
b = json.load(open(f"{out}/menu.json"))["buttons"]
def at(name):
    x, y, w, h = b[name]["rect"]
    return f"{x + w / 2:.1f} {y + h / 2:.1f}"
open(f"{out}/quit.txt", "w").write(f"300 click {at('settingsbtn')}\n600 click {at('sfjbtn')}\n700 quit\n")
open(f"{out}/term.txt", "w").write(
    f"300 click {at('settingsbtn')}\n600 click {at('sffbtn')}\n700 dump {out}/changed.json\n600000 quit\n")
open(f"{out}/check.txt", "w").write(f"300 dump {out}/after.json\n350 quit\n")
PY

check() {  # check DATA_DIR MODE
  run "$1" "$out/check.txt"
  python3 - "$out" "$1" "$2" <<'PY'
import json, sys
out, data, mode = sys.argv[1:]
stored = json.load(open(f"{data}/game.json"))
assert stored.get("control_mode") == mode, stored
after = json.load(open(f"{out}/after.json"))
assert after["control_mode"] == int(mode) and after["settings"]["control_mode"] == mode, after["settings"]
PY
}

run "$out/a" "$out/quit.txt"
check "$out/a" 3

"$build/wrendal" --headless --size 1280x720 --fixed-frame-ms 16 --data-dir "$out/b" --script "$out/term.txt" \
  --log "$out/log.txt" --web-host http://127.0.0.1:1 &
pid=$!
for _ in $(seq 600); do [ -s "$out/changed.json" ] && break; sleep 0.05; done
[ -s "$out/changed.json" ] || { echo "the program never reached the change"; tail -20 "$out/log.txt"; exit 1; }
kill -TERM "$pid"
wait "$pid" || { echo "the program did not end cleanly on SIGTERM"; tail -20 "$out/log.txt"; exit 1; }
pid=""
check "$out/b" 1
echo ok
