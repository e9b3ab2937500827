#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""kestrawing-live as a user meets it: the program started and stopped, and its page in a
real (headless) Chromium driven through WebDriver. KESTRAWING_LIVE names the native program or
the Windows one, kestrawing-live.exe, which runs under wine beside the real Kestrawing.gau and
GaugeSound.dll; the browser reaches either over loopback."""
import os
import shutil
import socket
import subprocess
import base64
import json
import struct
import sys
import tempfile
import time
import unittest
import urllib.parse
import urllib.request
import zlib

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select, WebDriverWait

# The helper is imported from the checkout, which gets no bytecode cache.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "lib"))
from live_program import interrupt, live_command, port_of, start_live  # noqa: E402

PROGRAM = os.environ["KESTRAWING_LIVE"]
WINDOWS = PROGRAM.endswith(".exe")
if WINDOWS and not os.path.exists(PROGRAM):
    # A test of the native build that reads a Windows build: that build is not there yet.
    print(f"live test skipped: {PROGRAM} is not built")
    sys.exit(0)
BENCH = os.environ["KESTRAWING_BENCH"]
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
RUN_LIVE = os.path.join(ROOT, "tools", "run-live")
CRUISE_START = os.path.join(ROOT, "preview", "live", "cruise_start.json")
OUT = os.environ.get("KESTRAWING_TEST_OUT", tempfile.gettempdir())
FACE = (400, 397)
STEP_BUTTON = (85, 370)
LEANFIND_BUTTON = (313, 372)
FRAMES_PER_SECOND = 18  # the session's pace at speed 1
SELECTION_MARK_1 = (4, (106, 102))  # element number, a pixel inside it
LEFT_ELEMENTS = 'state.gauges.find((gauge) => gauge.name === "EDM700_L").elements'
EGT_BAR_1 = (11, (106, 202))  # a segment low in the column, where cylinder 1's bar shows at cruise


def start_program(*arguments, command=None):
    """Starts kestrawing-live (or `command`, which may build it first) and returns it with the
    address it serves."""
    try:
        return start_live(*(command or [PROGRAM, *arguments]), seconds=60)
    except RuntimeError as error:
        raise AssertionError(str(error)) from None


def stop_program(process):
    interrupt(process)
    output, errors = process.communicate(timeout=20)
    return process.returncode, output, errors


def headless_chromium():
    """Debian's headless Chromium through chromedriver, with a profile of its own to clean up."""
    options = webdriver.ChromeOptions()
    # Debian's by default; CHROMIUM and CHROMEDRIVER name a browser installed elsewhere.
    options.binary_location = os.environ.get("CHROMIUM") or shutil.which("chromium") or "/usr/bin/chromium"
    for flag in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--window-size=1400,1300", "--autoplay-policy=no-user-gesture-required", "--mute-audio"]:
        options.add_argument(flag)
    # The browser's own record of its requests, for the sound files the page fetches.
    options.set_capability("goog:loggingPrefs", {"performance": "ALL"})
    profile = tempfile.TemporaryDirectory()
    options.add_argument(f"--user-data-dir={profile.name}")
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    driver = Service(executable_path=os.environ.get("CHROMEDRIVER") or shutil.which("chromedriver")
                     or "/usr/bin/chromedriver")
    return webdriver.Chrome(service=driver, options=options), profile



class Program(unittest.TestCase):
    def test_ctrl_c_stops_cleanly_and_releases_the_port(self):
        process, address = start_program("--port", "0")
        port = port_of(address)
        code, output, errors = stop_program(process)
        self.assertEqual(code, 0, errors)
        self.assertIn("kestrawing-live: stopped", output)
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", port))  # free again

    def test_open_hands_the_address_to_the_desktops_browser(self):
        # A browser of the test's own, first on the path: xdg-open natively, and under wine the
        # one wine's ShellExecute hands an http:// address to.
        with tempfile.TemporaryDirectory() as folder:
            opened = os.path.join(folder, "opened")
            opener = os.path.join(folder, "xdg-open")
            with open(opener, "w") as script:
                script.write(f"#!/bin/sh\nprintf '%s' \"$1\" > '{opened}'\n")
            os.chmod(opener, 0o755)
            path = os.environ["PATH"]
            os.environ["PATH"] = f"{folder}:{path}"
            try:
                process, address = start_program("--port", "0", "--open")
            finally:
                os.environ["PATH"] = path
            try:
                end = time.monotonic() + 30
                while not os.path.exists(opened) and time.monotonic() < end:
                    time.sleep(0.2)
                with open(opened) as file:
                    self.assertEqual(file.read(), address)
            finally:
                code, _, errors = stop_program(process)
            self.assertEqual(code, 0, errors)

    def test_a_port_in_use_is_named(self):
        with socket.socket() as taken:
            taken.bind(("127.0.0.1", 0))
            taken.listen()
            port = taken.getsockname()[1]
            result = subprocess.run(live_command(PROGRAM, "--port", str(port)), capture_output=True, text=True,
                                    timeout=20, stdin=subprocess.DEVNULL)
        self.assertEqual(result.returncode, 1)
        self.assertIn(f"cannot listen on 127.0.0.1 port {port}: the port is in use", result.stderr)

    def test_bad_options_are_refused(self):
        for arguments, message in [(["--port", "70000"], "--port 70000: expected a port number"),
                                   (["--sounds", "/nonexistent"], "--sounds /nonexistent: expected a folder"),
                                   (["--speed", "2"], "unknown option --speed"),
                                   (["stray.json"], "unknown argument stray.json"),
                                   (["--port", "1", "--port", "2"], "option --port given twice"),
                                   (["--listen", ""], "option --listen needs a value, got an empty one"),
                                   (["--listen", "999.1.1.1", "--port", "0"],
                                    "cannot listen on 999.1.1.1 port 0: the address is not one of this machine's"),
                                   (["--gauge-sound", "/etc/hostname"], "/etc/hostname"),
                                   (["--scenario", "/nonexistent/start.json"], "/nonexistent/start.json"),
                                   (["--scenario", "/etc/hostname"], "/etc/hostname")]:
            with self.subTest(arguments=arguments):
                result = subprocess.run(live_command(PROGRAM, *arguments), capture_output=True, text=True,
                                        timeout=20, stdin=subprocess.DEVNULL)
                self.assertEqual(result.returncode, 2, arguments)
                self.assertIn(message, result.stderr)


class BrowserCase(unittest.TestCase):
    """A headless Chromium for the class's tests, with the helpers that read and drive the page."""
    arguments = ["--port", "0"]
    command = None

    @classmethod
    def setUpClass(cls):
        cls.process, cls.address = start_program(*cls.arguments, command=cls.command)
        cls.browser, cls.profile = headless_chromium()

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.profile.cleanup()
        if cls.process:
            code, _, errors = stop_program(cls.process)
            assert code == 0, errors

    def open_page(self):
        self.browser.get(self.address)
        self.wait_for(lambda: self.text("#status").startswith("frame"), "the stream's first frame")

    def requested_paths(self):
        """The paths of the requests the browser sent since the last call."""
        paths = []
        for entry in self.browser.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                paths.append(urllib.parse.urlparse(message["params"]["request"]["url"]).path)
        return paths

    def answered_statuses(self):
        """The status of each path the browser had answered since the last call."""
        statuses = {}
        for entry in self.browser.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.responseReceived":
                response = message["params"]["response"]
                statuses[urllib.parse.urlparse(response["url"]).path] = response["status"]
        return statuses

    def write_channel(self, channel, value):
        field = self.element("#channel")
        field.clear()
        field.send_keys(str(channel))
        self.element(f'button.command[data-value="{value}"]').click()

    def wait_for(self, condition, what, seconds=5.0):
        WebDriverWait(self.browser, seconds, poll_frequency=0.05).until(lambda _: condition(), f"no {what}")

    def element(self, selector):
        return self.browser.find_element(By.CSS_SELECTOR, selector)

    def text(self, selector):
        return self.element(selector).text

    def save_whole_page(self, path):
        """A picture of the whole page, also below the window, at the window's width."""
        picture = self.browser.execute_cdp_cmd("Page.captureScreenshot", {"captureBeyondViewport": True})
        with open(path, "wb") as file:
            file.write(base64.b64decode(picture["data"]))

    def set_slider(self, token, value):
        self.browser.execute_script("""
            const slider = document.querySelector(`input[data-token="${arguments[0]}"]`);
            slider.value = arguments[1];
            slider.dispatchEvent(new Event("input"));
        """, token, value)
        self.wait_for(lambda: self.page_state("state.tokens[arguments[0]]", token) == value, f"{token} taken")

    def set_checkbox(self, selector, on):
        box = self.element(selector)
        if box.is_selected() != on:
            box.click()
        self.wait_for(lambda: self.element(selector).is_selected() == on, f"{selector} set")

    def face(self, gauge="EDM700_L"):
        return self.element(f'.face[data-gauge="{gauge}"] canvas')

    def at_face_pixel(self, point, gauge="EDM700_L"):
        """An action chain with the pointer over a pixel of the gauge, whatever size it is shown at."""
        image = self.face(gauge)
        width, height = image.size["width"], image.size["height"]
        x = (point[0] + 0.5) * width / FACE[0] - width / 2
        y = (point[1] + 0.5) * height / FACE[1] - height / 2
        return ActionChains(self.browser).move_to_element_with_offset(image, round(x), round(y))

    def face_pixel(self, point, gauge="EDM700_L"):
        return self.browser.execute_script("""
            const canvas = document.querySelector(`.face[data-gauge="${arguments[0]}"] canvas`);
            return Array.from(canvas.getContext("2d").getImageData(arguments[1], arguments[2], 1, 1).data.slice(0, 3));
        """, gauge, *point)

    def inspect(self, gauge, number):
        Select(self.element("#inspect-gauge")).select_by_visible_text(gauge)
        self.wait_for(lambda: len(Select(self.element("#inspect-element")).options) > number, "element list")
        Select(self.element("#inspect-element")).select_by_value(str(number))

    def page_state(self, expression, *arguments):
        """A value of the last frame the page showed, `state` in its script."""
        return self.browser.execute_script(f"return {expression};", *arguments)

    def selection_marks(self, gauge="EDM700_L"):
        """The flags of the gauge's seven selection marks."""
        return self.page_state("state.gauges.find((gauge) => gauge.name === arguments[0]).elements"
                          ".slice(arguments[1] - 1, arguments[1] + 6).map((element) => element.flags)",
                          gauge, SELECTION_MARK_1[0])

    def record_line(self, name):
        for line in self.text("#record").splitlines():
            if line.startswith(name):
                return line[len(name):].strip()
        return ""

    def logged(self, call, alias):
        for row in self.browser.find_elements(By.CSS_SELECTOR, "#log tbody tr"):
            cells = [cell.text for cell in row.find_elements(By.TAG_NAME, "td")]
            if cells[1] == call and cells[3] == alias:
                return cells
        return None


class Page(BrowserCase):
    def setUp(self):
        self.open_page()
        self.set_checkbox("#power", True)
        self.wait_for(lambda: self.page_state("state.tokens.power") == 1, "power on in the program")

    def test_step_button_moves_the_selection_mark(self):
        number, pixel = SELECTION_MARK_1
        self.inspect("EDM700_L", number)
        shown = lambda: "hidden" not in self.record_line("flags") and "bright" in self.record_line("flags")
        # Step until cylinder 1 is selected, wherever earlier presses left the selection. Most
        # presses leave cylinder 1's mark as it was, so each waits for the selection to move.
        for _ in range(8):
            if shown():
                break
            marks = self.selection_marks()
            self.at_face_pixel(STEP_BUTTON).click().perform()
            self.wait_for(lambda: self.selection_marks() != marks, "the selection moved on by STEP")
        self.wait_for(shown, "cylinder 1's mark")
        self.wait_for(lambda: self.face_pixel(pixel)[0] > 200, "the mark drawn on the face")
        red, green, blue = self.face_pixel(pixel)
        self.assertGreater(green, 150)  # the yellow mark
        self.assertLess(blue, 100)
        outline = self.element(".face[data-gauge='EDM700_L'] .outline")
        self.assertTrue(outline.is_displayed())

        self.at_face_pixel(STEP_BUTTON).click().perform()  # on to cylinder 2
        self.wait_for(lambda: "hidden" in self.record_line("flags"), "the mark hidden after STEP")
        self.wait_for(lambda: max(self.face_pixel(pixel)) < 100, "the mark gone from the face")

    def test_moving_the_temperature_shows_on_the_readout_within_a_second_of_panel_time(self):
        self.inspect("EDM700_L", 2)  # the four-digit readout
        slider = self.element('input[data-token="egt_rankine.1"]')
        slider.send_keys(Keys.HOME)
        self.wait_for(lambda: self.text('[data-fahrenheit-of="egt_rankine.1"]') == "0 °F", "0 °F beside the control")
        # The program has the value (the control's lowest: a value below it stays), and the
        # readout shows it two frames on from then, also where it shows the held peak.
        self.wait_for(lambda: self.page_state("state.tokens[arguments[0]]", "egt_rankine.1") <= 460,
                      "the value taken")
        taken = self.page_state("state.frame")
        self.wait_for(lambda: self.page_state("state.frame") >= taken + 2, "two frames more")
        before = self.record_line("text")
        for _ in range(40):
            slider.send_keys(Keys.PAGE_UP)
        # Counted in the session's own frames, as the page saw them: a busy machine slows the
        # session and the page alike, so no wall-clock bound is needed.
        moved = self.page_state("state.frame")
        self.assertNotEqual(self.text('[data-fahrenheit-of="egt_rankine.1"]'), "0 °F")
        self.wait_for(lambda: self.record_line("text") != before, "readout change", seconds=10.0)
        self.assertLessEqual(self.page_state("state.frame") - moved, FRAMES_PER_SECOND)

    def test_sound_commands_show_in_the_log_and_are_acknowledged(self):
        channel = self.element("#channel")
        channel.clear()
        channel.send_keys("9")
        cell = f'.channel[data-channel="9"] .value'
        self.element('button.command[data-value="2"]').click()
        self.wait_for(lambda: self.logged("GaugePlaySound", "SND9"), "play call in the log")
        self.element('button.command[data-value="3"]').click()
        self.wait_for(lambda: self.logged("GaugeStopSound", "SND9"), "stop call in the log")
        self.wait_for(lambda: self.text(cell) == "0", "channel 9 back to 0")
        play = self.logged("GaugePlaySound", "SND9")
        self.assertEqual(play[2], "sound\\Kestra\\SND9.wav")
        self.assertEqual(play[4], "1")  # looped

    def test_hovering_leanfind_shows_its_tooltip_and_a_hand(self):
        self.at_face_pixel(LEANFIND_BUTTON).perform()
        tooltip = self.element(".face[data-gauge='EDM700_L'] .tooltip")
        self.wait_for(lambda: tooltip.is_displayed() and tooltip.text == "eng1_leanfind", "tooltip")
        face = self.element(".face[data-gauge='EDM700_L']")
        self.assertEqual(face.value_of_css_property("cursor"), "pointer")
        self.at_face_pixel((200, 60)).perform()
        self.wait_for(lambda: not tooltip.is_displayed(), "tooltip gone away from the buttons")
        self.assertEqual(face.value_of_css_property("cursor"), "auto")

    def test_screenshot(self):
        """A page in use, for the live preview's document: both engines running, a button pressed, a sound looping."""
        self.set_checkbox("#lights", True)
        values = {"egt_rankine.1": 1867, "cht.1": 385, "manifold_pressure.1": 5400,
                  "egt_rankine.2": 1862, "cht.2": 378, "manifold_pressure.2": 5300}
        for token, value in values.items():
            self.browser.execute_script("""
                const slider = document.querySelector(`input[data-token="${arguments[0]}"]`);
                slider.value = arguments[1];
                slider.dispatchEvent(new Event("input"));
            """, token, value)
            time.sleep(0.1)
        for gauge in ["EDM700_L", "EDM700_R"]:
            self.at_face_pixel(STEP_BUTTON, gauge).click().perform()
        channel = self.element("#channel")
        channel.clear()
        channel.send_keys("5")
        self.element('button.command[data-value="2"]').click()
        self.wait_for(lambda: self.logged("GaugePlaySound", "SND5"), "play call in the log")
        self.inspect("EDM700_L", 2)
        self.browser.set_window_size(1400, 1300)
        time.sleep(1.0)
        path = os.path.join(OUT, "live_page.png")
        self.assertTrue(self.browser.save_screenshot(path))
        print(f"screenshot: {path}")

    def test_first_load_outlines_nothing(self):
        self.assertFalse(any(outline.is_displayed() for outline in
                             self.browser.find_elements(By.CSS_SELECTOR, ".outline")))
        self.assertEqual(self.record_line("kind"), "")

    def test_picking_selects_the_visible_bar_under_the_pointer(self):
        number, pixel = EGT_BAR_1
        self.set_slider("egt_rankine.1", 1860)
        self.set_slider("cht.1", 0)  # the column's cylinder-head dash below its window: nothing drawn
        bar_drawn = f"{LEFT_ELEMENTS}[arguments[0] - 1].drawn"
        self.wait_for(lambda: self.page_state(bar_drawn, number)[2] > 0, "cylinder 1's bar drawn")
        # The fault this guards: the mark over the bar covers the point with its window.
        x, y, w, h = self.page_state(f"{LEFT_ELEMENTS}[17].box")
        self.assertTrue(x <= pixel[0] < x + w and y <= pixel[1] < y + h)
        self.set_checkbox("#pick", True)
        try:
            self.at_face_pixel(pixel).click().perform()
            self.wait_for(lambda: self.element("#inspect-element").get_attribute("value") == str(number),
                          "the bar picked")
            self.assertEqual(self.record_line("kind"), "moving_image")
            self.assertTrue(self.element(".face[data-gauge='EDM700_L'] .outline").is_displayed())
        finally:
            self.set_checkbox("#pick", False)

    def test_refusals_and_confirmations_are_said(self):
        for channel, shown in [("250", '"250"'), ("", '""'), ("2.5", '"2.5"')]:
            with self.subTest(channel=channel):
                sent = self.page_state("state.sound_call_count")
                self.write_channel(channel, 1)
                self.wait_for(lambda: f"expected a whole number from 1 to 200, got {shown}" in self.text("#message"),
                              "the refusal")
                self.assertEqual(self.page_state("state.sound_call_count"), sent)
        field = self.element("#channel")
        field.clear()
        field.send_keys("7", Keys.ENTER)
        self.wait_for(lambda: self.text("#message") == "Channel 7 picked: XMLSND7 = 0", "the channel picked")
        name = f"entered_{time.monotonic_ns()}"
        self.element("#capture-name").send_keys(name, Keys.ENTER)
        self.wait_for(lambda: f'Capture "{name}" marked at frame' in self.text("#message"), "the capture confirmed")
        self.assertEqual(self.element("#capture-name").get_attribute("value"), "")

    def test_the_panel_window_shows_in_PanelViewActive_and_watched_variables(self):
        for name in ["PanelViewActive", "XMLSND3", "MyOwnVariable"]:
            self.element("#watch-name").send_keys(name, Keys.ENTER)
        watched = lambda: [row.text.rstrip(" ×") for row in self.browser.find_elements(By.CSS_SELECTOR, "#watched li")]
        self.wait_for(lambda: watched() == ["PanelViewActive 1", "XMLSND3 0", "MyOwnVariable not registered"],
                      "the watched values")
        # The page names the bridge's variables as the state's setup does; the page has no copy.
        self.assertEqual(self.text("#stop-all"), "XMLStopSND = 1")
        self.assertEqual(self.text(".stop-all").split()[0], "XMLStopSND")
        self.assertEqual(self.text(".variable").split()[0], "PanelViewActive")
        self.assertIn("PanelViewActive", self.element("#panel-window").get_attribute("title"))
        self.set_checkbox("#panel-visible", False)
        try:
            self.wait_for(lambda: self.text("#panel-view-active") == "0" and watched()[0] == "PanelViewActive 0",
                          "PanelViewActive 0 with the panel window hidden")
        finally:
            self.set_checkbox("#panel-visible", True)
        self.wait_for(lambda: self.text("#panel-view-active") == "1", "PanelViewActive 1 again")

    def test_the_page_fits_800_1280_and_1920_pixels_wide(self):
        # A long value in a three-digit channel and a long path in the log, as the faults needed,
        # and a stop-all, the longest call's name.
        self.element("#any-value").clear()
        self.element("#any-value").send_keys("-123456789.125")
        self.element("#channel").clear()
        self.element("#channel").send_keys("150")
        self.element("#write-any").click()
        self.write_channel(187, 2)
        self.wait_for(lambda: self.logged("GaugePlaySound", "SND187"), "the loop logged")
        self.write_channel(187, 3)
        self.element("#stop-all").click()
        self.wait_for(lambda: self.logged("TerminateSounds", ""), "the stop-all logged")
        self.wait_for(lambda: self.text('.channel[data-channel="150"] .value') != "0", "the long value shown")
        # A time of more than 100 s, as a session run that long shows.
        self.browser.execute_script("logCalls([{index: 99999, time: 12345.678, call: 'GaugePlaySound', "
                                    "path: 'sound\\\\Kestra\\\\SND187.wav', alias: 'SND187', loop: 1}]);")
        try:
            for width in [1920, 1280, 800]:
                with self.subTest(width=width):
                    self.browser.set_window_size(width, 1000)
                    self.wait_for(lambda: self.page_state("window.innerWidth") <= width, "the window resized")
                    self.save_whole_page(os.path.join(OUT, f"live_page_{width}.png"))
                    self.assertEqual(self.browser.execute_script(LAYOUT_FAULTS), [])
                    # A section scrolled to shows its heading below the sticky header.
                    self.browser.execute_script('location.hash = ""; location.hash = "#sound";')
                    self.wait_for(lambda: self.page_state("window.scrollY") > 0, "the page scrolled")
                    header = self.page_state('document.querySelector("header").getBoundingClientRect().bottom')
                    heading = self.page_state('document.querySelector("#sound h2").getBoundingClientRect().top')
                    self.assertGreaterEqual(heading, header)
                    self.browser.execute_script("window.scrollTo(0, 0);")
        finally:
            self.browser.set_window_size(1400, 1300)

    def test_the_pick_switch_and_the_faces_are_in_sight_together(self):
        try:
            self.browser.set_window_size(1280, 800)
            self.wait_for(lambda: self.page_state("window.innerWidth") <= 1280, "the window resized")
            self.browser.execute_script("window.scrollTo(0, 0);")
            height = self.page_state("window.innerHeight")
            pick = self.page_state('document.querySelector("#pick").getBoundingClientRect().bottom')
            step = self.page_state('document.querySelector(".face canvas").getBoundingClientRect().top') + \
                STEP_BUTTON[1] * self.face().size["height"] / FACE[1]
            self.assertLess(pick, height)
            self.assertLess(step, height, "the face's STEP button below the window beside the pick switch")
        finally:
            self.browser.set_window_size(1400, 1300)

    def test_the_header_says_next_frame_and_the_readout_why_it_holds(self):
        self.assertEqual(self.text("#next-frame"), "Next frame")
        frame = self.page_state("state.frame")
        self.element("#next-frame").click()
        self.wait_for(lambda: self.page_state("state.frame") > frame, "a frame more")
        notes = [note.text for note in self.browser.find_elements(By.CSS_SELECTOR, ".monitor .readout-note")]
        self.assertEqual(len(notes), 2)
        for note in notes:
            self.assertIn("Before the first STEP press the four-digit readout shows the highest temperature held "
                          "since the panel loaded (it follows a rise, not a fall)", note)

    def test_the_page_has_its_icon_and_asks_for_nothing_missing(self):
        self.requested_paths()
        self.browser.refresh()
        self.wait_for(lambda: self.text("#status").startswith("frame"), "the stream's first frame")
        statuses = self.answered_statuses()
        self.assertEqual(statuses.get("/favicon.ico"), 200)
        self.assertEqual({path: status for path, status in statuses.items() if status >= 400}, {})
        icon = self.browser.execute_script("""
            const image = new Image();
            image.src = "/favicon.ico";
            return image.decode().then(() => [image.naturalWidth, image.naturalHeight]);""")
        self.assertEqual(icon, [32, 32])


# What makes the page wider than its window or runs one thing into another: a sideways scroll of
# the page or of a box, a channel cell whose number or value overflows it or meets its neighbour,
# the shared switches below the whole left monitor, a log cell broken or overflowing.
LAYOUT_FAULTS = """
    const faults = [];
    const root = document.documentElement;
    if (root.scrollWidth > root.clientWidth) faults.push(`page ${root.scrollWidth} > ${root.clientWidth}`);
    for (const box of document.querySelectorAll("section, .log-box, .channels, .record, .row, fieldset")) {
      if (box.scrollWidth > box.clientWidth + 1) faults.push(`${box.className || box.id}: scrolls sideways`);
    }
    const cells = [...document.querySelectorAll(".channel")];
    cells.forEach((cell, i) => {
      const bounds = cell.getBoundingClientRect();
      for (const part of cell.children) {
        const inner = part.getBoundingClientRect();
        if (inner.left < bounds.left - 0.5 || inner.right > bounds.right + 0.5)
          faults.push(`channel ${i + 1}: ${part.className} overflows its cell`);
      }
      const next = cells[i + 1]?.getBoundingClientRect();
      if (next && next.top === bounds.top && next.left < bounds.right)
        faults.push(`channel ${i + 1} runs into ${i + 2}`);
    });
    // The log's cells: a time, a call's name, an alias, a loop flag and its headings on one line
    // each, a path's parts each unbroken.
    const lines = (node) => { const range = document.createRange(); range.selectNodeContents(node);
                              return new Set([...range.getClientRects()].map((rect) => Math.round(rect.top))).size; };
    for (const cell of document.querySelectorAll("#log th, #log td")) {
      if (cell.cellIndex !== 2 || cell.tagName === "TH") {
        if (cell.textContent && lines(cell) > 1) faults.push(`log: "${cell.textContent}" broken`);
      } else {
        for (const part of cell.childNodes)
          if (part.nodeType === Node.TEXT_NODE && part.textContent && lines(part) > 1)
            faults.push(`log: "${part.textContent}" of a path broken`);
      }
      if (cell.scrollWidth > cell.clientWidth + 1) faults.push(`log: "${cell.textContent}" overflows its cell`);
    }
    const face = document.querySelector('.face[data-gauge="EDM700_L"] canvas').getBoundingClientRect();
    if (document.querySelector("#power").getBoundingClientRect().top > face.bottom)
      faults.push("the power switch below the left monitor");
    return faults;
"""


def wave_file(samples=800):
    """A short, silent 8-bit mono RIFF WAVE at 8 kHz."""
    data = bytes([128]) * samples
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(data), b"WAVE", b"fmt ", 16, 1, 1, 8000, 8000,
                         1, 8, b"data", len(data))
    return header + data


class SoundsPage(BrowserCase):
    """With --sounds: a folder holding SND5.wav only."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        with open(os.path.join(cls.folder.name, "SND5.wav"), "wb") as file:
            file.write(wave_file())
        cls.arguments = ["--port", "0", "--sounds", cls.folder.name]
        super().setUpClass()

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        cls.folder.cleanup()

    def test_a_sound_played_once_is_fetched_by_its_wave_file_and_a_missing_one_named(self):
        self.open_page()
        self.requested_paths()
        self.write_channel(5, 1)
        self.wait_for(lambda: self.logged("GaugePlaySound", ""), "the play-once call logged")
        seen = []
        self.wait_for(lambda: seen.extend(self.requested_paths()) or "/sounds/SND5.wav" in seen,
                      "the page fetching /sounds/SND5.wav")
        self.assertEqual(self.text("#message"), "")
        self.write_channel(6, 1)
        self.wait_for(lambda: "SND6.wav is missing from the sound folder (--sounds)" in self.text("#message"),
                      "the missing file named")


def png_pixels(path):
    """(width, height, RGB bytes) of an 8-bit RGB PNG without interlacing, as the bench writes."""
    with open(path, "rb") as file:
        data = file.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    at, compressed = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert (depth, colour, interlace) == (8, 2, 0), f"{path}: not 8-bit RGB"
        elif kind == b"IDAT":
            compressed += body
    raw, stride = zlib.decompress(compressed), width * 3
    pixels, previous = bytearray(), bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left, up, corner = (line[i - 3] if i >= 3 else 0), previous[i], (previous[i - 3] if i >= 3 else 0)
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                guess = left + up - corner
                near = min((abs(guess - left), 0, left), (abs(guess - up), 1, up), (abs(guess - corner), 2, corner))
                line[i] = (line[i] + near[2]) & 255
        pixels += line
        previous = line
    return width, height, bytes(pixels)


# Both monitors powered at cruise with the first cylinder selected, by day, at night lit and
# unlit, and by day unlit: each capture at a whole frame.
PIXEL_SCENARIO = {"name": "page_pixels", "duration": 4.5, "events": [
    {"t": 0, "set": "power", "value": 1}, {"t": 0, "set": "lights", "value": 1},
    {"t": 0, "set": "egt_rankine.1", "value": 1859.67}, {"t": 0, "set": "egt_rankine.2", "value": 1851.67},
    {"t": 0, "set": "cht.1", "value": 380}, {"t": 0, "set": "cht.2", "value": 372},
    {"t": 0, "set": "manifold_pressure.1", "value": 1693}, {"t": 0, "set": "manifold_pressure.2", "value": 1686},
    {"t": 0.5, "click": "eng1_step"},
    {"t": 1, "capture": "day_lit"},
    {"t": 1.5, "night": True},
    {"t": 2, "capture": "night_lit"},
    {"t": 2.5, "set": "lights", "value": 0},
    {"t": 3, "capture": "night_unlit"},
    {"t": 3.5, "night": False},
    {"t": 4, "capture": "day_unlit"},
]}


class FacePixels(BrowserCase):
    """The page's canvas against the bench's pictures of the same moments: every pixel."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        scenario = os.path.join(cls.folder.name, "page_pixels.json")
        with open(scenario, "w") as file:
            json.dump(PIXEL_SCENARIO, file)
        bench = subprocess.run([BENCH, "--out", cls.folder.name, scenario], capture_output=True, text=True,
                               timeout=120, stdin=subprocess.DEVNULL)
        assert bench.returncode == 0, bench.stderr
        cls.arguments = ["--port", "0", "--paused", "--scenario", scenario]
        super().setUpClass()

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        cls.folder.cleanup()

    def step(self):
        request = urllib.request.Request(f"{self.address.rstrip('/')}/api/step", data=b"{}", method="POST",
                                         headers={"Content-Type": "application/json"})
        with urllib.request.urlopen(request, timeout=10) as answer:
            return json.load(answer)["frame"]

    def canvas_pixels(self, gauge):
        return self.browser.execute_script("""
            const canvas = document.querySelector(`.face[data-gauge="${arguments[0]}"] canvas`);
            const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
            const rgb = [];
            for (let i = 0; i < data.length; i += 4) rgb.push(String.fromCharCode(data[i], data[i + 1], data[i + 2]));
            return [canvas.width, canvas.height, btoa(rgb.join(""))];
        """, gauge)

    def test_the_canvas_shows_the_bench_pictures_by_day_and_night_lit_and_unlit(self):
        self.open_page()
        drawn = "['EDM700_L', 'EDM700_R'].every((gauge) => facesShown[gauge] === state.faces[gauge])"
        frame = self.page_state("state.frame")
        for capture in ["day_lit", "night_lit", "night_unlit", "day_unlit"]:
            wanted = round(next(event["t"] for event in PIXEL_SCENARIO["events"]
                                if event.get("capture") == capture) * FRAMES_PER_SECOND)
            while frame < wanted:
                frame = self.step()
            self.wait_for(lambda: self.page_state("state.frame") == wanted and self.page_state(drawn),
                          f"frame {wanted} drawn")
            for gauge in ["EDM700_L", "EDM700_R"]:
                with self.subTest(capture=capture, gauge=gauge):
                    width, height, pixels = png_pixels(os.path.join(self.folder.name, "page_pixels",
                                                                    f"{capture}.{gauge}.png"))
                    shown_width, shown_height, shown = self.canvas_pixels(gauge)
                    self.assertEqual((shown_width, shown_height), (width, height))
                    shown = base64.b64decode(shown)
                    differing = sum(shown[i:i + 3] != pixels[i:i + 3] for i in range(0, len(pixels), 3))
                    self.assertEqual(differing, 0, f"{differing} of {width * height} pixels differ")


class SavedSession(BrowserCase):
    """A session driven from the page's interface and saved, replayed by the bench: its pictures at
    the session's captures are the canvas the page showed at those frames, every pixel (for the
    Windows program under wine, the session saved on Windows replaying on the native bench)."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.arguments = ["--port", "0", "--paused", "--scenario", CRUISE_START]
        super().setUpClass()

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        cls.folder.cleanup()

    step = FacePixels.step
    canvas_pixels = FacePixels.canvas_pixels

    def send(self, events):
        request = urllib.request.Request(f"{self.address.rstrip('/')}/api/events", data=json.dumps(events).encode(),
                                         method="POST", headers={"Content-Type": "application/json"})
        with urllib.request.urlopen(request, timeout=10) as answer:
            return json.load(answer)["frame"]

    def test_the_bench_replays_the_saved_session_to_the_canvas_at_its_captures(self):
        self.open_page()
        drawn = "['EDM700_L', 'EDM700_R'].every((gauge) => facesShown[gauge] === state.faces[gauge])"
        shown = {}
        for capture, events in [("stepped", [{"click": "eng1_step"}, {"set": "egt_rankine.1", "value": 1900}]),
                                ("lean_night", [{"click": "eng2_leanfind"}, {"night": True}])]:
            wanted = self.send(events + [{"capture": capture}])
            while self.step() < wanted:
                pass
            self.wait_for(lambda: self.page_state("state.frame") == wanted and self.page_state(drawn),
                          f"frame {wanted} drawn")
            shown[capture] = {gauge: self.canvas_pixels(gauge) for gauge in ["EDM700_L", "EDM700_R"]}
        with urllib.request.urlopen(f"{self.address.rstrip('/')}/api/scenario", timeout=10) as answer:
            saved = json.load(answer)
        path = os.path.join(self.folder.name, f"{saved['name']}.json")
        with open(path, "w") as file:
            json.dump(saved, file)
        bench = subprocess.run([BENCH, "--out", self.folder.name, path], capture_output=True, text=True,
                               timeout=120, stdin=subprocess.DEVNULL)
        self.assertEqual(bench.returncode, 0, bench.stderr)
        for capture, faces in shown.items():
            for gauge, (width, height, pixels) in faces.items():
                with self.subTest(capture=capture, gauge=gauge):
                    replayed = png_pixels(os.path.join(self.folder.name, saved["name"], f"{capture}.{gauge}.png"))
                    self.assertEqual(replayed[:2], (width, height))
                    shown_pixels = base64.b64decode(pixels)
                    differing = sum(shown_pixels[i:i + 3] != replayed[2][i:i + 3]
                                    for i in range(0, len(shown_pixels), 3))
                    self.assertEqual(differing, 0, f"{differing} of {width * height} pixels differ")


class RestartedProgram(BrowserCase):
    def test_a_restarted_program_shows_its_own_faces_and_a_switch_not_sent_is_undone(self):
        self.open_page()
        port = port_of(self.address)
        self.assertFalse(self.element("#power").is_selected())
        dark = self.face_pixel(EGT_BAR_1[1])
        code, _, errors = stop_program(self.process)
        type(self).process = None
        self.assertEqual(code, 0, errors)
        self.wait_for(lambda: self.text("#status").startswith("disconnected"), "the page seeing the program gone")
        self.element("#power").click()
        self.wait_for(lambda: "does not answer: nothing was sent" in self.text("#message"), "the failure said")
        self.assertFalse(self.element("#power").is_selected())

        # The same address, a session that starts powered: the page must show it, whatever
        # version numbers the faces had before.
        type(self).process, _ = start_program("--port", str(port), "--scenario", CRUISE_START)
        self.wait_for(lambda: self.page_state("state?.tokens.power") == 1 and self.element("#power").is_selected(),
                      "the new session", seconds=15)
        self.wait_for(lambda: self.face_pixel(EGT_BAR_1[1]) != dark, "the new face drawn")
        self.wait_for(lambda: self.text("#message") == "", "the failure's line cleared once the program answers")
        self.assertGreater(self.face_pixel(EGT_BAR_1[1])[0], 150)


@unittest.skipIf(WINDOWS, "tools/run-live starts the native program")
class RunLive(BrowserCase):
    """tools/run-live as a first visit meets it."""
    command = [RUN_LIVE, "--port", "0"]

    def test_opens_on_powered_monitors_at_cruise(self):
        self.open_page()
        self.wait_for(lambda: self.page_state("state.tokens.power") == 1 and self.page_state("state.tokens.lights") == 1,
                      "both monitors powered and lit")
        readouts = "state.gauges.slice(1).map((gauge) => [gauge.elements[1].text, gauge.elements[2].text])"
        self.wait_for(lambda: self.page_state(readouts) == [["1400", "380"], ["1392", "372"]], "the cruise readouts")
        self.assertTrue(self.element("#power").is_selected() and self.element("#lights").is_selected())
        for gauge in ["EDM700_L", "EDM700_R"]:
            self.wait_for(lambda: self.face_pixel(EGT_BAR_1[1], gauge)[0] > 150, f"{gauge}'s bars drawn")


if __name__ == "__main__":
    unittest.main(verbosity=2)
