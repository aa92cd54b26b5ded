#!/usr/bin/env bash
# Idle sockets renewed as they are closed (64 from 16 addresses, 3000 from 200) and trickled
# handshakes: honest logins get in.
# (tests/integration/flood_lib.sh starts the server; tests/integration/flood.py attacks.)
set -euo pipefail
source "$2/tests/integration/flood_lib.sh" "$1" "$2"
run none none --warmup 0
run idle64 idle --sockets 64 --addresses 16
run idle3000 idle --sockets 3000 --addresses 200 --warmup 4
run slow slow --sockets 64 --addresses 16
finish
