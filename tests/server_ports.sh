# Sourced by the whole-program tests that start wrendal-server with port 0 for its ports: what it
# bound, read from the lines it prints ("web host: http://A:P", "game server: A:P cluster C",
# "ping service: A:P"). Picking a free port in the test and handing it over would race with every
# other program on the machine.

# printed_port FILE WHAT [N]: the port on the N-th (default first) line of FILE that starts
# "WHAT: ", waiting up to 15 s for it; fails, showing FILE, if it never comes.
printed_port() {
  local file="$1" what="$2" nth="${3:-1}" line=""
  for _ in $(seq 150); do
    line="$(grep "^$what: " "$file" 2>/dev/null | sed -n "${nth}p")"
    [ -n "$line" ] && break
    sleep 0.1
  done
  if [ -z "$line" ]; then
    echo "no line $nth \"$what: \" in $file:" >&2
    cat "$file" >&2
    return 1
  fi
  line="${line#*: }"
  line="${line%% *}"
  echo "${line##*:}"
}
