#!/usr/bin/env bash
# The fleet's list in an etcd with its users and roles on: a root user, a role per game host that
# may write only under its own address's keys, and a web host that may only read the list. The
# right user is listed; a wrong password gets a clear line, is counted as a bad login and is not
# tried again at every beat; a user writing outside its prefix is refused as such, not taken for an
# etcd that is away. No password reaches a log. Skipped where etcd is not installed.
set -euo pipefail
source "$(dirname "$0")/etcd_lib.sh" "$1"

# etcd's ports are its own to bind: picked free here, tried again if taken meanwhile
start_etcd http

ctl() { ETCDCTL_API=3 etcdctl --endpoints "127.0.0.1:$client" "$@"; }
prefix=/wrendal/servers/
ctl user add root:root-secret-1 > /dev/null
ctl user grant-role root root > /dev/null
ctl role add game-a > /dev/null
ctl role grant-permission game-a --prefix=true readwrite "${prefix}127.0.0.1/" > /dev/null
ctl user add game-a:game-secret-2 > /dev/null
ctl user grant-role game-a game-a > /dev/null
ctl role add list-reader > /dev/null
ctl role grant-permission list-reader --prefix=true read "$prefix" > /dev/null
ctl user add web:web-secret-3 > /dev/null
ctl user grant-role web list-reader > /dev/null
ctl auth enable > /dev/null 2>&1
root() { ctl --user root:root-secret-1 "$@"; }

config() { printf '{"etcd-user": "%s", "etcd-password": "%s"}\n' "$1" "$2" > "$out/$3.json"; }
config web web-secret-3 web
config game-a game-secret-2 good
config game-a not-the-password bad
registry="etcd://127.0.0.1:$client"

"$build/wrendal-server" --role web --web-port 0 --registry "$registry" --config "$out/web.json" \
  --log-format json --log "$out/web.log" > "$out/web.out" 2>&1 &
pids+=($!)
web_admin="$(printed_port "$out/web.out" admin)"
game() {  # NAME [options]: a game host of one server, beating every 200 ms
  local name="$1"; shift
  "$build/wrendal-server" --role game --clusters 1 --servers-per-cluster 1 --game-port 0 --ping-port 0 --bots 0 \
    --registry "$registry" --heartbeat-ms 200 --log-format json --log "$out/$name.log" "$@" > "$out/$name.out" 2>&1 &
  pids+=($!)
  printed_port "$out/$name.out" "game server" > /dev/null || exit 1
}
game good --config "$out/good.json"
good_port="$(printed_port "$out/good.out" "game server")"
game bad --config "$out/bad.json"
# the right user, but an address its role does not cover
game foreign --config "$out/good.json" --advertise 10.9.9.9
sleep 3


# the right user: in etcd under its key, and in the web host's list
keys="$(root get --prefix "$prefix" --keys-only | grep . || true)"
[ "$keys" = "${prefix}127.0.0.1/$good_port" ] || fail "etcd holds [$keys], not the good server's key alone"
grep -q '"event":"registered"' "$out/good.log" || fail "the good server never logged its registration"
[ "$(metric "$web_admin" wrendal_registry_servers)" = 1 ] || fail "the web host does not list the good server"

# a wrong password: said plainly, counted as such, and not tried at every beat
grep -q '"event":"etcd_login_refused".*"level":"error"\|"level":"error".*"event":"etcd_login_refused"' "$out/bad.log" \
  || fail "no error line for the refused login"
grep '"event":"register_failed"' "$out/bad.log" | grep -q '"status":401' || fail "the refused login was not reported as one"
grep -q 'etcd unreachable' "$out/bad.log" && fail "a refused login was taken for an unreachable etcd"
bad_admin="$(printed_port "$out/bad.out" admin)"
bad_logins="$(metric "$bad_admin" 'wrendal_registration_failures_total{cause="bad_login"}')"
[ "$bad_logins" != 0 ] || fail "the refused login is not counted under its cause"
[ "$(metric "$bad_admin" 'wrendal_registration_failures_total{cause="unreachable"}')" = 0 ] \
  || fail "a refused login was counted as unreachable"
# beats every 200 ms for about 3 s would be 15 tries: a refusal is asked again only after a pause
logins="$(grep -c '"event":"etcd_login_refused"' "$out/bad.log")"
[ "$logins" -le 2 ] || fail "the refused login was tried $logins times in 3 s"
[ "${bad_logins%.*}" -le 2 ] || fail "$bad_logins refused beats in 3 s: retried hot"

# outside its prefix: refused by its role, and counted so
grep '"event":"register_failed"' "$out/foreign.log" | grep -q '"status":403' || fail "a write outside the role's prefix was not refused as such"
foreign_admin="$(printed_port "$out/foreign.out" admin)"
refused="$(metric "$foreign_admin" 'wrendal_registration_failures_total{cause="not_allowed"}')"
[ "$refused" != 0 ] || fail "the refused write is not counted under its cause"
[ "${refused%.*}" -le 2 ] || fail "$refused refused writes in 3 s: retried hot"
root get --prefix "${prefix}10.9.9.9" --keys-only | grep -q . && fail "a key outside the role's prefix was written"

# no secret in any log or output
if grep -l -e root-secret-1 -e game-secret-2 -e web-secret-3 -e not-the-password "$out"/*.log "$out"/*.out; then
  fail "a password reached a log"
fi
echo "etcd users and roles: the right user listed, a bad login refused ($logins logins, $bad_logins beats in 3 s), a foreign key refused"
