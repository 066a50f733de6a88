"""The server's side of a bench's single IRC client, shared by the race's and
the steady phase's servers: the listening socket, a reader of the client's
lines that answers its PINGs and notes its PONGs, and the registration and
join of #race."""

import socket
import sys
import threading
import time

CHANNEL = "#race"
SERVER = "race.test"
WORDS = ("the server is back anyone seen this build works for me now lol patch merged thanks ok hmm "
         "release tonight broken again really nice what why").split()


def accept_one(port, limit):
    """Listens on 127.0.0.1, says "listening" on stderr, and takes one client."""
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(1)
    listener.settimeout(limit)
    print("listening", flush=True, file=sys.stderr)
    connection, _ = listener.accept()
    connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    return connection


def pong_for(ping):
    """A server's answer to a client's PING: its name, then the client's token
    as the last parameter. A client that measures its lag (HexChat's "PING
    LAG...") takes only this form as the answer."""
    words = ping.split(" ", 1)
    token = words[1] if len(words) > 1 else ""
    token = token[1:] if token.startswith(":") else token.split(" ")[0]
    return ":%s PONG %s :%s\r\n" % (SERVER, SERVER, token)


class client_lines:
    """Reads the client's lines on a thread, answers its PINGs and notes when
    each PONG came (pong_times: (CLOCK_MONOTONIC time, line))."""

    def __init__(self, connection):
        self.connection = connection
        self.lines = []
        self.pong_times = []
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
                if line.split(" ", 1)[0].upper() == "PING":
                    self.send(pong_for(line))
                with self.changed:
                    if line.startswith("PONG"):
                        self.pong_times.append((time.monotonic(), line))
                    self.lines.append(line)
                    self.changed.notify_all()

    def first_pong(self, word):
        """When the first PONG that carries the word came, or None."""
        with self.changed:
            return next((at for at, line in self.pong_times if word in line), None)

    def outcome(self, word, limit, during):
        """How the round ended, once "PING :word" went out after it: "taken"
        when the client answered within the limit on the connection it came
        on, else what happened instead."""
        if self.wait_for(lambda l: l.startswith("PONG") and word in l, limit):
            return "taken"
        with self.changed:
            if None in self.lines:
                return "the client closed the connection during " + during
        return "no answer to the PING after %s within %g s" % (during, limit)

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


def register_and_join(client, welcome, motd, names, limit):
    """Welcomes the client (the MOTD's lines in between), waits for its JOIN of
    #race and lets it in with the names given; returns its nick. Exits the
    bench when the client does not get that far within the limit."""
    nick_line = client.wait_for(lambda l: l.upper().startswith("NICK "), limit)
    if not client.wait_for(lambda l: l.upper().startswith("USER "), limit) or not nick_line:
        sys.exit("the client did not register")
    nick = nick_line.split()[1].lstrip(":")
    text = ":race.test 001 %s :%s\r\n" % (nick, welcome)
    text += ":race.test 005 %s CASEMAPPING=rfc1459 PREFIX=(ov)@+ CHANTYPES=# :are supported\r\n" % nick
    text += "".join(":race.test %s %s :%s\r\n" % (number, nick, line) for number, line in motd)
    text += ":race.test 376 %s :End of MOTD\r\n" % nick
    client.send(text)
    if not client.wait_for(lambda l: l.upper().startswith("JOIN ") and CHANNEL in l, limit):
        sys.exit("the client did not join " + CHANNEL)
    client.send(":%s!race@race.test JOIN :%s\r\n"
                ":race.test 353 %s = %s :%s %s\r\n"
                ":race.test 366 %s %s :End of NAMES list\r\n" % (nick, CHANNEL, nick, CHANNEL, nick, names, nick, CHANNEL))
    return nick
