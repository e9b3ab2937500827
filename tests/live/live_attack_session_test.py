#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""kestrawing-live tried as an attacker would, the session family: from another web page in a
real headless Chromium and from hostile clients on this machine, every one on loopback. Each
attack gets its status and message and leaves the paused session as it was."""
import sys

sys.dont_write_bytecode = True  # the checkout gets no bytecode cache, as live_page_test.py says
import http.server  # noqa: E402
import json  # noqa: E402
import select  # noqa: E402
import threading  # noqa: E402
import time  # noqa: E402
import unittest  # noqa: E402

from attack_client import (LIMIT, ProgramCase, answers_until_closed, call, connect, exchange,  # noqa: E402
                           json_error, request_bytes, session_view)
from live_page_test import headless_chromium  # noqa: E402


def closed_within(sock, seconds):
    """Whether the server closed `sock` within `seconds` (with nothing more to read on it)."""
    if not select.select([sock], [], [], seconds)[0]:
        return False
    try:
        return sock.sock.recv(65536) == b""
    except OSError:
        return True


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

    def test_a_control_character_in_the_query_is_escaped_in_the_message(self):
        for target, message in [
                ("/api/hover?gauge=EDM700_L&x=1%002&y=3",
                 'request: x: expected a whole number of pixels, got "1\\u00002"'),
                ("/api/hover?gauge=%1b%5b31m&x=1&y=3", 'request: gauge: the module has no gauge named "\\u001b[31m"')]:
            with self.subTest(target):
                status, _, body, _ = call(self.port, "GET", target)
                self.assertEqual((status, body["error"]), (400, message))

    def test_a_percent_escape_is_decoded_wherever_it_stands(self):
        # In a value and at the target's end.
        status, _, body, _ = call(self.port, "GET", "/api/hover?x=313&y=37%32&gauge=EDM700%5FL")
        self.assertEqual((status, body), (200, {"tooltip": "eng1_leanfind", "hand": True}))

    def test_what_is_not_http_is_refused_as_not_well_formed(self):
        for raw in [b"HELLO\r\n\r\n", b"GET / HTTP/9\r\n\r\n", b"\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n"]:
            with self.subTest(raw):
                status, _, body, _ = exchange(self.port, raw)
                self.assertEqual(status, 400)
                self.assertTrue(body["error"].startswith("request: not a well-formed HTTP request: "), body)
                self.assertNotIn("Content-Length", body["error"])

    def test_sound_calls_since_past_the_last_are_none_and_the_count_unchanged(self):
        count = call(self.port, "GET", "/api/state")[2]["sound_call_count"]
        _, _, state, _ = call(self.port, "GET", "/api/state?since=999999")
        self.assertEqual((state["sound_calls"], state["sound_call_count"]), ([], count))


if __name__ == "__main__":
    unittest.main(verbosity=2)
