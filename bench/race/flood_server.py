#!/usr/bin/env python3
"""One round of the race's server: takes one IRC client on 127.0.0.1, registers
it, lets it into #race, waits for its window to settle, then floods the channel
with PRIVMSG lines from 50 senders, ends the flood with a line that every client
draws as a solid red block, and sends "PING :race-done".

It starts the screen watcher right before the first flood byte and prints one
line of JSON: the CLOCK_MONOTONIC times of the first flood byte, of the client's
PONG, of the first screen poll that showed the last line and of the screen's
last change before it held still for the quiet time (null when they did not
come within the time limit), the flood's size, and whether the client took
the flood: "taken" once it answered the PING after it, else what happened.

    flood_server.py PORT LINES WATCHER [--settle SECONDS] [--limit SECONDS]
                    [--quiet SECONDS]
"""

import argparse
import json
import random
import subprocess
import time

from irc_peer import CHANNEL, WORDS, accept_one, client_lines, register_and_join

SENDERS = 50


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
    client = client_lines(accept_one(options.port, options.limit))
    names = " ".join(("@" if i % 10 == 0 else "+" if i % 5 == 0 else "") + "user%d" % i for i in range(SENDERS))
    register_and_join(client, "Welcome to the race", (("375", "- race.test message of the day"), ("372", "- flood ahead")),
                      names, 60)
    time.sleep(options.settle)

    watcher = subprocess.Popen([options.watcher, str(options.limit), str(options.quiet)], stdout=subprocess.PIPE,
                               text=True)
    time.sleep(0.2)  # its first poll, before the first byte
    start = time.monotonic()
    client.connection.sendall(flood)
    client.connection.sendall(b"PING :race-done\r\n")
    outcome = client.outcome("race-done", options.limit, "the flood")
    seen = watcher.communicate()[0].split()
    times = [float(t) for t in seen] if len(seen) == 2 else [None, None]
    print(json.dumps({
        "start": start,
        "pong": client.first_pong("race-done"),
        "screen": times[0],
        "settled": times[1],
        "lines": options.lines + 1,
        "bytes": len(flood),
        "outcome": outcome,
    }), flush=True)


if __name__ == "__main__":
    main()
