# Sourced by whole-program script tests (bash T.test.sh BUILD_DIR SOURCE_DIR): a scratch folder
# that goes away, the program run headless with the flags every run shares, and the menu's
# buttons from a first run. Python parts import script_env.py from $tests.
set -euo pipefail
build="$1"
tests="$2/tests"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

# wrendal_run SCRIPT [ARGS...]: plays SCRIPT; more flags (size, data folder, adverts) follow.
wrendal_run() {
  local script="$1"
  shift
  "$build/wrendal" --headless --fixed-frame-ms 16 --script "$script" --log "$out/log.txt" \
    --web-host http://127.0.0.1:1 "$@" || { tail -20 "$out/log.txt"; exit 1; }
}

# menu_dump [ARGS...]: the menu as a first run shows it, in $out/menu.json.
menu_dump() {
  printf '300 dump %s/menu.json\n350 quit\n' "$out" > "$out/first.txt"
  wrendal_run "$out/first.txt" "$@"
}
