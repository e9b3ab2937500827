#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""kestrawing-live tried as an attacker would: from another web page in a real headless Chromium
and from hostile clients on this machine, every one on loopback. Each attack gets its status and
message and leaves the session as it was; the slow-client and stream load is measured. Each
class starts a program of its own, so a class may be run alone (CTest runs one test per class,
Load with nothing else running, as only it measures times).

LIVE_ATTACK_REQUESTS sets the number of requests of the memory run (100000 by default)."""
import ctypes
import fcntl
import http.server
import json
import os
import re
import select
import selectors
import signal
import socket
import statistics
import struct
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


def send_until_answered(sock, pieces, most):
    """Sends `pieces` one after another, at most `most` bytes, until an answer is there to read."""
    sent = 0
    for piece in pieces:
        if sent >= most or select.select([sock], [], [], 0)[0]:
            break
        try:
            sock.sendall(piece)
        except ConnectionError:
            break
        sent += len(piece)
    return sock.read_answer(time.monotonic() + 5)


def closed_within(sock, seconds):
    """Whether the server closed `sock` within `seconds` (with nothing more to read on it)."""
    if not select.select([sock], [], [], seconds)[0]:
        return False
    try:
        return sock.sock.recv(65536) == b""
    except OSError:
        return True


def address_and_token(address):
    """The port and the token of the address a program off loopback prints."""
    match = re.fullmatch(r"http://[^/]+:(\d+)/\?token=([0-9a-f]{32})", address)
    assert match, address
    return int(match[1]), match[2]


def own_addresses():
    """This machine's IPv4 addresses off loopback, from its interfaces."""
    found = []
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        for _, name in socket.if_nameindex():
            try:
                packed = fcntl.ioctl(probe.fileno(), 0x8915, struct.pack("256s", name.encode()[:15]))  # SIOCGIFADDR
            except OSError:
                continue
            address = socket.inet_ntoa(packed[20:24])
            if not address.startswith("127."):
                found.append(address)
    return found


def server_send_queue(server_port, client):
    """The bytes the server's end of `client`'s connection holds unsent or unacknowledged, as
    /proc/net/tcp tells them."""
    client_port = client.sock.getsockname()[1]
    with open("/proc/net/tcp") as table:
        for line in table.readlines()[1:]:
            fields = line.split()
            if int(fields[1].split(":")[1], 16) == server_port and int(fields[2].split(":")[1], 16) == client_port:
                return int(fields[4].split(":")[0], 16)
    raise AssertionError(f"no connection from port {client_port} to {server_port}")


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


class Session(ProgramCase):
    """A paused session: every attack is judged by its answer and by the session staying as it
    was."""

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
            (request_bytes("GET", "/api/state", port, host=""), 400, "no Host header"),
            (b"GET /api/state HTTP/1.0\r\n\r\n", 400, "no Host header"),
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
            # Only the whole origin is ours, not one that merely starts like it.
            for origin in [f"http://127.0.0.1:{port}.evil.example", f"http://127.0.0.1:{port}0",
                           f"http://127.0.0.1:{port}/"]:
                cases.append((request_bytes("POST", path, port, body, {"Origin": origin}), 403,
                              f'the origin "{origin}" is not this server\'s'))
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
                self.assertEqual(headers["referrer-policy"], ["no-referrer"])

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

    def test_connections_past_the_cap_are_refused_at_once_when_every_one_is_busy(self):
        held = []
        try:
            for _ in range(512):
                sock = connect(self.port)
                sock.sendall(request_bytes("GET", "/api/stream", self.port))
                held.append(sock)
            for sock in held:  # each one a stream now
                self.assertIn(b"data: ", sock.receive(time.monotonic() + 5))
            status, headers, body, seconds = call(self.port, "GET", "/api/state")
            self.assertEqual(status, 503)
            self.assertIn("the server has 512 connections open, every one busy, the most it takes", body["error"])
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

    def test_a_ramp_that_a_saved_scenario_could_not_replay_is_refused(self):
        status, _, body, _ = call(self.port, "POST", "/api/events",
                                  '[{"set": "power", "value": 1}, {"until": 86400, "ramp": "cht.1", "from": 0, "to": 1}]')
        self.assertEqual(status, 409)
        self.assertRegex(body["error"], r"^request: /1/until: the ramp would end at 86400\.\d+ s of session time, "
                                        r"past the 86400 s a saved scenario may run$")

    def test_at_the_cap_the_oldest_idle_connection_makes_room(self):
        """"At 512 connections a new one takes the place of the oldest that has sent no whole
        request head yet": not the newest, and not none."""
        held = []
        try:
            for _ in range(512):
                held.append(connect(self.port))
            status, _, body, _ = call(self.port, "GET", "/api/state")
            self.assertEqual(status, 200, body)
            self.assertTrue(closed_within(held[0], 5), "the oldest idle connection was kept")
            self.assertFalse(closed_within(held[-1], 0.5), "the newest idle connection was closed")
            # The one kept still serves.
            held[-1].sendall(request_bytes("GET", "/api/state", self.port))
            self.assertEqual(held[-1].read_answer(time.monotonic() + 5)[0], 200)
        finally:
            for sock in held:
                sock.close()

    def test_every_405_says_what_the_path_takes(self):
        port = self.port
        for method, path, body, allowed in [("PUT", "/", "{}", "GET, HEAD"), ("GET", "/api/events", None, "POST"),
                                            ("POST", "/", "{}", "GET, HEAD"), ("HEAD", "/api/control", None, "POST"),
                                            ("DELETE", "/api/step", None, "POST"),
                                            ("POST", "/api/bitmaps", "{}", "GET, HEAD"),
                                            ("OPTIONS", "/api/nothing", None, "GET, HEAD, POST")]:
            with self.subTest(method=method, path=path):
                with connect(port) as sock:
                    sock.sendall(request_bytes(method, path, port, body))
                    if method == "HEAD":
                        status, headers = sock.read_head(time.monotonic() + 5)
                    else:
                        status, headers, _ = sock.read_answer(time.monotonic() + 5)
                self.assertEqual((status, headers.get("allow")), (405, [allowed]))
        # A path that is not served is not found, whatever the method.
        self.assertEqual(call(port, "POST", "/api/nothing", "{}")[0], 404)

    def test_head_is_answered_as_get_without_the_body(self):
        port = self.port
        for path in ["/", "/page.css", "/page.js", "/favicon.ico", "/api/state", "/api/state?since=0",
                     "/api/scenario", "/api/hover?gauge=EDM700_L&x=313&y=372", "/api/bitmaps",
                     "/face_composition.wasm", "/api/hover?x=a", "/nothing"]:
            with self.subTest(path):
                with connect(port) as sock:
                    sock.sendall(request_bytes("GET", path, port))
                    status, headers, body = sock.read_answer(time.monotonic() + 5)
                    # The HEAD's answer ends at its head: the next answer on the connection follows.
                    sock.sendall(request_bytes("HEAD", path, port) + request_bytes("GET", "/api/nothing", port))
                    head_status, head_headers = sock.read_head(time.monotonic() + 5)
                    following = sock.read_answer(time.monotonic() + 5)
                self.assertEqual(head_status, status)
                self.assertEqual(head_headers.get("content-type"), headers.get("content-type"))
                self.assertEqual(head_headers["content-length"], [str(len(body))])
                self.assertEqual(following[0], 404)
                self.assertEqual(json_error(following[2]), 'no such path: "/api/nothing"')
        # A refused HEAD gets its refusal's head alone, and the close.
        with connect(port) as sock:
            sock.sendall(request_bytes("HEAD", "/", port, host="evil.example"))
            status, headers = sock.read_head(time.monotonic() + 5)
            self.assertEqual(status, 403)
            self.assertGreater(int(headers["content-length"][0]), 0)
            self.assertEqual(sock.receive(time.monotonic() + 5), b"")
        # The stream's head, and then the connection closed without a message.
        with connect(port) as sock:
            sock.sendall(request_bytes("HEAD", "/api/stream", port))
            status, headers = sock.read_head(time.monotonic() + 5)
            self.assertEqual((status, headers["content-type"]), (200, ["text/event-stream"]))
            self.assertEqual(sock.receive(time.monotonic() + 5), b"")

    def test_an_absolute_target_names_the_server_in_place_of_host(self):
        port = self.port
        for target, host, status in [
                (f"http://127.0.0.1:{port}/api/state", None, 200), (f"HTTP://localhost:{port}/api/state", None, 200),
                (f"http://127.0.0.1:{port}", None, 200), (f"http://127.0.0.1:{port}?x=1", None, 200),
                (f"http://[::1]:{port}/api/state", "evil.example", 200),  # Host is not looked at
                ("http://evil.example/api/state", None, 403), (f"http://evil.example:{port}/", None, 403),
                (f"http://user@127.0.0.1:{port}/", None, 403), (f"https://127.0.0.1:{port}/", None, 403),
                (f"ftp://127.0.0.1:{port}/", None, 403)]:
            with self.subTest(target):
                got, _, body, _ = call(port, "GET", target, host=host)
                self.assertEqual(got, status, body)
        _, _, body, _ = call(port, "GET", "http://evil.example/api/state")
        self.assertEqual(body["error"], 'request: the host "evil.example" is not this server\'s; expected 127.0.0.1, '
                                        'localhost, [::1] or the --listen address, with or without the port')
        self.assertEqual(call(port, "GET", f"https://127.0.0.1:{port}/")[2]["error"],
                         'request: the target\'s scheme "https" is not this server\'s; expected http or a path')
        # A POST's origin is judged against the server its target names.
        own = {"Origin": f"http://127.0.0.1:{port}"}
        self.assertEqual(call(port, "POST", f"http://127.0.0.1:{port}/api/control", "{}", headers=own)[0], 200)
        self.assertEqual(call(port, "POST", f"http://localhost:{port}/api/control", "{}", headers=own)[0], 403)

    def test_each_http_version(self):
        port = self.port
        line = lambda version: f"GET /api/state {version}\r\nHost: 127.0.0.1:{port}\r\n\r\n".encode()
        # A later 1.x is read as 1.1: answered as HTTP/1.1 and kept open.
        with connect(port) as sock:
            sock.sendall(line("HTTP/1.2") + line("HTTP/1.2"))
            first = sock.receive(time.monotonic() + 5)
            self.assertTrue(first.startswith(b"HTTP/1.1 200 OK\r\n"), first[:40])
            sock.leftover = first
            self.assertEqual([sock.read_answer(time.monotonic() + 5)[0] for _ in range(2)], [200, 200])
        # HTTP/1.0 is answered as HTTP/1.1 and closed.
        answers, closed = answers_until_closed(port, line("HTTP/1.0"))
        self.assertEqual(([answer[0] for answer in answers], closed), ([200], True))
        status, _, body, _ = exchange(port, line("HTTP/2.0"))
        self.assertEqual((status, body["error"]), (505, "request: HTTP/2.0 is not served; expected HTTP/1.1"))

    def test_a_client_that_expects_100_continue_is_told_at_once(self):
        port = self.port
        head = request_bytes("POST", "/api/control", port, "{}", {"Expect": "100-continue"})[:-2]
        with connect(port) as sock:
            sock.sendall(head)  # the body waits for the go-ahead
            self.assertEqual(sock.receive(time.monotonic() + 5), b"HTTP/1.1 100 Continue\r\n\r\n")
            sock.sendall(b"{}")
            self.assertEqual(sock.read_answer(time.monotonic() + 5)[0], 200)
        # A request refused from its head gets the refusal, with no go-ahead before it.
        refused = request_bytes("POST", "/api/control", port, "{}",
                                {"Expect": "100-continue", "Content-Type": "text/plain"})[:-2]
        with connect(port) as sock:
            sock.sendall(refused)
            self.assertEqual(sock.read_answer(time.monotonic() + 5)[0], 415)

    def test_small_ones(self):
        port = self.port
        status, _, body, _ = call(port, "GET", "/api/hover?gauge=EDM700_L&x=1%002&y=3")
        self.assertEqual((status, body["error"]),
                         (400, 'request: x: expected a whole number of pixels, got "1\\u00002"'))
        # A percent escape is decoded wherever it stands, the target's end too.
        status, _, body, _ = call(port, "GET", "/api/hover?x=313&y=37%32&gauge=EDM700%5FL")
        self.assertEqual((status, body), (200, {"tooltip": "eng1_leanfind", "hand": True}))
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


class Framing(UnchangedSession):
    """One gate for every request whatever its method: heads, bodies by any framing, chunk
    extensions and trailers bounded; only chunked as the last transfer coding; one Host."""

    def head(self, method="GET", path="/api/state", fields=""):
        return f"{method} {path} HTTP/1.1\r\nHost: 127.0.0.1:{self.port}\r\n{fields}"

    def test_a_get_with_a_body_is_refused_and_ends_nothing(self):
        self.assert_refused_and_closed([
            ((self.head(fields="Content-Length: 1000000000000\r\n\r\n")).encode() + b"x", 413,
             f"request: the body is larger than {LIMIT} bytes: Content-Length is 1000000000000"),
            ((self.head(fields=f"Content-Length: {200 << 20}\r\n\r\n")).encode() + b" " * (1 << 20), 413,
             f"Content-Length is {200 << 20}"),
            ((self.head(fields="Content-Length: 5\r\n\r\n")).encode() + b"hello", 400,
             "request: a GET takes no body; got Content-Length 5"),
            ((self.head(fields="Transfer-Encoding: chunked\r\n\r\n")).encode() + b"5\r\nhello\r\n0\r\n\r\n", 400,
             "request: a GET takes no body; got a chunked one"),
        ])
        self.assert_still_serving()

    def test_only_chunked_as_the_last_coding_frames_a_body(self):
        smuggled = request_bytes("GET", "/api/nothing", self.port)
        json_head = "Content-Type: application/json\r\n"
        self.assert_refused_and_closed([
            ((self.head(fields="Transfer-Encoding: identity\r\n\r\n")).encode() + smuggled, 400,
             'request: the body\'s end cannot be told: Transfer-Encoding "identity" does not end with chunked'),
            ((self.head("POST", "/api/control", json_head + "Transfer-Encoding: chunked, identity\r\n\r\n")).encode() +
             smuggled, 400, 'Transfer-Encoding "chunked, identity" does not end with chunked'),
            ((self.head("POST", "/api/control", json_head + "Transfer-Encoding: gzip, chunked\r\n\r\n")).encode() +
             b"2\r\n{}\r\n0\r\n\r\n", 501, 'request: the transfer coding "gzip, chunked" is not served; expected chunked'),
            ((self.head("POST", "/api/control", json_head + "Transfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n"))
             .encode() + b"2\r\n{}\r\n0\r\n\r\n", 501, 'the transfer coding "gzip, chunked" is not served'),
            ((self.head("POST", "/api/control", json_head + "Transfer-Encoding: chunked\r\nContent-Length: 2\r\n\r\n"))
             .encode() + b"{}", 400, "request: not a well-formed HTTP request: "),
        ])

    def test_an_http_1_0_body_framed_by_transfer_encoding_closes_its_connection(self):
        body = b"2\r\n{}\r\n0\r\n\r\n"
        raw = (f"POST /api/control HTTP/1.0\r\nHost: 127.0.0.1:{self.port}\r\nConnection: keep-alive\r\n"
               "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n").encode() + body
        answers, closed = answers_until_closed(self.port, raw + request_bytes("GET", "/api/state", self.port))
        self.assertEqual(([answer[0] for answer in answers], closed), ([200], True))
        # Without it, an HTTP/1.0 client that asks to keep the connection keeps it.
        keep = (f"POST /api/control HTTP/1.0\r\nHost: 127.0.0.1:{self.port}\r\nConnection: keep-alive\r\n"
                "Content-Type: application/json\r\nContent-Length: 2\r\n\r\n{}").encode()
        with connect(self.port) as sock:
            sock.sendall(keep + request_bytes("GET", "/api/state", self.port))
            self.assertEqual([sock.read_answer(time.monotonic() + 5)[0] for _ in range(2)], [200, 200])

    def test_each_bound_is_taken_and_refused_just_past_it(self):
        """The body's 64 KiB declared and chunked, the head's 16 KiB, and the 17 KiB of unparsed
        input that holds a chunk's line, or the last one's with the trailer fields."""
        port = self.port
        json_type = "Content-Type: application/json\r\n"

        def declared(size):  # {} and spaces to `size` bytes, taken by /api/control as it is
            return request_bytes("POST", "/api/control", port, "{}" + " " * (size - 2))

        def chunked(size):
            data = b"{}" + b" " * (size - 2)
            return self.head("POST", "/api/control", json_type + "Transfer-Encoding: chunked\r\n\r\n").encode() + \
                f"{size:x}\r\n".encode() + data + b"\r\n0\r\n\r\n"

        def whole_head(size):  # from the request line to the empty line that ends the head
            base = request_bytes("GET", "/api/state", port, headers={"X-P": ""})
            return request_bytes("GET", "/api/state", port, headers={"X-P": "p" * (size - len(base))})

        chunked_post = self.head("POST", "/api/control", json_type + "Transfer-Encoding: chunked\r\n\r\n")

        def chunk_line(size):  # its CRLF included
            return (chunked_post + "2;e=" + "e" * (size - 6) + "\r\n{}\r\n0\r\n\r\n").encode()

        def trailer(size):  # from the CRLF that ends the data to the end of the trailer
            return (chunked_post + "2\r\n{}\r\n0\r\nX-T: " + "t" * (size - 14) + "\r\n\r\n").encode()

        for name, make, bound, status in [("declared body", declared, LIMIT, 413), ("chunked body", chunked, LIMIT, 413),
                                          ("head", whole_head, 16384, 431),
                                          ("chunk line", chunk_line, 17 * 1024, 413),
                                          ("trailer", trailer, 17 * 1024, 413)]:
            with self.subTest(name):
                self.assertEqual(exchange(port, make(bound))[0], 200, f"{name} of {bound} bytes")
                self.assertEqual(exchange(port, make(bound + 1))[0], status, f"{name} of {bound + 1} bytes")
        self.assertEqual(len(whole_head(16384)), 16384)

    def test_a_json_type_with_parameters_is_json(self):
        for content_type in ["application/json; charset=utf-8", "Application/JSON;charset=UTF-8", "application/json "]:
            with self.subTest(content_type):
                raw = request_bytes("POST", "/api/control", self.port, "{}", {"Content-Type": content_type})
                self.assertEqual(exchange(self.port, raw)[0], 200)

    def test_exactly_one_host(self):
        self.assert_refused_and_closed([
            ((self.head(fields="Host: evil.example\r\n\r\n")).encode(), 400,
             "request: 2 Host headers; expected one, this server's own address"),
            ((self.head(fields=f"Host: 127.0.0.1:{self.port}\r\n\r\n")).encode(), 400, "request: 2 Host headers"),
        ])

    def test_a_refusal_closes_its_connection(self):
        good = request_bytes("GET", "/api/state", self.port)
        answers, closed = answers_until_closed(
            self.port, request_bytes("GET", "/api/state", self.port, host="evil.example") + good)
        self.assertEqual(([answer[0] for answer in answers], closed), ([403], True))
        answers, closed = answers_until_closed(self.port, b"HELLO\r\n\r\n" + good)
        self.assertEqual(([answer[0] for answer in answers], closed), ([400], True))

    def test_the_head_is_bounded_at_its_own_limit(self):
        status, _, _, _ = call(self.port, "GET", "/api/state", headers={"X-Padding": "p" * 12000})
        self.assertEqual(status, 200)  # past the library's own 8 KiB, within ours
        self.assert_refused_and_closed([
            (request_bytes("GET", "/api/state", self.port, headers={"X-Padding": "p" * 17000}), 431,
             "request: the head is larger than 16384 bytes"),
            (request_bytes("GET", "/api/state", self.port, headers={f"X-{i}": "p" * 100 for i in range(400)}), 431,
             "request: the head is larger than 16384 bytes"),
        ])

    def chunked_post(self):
        return self.head("POST", "/api/control", "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n")

    def test_chunk_extensions_and_trailers_are_bounded(self):
        before = resident_megabytes(self.process)
        cases = [
            # One trailer field larger than a field may be.
            ([(self.chunked_post() + "2\r\n{}\r\n0\r\nX-Big: " + "t" * 65600 + "\r\n\r\n").encode()], 413,
             "request: a chunk's line or the trailer fields are larger than the 17408 bytes a connection holds "
             "unparsed"),
            # Trailer fields without end.
            ([(self.chunked_post() + "2\r\n{}\r\n0\r\n").encode()] + [b"X-T: t\r\n" * 1000] * 2000, 413,
             "request: a chunk's line or the trailer fields are larger than the 17408 bytes a connection holds "
             "unparsed"),
            # One chunk extension without end.
            ([(self.chunked_post() + "2;e=").encode()] + [b"e" * 8192] * 2000, 413,
             "request: a chunk's line or the trailer fields are larger than the 17408 bytes a connection holds "
             "unparsed"),
            # Many short chunks whose extensions add up.
            ([self.chunked_post().encode()] + [b"1;e=" + b"e" * 1000 + b"\r\n \r\n"] * 2000, 413,
             f"request: the body is larger than {LIMIT} bytes: the chunked body passed that"),
        ]
        for pieces, status, message in cases:
            with self.subTest(pieces[0][-40:]):
                with connect(self.port) as sock:
                    answer = send_until_answered(sock, pieces, 16 << 20)
                self.assertIsNotNone(answer)
                self.assertEqual(answer[0], status, answer[2][:200])
                self.assertIn(message, json_error(answer[2]))
                self.assert_still_serving()
        self.assertLess(resident_megabytes(self.process) - before, 30)
        # Within the bounds, a chunked body with an extension and a trailer is taken.
        with connect(self.port) as sock:
            sock.sendall((self.chunked_post() + "2;note=1\r\n{}\r\n0\r\nX-Done: yes\r\n\r\n").encode())
            self.assertEqual(sock.read_answer(time.monotonic() + 5)[0], 200)


class Bodies(UnchangedSession):
    """Every POST validates its body, /api/step's too; messages quote what the client sent, cut
    and with every control character escaped."""

    def test_step_refuses_every_body_but_none_and_an_empty_object(self):
        bad = [b"{", b"[", b"{\"a\": [", b"[{}", b"NaN", b"nan", b"Infinity", b"-Infinity", b"{\"a\": NaN}",
               b"\"\xff\"", b"{\"\xc3\x28\": 1}", b"{}\x00", b"{\"a\": \"\x00\"}", b"{} x", b"{}{}", b"{},",
               b"[]", b"1", b"null", b"{\"frames\": 2}", b"{'a': 1}", b"{a: 1}", b"{\"a\": 01}", b"{\"a\": 1,}"]
        for body in bad:
            with self.subTest(body):
                status, _, answer, _ = exchange(self.port, request_bytes("POST", "/api/step", self.port, body))
                self.assertEqual(status, 400, answer)
                self.assertTrue(answer["error"].startswith("request"), answer)
        self.assertIsNone(self.process.poll())

    def test_messages_quote_the_client_cut_and_escaped(self):
        key = "k" * 60000
        cases = [
            ("/api/control", json.dumps({key: 1}),
             f'request: /"{"k" * 40}"...: unknown field; expected one of paused, speed'),
            ("/api/control", '{"a\\u0000b": 1}', 'request: /"a\\u0000b": unknown field; expected one of paused, speed'),
            ("/api/control", '{"\\u001b[2J": 1}', 'request: /"\\u001b[2J": unknown field'),
            ("/api/control", '{"speed": "2"}', 'request: /speed: expected a number from 0.1 to 10, got "2"'),
            ("/api/events", json.dumps([{key: 1}]), f'request: /0/"{"k" * 40}"...: unknown field'),
            ("/api/events", '[{"set": "\\u0000' + "s" * 100 + '", "value": 1}]',
             'request: /0/set: expected a simulator token'),
            ("/api/step", json.dumps({key: 1}), f'request: /"{"k" * 40}"...: unknown field; expected none'),
        ]
        for path, body, message in cases:
            with self.subTest(path=path, body=body[:40]):
                with connect(self.port) as sock:
                    sock.sendall(request_bytes("POST", path, self.port, body))
                    status, _, answer = sock.read_answer(time.monotonic() + 5)
                self.assertEqual(status, 400)
                self.assertLess(len(answer), 400)
                error = json_error(answer)
                self.assertTrue(error.startswith(message), error)
                self.assertFalse([c for c in error if ord(c) < 0x20 or ord(c) == 0x7F], error)
        status, _, body, _ = call(self.port, "GET", "/api/hover?gauge=" + "g" * 5000 + "%00&x=1&y=1")
        self.assertEqual((status, body["error"]), (400, f'request: gauge: the module has no gauge named "{"g" * 40}"...'))


class Streams(ProgramCase):
    """Streams in every state: forgotten when they close, paused or not, and a frame sent whole or
    the stream dropped."""

    def open_and_drop_streams(self, count):
        for _ in range(count):
            with connect(self.port) as sock:
                sock.sendall(request_bytes("GET", "/api/stream", self.port))
                self.assertIn(b"HTTP/1.1 200", sock.receive(time.monotonic() + 5))
                sock.sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))

    def test_a_paused_session_forgets_closed_streams(self):
        self.assertTrue(call(self.port, "GET", "/api/state")[2]["paused"])
        self.open_and_drop_streams(2000)
        before = resident_megabytes(self.process)
        self.open_and_drop_streams(20000)
        grown = resident_megabytes(self.process) - before
        print(f"\n20000 streams opened and closed while paused: the program grew by {grown:.1f} MB")
        self.assertLess(grown, 20)
        # Frames go to the streams still open, and to none of those gone.
        for _ in range(3):
            self.assertEqual(call(self.port, "POST", "/api/step", "")[0], 200)
        # And the streams still open are kept alive as before.
        with connect(self.port) as sock:
            sock.sendall(request_bytes("GET", "/api/stream", self.port))
            received, end = b"", time.monotonic() + 3
            while b": idle" not in received and time.monotonic() < end:
                received += sock.receive(end)
            self.assertIn(b": idle", received)

    def test_a_frame_is_sent_whole_or_the_stream_dropped(self):
        """"A stream whose page does not read is dropped when its send buffer is full, never sent
        part of a frame."""
        received = b""
        with connect(self.port, receive_buffer=4096) as sock:
            sock.sendall(request_bytes("GET", "/api/stream", self.port))
            # A page that reads a third of each frame: once the buffers between are full, each
            # frame finds room for only a part of it.
            for _ in range(1500):
                self.assertEqual(call(self.port, "POST", "/api/step", "")[0], 200)
                try:
                    chunk = sock.sock.recv(4096, socket.MSG_DONTWAIT)
                except BlockingIOError:
                    continue
                except OSError:
                    break
                if not chunk:
                    break
                received += chunk
            end = time.monotonic() + 10
            while time.monotonic() < end:
                chunk = sock.receive(end)
                if not chunk:
                    break
                received += chunk
            self.assertLess(time.monotonic(), end, "the stream that fell behind was never dropped")
        messages = received.partition(b"\r\n\r\n")[2].split(b"\n\n")
        whole, torn = messages[:-1], messages[-1]
        self.assertGreater(len(whole), 10)
        for message in whole:
            if message.startswith(b"data: "):
                json.loads(message[6:])  # a message of one frame, whole
            else:
                self.assertEqual(message, b": idle")
        # "never sent part of a frame": the stream ends where a message ends.
        self.assertEqual(torn, b"", f"the stream ended {len(torn)} bytes into a message")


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


class Deadlines(WithSounds):
    """The request, drain and answer deadlines, and none for a stream: measured side by side, as
    each takes seconds."""
    sound_files = {"SND1.wav": b"RIFF" + b"w" * (32 << 20)}

    def trickle(self):
        """Seconds until a request sent a byte every 0.5 s was cut (20 s if nothing cut it)."""
        with connect(self.port) as sock:
            began = time.monotonic()
            for byte in request_bytes("POST", "/api/events", self.port, '[{"set": "power", "value": 1}]')[:40]:
                try:
                    sock.send(bytes([byte]))
                except ConnectionError:
                    break
                if select.select([sock], [], [], 0.5)[0]:
                    break
            return time.monotonic() - began

    def stream(self):
        """Seconds a stream stayed open, up to 14, reading its messages."""
        with connect(self.port) as sock:
            sock.sendall(request_bytes("GET", "/api/stream", self.port))
            began = time.monotonic()
            while time.monotonic() < began + 14 and sock.receive(time.monotonic() + 3):
                pass
            return time.monotonic() - began

    def drain(self):
        """Seconds a refused client that keeps sending was still drained after its answer."""
        with connect(self.port) as sock:
            sock.sendall(request_bytes("GET", "/api/state", self.port, host="evil.example"))
            self.assertEqual(sock.read_answer(time.monotonic() + 5)[0], 403)
            answered = time.monotonic()
            while time.monotonic() < answered + 10:
                try:
                    sock.send(b"x")
                    sock.sock.recv(1, socket.MSG_DONTWAIT)
                except BlockingIOError:
                    pass
                except OSError:
                    break  # reset: the server closed it
                time.sleep(0.1)
            return time.monotonic() - answered

    def answer_read_after(self, seconds):
        """How much of a 32 MB answer the client got when it began to read only after `seconds`."""
        with connect(self.port, receive_buffer=4096) as sock:
            sock.sendall(request_bytes("GET", "/sounds/SND1.wav", self.port))
            time.sleep(seconds)
            got = 0
            try:
                while True:
                    chunk = sock.receive(time.monotonic() + 5)
                    if not chunk:
                        break
                    got += len(chunk)
            except OSError:
                pass
            return got

    def test_each_deadline(self):
        results = {}
        measures = {"trickle": self.trickle, "stream": self.stream, "drain": self.drain,
                    "late_answer": lambda: self.answer_read_after(15),
                    "untaken_answer": lambda: self.answer_read_after(35)}
        runs = [threading.Thread(target=lambda name=name, measure=measure: results.update({name: measure()}))
                for name, measure in measures.items()]
        for run in runs:
            run.start()
        for run in runs:
            run.join()
        print(f"\ndeadlines: {results}")
        self.assertTrue(9 < results["trickle"] < 12, results)
        self.assertGreater(results["stream"], 13.5, "the stream was cut")
        self.assertTrue(1.5 < results["drain"] < 5, results)
        # The head and the whole file: an answer has 30 s to be taken, not the request's 10 s.
        self.assertGreater(results["late_answer"], 32 << 20, "the answer taken after 15 s was cut")
        self.assertLess(results["untaken_answer"], 32 << 20, "the answer that was not taken was kept waiting")


class SoundFolder(ProgramCase):
    """"Sound files are served only when they are regular files of at most 64 MiB that lie inside
    the --sounds folder": the folder given reached through a link, links inside it followed while
    they stay inside, at most 40 of them, a hard link taken as the file it is, and nothing outside
    served while a folder on the way is swapped for a link out of it."""

    @classmethod
    def setUpClass(cls):
        cls.place = tempfile.TemporaryDirectory()
        folder = os.path.join(cls.place.name, "sounds")
        os.mkdir(folder)
        os.mkdir(os.path.join(folder, "more"))
        os.mkdir(os.path.join(folder, "SND9.wav"))
        os.mkfifo(os.path.join(folder, "SND10.wav"))
        os.symlink("/dev/zero", os.path.join(folder, "SND11.wav"))
        with open(os.path.join(folder, "SND12.wav"), "wb") as big:
            big.truncate(64 * 1024 * 1024 + 1)
        cls.wave = b"RIFF" + bytes(range(256)) * 300
        for name in ["SND13.wav", "SND200.wav", os.path.join("more", "inner.wav")]:
            with open(os.path.join(folder, name), "wb") as wave:
                wave.write(cls.wave)
        with open(os.path.join(cls.place.name, "outside.wav"), "wb") as wave:
            wave.write(cls.wave)
        os.symlink("/etc/passwd", os.path.join(folder, "SND21.wav"))
        os.symlink("../outside.wav", os.path.join(folder, "SND22.wav"))
        os.symlink("SND13.wav", os.path.join(folder, "SND23.wav"))
        os.symlink("more/inner.wav", os.path.join(folder, "SND24.wav"))
        os.symlink(folder, os.path.join(cls.place.name, "linked"))
        # A folder inside and one outside, each with a race.wav of its own; "away" leads out.
        cls.inside, cls.outside = b"RIFF inside", b"RIFF outside"
        os.mkdir(os.path.join(folder, "d"))
        os.mkdir(os.path.join(cls.place.name, "outside_d"))
        for place, data in [(os.path.join(folder, "d"), cls.inside),
                            (os.path.join(cls.place.name, "outside_d"), cls.outside)]:
            with open(os.path.join(place, "race.wav"), "wb") as wave:
                wave.write(data)
        os.symlink(os.path.join(cls.place.name, "outside_d"), os.path.join(folder, "e"))
        os.symlink(os.path.join(cls.place.name, "outside_d"), os.path.join(folder, "away"))
        os.symlink("d/race.wav", os.path.join(folder, "SND20.wav"))
        os.link(os.path.join(cls.place.name, "outside.wav"), os.path.join(folder, "SND25.wav"))
        os.symlink("../sounds/SND13.wav", os.path.join(folder, "SND26.wav"))
        os.symlink(os.path.join(os.path.realpath(folder), "SND13.wav"), os.path.join(folder, "SND27.wav"))
        os.symlink("SND28.wav", os.path.join(folder, "SND28.wav"))
        # Chains of 40 links (SND29.wav the first) and of 41 to SND13.wav.
        for name, prefix, count in [("SND29.wav", "c", 40), ("SND30.wav", "l", 41)]:
            chain = [name] + [f"{prefix}{i}" for i in range(1, count)] + ["SND13.wav"]
            for link, target in zip(chain, chain[1:]):
                os.symlink(target, os.path.join(folder, link))
        os.symlink("nowhere.wav", os.path.join(folder, "SND31.wav"))
        os.symlink("away/race.wav", os.path.join(folder, "SND32.wav"))
        with open(os.path.join(folder, "SND33.wav"), "wb") as big:
            big.truncate(64 * 1024 * 1024)
        os.symlink("more/../SND13.wav", os.path.join(folder, "SND34.wav"))
        os.symlink("more/../../outside.wav", os.path.join(folder, "SND35.wav"))
        cls.folder = folder
        cls.arguments = ["--port", "0", "--paused", "--sounds", os.path.join(cls.place.name, "linked")]
        super().setUpClass()

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        cls.place.cleanup()

    def test_what_is_refused(self):
        for name, why in [("SND9.wav", "it is not a regular file"), ("SND10.wav", "it is not a regular file"),
                          ("SND11.wav", "it lies outside the sound folder"),
                          ("SND12.wav", f"it is larger than {64 << 20} bytes"), ("SND14.wav", ""),
                          ("SND21.wav", "it lies outside the sound folder"),
                          ("SND22.wav", "it lies outside the sound folder"), ("SND201.wav", ""),
                          ("SND28.wav", "it is reached through more than 40 links"),
                          ("SND30.wav", "it is reached through more than 40 links"), ("SND31.wav", ""),
                          ("SND32.wav", "it lies outside the sound folder"),
                          ("SND35.wav", "it lies outside the sound folder")]:
            with self.subTest(name):
                status, _, body, seconds = call(self.port, "GET", f"/sounds/{name}")
                self.assertEqual((status, body["error"]), (404, f"no sound {name}" + (": " + why if why else "")))
                self.assertLess(seconds, 1)
        self.assert_still_serving()

    def test_what_is_served(self):
        # SND25.wav is a hard link to a file outside: it is that file, as much inside as outside.
        for name in ["SND13.wav", "SND200.wav", "SND23.wav", "SND24.wav", "SND25.wav", "SND26.wav", "SND27.wav",
                     "SND29.wav", "SND34.wav"]:
            with self.subTest(name):
                status, headers, body, _ = call(self.port, "GET", f"/sounds/{name}")
                self.assertEqual((status, body), (200, self.wave))
                self.assertEqual(headers["content-type"], ["audio/wav"])
        # Exactly the largest size (its head only).
        with connect(self.port) as sock:
            sock.sendall(request_bytes("HEAD", "/sounds/SND33.wav", self.port))
            status, headers = sock.read_head(time.monotonic() + 5)
        self.assertEqual((status, headers["content-length"]), (200, [str(64 << 20)]))

    def test_a_file_is_streamed_not_read_whole(self):
        """"Sound files are streamed, not read whole": a client that takes only the start of
        the 64 MiB file leaves the program's memory as it was."""
        before = resident_megabytes(self.process)
        with connect(self.port, receive_buffer=4096) as sock:
            sock.sendall(request_bytes("GET", "/sounds/SND33.wav", self.port))
            self.assertTrue(sock.receive(time.monotonic() + 5).startswith(b"HTTP/1.1 200 OK"))
            time.sleep(1)
            grown = resident_megabytes(self.process) - before
        self.assertLess(grown, 16)

    def test_a_folder_swapped_for_a_link_out_meanwhile_serves_nothing_outside(self):
        """SND20.wav leads into the folder d/; another thread swaps d with e, a link to a folder
        outside, again and again (renameat2 RENAME_EXCHANGE) while 3,000 requests ask for it,
        within a minute: each is the inside file or refused, never the outside one."""
        libc = ctypes.CDLL(None, use_errno=True)
        at_working_folder, exchange_names = -100, 2
        d, e = (os.path.join(self.folder, name).encode() for name in ["d", "e"])
        stop, swaps, failures = threading.Event(), [0], []

        def swap():
            while not stop.is_set():
                if libc.renameat2(at_working_folder, d, at_working_folder, e, exchange_names) != 0:
                    failures.append(os.strerror(ctypes.get_errno()))
                    return
                swaps[0] += 1

        swapper = threading.Thread(target=swap)
        swapper.start()
        answers = {200: 0, 404: 0}
        began = time.monotonic()
        try:
            with connect(self.port) as sock:
                for _ in range(60):
                    self.assertLess(time.monotonic() - began, 60, f"only {answers} answered in a minute")
                    sock.sendall(request_bytes("GET", "/sounds/SND20.wav", self.port) * 50)
                    for _ in range(50):
                        status, _, body = sock.read_answer(time.monotonic() + 10)
                        if status == 200:
                            self.assertEqual(body, self.inside, "a file outside the folder was served")
                        else:
                            self.assertEqual((status, json_error(body)),
                                             (404, "no sound SND20.wav: it lies outside the sound folder"))
                        answers[status] += 1
        finally:
            stop.set()
            swapper.join()
            if os.path.islink(d):
                libc.renameat2(at_working_folder, d, at_working_folder, e, exchange_names)
        print(f"\n{answers[200]} served from inside and {answers[404]} refused while d was swapped {swaps[0]} times")
        self.assertEqual(failures, [])
        self.assertEqual(sum(answers.values()), 3000)
        self.assertGreater(swaps[0], 0)


SECURITY_HEADERS = {"x-content-type-options": ["nosniff"], "cache-control": ["no-store"],
                    "content-security-policy": [
                        "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; frame-ancestors 'none'"],
                    "x-frame-options": ["DENY"], "referrer-policy": ["no-referrer"]}


class Headers(WithSounds):
    """The security headers on every kind of answer: page, API, sounds, the stream's head,
    refusals of every kind and the busy answer."""
    sound_files = {"SND1.wav": b"RIFF"}

    def assert_security_headers(self, headers, what):
        for name, value in SECURITY_HEADERS.items():
            self.assertEqual(headers.get(name), value, f"{what}: {name}")

    def test_every_answer_carries_them(self):
        port = self.port
        answers = [(path, request_bytes("GET", path, port)) for path in [
            "/", "/page.css", "/page.js", "/favicon.ico", "/api/state", "/api/scenario",
            "/api/hover?gauge=EDM700_L&x=1&y=1", "/api/bitmaps", "/face_composition.wasm", "/sounds/SND1.wav",
            "/sounds/SND2.wav", "/nothing", "/api/hover?x=a"]]
        answers += [
            ("POST /api/control", request_bytes("POST", "/api/control", port, "{}")),
            ("POST /api/step", request_bytes("POST", "/api/step", port, "{}")),
            ("bad Host", request_bytes("GET", "/", port, host="evil.example")),
            ("PUT", request_bytes("PUT", "/", port, "{}")),
            ("415", request_bytes("POST", "/api/step", port, "{}", {"Content-Type": "text/plain"})),
            ("413", request_bytes("GET", "/", port, headers={"Content-Length": str(1 << 30)})),
            ("431", request_bytes("GET", "/", port, headers={"X-Padding": "p" * 20000})),
            ("501", request_bytes("POST", "/api/step", port, None,
                                  {"Content-Type": "application/json", "Transfer-Encoding": "gzip, chunked"})),
            ("garbage", b"HELLO\r\n\r\n"),
            ("405", request_bytes("GET", "/api/step", port)),
            ("505", f"GET / HTTP/2.0\r\nHost: 127.0.0.1:{port}\r\n\r\n".encode()),
        ]
        statuses = set()
        for what, raw in answers:
            with self.subTest(what):
                status, headers, _, _ = exchange(port, raw)
                statuses.add(status)
                self.assert_security_headers(headers, what)
        self.assertTrue({200, 400, 403, 404, 405, 413, 415, 431, 501, 505} <= statuses, statuses)
        for path in ["/", "/api/state", "/api/stream", "/sounds/SND1.wav"]:
            with self.subTest(f"HEAD {path}"):
                with connect(port) as sock:
                    sock.sendall(request_bytes("HEAD", path, port))
                    status, headers = sock.read_head(time.monotonic() + 5)
                self.assertEqual(status, 200)
                self.assert_security_headers(headers, f"HEAD {path}")
        held = []
        try:
            for _ in range(512):
                sock = connect(port)
                sock.sendall(request_bytes("GET", "/api/stream", port))
                held.append(sock)
            head = held[0].receive(time.monotonic() + 5).partition(b"\r\n\r\n")[0].decode()
            stream_headers = {}
            for line in head.split("\r\n")[1:]:
                name, _, value = line.partition(":")
                stream_headers.setdefault(name.strip().lower(), []).append(value.strip())
            self.assert_security_headers(stream_headers, "the stream's head")
            for sock in held[1:]:
                self.assertIn(b"data: ", sock.receive(time.monotonic() + 5))
            status, headers, _, _ = call(port, "GET", "/")
            self.assertEqual(status, 503)
            self.assert_security_headers(headers, "the busy answer")
        finally:
            for sock in held:
                sock.close()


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


class Saves(ProgramCase):
    """At most four saved scenarios under way at a time, each held until its client takes it."""

    def test_a_fifth_save_waits_for_one_of_four_to_be_taken(self):
        name = "c" * 224
        for batch in range(200):
            events = [{"capture": f"{name}{batch:03d}{i:03d}"} for i in range(250)]
            self.assertEqual(call(self.port, "POST", "/api/events", json.dumps(events))[0], 200)
        self.assertEqual(call(self.port, "POST", "/api/step", "{}")[0], 200)
        held = []
        try:
            for _ in range(4):  # each far larger than what the sockets between hold
                sock = connect(self.port, receive_buffer=4096)
                sock.sendall(request_bytes("GET", "/api/scenario", self.port))
                self.assertTrue(sock.receive(time.monotonic() + 20).startswith(b"HTTP/1.1 200 OK"))
                held.append(sock)
            status, _, body, _ = call(self.port, "GET", "/api/scenario")
            self.assertEqual((status, body["error"]),
                             (503, "the session is being saved for 4 requests already; try again"))
        finally:
            for sock in held:
                sock.sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                sock.close()
        give_up = time.monotonic() + 10
        while call(self.port, "GET", "/api/scenario")[0] != 200 and time.monotonic() < give_up:
            time.sleep(0.1)
        status, _, scenario, _ = call(self.port, "GET", "/api/scenario")
        self.assertEqual((status, len(scenario["events"])), (200, 50000))
        # "past them events are refused 409: the session is full, save it and start a new one"
        status, _, body, _ = call(self.port, "POST", "/api/events", '[{"panel_visible": true}]')
        self.assertEqual((status, body["error"]), (409, f"request: the session is full: it keeps at most {EVENT_CAP} "
                                                        f"events and holds {EVENT_CAP}; save it and start a new session"))


class IdleFlood(ProgramCase):
    """A local process holding 600 idle connections, each reopened as soon as the server lets it
    go, and page loads meanwhile: the figure of the speed table. It measures times, so it runs
    alone."""
    arguments = ["--port", "0"]

    def flood(self, stop, opened):
        watch = selectors.DefaultSelector()

        def open_one():
            sock = socket.create_connection(("127.0.0.1", self.port), timeout=10)
            sock.setblocking(False)
            watch.register(sock, selectors.EVENT_READ)
            opened[0] += 1

        try:
            for _ in range(600):
                open_one()
            while not stop.is_set():
                for key, _ in watch.select(0.05):
                    try:
                        gone = not key.fileobj.recv(4096)
                    except BlockingIOError:
                        continue
                    except OSError:
                        gone = True
                    if gone:
                        watch.unregister(key.fileobj)
                        key.fileobj.close()
                        open_one()
        finally:
            for key in list(watch.get_map().values()):
                key.fileobj.close()
            watch.close()

    def test_page_loads_while_clients_pipeline_state_requests_without_reading(self):
        """"A page load within a second, whatever other clients ask": 500 connections each send
        300 GET /api/state?since=0 (1,000 past calls each) and read none of the answers."""
        with state_flood(self.port, 500, 300):
            loads = []
            for _ in range(50):
                loads.append(page_load(self.port))
                time.sleep(0.05)
        answered = [seconds for seconds in loads if seconds is not None]
        median = statistics.median(answered) if answered else float("inf")
        print(f"\npage loads while 500 clients pipeline 300 state requests each: {len(answered)} of {len(loads)} "
              f"answered, median {median * 1000:.1f} ms, longest {max(answered, default=0) * 1000:.1f} ms")
        self.assertEqual(len(answered), len(loads))
        self.assertLess(median, 0.2)

    def test_page_loads_while_idle_connections_flood_the_server(self):
        stop, opened = threading.Event(), [0]
        flood = threading.Thread(target=self.flood, args=(stop, opened))
        flood.start()
        try:
            give_up = time.monotonic() + 10
            while opened[0] < 600 and time.monotonic() < give_up:
                time.sleep(0.05)
            loads = []
            for _ in range(200):
                loads.append(page_load(self.port))
                time.sleep(0.05)
        finally:
            stop.set()
            flood.join()
        answered = [seconds for seconds in loads if seconds is not None]
        share = len(answered) / len(loads)
        median = statistics.median(answered) if answered else float("inf")
        print(f"\npage loads with 600 idle connections held and reopened ({opened[0]} opened): "
              f"{share * 100:.1f} % answered, median {median * 1000:.1f} ms")
        self.assertGreaterEqual(share, 0.99)
        self.assertLess(median, 0.2)
        self.assertEqual(call(self.port, "GET", "/api/state")[0], 200)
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


class Memory(ProgramCase):
    """A long run of mixed requests on one connection: the program's memory stays bounded. It
    measures memory, not time, so it may share the machine with other tests."""
    arguments = ["--port", "0"]

    def test_memory_stays_bounded_over_many_requests(self):
        port = self.port
        mix = [request_bytes("GET", "/api/state", port), request_bytes("GET", "/api/state?since=0", port),
               request_bytes("GET", "/api/hover?gauge=EDM700_L&x=313&y=372", port),
               request_bytes("POST", "/api/events", port, '[{"set": "power", "value": 1}]'),
               request_bytes("POST", "/api/control", port, "{}"),
               request_bytes("GET", "/face_composition.wasm", port), request_bytes("GET", "/nothing", port)]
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

    def test_clients_that_pipeline_state_requests_without_reading_hold_no_memory(self):
        """One state text, made once per frame and range of calls, is shared by every answer, and
        a connection that reads none of its answers is held to what its send buffer takes: 500
        connections each sending 300 requests for 1,000 past calls add little memory, and a page
        is still served meanwhile."""
        before = resident_megabytes(self.process)
        with state_flood(self.port, 500, 300) as flood:
            time.sleep(2)
            grown = resident_megabytes(self.process) - before
            self.assertIsNotNone(page_load(self.port), "the page was not served")
            # What waits at the server for a client that does not read: its 64 KiB send buffer,
            # which the system doubles and may pass by a segment, not the 300 answers.
            waiting = max(server_send_queue(self.port, sock) for sock in flood.held[:20])
        print(f"\nat most {waiting} bytes waiting at the server for a client that does not read")
        self.assertLessEqual(waiting, 4 * 64 * 1024)
        print(f"\n500 clients pipelining 300 state requests each without reading: the program grew by {grown:.1f} MB")
        self.assertLess(grown, 30)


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
                ("/api/state", {"Cookie": f"kestrawing_token_{port}={'0' * 32}"}, 401),
                (f"/?token={token}", {"Host": f"evil.example:{port}"}, 403),
                ("/api/state", {"Cookie": f"other=1; kestrawing_token_{port}={token}"}, 200),
            ]:
                with self.subTest(path=path, headers=headers):
                    got, _, body, _ = exchange(port, request_bytes("GET", path, port, headers=headers))
                    self.assertEqual(got, status, body)
            status, headers, _, _ = call(port, "GET", f"/?token={token}")
            self.assertEqual(status, 200)
            self.assertEqual(headers["set-cookie"],
                             [f"kestrawing_token_{port}={token}; Path=/; HttpOnly; SameSite=Strict"])
            self.assertEqual(headers["referrer-policy"], ["no-referrer"])
            # This machine's own addresses name it too, as a page opened by one of them sends.
            for address in own_addresses():
                with self.subTest(host=address):
                    self.assertEqual(call(port, "GET", f"/?token={token}", host=f"{address}:{port}")[0], 200)
        finally:
            stop_program(process)

    def test_the_token_is_compared_whole(self):
        process, address = start_program("--listen", "0.0.0.0", "--port", "0")
        try:
            port, token = address_and_token(address)
            for path, cookie in [("/?token=", None), ("/?token", None), (f"/?token={token[:-1]}", None),
                                 (f"/?token={token}0", None), (f"/?token={token.upper()}", None),
                                 ("/api/state", f"kestrawing_token_{port}="),
                                 ("/api/state", f"kestrawing_token_{port}={token[:16]}"),
                                 ("/api/state", f"kestrawing_token={token}")]:
                with self.subTest(path=path, cookie=cookie):
                    headers = {"Cookie": cookie} if cookie else {}
                    self.assertEqual(call(port, "GET", path, headers=headers)[0], 401)
        finally:
            stop_program(process)

    def test_each_instance_has_a_cookie_of_its_own(self):
        first, first_address = start_program("--listen", "0.0.0.0", "--port", "0")
        second, second_address = start_program("--listen", "0.0.0.0", "--port", "0")
        try:
            (first_port, first_token), (second_port, second_token) = map(address_and_token,
                                                                         [first_address, second_address])
            ports, tokens = [first_port, second_port], [first_token, second_token]
            cookies = []
            for port, token in zip(ports, tokens):
                status, headers, _, _ = call(port, "GET", f"/?token={token}")
                self.assertEqual(status, 200)
                cookies.append(headers["set-cookie"][0].split(";")[0])
            self.assertNotEqual(cookies[0].split("=")[0], cookies[1].split("=")[0])
            # A browser sends both cookies to both: each takes its own.
            both = "; ".join(cookies)
            for port in ports:
                self.assertEqual(call(port, "GET", "/api/state", headers={"Cookie": both})[0], 200)
            self.assertEqual(call(ports[0], "GET", "/api/state", headers={"Cookie": cookies[1]})[0], 401)
        finally:
            stop_program(first)
            stop_program(second)

    def test_one_address_off_loopback_needs_the_token(self):
        addresses = own_addresses()
        if not addresses:
            self.skipTest("this machine has no address off loopback")
        # Only listened on, never sent to.
        process, address = start_program("--listen", addresses[0], "--port", "0")
        try:
            self.assertRegex(address, rf"^http://{re.escape(addresses[0])}:\d+/\?token=[0-9a-f]{{32}}$")
        finally:
            stop_program(process)

    def test_the_address_bar_loses_the_token_once_the_cookie_is_set(self):
        process, address = start_program("--listen", "0.0.0.0", "--port", "0")
        browser, profile = headless_chromium()
        try:
            port, token = address_and_token(address)
            browser.get(f"http://127.0.0.1:{port}/?token={token}")
            give_up = time.monotonic() + 10
            while time.monotonic() < give_up and (
                    "token" in browser.current_url or not browser.find_element("id", "status").text.startswith("frame")):
                time.sleep(0.05)
            self.assertEqual(browser.current_url, f"http://127.0.0.1:{port}/")
            browser.refresh()  # by the cookie alone
            give_up = time.monotonic() + 10
            while time.monotonic() < give_up and not browser.find_element("id", "status").text.startswith("frame"):
                time.sleep(0.05)
            self.assertTrue(browser.find_element("id", "status").text.startswith("frame"))
        finally:
            browser.quit()
            profile.cleanup()
            stop_program(process)

    def test_the_ipv6_wildcard_needs_the_token_and_takes_this_machines_addresses(self):
        """The Host of "for 0.0.0.0 or ::, this machine's addresses"."""
        process, address = start_program("--listen", "::", "--port", "0")
        try:
            self.assertTrue(address.startswith("http://[::]:"), address)
            port, token = address_and_token(address)
            for host, status in [(f"[::1]:{port}", 200), (f"127.0.0.1:{port}", 200), (f"evil.example:{port}", 403)]:
                with self.subTest(host=host):
                    with connect(port, "::1") as sock:
                        sock.sendall(request_bytes("GET", f"/?token={token}", port, host=host))
                        self.assertEqual(sock.read_answer(time.monotonic() + 5)[0], status)
            with connect(port, "::1") as sock:
                sock.sendall(request_bytes("GET", "/api/state", port, host=f"[::1]:{port}"))
                self.assertEqual(sock.read_answer(time.monotonic() + 5)[0], 401)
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
