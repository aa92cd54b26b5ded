#!/usr/bin/env bash
# The fleet's list in an etcd that speaks only TLS and wants a client certificate, with a CA the
# test makes itself (openssl). With the config's CA, certificate and key, a game host is listed
# and a web host reads the list; one that trusts another CA, or brings no certificate of its own,
# is refused with a clear line and never listed; an untrusted etcd is counted under "tls", not
# taken for one that is away. Skipped where etcd or openssl is missing.
set -euo pipefail
source "$(dirname "$0")/etcd_lib.sh" "$1"
command -v openssl >/dev/null || skip "no openssl"

# a CA of our own, etcd's certificate for 127.0.0.1, a client's, and a second CA nobody uses
pki="$out/pki"
mkdir -p "$pki"
ca() { openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=$1" -keyout "$pki/$1.key" -out "$pki/$1.crt" 2>/dev/null; }
signed() {  # NAME CN EXTENSIONS
  openssl req -newkey rsa:2048 -nodes -subj "/CN=$2" -keyout "$pki/$1.key" -out "$pki/$1.csr" 2>/dev/null
  printf '%s\n' "$3" > "$pki/$1.ext"
  openssl x509 -req -in "$pki/$1.csr" -CA "$pki/test-ca.crt" -CAkey "$pki/test-ca.key" -CAcreateserial -days 2 \
    -extfile "$pki/$1.ext" -out "$pki/$1.crt" 2>/dev/null
}
ca test-ca
ca other-ca
signed etcd etcd "subjectAltName=IP:127.0.0.1
extendedKeyUsage=serverAuth,clientAuth"
signed game game "extendedKeyUsage=clientAuth"

start_etcd https --cert-file "$pki/etcd.crt" --key-file "$pki/etcd.key" --trusted-ca-file "$pki/test-ca.crt" \
  --client-cert-auth -- --cacert "$pki/test-ca.crt" --cert "$pki/game.crt" --key "$pki/game.key"
keys() {
  ETCDCTL_API=3 etcdctl --endpoints "https://127.0.0.1:$client" --cacert "$pki/test-ca.crt" --cert "$pki/game.crt" \
    --key "$pki/game.key" get --prefix /wrendal/servers/ --keys-only | grep . || true
}

config() {  # NAME CA [CERT KEY]
  printf '{"etcd-ca": "%s", "etcd-cert": "%s", "etcd-key": "%s"}\n' "$pki/$2.crt" "${3:+$pki/$3.crt}" \
    "${3:+$pki/$3.key}" > "$out/$1.json"
}
config good test-ca game
config wrong-ca other-ca game
config no-cert test-ca
registry="etcd://127.0.0.1:$client"

"$build/wrendal-server" --role web --web-port 0 --registry "$registry" --config "$out/good.json" \
  --log-format json --log "$out/web.log" > "$out/web.out" 2>&1 &
pids+=($!)
web_admin="$(printed_port "$out/web.out" admin)"
game() {  # NAME: a game host of one server with the config NAME.json, beating every 200 ms
  "$build/wrendal-server" --role game --clusters 1 --servers-per-cluster 1 --game-port 0 --ping-port 0 --bots 0 \
    --registry "$registry" --heartbeat-ms 200 --config "$out/$1.json" --log-format json --log "$out/$1.log" \
    > "$out/$1.out" 2>&1 &
  pids+=($!)
  printed_port "$out/$1.out" "game server" > /dev/null || exit 1
}
for g in good wrong-ca no-cert; do game "$g"; done
good_port="$(printed_port "$out/good.out" "game server")"
sleep 2


[ "$(keys)" = "/wrendal/servers/127.0.0.1/$good_port" ] || fail "etcd holds [$(keys)], not the good server's key alone"
grep -q '"event":"registered"' "$out/good.log" || fail "the server with the right CA and certificate was not registered"
[ "$(metric "$web_admin" wrendal_registry_servers)" = 1 ] || fail "the web host did not read the list over TLS"
grep '"event":"register_failed"' "$out/wrong-ca.log" | grep -q '"status":495' || fail "another CA: not refused as a TLS failure"
grep -q 'etcd unreachable' "$out/wrong-ca.log" && fail "an untrusted certificate was taken for an unreachable etcd"
admin="$(printed_port "$out/wrong-ca.out" admin)"
[ "$(metric "$admin" 'wrendal_registration_failures_total{cause="tls"}')" != 0 ] || fail "another CA: not counted under tls"
# over TLS 1.3 etcd's refusal of a missing certificate only shows as a dropped connection: the
# line says that it may be one
grep '"event":"register_failed"' "$out/no-cert.log" | grep -q 'refused our certificate' \
  || fail "no client certificate: the line does not name it"
[ "$(keys | wc -l)" = 1 ] || fail "a refused server was listed"
echo "etcd over TLS: listed with the test's CA and certificate; another CA and no client certificate refused"
