#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""kestrawing-live tried as an attacker would, the headers family: the security headers on every
kind of answer."""
import sys

sys.dont_write_bytecode = True  # the checkout gets no bytecode cache, as live_page_test.py says
import time  # noqa: E402
import unittest  # noqa: E402

from attack_client import WithSounds, call, connect, exchange, request_bytes  # noqa: E402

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


if __name__ == "__main__":
    unittest.main(verbosity=2)
