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
group of processes, the PONGs the client answered, and whether it took the
round: "taken" when it answered the PING after the steady phase on its first
connection, else what happened.

    steady_server.py PORT --pids FILE [--idle S] [--steady S] [--rate N] [--settle S]
"""

import argparse
import json
import os
import random
import sys
import time

from irc_peer import CHANNEL, WORDS, accept_one, client_lines, register_and_join

SENDERS = 5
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

    client = client_lines(accept_one(options.port, 300))
    register_and_join(client, "Welcome to the steady phase", (), " ".join("user%d" % i for i in range(50)), 120)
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
    # A client that lost its connection on the way took less than the phase: no figure.
    result["outcome"] = client.outcome("steady-done", 30, "the idle and steady phases")
    result["pongs"] = len(client.pong_times)
    print(json.dumps(result), flush=True)


if __name__ == "__main__":
    main()
