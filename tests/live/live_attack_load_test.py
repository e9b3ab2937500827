#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""kestrawing-live tried as an attacker would, the load family: a running session under slow
clients and stuck streams, measured against the same program unloaded, and its stop under that
load. It measures times, so it runs alone."""
import sys

sys.dont_write_bytecode = True  # the checkout gets no bytecode cache, as live_page_test.py says
import json  # noqa: E402
import signal  # noqa: E402
import socket  # noqa: E402
import statistics  # noqa: E402
import threading  # noqa: E402
import time  # noqa: E402
import unittest  # noqa: E402

from attack_client import EVENT_CAP, call, connect, request_bytes  # noqa: E402
from live_page_test import port_of, start_program  # noqa: E402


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


if __name__ == "__main__":
    unittest.main(verbosity=2)
