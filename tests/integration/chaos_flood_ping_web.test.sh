#!/usr/bin/env bash
# 600 idle sockets from one address against the ping service, and 1000 kept-alive idle web
# connections from 100 addresses: honest pings and web requests are answered.
# (tests/integration/flood_lib.sh starts the server; tests/integration/flood.py attacks.)
set -euo pipefail
source "$2/tests/integration/flood_lib.sh" "$1" "$2"
run ping ping --sockets 600 --addresses 1
run web web --sockets 1000 --addresses 100 --tries 100 --every 0.02 --warmup 3
finish
