#!/usr/bin/env bash
# A connect-and-close loop from 50 addresses, and 320 clients from 40 addresses that log in and
# never read: honest logins get in.
# (tests/integration/flood_lib.sh starts the server; tests/integration/flood.py attacks.)
set -euo pipefail
source "$2/tests/integration/flood_lib.sh" "$1" "$2"
run churn churn --addresses 50 --procs 3
run bots bots --sockets 320 --addresses 40 --warmup 4 --every 0.5
finish
