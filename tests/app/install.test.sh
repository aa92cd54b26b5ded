#!/usr/bin/env bash
# `cmake --install` puts the programs, their assets, the desktop entry and its icon under a prefix,
# and the installed game, started headless from there, reads its pictures from the prefix (not
# from the source tree it was built from) and draws the menu without a single stand-in picture.
set -euo pipefail
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/wrendal bin/wrendal-server; do [ -x "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }; done
for f in share/applications/wrendal.desktop share/icons/hicolor/scalable/apps/wrendal.svg \
         share/wrendal/assets/art/skin_01.svg share/wrendal/assets/art/icon.svg \
         share/wrendal/assets/names/nicknames.txt share/wrendal/assets/lists/censor_pairs.txt \
         share/wrendal/assets/server/filters.txt; do
  [ -s "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
[ ! -e "$prefix/share/wrendal/assets/names/make_nicknames.py" ] || { echo "a build tool was installed"; exit 1; }
grep -qx 'Exec=wrendal' "$prefix/share/applications/wrendal.desktop"
grep -qx 'Icon=wrendal' "$prefix/share/applications/wrendal.desktop"

cat > "$prefix/script.txt" <<SCRIPT
300 dump $prefix/menu.json
350 quit
SCRIPT
"$prefix/bin/wrendal" --headless --size 640x360 --fixed-frame-ms 16 --data-dir "$prefix/data" \
  --script "$prefix/script.txt" --log "$prefix/log.txt" --web-host http://127.0.0.1:1 \
  || { tail -20 "$prefix/log.txt"; exit 1; }
grep -q "] assets: $prefix/share/wrendal/assets$" "$prefix/log.txt" \
  || { echo "the installed game did not use its own assets:"; grep 'assets:' "$prefix/log.txt"; exit 1; }
if grep -E 'drawing a stand-in|plain stand-in' "$prefix/log.txt"; then echo "pictures were missing"; exit 1; fi
[ -s "$prefix/menu.json" ]
echo ok
