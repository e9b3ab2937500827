#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""kestrawing-live tried as an attacker would, the reach family: the program listening off
loopback, where every request needs the token, and on IPv6."""
import sys

sys.dont_write_bytecode = True  # the checkout gets no bytecode cache, as live_page_test.py says
import fcntl  # noqa: E402
import re  # noqa: E402
import socket  # noqa: E402
import struct  # noqa: E402
import time  # noqa: E402
import unittest  # noqa: E402

from attack_client import call, connect, exchange, request_bytes  # noqa: E402
from live_page_test import headless_chromium, start_program, stop_program  # noqa: E402


def address_and_token(address):
    """The port and the token of the address a program off loopback prints."""
    match = re.fullmatch(r"http://[^/]+:(\d+)/\?token=([0-9a-f]{32})", address)
    assert match, address
    return int(match[1]), match[2]


def own_addresses():
    """This machine's IPv4 addresses off loopback, from its interfaces."""
    found = []
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        for _, name in socket.if_nameindex():
            try:
                packed = fcntl.ioctl(probe.fileno(), 0x8915, struct.pack("256s", name.encode()[:15]))  # SIOCGIFADDR
            except OSError:
                continue
            address = socket.inet_ntoa(packed[20:24])
            if not address.startswith("127."):
                found.append(address)
    return found


class Reach(unittest.TestCase):
    def test_off_loopback_every_request_needs_the_token(self):
        process, address = start_program("--listen", "0.0.0.0", "--port", "0")
        try:
            match = re.fullmatch(r"http://0\.0\.0\.0:(\d+)/\?token=([0-9a-f]{32})", address)
            self.assertIsNotNone(match, address)
            port, token = int(match[1]), match[2]
            warning = process.stdout.readline()
            self.assertIn("the session is now reachable from that network", warning)
            for path, headers, status in [
                ("/", {}, 401), ("/api/state", {}, 401), (f"/?token={'0' * 32}", {}, 401),
                ("/api/state", {"Cookie": f"kestrawing_token_{port}={'0' * 32}"}, 401),
                (f"/?token={token}", {"Host": f"evil.example:{port}"}, 403),
                ("/api/state", {"Cookie": f"other=1; kestrawing_token_{port}={token}"}, 200),
            ]:
                with self.subTest(path=path, headers=headers):
                    got, _, body, _ = exchange(port, request_bytes("GET", path, port, headers=headers))
                    self.assertEqual(got, status, body)
            status, headers, _, _ = call(port, "GET", f"/?token={token}")
            self.assertEqual(status, 200)
            self.assertEqual(headers["set-cookie"],
                             [f"kestrawing_token_{port}={token}; Path=/; HttpOnly; SameSite=Strict"])
            self.assertEqual(headers["referrer-policy"], ["no-referrer"])
            # This machine's own addresses name it too, as a page opened by one of them sends.
            for address in own_addresses():
                with self.subTest(host=address):
                    self.assertEqual(call(port, "GET", f"/?token={token}", host=f"{address}:{port}")[0], 200)
        finally:
            stop_program(process)

    def test_the_token_is_compared_whole(self):
        process, address = start_program("--listen", "0.0.0.0", "--port", "0")
        try:
            port, token = address_and_token(address)
            for path, cookie in [("/?token=", None), ("/?token", None), (f"/?token={token[:-1]}", None),
                                 (f"/?token={token}0", None), (f"/?token={token.upper()}", None),
                                 ("/api/state", f"kestrawing_token_{port}="),
                                 ("/api/state", f"kestrawing_token_{port}={token[:16]}"),
                                 ("/api/state", f"kestrawing_token={token}")]:
                with self.subTest(path=path, cookie=cookie):
                    headers = {"Cookie": cookie} if cookie else {}
                    self.assertEqual(call(port, "GET", path, headers=headers)[0], 401)
        finally:
            stop_program(process)

    def test_each_instance_has_a_cookie_of_its_own(self):
        first, first_address = start_program("--listen", "0.0.0.0", "--port", "0")
        second, second_address = start_program("--listen", "0.0.0.0", "--port", "0")
        try:
            (first_port, first_token), (second_port, second_token) = map(address_and_token,
                                                                         [first_address, second_address])
            ports, tokens = [first_port, second_port], [first_token, second_token]
            cookies = []
            for port, token in zip(ports, tokens):
                status, headers, _, _ = call(port, "GET", f"/?token={token}")
                self.assertEqual(status, 200)
                cookies.append(headers["set-cookie"][0].split(";")[0])
            self.assertNotEqual(cookies[0].split("=")[0], cookies[1].split("=")[0])
            # A browser sends both cookies to both: each takes its own.
            both = "; ".join(cookies)
            for port in ports:
                self.assertEqual(call(port, "GET", "/api/state", headers={"Cookie": both})[0], 200)
            self.assertEqual(call(ports[0], "GET", "/api/state", headers={"Cookie": cookies[1]})[0], 401)
        finally:
            stop_program(first)
            stop_program(second)

    def test_one_address_off_loopback_needs_the_token(self):
        addresses = own_addresses()
        if not addresses:
            self.skipTest("this machine has no address off loopback")
        # Only listened on, never sent to.
        process, address = start_program("--listen", addresses[0], "--port", "0")
        try:
            self.assertRegex(address, rf"^http://{re.escape(addresses[0])}:\d+/\?token=[0-9a-f]{{32}}$")
        finally:
            stop_program(process)

    def test_the_address_bar_loses_the_token_once_the_cookie_is_set(self):
        process, address = start_program("--listen", "0.0.0.0", "--port", "0")
        browser, profile = headless_chromium()
        try:
            port, token = address_and_token(address)
            browser.get(f"http://127.0.0.1:{port}/?token={token}")
            give_up = time.monotonic() + 10
            while time.monotonic() < give_up and (
                    "token" in browser.current_url or not browser.find_element("id", "status").text.startswith("frame")):
                time.sleep(0.05)
            self.assertEqual(browser.current_url, f"http://127.0.0.1:{port}/")
            browser.refresh()  # by the cookie alone
            give_up = time.monotonic() + 10
            while time.monotonic() < give_up and not browser.find_element("id", "status").text.startswith("frame"):
                time.sleep(0.05)
            self.assertTrue(browser.find_element("id", "status").text.startswith("frame"))
        finally:
            browser.quit()
            profile.cleanup()
            stop_program(process)

    def test_the_ipv6_wildcard_needs_the_token_and_takes_this_machines_addresses(self):
        """The Host of "for 0.0.0.0 or ::, this machine's addresses"."""
        process, address = start_program("--listen", "::", "--port", "0")
        try:
            self.assertTrue(address.startswith("http://[::]:"), address)
            port, token = address_and_token(address)
            for host, status in [(f"[::1]:{port}", 200), (f"127.0.0.1:{port}", 200), (f"evil.example:{port}", 403)]:
                with self.subTest(host=host):
                    with connect(port, "::1") as sock:
                        sock.sendall(request_bytes("GET", f"/?token={token}", port, host=host))
                        self.assertEqual(sock.read_answer(time.monotonic() + 5)[0], status)
            with connect(port, "::1") as sock:
                sock.sendall(request_bytes("GET", "/api/state", port, host=f"[::1]:{port}"))
                self.assertEqual(sock.read_answer(time.monotonic() + 5)[0], 401)
        finally:
            stop_program(process)

    def test_the_ipv6_loopback_address_is_taken_in_the_form_printed(self):
        process, address = start_program("--listen", "[::1]", "--port", "0")
        try:
            match = re.fullmatch(r"http://\[::1\]:(\d+)/", address)
            self.assertIsNotNone(match, address)
            port = int(match[1])
            with connect(port, "::1") as sock:
                sock.sendall(request_bytes("GET", "/api/state", port, host=f"[::1]:{port}"))
                self.assertEqual(sock.read_answer(time.monotonic() + 5)[0], 200)
        finally:
            stop_program(process)


if __name__ == "__main__":
    unittest.main(verbosity=2)
