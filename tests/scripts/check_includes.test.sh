#!/usr/bin/env bash
# The layering check: the tree as it is passes, and a small tree with one include of each kind that
# breaks the layering fails, naming every one of them (and none of the sound ones beside them). Its
# exceptions let a listed include through, and one no longer needed fails the check.
set -euo pipefail
src_root="$2"
"$src_root/scripts/check-includes" "$src_root/src" >/dev/null

t="$(mktemp -d)"
trap 'rm -rf "$t"' EXIT
mkdir -p "$t"/{app,shell,world,input,render,ui,filter,proto,rules,gpu,host,base,server}
touch "$t/shell/main.h" "$t/shell/layout.h" "$t/world/world_state.h" "$t/render/palette.h" \
      "$t/proto/frame.h" "$t/rules/growth.h" "$t/gpu/display.h" "$t/host/host.h" "$t/base/log.h" \
      "$t/server/arena.h" "$t/ui/dialog.h" "$t/filter/censor.h" "$t/input/steering.h"
# sound: every arrow of the layering once
printf '#include "shell/main.h"\n'                          > "$t/app/run.cpp"
printf '#include "world/world_state.h"\n#include "ui/dialog.h"\n' > "$t/shell/startup.cpp"
printf '#include "filter/censor.h"\n#include "rules/growth.h"\n#include "host/host.h"\n#include <vector>\n' \
                                                            > "$t/world/motion.cpp"
printf '#include "world/world_state.h"\n#include "input/steering.h"\n' > "$t/render/scene.cpp"
printf '#include "render/palette.h"\n#include "world/world_state.h"\n' > "$t/ui/dialog.cpp"
printf '#include "shell/main.h"\n'                          > "$t/world/frame.cpp"       # listed below
printf '#include "gpu/display.h"\n#include "base/log.h"\n#include <SDL.h>\n' > "$t/host/sdl_host.cpp"
printf '#include "proto/frame.h"\n#include "rules/growth.h"\n#include "base/log.h"\n#include "filter/censor.h"\n#include <asio.hpp>\n' \
                                                            > "$t/server/views.cpp"
printf '  #  include "growth.h"\n#include <cmath>\n'           > "$t/rules/growth.cpp"
printf '#include "rules/growth.h"\n'                      > "$t/proto/wire.cpp"
# broken, one of each kind
printf '#include "host/host.h"\n'                          > "$t/gpu/display.cpp"       # gpu above host
printf '#include "world/world_state.h"\n'                  > "$t/proto/frame.cpp"       # proto into the game
printf '#include "shell/layout.h"\n'                       > "$t/render/palette.cpp"    # past shell/main.h
printf '#include "shell/main.h"\n'                         > "$t/render/render_state.h" # a header, listed or not
printf '#include "render/palette.h"\n'                     > "$t/server/bots.cpp"       # server into the client
printf '#include "host/host.h"\n#include <SDL.h>\n'          > "$t/server/web_host.cpp"   # server needs no client
printf '#include "world/world_state.h"\n'                  > "$t/filter/text_case.cpp"  # the server's filter into the game
printf '#include "shell/main.h"\n'                         > "$t/world/camera.cpp"      # a component into shell/
printf '#include <cairo.h>\n'                              >> "$t/world/camera.cpp"     # platform past host/
printf '#include <zlib.h>\n'                               > "$t/rules/food.cpp"        # beyond the standard library
printf '#include "proto/frame.h"\n'                       >> "$t/rules/food.cpp"       # rules below proto
printf '#include "app/app.h"\n'                            > "$t/ui/login.cpp"          # upwards
printf '#include "nowhere/x.h"\n'                          > "$t/base/log.cpp"          # not under src/
printf '#include "world/world_state.h"\n'                  > "$t/input/touch.cpp"       # beside it
printf '#include "render/palette.h"\n'                     > "$t/world/food.cpp"        # upwards
printf '#include "rules/growth.h"\n'                       > "$t/world/stale.cpp"       # listed, no longer needed
export CHECK_INCLUDES_EXCEPTIONS="world/frame.cpp:shell/main.h render/render_state.h:shell/main.h world/stale.cpp:shell/main.h world/gone.cpp:shell/main.h"

if "$src_root/scripts/check-includes" "$t" 2>"$t/out.txt"; then
  echo "the broken tree passed"; exit 1
fi
cat "$t/out.txt"
for f in gpu/display.cpp:1 proto/frame.cpp:1 render/palette.cpp:1 render/render_state.h:1 server/bots.cpp:1 \
         world/camera.cpp:1 world/camera.cpp:2 rules/food.cpp:1 rules/food.cpp:2 ui/login.cpp:1 base/log.cpp:1 \
         input/touch.cpp:1 world/food.cpp:1 world/stale.cpp server/web_host.cpp:1 server/web_host.cpp:2 \
         filter/text_case.cpp:1; do
  grep -q "^$f: " "$t/out.txt" || { echo "not reported: $f"; exit 1; }
done
reported=$(grep -c '^[a-z]*/[a-z_]*\.\(h\|cpp\):' "$t/out.txt")
[ "$reported" -eq 17 ] || { echo "expected 17 complaints, got $reported"; exit 1; }
