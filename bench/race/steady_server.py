#!/usr/bin/env python3
"""The steady phase's server: takes one IRC client on 127.0.0.1, registers it,
lets it into #race, waits for its window to settle, then measures what the
client's side of the machine spends in processor time:

  idle    connected, nothing said, for --idle seconds
  steady  --rate lines a second from a few senders into #race, for --steady seconds

The processes to measure are named in a file that the caller writes once the
client runs (--pids FILE: lines "name pid pid ..."); the server waits for it
after the join. Every 30 seconds of the idle phase the server sends a PING and
expects the PONG, as a server does. It prints one line of JSON: for each phase
its length in seconds and the processor seconds (user + system) of each named
group of processes, and the lines the client saw (PONGs answered).

    steady_server.py PORT --pids FILE [--idle S] [--steady S] [--rate N] [--settle S]
"""

import argparse
import json
import os
import random
import socket
import sys
import threading
import time

CHANNEL = "#race"
SENDERS = 5
WORDS = ("the server is back anyone seen this build works for me now lol patch merged thanks ok hmm "
         "release tonight broken again really nice what why").split()
TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pids):
    """User plus system time of the processes, those that have ended counting 0."""
    total = 0
    for pid in pids:
        try:
            fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        total += int(fields[11]) + int(fields[12])
    return total / TICKS


def read_pids(path, limit):
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        try:
            text = open(path).read()
            if text.endswith("\n"):
                groups = {}
                for line in text.splitlines():
                    words = line.split()
                    if words:
                        groups[words[0]] = [int(p) for p in words[1:]]
                return groups
        except OSError:
            pass
        time.sleep(0.2)
    sys.exit("no processes named in " + path)


class client_lines:
    """Reads the client's lines on a thread, answers its PINGs, counts PONGs."""

    def __init__(self, connection):
        self.connection = connection
        self.lines = []
        self.pongs = 0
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
                with self.changed:
                    if line.startswith("PONG"):
                        self.pongs += 1
                    self.lines.append(line)
                    self.changed.notify_all()

    def send(self, text):
        try:
            self.connection.sendall(text.encode("latin-1"))
        except OSError:
            pass

    def wait_for(self, test, limit):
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


def measure(groups, seconds, during):
    """Runs during(deadline) and returns the processor seconds each group spent."""
    before = {name: cpu_seconds(pids) for name, pids in groups.items()}
    start = time.monotonic()
    during(start + seconds)
    took = time.monotonic() - start
    after = {name: cpu_seconds(pids) for name, pids in groups.items()}
    return {"seconds": round(took, 2), "cpu": {name: round(after[name] - before[name], 3) for name in groups}}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("port", type=int)
    parser.add_argument("--pids", required=True)
    parser.add_argument("--idle", type=float, default=60.0)
    parser.add_argument("--steady", type=float, default=60.0)
    parser.add_argument("--rate", type=float, default=6.0)
    parser.add_argument("--settle", type=float, default=5.0)
    options = parser.parse_args()

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", options.port))
    listener.listen(1)
    listener.settimeout(300)
    print("listening", flush=True, file=sys.stderr)
    connection, _ = listener.accept()
    connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    client = client_lines(connection)

    nick_line = client.wait_for(lambda l: l.upper().startswith("NICK "), 120)
    if not client.wait_for(lambda l: l.upper().startswith("USER "), 120) or not nick_line:
        sys.exit("the client did not register")
    nick = nick_line.split()[1].lstrip(":")
    client.send(":race.test 001 %s :Welcome to the steady phase\r\n"
                ":race.test 005 %s CASEMAPPING=rfc1459 PREFIX=(ov)@+ CHANTYPES=# :are supported\r\n"
                ":race.test 376 %s :End of MOTD\r\n" % ((nick,) * 3))
    if not client.wait_for(lambda l: l.upper().startswith("JOIN ") and CHANNEL in l, 120):
        sys.exit("the client did not join " + CHANNEL)
    names = " ".join("user%d" % i for i in range(50))
    client.send(":%s!race@race.test JOIN :%s\r\n"
                ":race.test 353 %s = %s :%s %s\r\n"
                ":race.test 366 %s %s :End of NAMES list\r\n" % (nick, CHANNEL, nick, CHANNEL, nick, names, nick, CHANNEL))
    print("joined", flush=True, file=sys.stderr)
    groups = read_pids(options.pids, 300)
    time.sleep(options.settle)

    def idle(deadline):
        number = 0
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return
            time.sleep(min(30.0, left))
            if time.monotonic() < deadline - 1:
                number += 1
                client.send("PING :idle-%d\r\n" % number)

    rng = random.Random(20240601)

    def steady(deadline):
        start = time.monotonic()
        sent = 0
        while True:
            due = start + sent / options.rate
            if due >= deadline:
                return
            time.sleep(max(0.0, due - time.monotonic()))
            length = 20 + rng.randrange(100)
            text = ""
            while len(text) < length:
                text += (" " if text else "") + rng.choice(WORDS)
            sender = sent % SENDERS
            client.send(":user%d!ident%d@host-%d.example.net PRIVMSG %s :%s\r\n" % (sender, sender, sender, CHANNEL, text))
            sent += 1

    result = {"idle": measure(groups, options.idle, idle)}
    result["steady"] = measure(groups, options.steady, steady)
    result["steady"]["lines"] = int(options.steady * options.rate)
    client.send("PING :steady-done\r\n")
    client.wait_for(lambda l: l.startswith("PONG") and "steady-done" in l, 30)
    result["pongs"] = client.pongs
    print(json.dumps(result), flush=True)


if __name__ == "__main__":
    main()
