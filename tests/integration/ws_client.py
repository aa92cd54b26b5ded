"""The game's stream over WebSocket, for the whole-program tests: each binary message carries the
next bytes of the same framed stream a TCP client reads and writes (wire_client.Conn)."""
import asyncio
import os
import sys

import websockets

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "server"))
from wire_client import Conn, frame  # noqa: E402


class WsConn(Conn):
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

    def receive(self):
        """The next message's bytes; raises websockets' ConnectionClosed once the server has closed."""
        m = self.run(self.ws.recv())
        assert isinstance(m, bytes), f"a text message from the server: {m!r}"
        return m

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

    def close(self):
        try:
            self.run(self.ws.close())
        except Exception:
            pass
        self.loop.close()
