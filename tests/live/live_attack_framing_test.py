#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""kestrawing-live tried as an attacker would, the framing family: how a request's head and body
are framed and bounded, each case refused or taken with the session unchanged and the program
still serving."""
import sys

sys.dont_write_bytecode = True  # the checkout gets no bytecode cache, as live_page_test.py says
import select  # noqa: E402
import time  # noqa: E402
import unittest  # noqa: E402

from attack_client import (LIMIT, UnchangedSession, answers_until_closed, call, connect, exchange,  # noqa: E402
                           json_error, request_bytes, resident_megabytes)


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


if __name__ == "__main__":
    unittest.main(verbosity=2)
