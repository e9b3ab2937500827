#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""kestrawing-live as a user meets it: the program started and stopped, and its page in a
real (headless) Chromium driven through WebDriver."""
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select, WebDriverWait

# The helper is imported from the checkout, which gets no bytecode cache.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools", "lib"))
from live_program import port_of, start_live  # noqa: E402

PROGRAM = os.environ["KESTRAWING_LIVE"]
OUT = os.environ.get("KESTRAWING_TEST_OUT", tempfile.gettempdir())
FACE = (400, 397)
STEP_BUTTON = (85, 370)
LEANFIND_BUTTON = (313, 372)
SELECTION_MARK_1 = (4, (106, 102))  # element number, a pixel inside it


def start_program(*arguments):
    """Starts kestrawing-live and returns it with the address it serves."""
    try:
        return start_live(PROGRAM, *arguments)
    except RuntimeError as error:
        raise AssertionError(str(error)) from None


def stop_program(process):
    process.send_signal(signal.SIGINT)
    output, errors = process.communicate(timeout=20)
    return process.returncode, output, errors


class Program(unittest.TestCase):
    def test_ctrl_c_stops_cleanly_and_releases_the_port(self):
        process, address = start_program("--port", "0")
        port = port_of(address)
        code, output, errors = stop_program(process)
        self.assertEqual(code, 0, errors)
        self.assertIn("kestrawing-live: stopped", output)
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", port))  # free again

    def test_a_port_in_use_is_named(self):
        with socket.socket() as taken:
            taken.bind(("127.0.0.1", 0))
            taken.listen()
            port = taken.getsockname()[1]
            result = subprocess.run([PROGRAM, "--port", str(port)], capture_output=True, text=True, timeout=20,
                                    stdin=subprocess.DEVNULL)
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
                                   (["--gauge-sound", "/etc/hostname"], "/etc/hostname")]:
            with self.subTest(arguments=arguments):
                result = subprocess.run([PROGRAM, *arguments], capture_output=True, text=True, timeout=20,
                                        stdin=subprocess.DEVNULL)
                self.assertEqual(result.returncode, 2, arguments)
                self.assertIn(message, result.stderr)


class Page(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.process, cls.address = start_program("--port", "0")
        options = webdriver.ChromeOptions()
        # Debian's by default; CHROMIUM and CHROMEDRIVER name a browser installed elsewhere.
        options.binary_location = os.environ.get("CHROMIUM") or shutil.which("chromium") or "/usr/bin/chromium"
        for flag in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     "--window-size=1400,1300"]:
            options.add_argument(flag)
        cls.profile = tempfile.TemporaryDirectory()
        options.add_argument(f"--user-data-dir={cls.profile.name}")
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        cls.browser = webdriver.Chrome(service=Service(executable_path=os.environ.get("CHROMEDRIVER") or shutil.which("chromedriver")
                                              or "/usr/bin/chromedriver"), options=options)

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.profile.cleanup()
        code, _, errors = stop_program(cls.process)
        assert code == 0, errors

    def setUp(self):
        self.browser.get(self.address)
        self.wait_for(lambda: self.text("#status").startswith("frame"), "the stream's first frame")
        self.set_checkbox("#power", True)
        self.wait_for(lambda: self.page_state("state.tokens.power") == 1, "power on in the program")

    def wait_for(self, condition, what, seconds=5.0):
        WebDriverWait(self.browser, seconds, poll_frequency=0.05).until(lambda _: condition(), f"no {what}")

    def element(self, selector):
        return self.browser.find_element(By.CSS_SELECTOR, selector)

    def text(self, selector):
        return self.element(selector).text

    def set_checkbox(self, selector, on):
        box = self.element(selector)
        if box.is_selected() != on:
            box.click()
        self.wait_for(lambda: self.element(selector).is_selected() == on, f"{selector} set")

    def face(self, gauge="EDM700_L"):
        return self.element(f'.face[data-gauge="{gauge}"] img')

    def at_face_pixel(self, point, gauge="EDM700_L"):
        """An action chain with the pointer over a pixel of the gauge, whatever size it is shown at."""
        image = self.face(gauge)
        width, height = image.size["width"], image.size["height"]
        x = (point[0] + 0.5) * width / FACE[0] - width / 2
        y = (point[1] + 0.5) * height / FACE[1] - height / 2
        return ActionChains(self.browser).move_to_element_with_offset(image, round(x), round(y))

    def face_pixel(self, point, gauge="EDM700_L"):
        return self.browser.execute_script("""
            const image = document.querySelector(`.face[data-gauge="${arguments[0]}"] img`);
            const canvas = document.createElement("canvas");
            canvas.width = image.naturalWidth;
            canvas.height = image.naturalHeight;
            const context = canvas.getContext("2d");
            context.drawImage(image, 0, 0);
            return Array.from(context.getImageData(arguments[1], arguments[2], 1, 1).data.slice(0, 3));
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

    def test_moving_the_temperature_shows_on_the_readout_within_a_second(self):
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
        moved = time.monotonic()
        self.assertNotEqual(self.text('[data-fahrenheit-of="egt_rankine.1"]'), "0 °F")
        self.wait_for(lambda: self.record_line("text") != before, "readout change", seconds=1.0)
        self.assertLess(time.monotonic() - moved, 1.0)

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

    def logged(self, call, alias):
        for row in self.browser.find_elements(By.CSS_SELECTOR, "#log tbody tr"):
            cells = [cell.text for cell in row.find_elements(By.TAG_NAME, "td")]
            if cells[1] == call and cells[3] == alias:
                return cells
        return None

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
        """A page in use, for the README: both engines running, a button pressed, a sound looping."""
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

if __name__ == "__main__":
    unittest.main(verbosity=2)
