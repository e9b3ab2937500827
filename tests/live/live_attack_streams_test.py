#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""kestrawing-live tried as an attacker would, the streams family: streams opened and dropped by
the thousand, and a page that reads only part of each frame."""
import sys

sys.dont_write_bytecode = True  # the checkout gets no bytecode cache, as live_page_test.py says
import json  # noqa: E402
import socket  # noqa: E402
import struct  # noqa: E402
import time  # noqa: E402
import unittest  # noqa: E402

from attack_client import ProgramCase, call, connect, request_bytes, resident_megabytes  # noqa: E402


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


if __name__ == "__main__":
    unittest.main(verbosity=2)
