#!/usr/bin/env python3
"""A web copy of the game as the relay sees it: a WebSocket player driven through pipes.

    ws_player.py PORT [--path /play] [--no-protocol]

It opens a WebSocket on 127.0.0.1:PORT with the subprotocol "tarvelo", checks the
relay's handshake answer (the accept key is computed here independently), then:
- every line read from standard input is sent as a line of the game (Shift-JIS, CR LF),
  in binary messages cut at odd places, so lines arrive split and joined;
  the input "PING x" sends a ping instead, "CLOSE" a close frame, "RAW hex" raw bytes;
- every line of the game that arrives is printed as "LINE <text>" (UTF-8), a pong as
  "PONG <payload>", a close frame as "CLOSED <code>", and the end of the connection as
  "GONE".
Standard output is flushed after every line. Exit status 3 when the handshake fails.
"""
import base64
import hashlib
import os
import random
import select
import socket
import struct
import sys

GUID = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11"


def out(text):
    try:
        sys.stdout.write(text + "\n")
        sys.stdout.flush()
    except BrokenPipeError:   # the test has stopped listening
        os._exit(0)


def frame(opcode, payload, fin=True):
    head = bytes([(0x80 if fin else 0) | opcode])
    n = len(payload)
    if n < 126:
        head += bytes([0x80 | n])
    elif n < 65536:
        head += bytes([0x80 | 126]) + struct.pack(">H", n)
    else:
        head += bytes([0x80 | 127]) + struct.pack(">Q", n)
    mask = os.urandom(4)
    body = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
    return head + mask + body


def main():
    port = int(sys.argv[1])
    path = "/play"
    protocol = True
    args = sys.argv[2:]
    while args:
        a = args.pop(0)
        if a == "--path":
            path = args.pop(0)
        elif a == "--no-protocol":
            protocol = False
    sock = socket.create_connection(("127.0.0.1", port))
    key = base64.b64encode(os.urandom(16)).decode()
    request = (
        f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nUpgrade: websocket\r\n"
        f"Connection: keep-alive, Upgrade\r\nSec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n"
    )
    if protocol:
        request += "Sec-WebSocket-Protocol: chat, tarvelo\r\n"
    sock.sendall((request + "\r\n").encode())
    head = b""
    while b"\r\n\r\n" not in head:
        chunk = sock.recv(4096)
        if not chunk:
            out("HANDSHAKE none")
            return 3
        head += chunk
    head, rest = head.split(b"\r\n\r\n", 1)
    lines = head.decode("latin-1").split("\r\n")
    headers = {k.strip().lower(): v.strip() for k, v in (l.split(":", 1) for l in lines[1:])}
    expected = base64.b64encode(hashlib.sha1((key + GUID).encode()).digest()).decode()
    if not lines[0].startswith("HTTP/1.1 101") or headers.get("sec-websocket-accept") != expected:
        out("HANDSHAKE " + lines[0])
        return 3
    if protocol and headers.get("sec-websocket-protocol") != "tarvelo":
        out("HANDSHAKE no subprotocol")
        return 3
    out("OPEN")

    rng = random.Random(7)
    stream = b""     # the line stream received
    buf = rest       # undecoded frame bytes
    commands = b""   # standard input not yet split into lines (read raw: no hidden buffer)
    stdin_open = True
    while True:
        watch = [sock] + ([sys.stdin] if stdin_open else [])
        ready, _, _ = select.select(watch, [], [], 30)
        if not ready:
            continue
        todo = []
        if sys.stdin in ready:
            chunk = os.read(0, 65536)
            if not chunk:
                stdin_open = False
            commands += chunk
            while b"\n" in commands:
                line, commands = commands.split(b"\n", 1)
                todo.append(line.decode("utf-8"))
        for line in todo:
            if line.startswith("PING "):
                sock.sendall(frame(0x9, line[5:].encode()))
            elif line == "CLOSE":
                sock.sendall(frame(0x8, struct.pack(">H", 1000)))
            elif line.startswith("RAW "):
                sock.sendall(bytes.fromhex(line[4:]))
            else:
                data = line.encode("cp932") + b"\r\n\r\n"
                # Cut anywhere: a message may end inside a line or inside a character,
                # and a message may come in several frames.
                at = 0
                while at < len(data):
                    n = rng.randint(1, len(data) - at)
                    piece = data[at:at + n]
                    if n >= 2 and rng.random() < 0.5:
                        cut = n // 2
                        sock.sendall(frame(0x2, piece[:cut], fin=False) + frame(0x0, piece[cut:]))
                    else:
                        sock.sendall(frame(0x2, piece))
                    at += n
        if sock in ready:
            chunk = sock.recv(65536)
            if not chunk:
                out("GONE")
                return 0
            buf += chunk
            while len(buf) >= 2:
                b0, b1 = buf[0], buf[1]
                if b1 & 0x80:
                    out("MASKED")   # a server never masks
                    return 4
                n = b1 & 0x7F
                at = 2
                if n == 126:
                    if len(buf) < 4:
                        break
                    n = struct.unpack(">H", buf[2:4])[0]
                    at = 4
                elif n == 127:
                    if len(buf) < 10:
                        break
                    n = struct.unpack(">Q", buf[2:10])[0]
                    at = 10
                if len(buf) < at + n:
                    break
                payload = buf[at:at + n]
                buf = buf[at + n:]
                op = b0 & 0x0F
                if op == 0x2:
                    stream += payload
                    while b"\r\n" in stream:
                        line, stream = stream.split(b"\r\n", 1)
                        out("LINE " + line.decode("cp932", errors="replace"))
                elif op == 0xA:
                    out("PONG " + payload.decode("latin-1"))
                elif op == 0x8:
                    code = struct.unpack(">H", payload[:2])[0] if len(payload) >= 2 else 0
                    out(f"CLOSED {code}")
                else:
                    out(f"OPCODE {op}")


if __name__ == "__main__":
    sys.exit(main())
