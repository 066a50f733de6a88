#!/usr/bin/env python3
"""One round of the race's server: takes one IRC client on 127.0.0.1, registers
it, lets it into #race, waits for its window to settle, then floods the channel
with PRIVMSG lines from 50 senders, ends the flood with a line that every client
draws as a solid red block, and sends "PING :race-done".

It starts the screen watcher right before the first flood byte and prints one
line of JSON: the CLOCK_MONOTONIC times of the first flood byte, of the client's
PONG, of the first screen poll that showed the last line and of the screen's
last change before it held still for the quiet time (null when they did not
come within the time limit), and the flood's size.

    flood_server.py PORT LINES WATCHER [--settle SECONDS] [--limit SECONDS]
                    [--quiet SECONDS]
"""

import argparse
import json
import random
import socket
import subprocess
import sys
import threading
import time

CHANNEL = "#race"
SENDERS = 50
WORDS = ("the server is back anyone seen this build works for me now lol patch merged thanks ok hmm "
         "release tonight broken again really nice what why").split()


def make_flood(lines):
    """The same bytes every time: about 141 bytes a line, as a busy channel's."""
    rng = random.Random(20240501)
    texts = []
    for _ in range(997):
        length = 10 + rng.randrange(150)
        text = ""
        while len(text) < length:
            text += (" " if text else "") + rng.choice(WORDS)
        texts.append(text)
    prefixes = [":user%d!ident%d@host-%d.example.net PRIVMSG %s :" % (i, i, i * 7919 % 1000, CHANNEL)
                for i in range(SENDERS)]
    body = "".join(prefixes[i % SENDERS] + texts[i % len(texts)] + "\r\n" for i in range(lines))
    # Red on red: a solid block on every client's screen, and the flood's last line.
    last = prefixes[0] + "\x0304,04" + "END" * 20 + "\x03 race over\r\n"
    return (body + last).encode()


class client_lines:
    """Reads the client's lines on a thread, answers its PINGs, notes the PONG."""

    def __init__(self, connection):
        self.connection = connection
        self.lines = []
        self.pong = None
        self.changed = threading.Condition()
        threading.Thread(target=self.read, daemon=True).start()

    def read(self):
        pending = b""
        while True:
            try:
                data = self.connection.recv(65536)
            except OSError:
                data = b""
            if not data:
                with self.changed:
                    self.lines.append(None)
                    self.changed.notify_all()
                return
            pending += data
            while b"\n" in pending:
                raw, pending = pending.split(b"\n", 1)
                line = raw.rstrip(b"\r").decode("latin-1")
                if line.startswith("PING"):
                    self.send("PONG" + line[4:] + "\r\n")
                if line.startswith("PONG") and "race-done" in line and self.pong is None:
                    self.pong = time.monotonic()
                with self.changed:
                    self.lines.append(line)
                    self.changed.notify_all()

    def send(self, text):
        try:
            self.connection.sendall(text.encode("latin-1"))
        except OSError:
            pass

    def wait_for(self, test, limit):
        """The first line (from the start) that passes the test, or None."""
        deadline = time.monotonic() + limit
        seen = 0
        with self.changed:
            while True:
                while seen < len(self.lines):
                    line = self.lines[seen]
                    seen += 1
                    if line is None:
                        return None
                    if test(line):
                        return line
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self.changed.wait(left)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("port", type=int)
    parser.add_argument("lines", type=int)
    parser.add_argument("watcher")
    parser.add_argument("--settle", type=float, default=3.0)
    parser.add_argument("--limit", type=float, default=180.0)
    parser.add_argument("--quiet", type=float, default=2.0)
    options = parser.parse_args()

    flood = make_flood(options.lines)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", options.port))
    listener.listen(1)
    listener.settimeout(options.limit)
    print("listening", flush=True, file=sys.stderr)
    connection, _ = listener.accept()
    connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    client = client_lines(connection)

    nick_line = client.wait_for(lambda l: l.upper().startswith("NICK "), 60)
    if not client.wait_for(lambda l: l.upper().startswith("USER "), 60) or not nick_line:
        sys.exit("the client did not register")
    nick = nick_line.split()[1].lstrip(":")
    client.send(":race.test 001 %s :Welcome to the race\r\n"
                ":race.test 005 %s CASEMAPPING=rfc1459 PREFIX=(ov)@+ CHANTYPES=# :are supported\r\n"
                ":race.test 375 %s :- race.test message of the day\r\n"
                ":race.test 372 %s :- flood ahead\r\n"
                ":race.test 376 %s :End of MOTD\r\n" % ((nick,) * 5))
    if not client.wait_for(lambda l: l.upper().startswith("JOIN ") and CHANNEL in l, 60):
        sys.exit("the client did not join " + CHANNEL)
    names = " ".join(("@" if i % 10 == 0 else "+" if i % 5 == 0 else "") + "user%d" % i for i in range(SENDERS))
    client.send(":%s!race@race.test JOIN :%s\r\n"
                ":race.test 353 %s = %s :%s %s\r\n"
                ":race.test 366 %s %s :End of NAMES list\r\n" % (nick, CHANNEL, nick, CHANNEL, nick, names, nick, CHANNEL))
    time.sleep(options.settle)

    watcher = subprocess.Popen([options.watcher, str(options.limit), str(options.quiet)], stdout=subprocess.PIPE,
                               text=True)
    time.sleep(0.2)  # its first poll, before the first byte
    start = time.monotonic()
    connection.sendall(flood)
    connection.sendall(b"PING :race-done\r\n")
    client.wait_for(lambda l: l.startswith("PONG") and "race-done" in l, options.limit)
    seen = watcher.communicate()[0].split()
    times = [float(t) for t in seen] if len(seen) == 2 else [None, None]
    print(json.dumps({
        "start": start,
        "pong": client.pong,
        "screen": times[0],
        "settled": times[1],
        "lines": options.lines + 1,
        "bytes": len(flood),
    }), flush=True)


if __name__ == "__main__":
    main()
