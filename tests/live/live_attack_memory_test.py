#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""kestrawing-live tried as an attacker would, the memory family: the program's memory over many
requests and under clients that pipeline without reading, read from /proc.

LIVE_ATTACK_REQUESTS sets the number of requests of the memory run (100000 by default)."""
import sys

sys.dont_write_bytecode = True  # the checkout gets no bytecode cache, as live_page_test.py says
import os  # noqa: E402
import time  # noqa: E402
import unittest  # noqa: E402

from attack_client import ProgramCase, connect, page_load, request_bytes, resident_megabytes, state_flood  # noqa: E402

MEMORY_REQUESTS = int(os.environ.get("LIVE_ATTACK_REQUESTS", "100000"))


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


if __name__ == "__main__":
    unittest.main(verbosity=2)
