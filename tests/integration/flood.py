#!/usr/bin/env python3
"""Floods a game server (or its ping service, or the web host) from many loopback addresses while
an honest client keeps trying to get in, and reports how many honest attempts succeeded.

usage: flood.py ATTACK --port P [--seconds S] [--tries N] [--web-port W] [--ping-port Q]

ATTACK is one of
  none        no attack
  idle        --sockets idle connections from --addresses addresses, each renewed when closed
  slow        the same, but each trickles its handshake one byte at a time
  churn       open-and-close as fast as it goes from --addresses addresses (--procs processes)
  bots        clients that log in and then never read (nor send), renewed when dropped
  ping        idle sockets against the ping service (--ping-port); the honest side pings
  web         kept-alive idle HTTP connections against the web host (--web-port); the honest
              side fetches the server list
Attackers use 127.1.x.y; the honest client uses 127.0.0.1. Prints one JSON line:
  {"attack":..., "ok":N, "tries":N, "median_ms":..., "p99_ms":..., "attack_sockets":...}
"""
import argparse
import asyncio
import json
import multiprocessing
import os
import socket
import statistics
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "server"))
from wire_client import answer, frame  # noqa: E402

HONEST = "127.0.0.1"
LOGIN_LIMIT_S = 2.7  # the client gives a server this long to send "a"


def attacker(i):
    return f"127.1.{i // 250}.{i % 250 + 1}"


def read_frame(s, buf, width=4):
    while True:
        if len(buf) >= width:
            n = int.from_bytes(buf[:width], "big")
            if len(buf) >= width + n:
                f, rest = bytes(buf[width:width + n]), buf[width + n:]
                buf[:] = rest
                return f
        chunk = s.recv(65536)
        if not chunk:
            raise EOFError
        buf += chunk


def honest_login(port):
    """Milliseconds from connect to the setup message, or None."""
    t0 = time.monotonic()
    try:
        s = socket.create_connection(("127.0.0.1", port), timeout=LOGIN_LIMIT_S, source_address=(HONEST, 0))
    except OSError:
        return None
    try:
        s.settimeout(max(0.01, LOGIN_LIMIT_S - (time.monotonic() - t0)))
        buf = bytearray()
        s.sendall(frame(b"c", 4))
        ch = read_frame(s, buf)
        s.sendall(frame(answer(ch), 4) + frame(b"s\x08\x03Honest", 4))
        while True:
            s.settimeout(max(0.01, LOGIN_LIMIT_S - (time.monotonic() - t0)))
            f = read_frame(s, buf)
            if f[2:3] == b"a":
                return (time.monotonic() - t0) * 1000
    except (OSError, EOFError, AssertionError):
        return None
    finally:
        s.close()


def honest_ping(port):
    t0 = time.monotonic()
    try:
        s = socket.create_connection(("127.0.0.1", port), timeout=2, source_address=(HONEST, 0))
        s.sendall(frame(b"p", 4))
        f = read_frame(s, bytearray())
        s.close()
        return (time.monotonic() - t0) * 1000 if f[:1] == b"p" else None
    except (OSError, EOFError):
        return None


def honest_web(port):
    t0 = time.monotonic()
    try:
        s = socket.create_connection(("127.0.0.1", port), timeout=5, source_address=(HONEST, 0))
        s.sendall(b"GET /i33628.txt HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
        data = b""
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            data += chunk
        s.close()
        return (time.monotonic() - t0) * 1000 if data.startswith(b"HTTP/1.1 200") else None
    except OSError:
        return None


# --- attackers, on one asyncio loop


async def hold(addr, port, mode, stop, counts):
    """One attacking socket, renewed whenever the server closes it."""
    while not stop.is_set():
        try:
            r, w = await asyncio.wait_for(asyncio.open_connection("127.0.0.1", port, local_addr=(addr, 0)), 5)
        except (OSError, asyncio.TimeoutError):
            await asyncio.sleep(0.05)
            continue
        counts["open"] += 1
        try:
            if mode == "slow":
                # a byte every 200 ms: "c", then nothing that ever completes
                for b in frame(b"c", 4) + frame(b"ABCDEFGH", 4) * 100:
                    w.write(bytes([b]))
                    await w.drain()
                    await asyncio.sleep(0.2)
                    if stop.is_set() or r.at_eof():
                        break
            elif mode == "bots":
                w.write(frame(b"c", 4))
                hdr = await r.readexactly(4)
                ch = await r.readexactly(int.from_bytes(hdr, "big"))
                w.write(frame(answer(ch), 4) + frame(b"s\x08\x01Bot", 4))
                await w.drain()
                # logged in: never read, never send, until dropped
                w.transport.pause_reading()
                while not stop.is_set() and not dropped(w):
                    await asyncio.sleep(0.5)
            elif mode == "web":
                w.write(b"GET /i33628.txt HTTP/1.1\r\nHost: x\r\n\r\n")
                await w.drain()
                await r.read(65536)
                await r.read(1)  # kept alive, idle, until the host closes it
            else:  # idle (and ping: idle against the ping service)
                await r.read(1)
        except (OSError, asyncio.IncompleteReadError, ConnectionError):
            pass
        finally:
            counts["open"] -= 1
            w.close()
        await asyncio.sleep(0.01)


def dropped(w):
    """Whether the server has closed a bot's connection: the kernel sees its FIN even while we do
    not read (the TCP state is no longer ESTABLISHED)."""
    sock = w.transport.get_extra_info("socket")
    try:
        return sock.getsockopt(socket.IPPROTO_TCP, socket.TCP_INFO, 8)[0] != 1
    except (OSError, AttributeError):
        return True


async def attack(mode, port, sockets, addresses, stop, counts):
    tasks = [asyncio.ensure_future(hold(attacker(i % addresses), port, mode, stop, counts)) for i in range(sockets)]
    while not stop.is_set():
        await asyncio.sleep(0.1)
    for t in tasks:
        t.cancel()
    await asyncio.gather(*tasks, return_exceptions=True)


def churn(port, addresses, stop, proc, procs, total):
    n, i = 0, proc
    linger = (1).to_bytes(4, "little") + (0).to_bytes(4, "little")
    while not stop.is_set():
        s = socket.socket()
        s.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, linger)
        try:
            s.bind((attacker(i % addresses), 0))
            s.connect(("127.0.0.1", port))
            n += 1
        except OSError:
            pass
        s.close()
        i += procs
        if n % 1000 == 0:
            with total.get_lock():
                total.value += 1000


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("attack", choices=["none", "idle", "slow", "churn", "bots", "ping", "web"])
    ap.add_argument("--port", type=int, default=0, help="the game server's port")
    ap.add_argument("--ping-port", type=int, default=0)
    ap.add_argument("--web-port", type=int, default=0)
    ap.add_argument("--sockets", type=int, default=64)
    ap.add_argument("--addresses", type=int, default=16)
    ap.add_argument("--procs", type=int, default=3)
    ap.add_argument("--tries", type=int, default=20)
    ap.add_argument("--warmup", type=float, default=2.0, help="seconds of attack before the first try")
    ap.add_argument("--every", type=float, default=0.25, help="seconds between honest tries")
    a = ap.parse_args()

    target = {"ping": a.ping_port, "web": a.web_port}.get(a.attack, a.port)
    probe = {"ping": lambda: honest_ping(a.ping_port), "web": lambda: honest_web(a.web_port)}.get(
        a.attack, lambda: honest_login(a.port))
    stop = threading.Event()
    counts = {"open": 0}
    procs = []
    total = multiprocessing.Value("q", 0)
    churning = multiprocessing.Event()
    if a.attack == "churn":
        procs = [multiprocessing.Process(target=churn, args=(target, a.addresses, churning, k, a.procs, total))
                 for k in range(a.procs)]
        for p in procs:
            p.start()
    elif a.attack != "none":
        def run():
            loop = asyncio.new_event_loop()
            aev = asyncio.Event()

            async def go():
                t = asyncio.ensure_future(attack(a.attack, target, a.sockets, a.addresses, aev, counts))
                while not stop.is_set():
                    await asyncio.sleep(0.1)
                aev.set()
                await t
            loop.run_until_complete(go())
        th = threading.Thread(target=run, daemon=True)
        th.start()

    time.sleep(a.warmup)
    started = time.monotonic()
    times = []
    held = []
    for _ in range(a.tries):
        held.append(counts["open"])
        t = probe()
        times.append(t)
        time.sleep(a.every)
    elapsed = time.monotonic() - started
    stop.set()
    churning.set()
    for p in procs:
        p.join()
    ok = [t for t in times if t is not None]
    ok.sort()
    out = {
        "attack": a.attack, "ok": len(ok), "tries": a.tries,
        "median_ms": round(statistics.median(ok), 1) if ok else None,
        "p99_ms": round(ok[min(len(ok) - 1, int(len(ok) * 0.99))], 1) if ok else None,
        "seconds": round(elapsed, 1),
        "attack_sockets_open": round(statistics.median(held)) if a.attack not in ("none", "churn") else None,
    }
    if a.attack == "churn":
        out["connects_per_s"] = round(total.value / (a.warmup + elapsed))
    print(json.dumps(out), flush=True)


if __name__ == "__main__":
    main()
