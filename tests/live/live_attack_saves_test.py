#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""kestrawing-live tried as an attacker would, the saves family: saved scenarios held by clients
that do not take them, and a session filled to its last event."""
import sys

sys.dont_write_bytecode = True  # the checkout gets no bytecode cache, as live_page_test.py says
import json  # noqa: E402
import socket  # noqa: E402
import struct  # noqa: E402
import time  # noqa: E402
import unittest  # noqa: E402

from attack_client import EVENT_CAP, ProgramCase, call, connect, request_bytes  # noqa: E402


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


if __name__ == "__main__":
    unittest.main(verbosity=2)
