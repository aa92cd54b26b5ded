"""A small protocol client of the game server for the whole-program tests: frames, the challenge
answer, the login and the 2-byte headers after the setup message."""
import socket

# the shared challenge constants: addend 29, start 11, step 7
ADDEND, START, STEP = 29, 11, 7


def frame(payload, width):
    return len(payload).to_bytes(width, "big") + bytes(payload)


def answer(c):
    import zlib
    d = bytes((c[i + 1] + i * ADDEND) & 255 for i in range(len(c) - 1))
    crc = zlib.crc32(d) & 0xFFFFFFFF
    s, out = START, ""
    for k in range(8):
        out += chr(ord("A") + (((crc >> (28 - 4 * k)) & 15) + s) % 26)
        s += STEP
    return out.encode()


class Conn:
    def __init__(self, host, port, timeout=5):
        self.s = socket.create_connection((host, port), timeout=timeout)
        self.buf = b""
        self.width = 4

    def read(self):
        """The next frame; raises EOFError once the server has closed the connection."""
        while True:
            if len(self.buf) >= self.width:
                n = int.from_bytes(self.buf[:self.width], "big")
                if len(self.buf) >= self.width + n:
                    f = self.buf[self.width:self.width + n]
                    self.buf = self.buf[self.width + n:]
                    if n:
                        return f
                    continue
            self.buf += self.receive()

    def receive(self):
        """The next bytes of the stream."""
        chunk = self.s.recv(65536)
        if not chunk:
            raise EOFError("closed by the server")
        return chunk

    def send(self, payload):
        self.s.sendall(frame(payload, self.width))

    def login(self, nick=b"Scripted", skin=3):
        """Handshake up to the setup message "a", which is returned."""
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
