#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""kestrawing-live tried as an attacker would, the bodies family: bad JSON bodies for every POST,
and messages that quote what the client sent."""
import sys

sys.dont_write_bytecode = True  # the checkout gets no bytecode cache, as live_page_test.py says
import json  # noqa: E402
import time  # noqa: E402
import unittest  # noqa: E402

from attack_client import UnchangedSession, call, connect, exchange, json_error, request_bytes  # noqa: E402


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


if __name__ == "__main__":
    unittest.main(verbosity=2)
