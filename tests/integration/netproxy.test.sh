#!/usr/bin/env bash
# The delaying proxy against a small echo server of the test's own: bytes come back whole and in
# order, late by about the two delays; a lossy link stalls now and then; each cut does what it
# says; nonsense on the control port gets an error line and the proxy goes on.
set -euo pipefail
build="$1"
out="$(mktemp -d)"
proxy_pid=""
cleanup() { [ -n "$proxy_pid" ] && kill "$proxy_pid" 2>/dev/null || true; rm -rf "$out"; }
trap cleanup EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"

python3 - "$build" "$out" <<'PY'
import os, random, socket, subprocess, sys, threading, time
build, out = sys.argv[1], sys.argv[2]

# the echo server: every connection gets back what it sent
echo = socket.socket()
echo.bind(("127.0.0.1", 0))
echo.listen(16)
def serve():
    while True:
        c, _ = echo.accept()
        def one(c=c):
            try:
                while (b := c.recv(65536)):
                    c.sendall(b)
                c.shutdown(socket.SHUT_WR)
            except OSError:
                pass
        threading.Thread(target=one, daemon=True).start()
threading.Thread(target=serve, daemon=True).start()

def start(*args, target=echo.getsockname()[1]):
    p = subprocess.Popen([f"{build}/wrendal-netproxy", "--route", f"127.0.0.1:0=127.0.0.1:{target}",
                          "--seed", "3", "--log", f"{out}/proxy.log", *args], stdout=subprocess.PIPE, text=True)
    ports = {}
    while len(ports) < 2:
        line = p.stdout.readline()
        assert line, "the proxy printed no ports"
        what, rest = line.split(": ", 1)
        ports[what] = int(rest.split()[0].rsplit(":", 1)[1])
    return p, ports["proxy"], ports["control"]

def control(port, line):
    with socket.create_connection(("127.0.0.1", port), timeout=5) as c:
        c.sendall(line.encode() + b"\n")
        return c.makefile().readline().strip()

def conn(port):
    s = socket.create_connection(("127.0.0.1", port), timeout=5)
    s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    return s

def recv_exactly(s, n):
    got = b""
    while len(got) < n:
        b = s.recv(n - len(got))
        assert b, f"closed after {len(got)} of {n} bytes"
        got += b
    return got

# 1. order and delay: 40 numbered chunks of random sizes, sent at random moments, come back whole
p, port, ctl = start("--delay", "60", "--jitter", "30")
try:
    s = conn(port)
    rng = random.Random(5)
    sent = b"".join(b"%05d:" % i + bytes(rng.randrange(97, 123) for _ in range(rng.randrange(1, 3000))) for i in range(40))
    at = 0
    rtts = []
    while at < len(sent):
        n = rng.randrange(1, 4000)
        t = time.monotonic()
        s.sendall(sent[at:at + n])
        recv_exactly_start = recv_exactly(s, min(n, len(sent) - at))
        rtts.append(time.monotonic() - t)
        assert recv_exactly_start == sent[at:at + n], f"bytes out of order at {at}"
        at += n
    # the two ways are each late by 60 +- 30 ms: never less than 60 ms round trip
    assert min(rtts) >= 0.055, f"round trip of {min(rtts) * 1000:.0f} ms through a 60 +- 30 ms link"
    s.close()
    assert control(ctl, "stats").startswith("ok "), "stats"

    # 2. bad input on the control port: an error line each, and the proxy lives on
    for bad in ["", "cut", "cut everything", "set delay", "set delay -5", "set delay nan", "set loss 101",
                "set colour 3", "heal now", "\x00\xff\xfe", "x" * 900]:
        r = control(ctl, bad)
        assert r.startswith("error"), (bad, r)
    with socket.create_connection(("127.0.0.1", ctl), timeout=5) as c:  # a line with no end, far too long
        c.sendall(b"y" * 100000)
    assert control(ctl, "set delay 0 jitter 0") == "ok"
    s = conn(port)
    s.sendall(b"still here")
    assert recv_exactly(s, 10) == b"still here"

    # 3. stall: nothing moves until the heal, then all of it arrives in order
    assert control(ctl, "cut stall") == "ok cut stall"
    s.sendall(b"held back")
    s.settimeout(1.0)
    try:
        got = s.recv(100)
        sys.exit(f"a stalled link passed {got!r}")
    except socket.timeout:
        pass
    late = conn(port)  # a newcomer is taken and hears nothing
    late.sendall(b"newcomer")
    late.settimeout(0.5)
    try:
        sys.exit(f"a stalled link passed {late.recv(100)!r}")
    except socket.timeout:
        pass
    assert control(ctl, "heal") == "ok healed"
    s.settimeout(5)
    late.settimeout(5)
    assert recv_exactly(s, 9) == b"held back"
    assert recv_exactly(late, 8) == b"newcomer"

    # 4. cuts: reset resets, close closes in order, refuse refuses new connects; heal opens again
    assert control(ctl, "cut reset") == "ok cut reset"
    try:
        b = s.recv(100)
        assert b == b"", b
        sys.exit("a reset link closed in order")
    except ConnectionResetError:
        pass
    try:
        sys.exit(f"a new connection lived through a reset cut: {conn(port).recv(10)!r}")
    except ConnectionResetError:
        pass  # at the connect or at the first read, as the race goes
    control(ctl, "heal")
    s = conn(port)
    s.sendall(b"a")
    assert recv_exactly(s, 1) == b"a"
    assert control(ctl, "cut close") == "ok cut close"
    assert s.recv(10) == b"", "a closed link still open"
    control(ctl, "heal")
    assert control(ctl, "cut refuse") == "ok cut refuse"
    try:
        conn(port)
        sys.exit("a refusing link took a connection")
    except ConnectionRefusedError:
        pass
    control(ctl, "heal")
    s = conn(port)  # the same port as before
    s.sendall(b"back")
    assert recv_exactly(s, 4) == b"back"
    assert p.poll() is None, "the proxy died"
finally:
    p.terminate()
    p.wait(5)

# 5. loss: with one chunk in ten lost, some round trips take a stall (200 ms + 2 x delay) longer
p, port, ctl = start("--delay", "10", "--loss", "10")
try:
    s = conn(port)
    rtts = []
    for i in range(60):
        t = time.monotonic()
        s.sendall(b"%03d" % i)
        assert recv_exactly(s, 3) == b"%03d" % i
        rtts.append(time.monotonic() - t)
    stalled = sum(r >= 0.2 for r in rtts)
    assert stalled >= 2, f"only {stalled} of 60 round trips stalled at 10 % loss"
    assert sorted(rtts)[len(rtts) // 2] < 0.2, "most round trips stalled"
    stats = control(ctl, "stats")
    assert "stalls=" in stats and int(stats.split("stalls=")[1].split()[0]) >= 2, stats
finally:
    p.terminate()
    p.wait(5)

# 6. a target that is not there: each connection is reset, and the proxy lives on
gone = socket.socket()
gone.bind(("127.0.0.1", 0))
gone_port = gone.getsockname()[1]
gone.close()
p, port, ctl = start(target=gone_port)
try:
    for _ in range(3):
        try:
            s = conn(port)
            s.settimeout(5)
            assert s.recv(10) == b"", "bytes from nowhere"
        except ConnectionResetError:
            pass
    assert control(ctl, "stats").startswith("ok "), "the proxy stopped answering"
    assert "cannot reach" in open(f"{out}/proxy.log").read()
finally:
    p.terminate()
    p.wait(5)
print("ok")
PY
