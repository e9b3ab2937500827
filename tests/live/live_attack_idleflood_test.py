#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""kestrawing-live tried as an attacker would, the idle flood family: page loads while idle
connections and clients that never read crowd the server. It measures times, so it runs alone."""
import sys

sys.dont_write_bytecode = True  # the checkout gets no bytecode cache, as live_page_test.py says
import selectors  # noqa: E402
import socket  # noqa: E402
import statistics  # noqa: E402
import threading  # noqa: E402
import time  # noqa: E402
import unittest  # noqa: E402

from attack_client import ProgramCase, call, page_load, state_flood  # noqa: E402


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


if __name__ == "__main__":
    unittest.main(verbosity=2)
