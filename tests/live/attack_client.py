# SPDX-License-Identifier: MIT
"""What every family of the live_attack tests shares: a client that speaks HTTP over a bare
socket, sending what it is given and reading the answers off the wire as they come, and the
program a family's class starts, which must end cleanly at the class's end, whatever the class
sent it. Each family is a file of its own, live_attack_<family>_test.py, whose class starts a
program of its own, so that a family runs alone (CTest runs one test per family, the load and
the idle flood with nothing else running, as only they measure times)."""
import json
import os
import select
import socket
import tempfile
import time
import unittest

from live_page_test import port_of, start_program, stop_program

LIMIT = 64 * 1024
EVENT_CAP = 50000


class Client:
    """A connection that reads HTTP answers off the wire as they come, keeping what follows one."""

    def __init__(self, port, host="127.0.0.1", receive_buffer=None):
        self.sock = socket.socket(socket.AF_INET6 if ":" in host else socket.AF_INET)
        if receive_buffer:
            self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, receive_buffer)
        self.sock.settimeout(10)
        self.sock.connect((host, port))
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.leftover = b""

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    def fileno(self):
        return self.sock.fileno()

    def close(self):
        self.sock.close()

    def send(self, data):
        return self.sock.send(data)

    def sendall(self, data):
        self.sock.sendall(data)

    def receive(self, deadline):
        """What comes next by `deadline` (time.monotonic()); b"" once closed or nothing came."""
        if self.leftover:
            data, self.leftover = self.leftover, b""
            return data
        remaining = deadline - time.monotonic()
        if remaining <= 0 or not select.select([self.sock], [], [], remaining)[0]:
            return b""
        try:
            return self.sock.recv(65536)
        except OSError:
            return b""

    def read_head(self, deadline):
        """An answer's head: (status, lower-cased headers), keeping what follows it; None if
        closed or late. A HEAD's answer is this alone."""
        data = b""
        while b"\r\n\r\n" not in data:
            chunk = self.receive(deadline)
            if not chunk:
                return None
            data += chunk
        head, _, self.leftover = data.partition(b"\r\n\r\n")
        lines = head.decode("latin-1").split("\r\n")
        headers = {}
        for line in lines[1:]:
            name, _, value = line.partition(":")
            headers.setdefault(name.strip().lower(), []).append(value.strip())
        return int(lines[0].split()[1]), headers

    def read_answer(self, deadline):
        """One answer: (status, lower-cased headers, body), or None if closed or late."""
        head = self.read_head(deadline)
        if head is None:
            return None
        status, headers = head
        body, self.leftover = self.leftover, b""
        length = int(headers.get("content-length", ["0"])[0])
        while len(body) < length:
            chunk = self.receive(deadline)
            if not chunk:
                return None
            body += chunk
        self.leftover = body[length:]
        return status, headers, body[:length]


def connect(port, host="127.0.0.1", receive_buffer=None):
    return Client(port, host, receive_buffer)


def request_bytes(method, path, port, body=None, headers=None, host=None):
    fields = {"Host": f"127.0.0.1:{port}" if host is None else host or None}  # "": no Host
    if body is not None:
        fields["Content-Type"] = "application/json"
        fields["Content-Length"] = str(len(body))
    fields.update(headers or {})
    text = f"{method} {path} HTTP/1.1\r\n" + "".join(f"{k}: {v}\r\n" for k, v in fields.items() if v is not None)
    return text.encode() + b"\r\n" + (body.encode() if isinstance(body, str) else body or b"")


def exchange(port, raw, seconds=10):
    """Sends `raw` on a new connection; (status, headers, body as JSON or bytes, seconds taken)."""
    began = time.monotonic()
    with connect(port) as sock:
        sock.sendall(raw)
        answer = sock.read_answer(began + seconds)
    if answer is None:
        return None, {}, None, time.monotonic() - began
    status, headers, body = answer
    try:
        body = json.loads(body)
    except ValueError:
        pass
    return status, headers, body, time.monotonic() - began


def call(port, method, path, body=None, **options):
    return exchange(port, request_bytes(method, path, port, body, **options))


def answers_until_closed(port, raw, seconds=5):
    """Sends `raw` on a new connection and reads every answer until the server closes it: the
    answers (status, headers, body) and whether it closed within `seconds`."""
    answers = []
    deadline = time.monotonic() + seconds
    with connect(port) as sock:
        try:
            sock.sendall(raw)
        except ConnectionError:
            pass  # refused before all of it was taken
        while True:
            answer = sock.read_answer(deadline)
            if answer is None:
                return answers, time.monotonic() < deadline
            answers.append(answer)


def json_error(body):
    return json.loads(body)["error"]


def resident_megabytes(process):
    with open(f"/proc/{process.pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    raise AssertionError("no VmRSS")


def session_view(port):
    """What an attack must not change: the state the page shows and the events of the session."""
    _, _, state, _ = call(port, "GET", "/api/state")
    _, _, scenario, _ = call(port, "GET", "/api/scenario")
    keep = ["frame", "paused", "speed", "night", "panel_visible", "tokens", "XMLSND", "XMLStopSND"]
    return {key: state[key] for key in keep}, scenario["events"]


class ProgramCase(unittest.TestCase):
    """A class's own program, started with `arguments`; it must end cleanly at the class's end,
    whatever the class sent it."""
    arguments = ["--port", "0", "--paused"]

    @classmethod
    def setUpClass(cls):
        cls.process, address = start_program(*cls.arguments)
        cls.port = port_of(address)

    @classmethod
    def tearDownClass(cls):
        code, _, errors = stop_program(cls.process)
        assert code == 0, f"the program ended with {code}: {errors[-2000:]}"
        assert "failed and was closed" not in errors, f"a connection failed: {errors[-2000:]}"

    def assert_still_serving(self):
        self.assertIsNone(self.process.poll(), "the program ended")
        self.assertEqual(call(self.port, "GET", "/api/state")[0], 200)


class UnchangedSession(ProgramCase):
    """Every case is judged by its answer, by the session staying as it was and by the program
    still serving."""

    def setUp(self):
        self.before = session_view(self.port)

    def tearDown(self):
        self.assert_still_serving()
        self.assertEqual(session_view(self.port), self.before, "the case changed the session")

    def assert_refused_and_closed(self, cases):
        """Each case: (raw request, status, text its error message holds). The refusal is the one
        answer, and the connection closed after it."""
        for raw, status, message in cases:
            with self.subTest(raw[:120]):
                answers, closed = answers_until_closed(self.port, raw)
                self.assertEqual([answer[0] for answer in answers], [status], [a[2][:200] for a in answers])
                self.assertIn(message, json_error(answers[0][2]))
                self.assertTrue(closed, "the connection was kept open after its refusal")
                self.assertIsNone(self.process.poll(), "the program ended")


class WithSounds(ProgramCase):
    """A paused program with a sound folder of its own holding `sound_files` (name: bytes)."""
    sound_files = {}

    @classmethod
    def setUpClass(cls):
        cls.sounds = tempfile.TemporaryDirectory()
        for name, data in cls.sound_files.items():
            with open(os.path.join(cls.sounds.name, name), "wb") as wave:
                wave.write(data)
        cls.arguments = ["--port", "0", "--paused", "--sounds", cls.sounds.name]
        super().setUpClass()

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        cls.sounds.cleanup()


def page_load(port):
    """The page's own requests on one connection, as a first visit makes them: seconds taken, or
    None if any went unanswered."""
    began = time.monotonic()
    try:
        with connect(port) as sock:
            for path in ["/", "/page.css", "/page.js", "/favicon.ico", "/api/state"]:
                sock.sendall(request_bytes("GET", path, port))
                answer = sock.read_answer(began + 10)
                if answer is None or answer[0] != 200:
                    return None
    except OSError:
        return None
    return time.monotonic() - began


class state_flood:
    """Makes the session's log hold more than 1,000 sound calls, then opens `connections`
    connections that each send `requests` GET /api/state?since=0 at once and read nothing, until
    the block ends."""

    def __init__(self, port, connections, requests):
        self.port, self.connections, self.requests = port, connections, requests

    def __enter__(self):
        writes = json.dumps([{"write": f"XMLSND{channel}", "value": 2} for channel in range(1, 201)])
        while call(self.port, "GET", "/api/state")[2]["sound_call_count"] < 1200:
            for path, body in [("/api/events", writes), ("/api/step", "{}")]:
                status = call(self.port, "POST", path, body)[0]
                assert status == 200, f"{path}: {status}"
        raw = request_bytes("GET", "/api/state?since=0", self.port) * self.requests
        self.held = []
        for _ in range(self.connections):
            sock = connect(self.port)
            sock.sock.setblocking(False)
            try:
                sock.sock.send(raw)  # as much as the system takes
            except BlockingIOError:
                pass
            self.held.append(sock)
        return self

    def __exit__(self, *exception):
        for sock in self.held:
            sock.close()
