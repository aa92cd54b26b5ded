"""The game's stream over WebSocket, for the whole-program tests: each binary message carries the
next bytes of the same framed stream a TCP client reads and writes (see wire_client.Conn)."""
import asyncio
import os
import sys

import websockets

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "server"))
from wire_client import answer, frame  # noqa: E402


class WsConn:
    def __init__(self, host, port, origin=None, timeout=5):
        self.loop = asyncio.new_event_loop()
        asyncio.set_event_loop(self.loop)  # websockets binds its connection to the current loop
        self.timeout = timeout
        self.ws = self.run(websockets.connect(f"ws://{host}:{port}/", origin=origin, open_timeout=timeout,
                                              max_size=None, ping_interval=None))
        self.buf = b""
        self.width = 4

    def run(self, coro):
        return self.loop.run_until_complete(asyncio.wait_for(coro, self.timeout))

    def read(self):
        """The next frame; raises websockets' ConnectionClosed once the server has closed."""
        while True:
            if len(self.buf) >= self.width:
                n = int.from_bytes(self.buf[:self.width], "big")
                if len(self.buf) >= self.width + n:
                    f = self.buf[self.width:self.width + n]
                    self.buf = self.buf[self.width + n:]
                    if n:
                        return f
                    continue
            m = self.run(self.ws.recv())
            assert isinstance(m, bytes), f"a text message from the server: {m!r}"
            self.buf += m

    def send(self, payload):
        self.run(self.ws.send(frame(payload, self.width)))

    def send_message(self, message):
        """Anything, as one message (bytes: binary, str: text, a list: the fragments of one)."""
        self.run(self.ws.send(message))

    def closed_code(self):
        """The close code the server sent, reading whatever comes before it."""
        try:
            while True:
                self.run(self.ws.recv())
        except websockets.exceptions.ConnectionClosed as e:
            return e.rcvd.code if e.rcvd else None

    def login(self, nick=b"WebPlayer", skin=5):
        self.send(b"c")
        ch = self.read()
        assert len(ch) >= 4, ch
        self.send(answer(ch))
        self.send(b"s\x08" + bytes([skin]) + nick)
        a = self.read()
        assert a[2:3] == b"a", a
        if len(a) > 25 and a[25] >= 7:
            self.width = 2
        return a

    def close(self):
        try:
            self.run(self.ws.close())
        except Exception:
            pass
        self.loop.close()
