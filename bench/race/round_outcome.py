#!/usr/bin/env python3
"""Judges the round a bench's server has just played: prints the server's JSON
line when the client took the round (its outcome "taken": it stayed connected
and answered the PING at the round's end), else prints nothing and writes why
not to FAILURE (the server's last words when it ended before its line).

    round_outcome.py ROUND_JSON SERVER_LOG FAILURE
"""

import json
import sys


def main():
    round_file, server_log, failure_file = sys.argv[1:]
    try:
        line = open(round_file).read().strip().splitlines()[-1]
        why = json.loads(line).get("outcome") or "the server gave no outcome"
    except (OSError, IndexError, ValueError, AttributeError):
        try:
            words = [l.strip() for l in open(server_log) if l.strip() and l.strip() not in ("listening", "joined")]
        except OSError:
            words = []
        why = "the server ended before the round's end" + (": " + words[-1] if words else "")
    if why == "taken":
        print(line)
        return
    with open(failure_file, "w") as failure:
        failure.write(why + "\n")


if __name__ == "__main__":
    main()
