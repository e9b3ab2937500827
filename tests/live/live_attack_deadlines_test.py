#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""kestrawing-live tried as an attacker would, the deadlines family: a trickling request, a
stream, a refused client that keeps sending and answers taken late or never."""
import sys

sys.dont_write_bytecode = True  # the checkout gets no bytecode cache, as live_page_test.py says
import select  # noqa: E402
import socket  # noqa: E402
import threading  # noqa: E402
import time  # noqa: E402
import unittest  # noqa: E402

from attack_client import WithSounds, connect, request_bytes  # noqa: E402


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


if __name__ == "__main__":
    unittest.main(verbosity=2)
