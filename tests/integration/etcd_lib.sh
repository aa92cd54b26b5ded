# Shared by the etcd_*.test.sh scripts that run one etcd member of their own on loopback.
# usage: source etcd_lib.sh BUILD, then `start_etcd SCHEME [etcd options] -- [curl options]`; it
# sets $client to etcd's client port. `metric` reads a sample from an admin port, `fail` shows
# the logs in $out and ends the test.
build="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="$(mktemp -d)"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; [ -n "${KEEP:-}" ] || rm -rf "$out"; }
trap cleanup EXIT
skip() { echo "SKIPPED: $*"; exit 77; }
command -v etcd >/dev/null && command -v etcdctl >/dev/null || skip "no etcd (the etcd-server and etcd-client packages; scripts/install-deps)"
source "$here/../server_ports.sh"

start_etcd() {
  local scheme="$1" etcd_args=() curl_args=() ok=""
  shift
  while [ $# -gt 0 ] && [ "$1" != -- ]; do etcd_args+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  curl_args=("$@")
  # etcd's ports are its own to bind: picked free here, tried again if taken meanwhile
  for attempt in 1 2 3; do
    read -r client peer < <(python3 -c 'import socket
s=[socket.socket() for _ in range(2)]
[x.bind(("127.0.0.1",0)) for x in s]
print(*[x.getsockname()[1] for x in s])')
    etcd --name a --data-dir "$out/etcd-$attempt" --listen-client-urls "$scheme://127.0.0.1:$client" \
      --advertise-client-urls "$scheme://127.0.0.1:$client" --listen-peer-urls "http://127.0.0.1:$peer" \
      --initial-advertise-peer-urls "http://127.0.0.1:$peer" --initial-cluster "a=http://127.0.0.1:$peer" \
      "${etcd_args[@]}" > "$out/etcd.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 50); do
      curl -sf "${curl_args[@]}" "$scheme://127.0.0.1:$client/health" > /dev/null 2>&1 && { ok=1; break; }
      kill -0 "${pids[-1]}" 2>/dev/null || break
      sleep 0.1
    done
    [ -n "$ok" ] && return 0
  done
  echo "etcd did not start:"
  cat "$out/etcd.log"
  exit 1
}

metric() {  # ADMIN_PORT NAME_AND_LABELS: the sample's value, 0 when absent
  curl -s "http://127.0.0.1:$1/metrics" | awk -v m="$2" '$1 == m { print $2; found = 1 } END { if (!found) print 0 }'
}
fail() { echo "FAIL: $*"; for f in "$out"/*.log; do echo "== $f"; tail -5 "$f"; done; exit 1; }
