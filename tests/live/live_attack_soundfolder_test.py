#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""kestrawing-live tried as an attacker would, the sound folder family: links, folders, FIFOs,
devices and files too large in the --sounds folder, and a folder swapped under the server."""
import sys

sys.dont_write_bytecode = True  # the checkout gets no bytecode cache, as live_page_test.py says
import ctypes  # noqa: E402
import os  # noqa: E402
import tempfile  # noqa: E402
import threading  # noqa: E402
import time  # noqa: E402
import unittest  # noqa: E402

from attack_client import ProgramCase, call, connect, json_error, request_bytes, resident_megabytes  # noqa: E402


class SoundFolder(ProgramCase):
    """"Sound files are served only when they are regular files of at most 64 MiB that lie inside
    the --sounds folder": the folder given reached through a link, links inside it followed while
    they stay inside, at most 40 of them, a hard link taken as the file it is, and nothing outside
    served while a folder on the way is swapped for a link out of it."""

    @classmethod
    def setUpClass(cls):
        cls.place = tempfile.TemporaryDirectory()
        folder = os.path.join(cls.place.name, "sounds")
        os.mkdir(folder)
        os.mkdir(os.path.join(folder, "more"))
        os.mkdir(os.path.join(folder, "SND9.wav"))
        os.mkfifo(os.path.join(folder, "SND10.wav"))
        os.symlink("/dev/zero", os.path.join(folder, "SND11.wav"))
        with open(os.path.join(folder, "SND12.wav"), "wb") as big:
            big.truncate(64 * 1024 * 1024 + 1)
        cls.wave = b"RIFF" + bytes(range(256)) * 300
        for name in ["SND13.wav", "SND200.wav", os.path.join("more", "inner.wav")]:
            with open(os.path.join(folder, name), "wb") as wave:
                wave.write(cls.wave)
        with open(os.path.join(cls.place.name, "outside.wav"), "wb") as wave:
            wave.write(cls.wave)
        os.symlink("/etc/passwd", os.path.join(folder, "SND21.wav"))
        os.symlink("../outside.wav", os.path.join(folder, "SND22.wav"))
        os.symlink("SND13.wav", os.path.join(folder, "SND23.wav"))
        os.symlink("more/inner.wav", os.path.join(folder, "SND24.wav"))
        os.symlink(folder, os.path.join(cls.place.name, "linked"))
        # A folder inside and one outside, each with a race.wav of its own; "away" leads out.
        cls.inside, cls.outside = b"RIFF inside", b"RIFF outside"
        os.mkdir(os.path.join(folder, "d"))
        os.mkdir(os.path.join(cls.place.name, "outside_d"))
        for place, data in [(os.path.join(folder, "d"), cls.inside),
                            (os.path.join(cls.place.name, "outside_d"), cls.outside)]:
            with open(os.path.join(place, "race.wav"), "wb") as wave:
                wave.write(data)
        os.symlink(os.path.join(cls.place.name, "outside_d"), os.path.join(folder, "e"))
        os.symlink(os.path.join(cls.place.name, "outside_d"), os.path.join(folder, "away"))
        os.symlink("d/race.wav", os.path.join(folder, "SND20.wav"))
        os.link(os.path.join(cls.place.name, "outside.wav"), os.path.join(folder, "SND25.wav"))
        os.symlink("../sounds/SND13.wav", os.path.join(folder, "SND26.wav"))
        os.symlink(os.path.join(os.path.realpath(folder), "SND13.wav"), os.path.join(folder, "SND27.wav"))
        os.symlink("SND28.wav", os.path.join(folder, "SND28.wav"))
        # Chains of 40 links (SND29.wav the first) and of 41 to SND13.wav.
        for name, prefix, count in [("SND29.wav", "c", 40), ("SND30.wav", "l", 41)]:
            chain = [name] + [f"{prefix}{i}" for i in range(1, count)] + ["SND13.wav"]
            for link, target in zip(chain, chain[1:]):
                os.symlink(target, os.path.join(folder, link))
        os.symlink("nowhere.wav", os.path.join(folder, "SND31.wav"))
        os.symlink("away/race.wav", os.path.join(folder, "SND32.wav"))
        with open(os.path.join(folder, "SND33.wav"), "wb") as big:
            big.truncate(64 * 1024 * 1024)
        os.symlink("more/../SND13.wav", os.path.join(folder, "SND34.wav"))
        os.symlink("more/../../outside.wav", os.path.join(folder, "SND35.wav"))
        cls.folder = folder
        cls.arguments = ["--port", "0", "--paused", "--sounds", os.path.join(cls.place.name, "linked")]
        super().setUpClass()

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        cls.place.cleanup()

    def test_what_is_refused(self):
        for name, why in [("SND9.wav", "it is not a regular file"), ("SND10.wav", "it is not a regular file"),
                          ("SND11.wav", "it lies outside the sound folder"),
                          ("SND12.wav", f"it is larger than {64 << 20} bytes"), ("SND14.wav", ""),
                          ("SND21.wav", "it lies outside the sound folder"),
                          ("SND22.wav", "it lies outside the sound folder"), ("SND201.wav", ""),
                          ("SND28.wav", "it is reached through more than 40 links"),
                          ("SND30.wav", "it is reached through more than 40 links"), ("SND31.wav", ""),
                          ("SND32.wav", "it lies outside the sound folder"),
                          ("SND35.wav", "it lies outside the sound folder")]:
            with self.subTest(name):
                status, _, body, seconds = call(self.port, "GET", f"/sounds/{name}")
                self.assertEqual((status, body["error"]), (404, f"no sound {name}" + (": " + why if why else "")))
                self.assertLess(seconds, 1)
        self.assert_still_serving()

    def test_what_is_served(self):
        # SND25.wav is a hard link to a file outside: it is that file, as much inside as outside.
        for name in ["SND13.wav", "SND200.wav", "SND23.wav", "SND24.wav", "SND25.wav", "SND26.wav", "SND27.wav",
                     "SND29.wav", "SND34.wav"]:
            with self.subTest(name):
                status, headers, body, _ = call(self.port, "GET", f"/sounds/{name}")
                self.assertEqual((status, body), (200, self.wave))
                self.assertEqual(headers["content-type"], ["audio/wav"])
        # Exactly the largest size (its head only).
        with connect(self.port) as sock:
            sock.sendall(request_bytes("HEAD", "/sounds/SND33.wav", self.port))
            status, headers = sock.read_head(time.monotonic() + 5)
        self.assertEqual((status, headers["content-length"]), (200, [str(64 << 20)]))

    def test_a_file_is_streamed_not_read_whole(self):
        """"Sound files are streamed, not read whole": a client that takes only the start of
        the 64 MiB file leaves the program's memory as it was."""
        before = resident_megabytes(self.process)
        with connect(self.port, receive_buffer=4096) as sock:
            sock.sendall(request_bytes("GET", "/sounds/SND33.wav", self.port))
            self.assertTrue(sock.receive(time.monotonic() + 5).startswith(b"HTTP/1.1 200 OK"))
            time.sleep(1)
            grown = resident_megabytes(self.process) - before
        self.assertLess(grown, 16)

    def test_a_folder_swapped_for_a_link_out_meanwhile_serves_nothing_outside(self):
        """SND20.wav leads into the folder d/; another thread swaps d with e, a link to a folder
        outside, again and again (renameat2 RENAME_EXCHANGE) while 3,000 requests ask for it,
        within a minute: each is the inside file or refused, never the outside one."""
        libc = ctypes.CDLL(None, use_errno=True)
        at_working_folder, exchange_names = -100, 2
        d, e = (os.path.join(self.folder, name).encode() for name in ["d", "e"])
        stop, swaps, failures = threading.Event(), [0], []

        def swap():
            while not stop.is_set():
                if libc.renameat2(at_working_folder, d, at_working_folder, e, exchange_names) != 0:
                    failures.append(os.strerror(ctypes.get_errno()))
                    return
                swaps[0] += 1

        swapper = threading.Thread(target=swap)
        swapper.start()
        answers = {200: 0, 404: 0}
        began = time.monotonic()
        try:
            with connect(self.port) as sock:
                for _ in range(60):
                    self.assertLess(time.monotonic() - began, 60, f"only {answers} answered in a minute")
                    sock.sendall(request_bytes("GET", "/sounds/SND20.wav", self.port) * 50)
                    for _ in range(50):
                        status, _, body = sock.read_answer(time.monotonic() + 10)
                        if status == 200:
                            self.assertEqual(body, self.inside, "a file outside the folder was served")
                        else:
                            self.assertEqual((status, json_error(body)),
                                             (404, "no sound SND20.wav: it lies outside the sound folder"))
                        answers[status] += 1
        finally:
            stop.set()
            swapper.join()
            if os.path.islink(d):
                libc.renameat2(at_working_folder, d, at_working_folder, e, exchange_names)
        print(f"\n{answers[200]} served from inside and {answers[404]} refused while d was swapped {swaps[0]} times")
        self.assertEqual(failures, [])
        self.assertEqual(sum(answers.values()), 3000)
        self.assertGreater(swaps[0], 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
