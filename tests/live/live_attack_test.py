#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""kestrawing-live tried as an attacker would: from another web page in a real headless Chromium
and from hostile clients on this machine, every one on loopback. Each attack gets its status and
message and leaves the session as it was; the slow-client and stream load is measured. Each
class starts a program of its own, so a class may be run alone (CTest runs one test per class,
Load with nothing else running, as only it measures times).

LIVE_ATTACK_REQUESTS sets the number of requests of the memory run (100000 by default)."""
import http.server
import json
import os
import re
import select
import signal
import socket
import statistics
import subprocess
import tempfile
import threading
import time
import unittest

from live_page_test import PROGRAM, headless_chromium, port_of, start_program, stop_program

LIMIT = 64 * 1024
EVENT_CAP = 50000
MEMORY_REQUESTS = int(os.environ.get("LIVE_ATTACK_REQUESTS", "100000"))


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

    def read_answer(self, deadline):
        """One answer: (status, lower-cased headers, body), or None if closed or late."""
        data = b""
        while b"\r\n\r\n" not in data:
            chunk = self.receive(deadline)
            if not chunk:
                return None
            data += chunk
        head, _, body = data.partition(b"\r\n\r\n")
        lines = head.decode("latin-1").split("\r\n")
        headers = {}
        for line in lines[1:]:
            name, _, value = line.partition(":")
            headers.setdefault(name.strip().lower(), []).append(value.strip())
        length = int(headers.get("content-length", ["0"])[0])
        while len(body) < length:
            chunk = self.receive(deadline)
            if not chunk:
                return None
            body += chunk
        self.leftover = body[length:]
        return int(lines[0].split()[1]), headers, body[:length]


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


class Session(unittest.TestCase):
    """A paused session with a sound folder: every attack is judged by its answer and by the
    session staying as it was."""

    @classmethod
    def setUpClass(cls):
        cls.sounds = tempfile.TemporaryDirectory()
        folder = cls.sounds.name
        os.mkdir(os.path.join(folder, "SND9.wav"))
        os.mkfifo(os.path.join(folder, "SND10.wav"))
        os.symlink("/dev/zero", os.path.join(folder, "SND11.wav"))
        with open(os.path.join(folder, "SND12.wav"), "wb") as big:
            big.truncate(64 * 1024 * 1024 + 1)
        with open(os.path.join(folder, "SND13.wav"), "wb") as wave:
            wave.write(b"RIFF" + bytes(range(256)) * 300)
        cls.process, address = start_program("--port", "0", "--paused", "--sounds", folder)
        cls.port = port_of(address)

    @classmethod
    def tearDownClass(cls):
        stop_program(cls.process)
        cls.sounds.cleanup()

    def setUp(self):
        self.before = session_view(self.port)

    def tearDown(self):
        self.assertEqual(session_view(self.port), self.before, "the attack changed the session")

    def assert_refused(self, cases):
        """Each case: (raw request, status, text the error message holds)."""
        for raw, status, message in cases:
            with self.subTest(raw[:80]):
                got, headers, body, _ = exchange(self.port, raw)
                self.assertEqual(got, status, str(body)[:200])
                self.assertIn(message, body["error"])
                self.assertFalse([name for name in headers if name.startswith("access-control-")])

    def test_only_our_own_host_names_are_answered(self):
        port = self.port
        self.assert_refused([
            (request_bytes("GET", "/api/state", port, host=f"evil.example:{port}"), 403,
             f'the host "evil.example:{port}" is not this server\'s'),
            (request_bytes("GET", "/", port, host="evil.example"), 403, "is not this server's"),
            (request_bytes("GET", "/api/state", port, host=f"127.0.0.2:{port}"), 403, "is not this server's"),
            (request_bytes("GET", "/api/state", port, host=""), 403, "no Host header"),
            (b"GET /api/state HTTP/1.0\r\n\r\n", 403, "no Host header"),
        ])
        for host in [f"127.0.0.1:{port}", "127.0.0.1", f"localhost:{port}", f"LOCALHOST:{port}", f"[::1]:{port}",
                     "[::1]"]:
            self.assertEqual(call(port, "GET", "/api/state", host=host)[0], 200, host)

    def test_no_other_site_can_post_and_every_answer_says_how_to_treat_it(self):
        port = self.port
        cases = []
        for path, body in [("/api/events", '[{"set": "power", "value": 1}]'), ("/api/control", '{"paused": false}'),
                           ("/api/step", "{}")]:
            for content_type, shown in [("text/plain", '"text/plain"'),
                                        ("application/x-www-form-urlencoded", '"application/x-www-form-urlencoded"'),
                                        ("multipart/form-data; boundary=x", '"multipart/form-data; boundary=x"'),
                                        (None, "none")]:
                cases.append((request_bytes("POST", path, port, body, {"Content-Type": content_type}), 415,
                              f"a POST needs Content-Type: application/json, got {shown}"))
            cases.append((request_bytes("POST", path, port, body, {"Origin": "http://127.0.0.2:8800"}), 403,
                          'the origin "http://127.0.0.2:8800" is not this server\'s'))
            cases.append((request_bytes("POST", path, port, body, {"Origin": "null"}), 403, "the origin \"null\""))
        cases.append((request_bytes("OPTIONS", "/api/events", port, None,
                                    {"Origin": "http://127.0.0.2:8800", "Access-Control-Request-Method": "POST"}),
                      405, 'the method "OPTIONS" is not served'))
        cases.append((request_bytes("PUT", "/api/events", port, "[]"), 405, 'the method "PUT" is not served'))
        self.assert_refused(cases)
        # The page's own origin may post.
        self.assertEqual(call(port, "POST", "/api/control", "{}", headers={"Origin": f"http://127.0.0.1:{port}"})[0],
                         200)
        for path in ["/", "/page.js", "/api/state", "/api/nothing"]:
            with self.subTest(path):
                _, headers, _, _ = call(port, "GET", path)
                self.assertEqual(headers["x-content-type-options"], ["nosniff"])
                self.assertEqual(headers["cache-control"], ["no-store"])
                self.assertIn("default-src 'self'", headers["content-security-policy"][0])
                self.assertIn("frame-ancestors 'none'", headers["content-security-policy"][0])
                self.assertEqual(headers["x-frame-options"], ["DENY"])

    def test_a_page_of_another_site_in_chromium_changes_nothing(self):
        live = f"http://127.0.0.1:{self.port}"
        hostile = f"""<!doctype html><title>hostile</title>
<iframe id="framed" src="{live}/"></iframe>
<script>
const posts = [["/api/events", '[{{"set": "power", "value": 1}}]'], ["/api/control", '{{"paused": false, "speed": 4}}'],
               ["/api/step", "{{}}"]];
const tries = posts.flatMap(([path, body]) => [
  fetch("{live}" + path, {{method: "POST", mode: "no-cors", headers: {{"Content-Type": "text/plain"}}, body}}),
  fetch("{live}" + path, {{method: "POST", mode: "no-cors", body}}),
  fetch("{live}" + path, {{method: "POST", headers: {{"Content-Type": "application/json"}}, body}}),
]);
Promise.allSettled(tries).then((all) => {{ document.title = "tried " + all.length; }});
</script>"""

        class Hostile(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                page = hostile.encode()
                self.send_response(200)
                self.send_header("Content-Type", "text/html")
                self.send_header("Content-Length", str(len(page)))
                self.end_headers()
                self.wfile.write(page)

            def log_message(self, *arguments):
                pass

        site = http.server.ThreadingHTTPServer(("127.0.0.2", 0), Hostile)
        threading.Thread(target=site.serve_forever, daemon=True).start()
        browser, profile = headless_chromium()
        try:
            browser.get(f"http://127.0.0.2:{site.server_address[1]}/")
            give_up = time.monotonic() + 15
            while browser.title != "tried 9" and time.monotonic() < give_up:
                time.sleep(0.05)
            self.assertEqual(browser.title, "tried 9")
            browser.switch_to.frame(browser.find_element("id", "framed"))
            self.assertNotIn("Kestrawing live", browser.page_source)  # the frame was refused
            browser.switch_to.default_content()
        finally:
            browser.quit()
            profile.cleanup()
            site.shutdown()
            site.server_close()

    def test_bodies_are_bounded_whatever_their_framing(self):
        port = self.port
        head = f"POST /api/events HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nContent-Type: application/json\r\n"
        # A declared length over the limit is refused before any of the body is sent.
        status, _, body, seconds = exchange(port, (head + f"Content-Length: {256 << 20}\r\n\r\n").encode())
        self.assertEqual((status, body["error"]),
                         (413, f"request: the body is larger than {LIMIT} bytes: Content-Length is {256 << 20}"))
        self.assertLess(seconds, 2)
        # A chunked body is refused as soon as it passes the limit, while the client still sends.
        with connect(port) as sock:
            sock.sendall((head + "Transfer-Encoding: chunked\r\n\r\n").encode())
            chunk = b"4000\r\n" + b" " * 0x4000 + b"\r\n"
            answer = None
            for _ in range(64):  # at most 1 MiB
                try:
                    sock.sendall(chunk)
                except ConnectionError:
                    break
                if select.select([sock], [], [], 0.02)[0]:
                    break
            answer = sock.read_answer(time.monotonic() + 5)
        self.assertIsNotNone(answer)
        self.assertEqual(answer[0], 413)
        self.assertIn(f"the body is larger than {LIMIT} bytes: the chunked body passed that", answer[2].decode())
        self.assert_refused([
            ((head + "Content-Encoding: gzip\r\nContent-Length: 20\r\n\r\n").encode() + b"\x1f\x8b" + bytes(18), 415,
             'the body is encoded (Content-Encoding "gzip")'),
            ((head + "\r\n").encode() + b"[]", 411,
             f"a POST needs a Content-Length or a chunked body of at most {LIMIT} bytes, got neither"),
        ])

    def test_a_trickling_request_is_cut_at_its_deadline(self):
        with connect(self.port) as sock:
            began = time.monotonic()
            request = request_bytes("POST", "/api/events", self.port, '[{"set": "power", "value": 1}]')
            closed = None
            for byte in request[:40]:  # a byte every 0.5 s: 20 s if nothing cut it
                try:
                    sock.send(bytes([byte]))
                except ConnectionError:
                    closed = time.monotonic() - began
                    break
                if select.select([sock], [], [], 0.5)[0]:
                    closed = time.monotonic() - began
                    break
        self.assertIsNotNone(closed, "the trickling client was never cut")
        self.assertGreater(closed, 9)
        self.assertLess(closed, 12)

    def test_connections_past_the_cap_are_refused_at_once(self):
        held = []
        try:
            for _ in range(512):
                held.append(connect(self.port))
            time.sleep(0.3)  # accepted, each taking its place
            status, _, body, seconds = call(self.port, "GET", "/api/state")
            self.assertEqual(status, 503)
            self.assertIn("the server has 512 connections open, the most it takes", body["error"])
            self.assertLess(seconds, 1)
        finally:
            for sock in held:
                sock.close()
        give_up = time.monotonic() + 5
        while call(self.port, "GET", "/api/state")[0] != 200 and time.monotonic() < give_up:
            time.sleep(0.05)
        self.assertEqual(call(self.port, "GET", "/api/state")[0], 200)

    def test_pipelined_requests_are_answered_in_order(self):
        port = self.port
        raw = (request_bytes("GET", "/api/hover?gauge=EDM700_L&x=313&y=372", port) +
               request_bytes("GET", "/api/nothing", port) +
               request_bytes("GET", "/api/hover?gauge=EDM700_R&x=61&y=347", port) +
               request_bytes("POST", "/api/control", port, "{}"))
        with connect(port) as sock:
            sock.sendall(raw)
            answers = [sock.read_answer(time.monotonic() + 5) for _ in range(4)]
        self.assertEqual([answer[0] for answer in answers], [200, 404, 200, 200])
        self.assertEqual(json.loads(answers[0][2])["tooltip"], "eng1_leanfind")
        self.assertEqual(json.loads(answers[2][2])["tooltip"], "eng2_step")

    def test_only_regular_sound_files_are_served_and_not_read_whole(self):
        for name, why in [("SND9.wav", "it is not a regular file"), ("SND10.wav", "it is not a regular file"),
                          ("SND11.wav", "it is not a regular file"),
                          ("SND12.wav", f"it is larger than {64 << 20} bytes"), ("SND14.wav", "")]:
            with self.subTest(name):
                status, _, body, seconds = call(self.port, "GET", f"/sounds/{name}")
                self.assertEqual((status, body["error"]), (404, f"no sound {name}" + (": " + why if why else "")))
                self.assertLess(seconds, 1)
        status, headers, body, _ = call(self.port, "GET", "/sounds/SND13.wav")
        self.assertEqual(status, 200)
        self.assertEqual(body, b"RIFF" + bytes(range(256)) * 300)
        self.assertEqual(headers["content-type"], ["audio/wav"])

    def test_a_ramp_that_a_saved_scenario_could_not_replay_is_refused(self):
        status, _, body, _ = call(self.port, "POST", "/api/events",
                                  '[{"set": "power", "value": 1}, {"until": 86400, "ramp": "cht.1", "from": 0, "to": 1}]')
        self.assertEqual(status, 409)
        self.assertRegex(body["error"], r"^request: /1/until: the ramp would end at 86400\.\d+ s of session time, "
                                        r"past the 86400 s a saved scenario may run$")

    def test_small_ones(self):
        port = self.port
        status, _, body, _ = call(port, "GET", "/api/hover?gauge=EDM700_L&x=1%002&y=3")
        self.assertEqual((status, body["error"]),
                         (400, 'request: x: expected a whole number of pixels, got "1\\u00002"'))
        status, _, body, _ = call(port, "GET", "/api/hover?gauge=%1b%5b31m&x=1&y=3")
        self.assertEqual(body["error"], 'request: gauge: the module has no gauge named "\\u001b[31m"')
        for raw in [b"HELLO\r\n\r\n", b"GET / HTTP/9\r\n\r\n", b"\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n"]:
            with self.subTest(raw):
                status, _, body, _ = exchange(port, raw)
                self.assertEqual(status, 400)
                self.assertTrue(body["error"].startswith("request: not a well-formed HTTP request: "), body)
                self.assertNotIn("Content-Length", body["error"])
        count = call(port, "GET", "/api/state")[2]["sound_call_count"]
        _, _, state, _ = call(port, "GET", "/api/state?since=999999")
        self.assertEqual((state["sound_calls"], state["sound_call_count"]), ([], count))


def stream_reader(port, seconds, arrivals):
    """Reads the frame stream for `seconds`, noting when each frame message arrived."""
    with connect(port) as sock:
        sock.sendall(request_bytes("GET", "/api/stream", port))
        end = time.monotonic() + seconds
        buffer = b""
        while time.monotonic() < end:
            chunk = sock.receive(min(end, time.monotonic() + 1))
            if not chunk:
                continue
            buffer += chunk
            while b"\n\n" in buffer:
                message, _, buffer = buffer.partition(b"\n\n")
                if b"data: " in message:
                    arrivals.append(time.monotonic())


def pace(arrivals):
    """The frames a second a reader received, its 90th percentile gap between two frames and its
    longest."""
    gaps = sorted(b - a for a, b in zip(arrivals, arrivals[1:]))
    return (len(arrivals) - 1) / (arrivals[-1] - arrivals[0]), gaps[len(gaps) * 9 // 10], gaps[-1]


class Load(unittest.TestCase):
    """A running session under hostile load; its stop under that load ends the class."""

    @classmethod
    def setUpClass(cls):
        cls.process, address = start_program("--port", "0")
        cls.port = port_of(address)

    def assert_paced_as_unloaded(self, loaded, what):
        """Frames reach a page under load as they reach it without: the control is read from the
        same program in the same run just before, so a busy machine slows both alike."""
        control = []
        stream_reader(self.port, 4, control)
        (control_rate, control_gap, _), (rate, gap, longest) = pace(control), pace(loaded())
        print(f"\n{what}: {rate:.1f} frames/s, 90th percentile gap {gap * 1000:.1f} ms, longest "
              f"{longest * 1000:.1f} ms; unloaded {control_rate:.1f} frames/s, {control_gap * 1000:.1f} ms")
        self.assertGreater(rate, 0.9 * control_rate, f"{what}: fewer frames than without the load")
        self.assertLess(gap, 1.5 * control_gap, f"{what}: longer gaps between frames than without the load")

    def test_1_a_stream_that_does_not_read_is_dropped(self):
        call(self.port, "POST", "/api/control", '{"speed": 10}')
        try:
            with connect(self.port) as sock:
                sock.sendall(request_bytes("GET", "/api/stream", self.port))
                time.sleep(8)  # frames of 10 kB at 180 a second fill both buffers
                end = time.monotonic() + 20
                while sock.receive(end):
                    pass
                self.assertLess(time.monotonic(), end, "the stream was never dropped")
        finally:
            call(self.port, "POST", "/api/control", '{"speed": 1}')

    def test_2_slow_clients_and_stuck_streams_hold_up_no_page(self):
        stop = threading.Event()
        slow, streams = [], []
        request = request_bytes("POST", "/api/events", self.port, '[{"set": "power", "value": 1}]')

        def trickle():
            # 200 connections a byte a second each; one the deadline cut is opened again.
            sent = [0] * 200
            while not stop.is_set():
                for i in range(200):
                    try:
                        if i >= len(slow):
                            slow.append(connect(self.port))
                        slow[i].send(request[sent[i] % 40:sent[i] % 40 + 1])
                        sent[i] += 1
                    except OSError:
                        slow[i].close()
                        slow[i] = connect(self.port)
                        sent[i] = 0
                stop.wait(1)

        answers = []

        def loaded():
            arrivals = []
            for _ in range(100):
                sock = connect(self.port, receive_buffer=4096)
                sock.sendall(request_bytes("GET", "/api/stream", self.port))
                streams.append(sock)
            loader = threading.Thread(target=trickle)
            loader.start()
            try:
                time.sleep(2)
                reader = threading.Thread(target=stream_reader, args=(self.port, 12, arrivals))
                reader.start()
                for i in range(100):
                    began = time.monotonic()
                    if i % 2:
                        status = call(self.port, "GET", "/api/state")[0]
                    else:
                        status = call(self.port, "POST", "/api/events", '[{"set": "cht.1", "value": 300}]')[0]
                    answers.append((status, time.monotonic() - began))
                    time.sleep(0.1)
                reader.join()
            finally:
                stop.set()
                loader.join()
            return arrivals

        self.assert_paced_as_unloaded(loaded, "under 200 slow clients and 100 stuck streams")
        type(self).held = slow + streams  # still open when the program is stopped
        median = statistics.median(seconds for _, seconds in answers)
        print(f"median answer {median * 1000:.1f} ms")
        self.assertEqual({status for status, _ in answers}, {200})
        self.assertLess(median, 0.2)

    def test_3_a_full_session_refuses_events_and_its_scenario_does_not_stall_frames(self):
        held = len(call(self.port, "GET", "/api/scenario")[2]["events"])  # the earlier tests' events
        while held < EVENT_CAP:
            size = min(2000, EVENT_CAP - held)
            status, _, body, _ = call(self.port, "POST", "/api/events", json.dumps([{"panel_visible": True}] * size))
            self.assertEqual(status, 200, body)
            held += size
        status, _, body, _ = call(self.port, "POST", "/api/events", '[{"set": "power", "value": 1}]')
        self.assertEqual(status, 409)
        self.assertEqual(body["error"], f"request: the session is full: it keeps at most {EVENT_CAP} events and "
                                        f"holds {EVENT_CAP}; save it and start a new session")

        def loaded():
            arrivals = []
            reader = threading.Thread(target=stream_reader, args=(self.port, 4, arrivals))
            reader.start()
            time.sleep(0.5)
            for _ in range(5):
                # Read, not parsed: parsing here would hold up the reader's thread, not the program.
                with connect(self.port) as sock:
                    sock.sendall(request_bytes("GET", "/api/scenario", self.port))
                    status, _, scenario = sock.read_answer(time.monotonic() + 10)
                self.assertEqual(status, 200)
                self.assertGreaterEqual(scenario.count(b'"t":'), EVENT_CAP)
            reader.join()
            return arrivals

        self.assert_paced_as_unloaded(loaded, "while the full session is saved five times")

    @classmethod
    def tearDownClass(cls):
        # SIGTERM with slow clients and stuck streams still connected.
        began = time.monotonic()
        cls.process.send_signal(signal.SIGTERM)
        output, errors = cls.process.communicate(timeout=20)
        seconds = time.monotonic() - began
        for sock in getattr(cls, "held", []):
            sock.close()
        assert cls.process.returncode == 0, errors
        assert "kestrawing-live: stopped" in output, output
        assert seconds < 2, f"stopping took {seconds:.1f} s"
        with socket.socket() as probe:
            # Past its closed connections' TIME_WAIT: only a listener still there would refuse this.
            probe.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            probe.bind(("127.0.0.1", cls.port))
            probe.listen()
        print(f"\nstopped under load in {seconds * 1000:.0f} ms")


class Memory(unittest.TestCase):
    """A long run of mixed requests on one connection: the program's memory stays bounded. It
    measures memory, not time, so it may share the machine with other tests."""

    @classmethod
    def setUpClass(cls):
        cls.process, address = start_program("--port", "0")
        cls.port = port_of(address)

    @classmethod
    def tearDownClass(cls):
        stop_program(cls.process)

    def test_memory_stays_bounded_over_many_requests(self):
        port = self.port
        mix = [request_bytes("GET", "/api/state", port), request_bytes("GET", "/api/state?since=0", port),
               request_bytes("GET", "/api/hover?gauge=EDM700_L&x=313&y=372", port),
               request_bytes("POST", "/api/events", port, '[{"set": "power", "value": 1}]'),
               request_bytes("POST", "/api/control", port, "{}"),
               request_bytes("GET", "/api/face/EDM700_R.png", port), request_bytes("GET", "/nothing", port)]
        peak, done, batch = 0, 0, 100
        began = time.monotonic()
        with connect(port) as sock:
            while done < MEMORY_REQUESTS:
                sock.sendall(b"".join(mix[(done + i) % len(mix)] for i in range(batch)))
                for _ in range(batch):
                    self.assertIsNotNone(sock.read_answer(time.monotonic() + 10))
                done += batch
                if done % 10000 == 0:
                    peak = max(peak, resident_megabytes(self.process))
        print(f"\n{done} requests in {time.monotonic() - began:.0f} s: the program's peak {peak:.0f} MB")
        self.assertLess(peak, 200)


class Reach(unittest.TestCase):
    def test_off_loopback_every_request_needs_the_token(self):
        process, address = start_program("--listen", "0.0.0.0", "--port", "0")
        try:
            match = re.fullmatch(r"http://0\.0\.0\.0:(\d+)/\?token=([0-9a-f]{32})", address)
            self.assertIsNotNone(match, address)
            port, token = int(match[1]), match[2]
            warning = process.stdout.readline()
            self.assertIn("the session is now reachable from that network", warning)
            for path, headers, status in [
                ("/", {}, 401), ("/api/state", {}, 401), (f"/?token={'0' * 32}", {}, 401),
                ("/api/state", {"Cookie": f"kestrawing_token={'0' * 32}"}, 401),
                (f"/?token={token}", {"Host": f"evil.example:{port}"}, 403),
                ("/api/state", {"Cookie": f"other=1; kestrawing_token={token}"}, 200),
            ]:
                with self.subTest(path=path, headers=headers):
                    got, _, body, _ = exchange(port, request_bytes("GET", path, port, headers=headers))
                    self.assertEqual(got, status, body)
            status, headers, _, _ = call(port, "GET", f"/?token={token}")
            self.assertEqual(status, 200)
            self.assertEqual(headers["set-cookie"], [f"kestrawing_token={token}; Path=/; HttpOnly; SameSite=Strict"])
        finally:
            stop_program(process)

    def test_the_ipv6_loopback_address_is_taken_in_the_form_printed(self):
        process, address = start_program("--listen", "[::1]", "--port", "0")
        try:
            match = re.fullmatch(r"http://\[::1\]:(\d+)/", address)
            self.assertIsNotNone(match, address)
            port = int(match[1])
            with connect(port, "::1") as sock:
                sock.sendall(request_bytes("GET", "/api/state", port, host=f"[::1]:{port}"))
                self.assertEqual(sock.read_answer(time.monotonic() + 5)[0], 200)
        finally:
            stop_program(process)


if __name__ == "__main__":
    unittest.main(verbosity=2)
