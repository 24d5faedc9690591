#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The browser test of corvane-web's page: Debian's Chromium, headless, driven by Selenium
through Debian's chromedriver, against `corvane-web --simulate` on loopback.

Usage: browser_test.py CORVANE_WEB [SCREENSHOT.png]

It imports a CUE sheet through the page's file input, edits a title and sees the deck view and
the meter change, sees a warning at its row, sends the disc and follows the progress to the end
report, which names a title a stall made doubtful, sends that title again, and stops a run
midway; it saves a setting from the fields the server describes, undoes and redoes changes of
the table, is asked before a file replaces edits, keeps a run's marks and its buttons to the
table the run was made of, and uses the page on a phone's screen (360x740). With SCREENSHOT it
saves the page after the first run there (1280x900), and the phone's view beside it (SCREENSHOT
with "-phone" before its suffix). It prints one line per step and "check-web: N passed, N
failed" last; the exit code is 0 only when every step passed.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

from selenium import webdriver
from selenium.common.exceptions import StaleElementReferenceException, TimeoutException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support import expected_conditions as ready
from selenium.webdriver.support.ui import WebDriverWait

# Generous: a step waits for the page, never for a time it must keep.
WAIT = 90

CUE_SHEET = """PERFORMER "Karel Zich"
TITLE "Písně z cest"
FILE "album.flac" WAVE
  TRACK 01 AUDIO
    TITLE "Úvod"
    INDEX 01 00:00:00
  TRACK 02 AUDIO
    TITLE "Anthem"
    INDEX 01 03:00:00
  TRACK 03 AUDIO
    TITLE "Léto v Brně"
    INDEX 01 06:00:00
  TRACK 04 AUDIO
    TITLE "Noční vlak"
    INDEX 01 09:00:00
  TRACK 05 AUDIO
    TITLE "Dlouhá cesta domů"
    INDEX 01 12:00:00
  TRACK 06 AUDIO
    TITLE "Finále"
    INDEX 01 15:00:00
"""

# The stalls that make a code of track 2 doubtful on this disc with the default settings, as
# corvane-sim --stall shows them: the 'A' of "Anthem" (play 29) with its first frame's last mark
# 0.2 ms long, which only a receiver taking half a unit reads, and its second frame's start mark
# spoiled, so that its last frame goes out alone: to that receiver a second press.
STALLS = ["29:0.2@53", "29:3@101"]


def chromium_binary():
    for name in ("chromium", "chromium-browser"):
        found = shutil.which(name)
        if found:
            return found
    sys.exit("browser_test.py: no chromium on PATH (tools/install-deps.sh web-test)")


def start_browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = chromium_binary()
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--window-size=1280,900", "--user-data-dir=" + profile):
        options.add_argument(flag)
    # Chromium will not start as root with its sandbox; users are not root and keep it.
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    driver_path = shutil.which("chromedriver") or "/usr/bin/chromedriver"
    return webdriver.Chrome(service=Service(executable_path=driver_path), options=options)


def start_server(program, folder):
    music = os.path.join(folder, "Music", "Zich")
    os.makedirs(music)
    with open(os.path.join(music, "album.cue"), "w", encoding="utf-8") as sheet:
        sheet.write(CUE_SHEET)
    env = dict(os.environ, HOME=folder, XDG_CONFIG_HOME=os.path.join(folder, "config"))
    server = subprocess.Popen(
        [program, "--simulate", "--speed", "8"] +
        [arg for stall in STALLS for arg in ("--stall", stall)] +
        ["--listen", "127.0.0.1:0", "--no-browser", "--music", os.path.join(folder, "Music")],
        cwd=folder, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    line = server.stdout.readline()
    address = re.search(r"http://\S+", line)
    if not address:
        server.kill()
        sys.exit("browser_test.py: corvane-web did not start: " + line + server.stdout.read())
    return server, address.group(0), os.path.join(music, "album.cue")


class Steps:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def run(self, name, step):
        try:
            step()
            self.passed += 1
            print("ok    " + name, flush=True)
        except Exception:  # a failed step is told, and the next ones still run
            self.failed += 1
            print("FAIL  " + name, flush=True)
            traceback.print_exc()


class Page:
    def __init__(self, driver):
        self.driver = driver
        # The page draws its rows anew as previews come: an element found may go stale.
        self.wait = WebDriverWait(driver, WAIT,
                                  ignored_exceptions=[StaleElementReferenceException])

    def find(self, css):
        return self.driver.find_element(By.CSS_SELECTOR, css)

    def until(self, condition, what):
        try:
            return self.wait.until(lambda d: condition())
        except TimeoutException:
            raise AssertionError("the page never showed " + what)

    def text(self, css):
        return self.find(css).text

    def row(self, index):
        """The table's row `index`: 0 is the disc title's, 1 the first track's."""
        return self.driver.find_elements(By.CSS_SELECTOR, "#rows > tr")[index]

    def deck_cell(self, index):
        return self.row(index).find_elements(By.CSS_SELECTOR, "td")[2]

    def confirm(self):
        self.until(lambda: self.find("#confirm-dialog").get_attribute("open") is not None,
                   "the question before sending")
        self.find("#confirm-ok").click()

    def cancel(self):
        self.until(lambda: self.find("#confirm-dialog").get_attribute("open") is not None,
                   "a question")
        self.find("#confirm-dialog button[value=cancel]").click()

    def rows(self):
        return len(self.driver.find_elements(By.CSS_SELECTOR, "#rows > tr"))

    def title_of(self, index):
        return self.row(index).find_element(By.CSS_SELECTOR, "td.title input").get_attribute("value")

    def keys(self, *keys, ctrl=False, shift=False):
        chain = webdriver.ActionChains(self.driver)
        modifiers = ([Keys.CONTROL] if ctrl else []) + ([Keys.SHIFT] if shift else [])
        for key in modifiers:
            chain.key_down(key)
        chain.send_keys(*keys)
        for key in reversed(modifiers):
            chain.key_up(key)
        chain.perform()

    def type_at_end(self, index, text):
        """Types `text` at the end of row `index`'s title."""
        title = self.row(index).find_element(By.CSS_SELECTOR, "td.title input")
        title.click()
        title.send_keys(Keys.END, text)

    def in_view(self, element):
        """Where `element` is in the window: its box from the window's top-left."""
        return self.driver.execute_script(
            "const r = arguments[0].getBoundingClientRect();"
            "return {x: r.x, y: r.y, width: r.width, height: r.height};", element)

    def end_report(self):
        self.until(lambda: self.find("#end").is_displayed() and self.text("#end-report"),
                   "the end report")
        return self.text("#end-report")


def main():
    program = os.path.abspath(sys.argv[1])
    screenshot = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None
    folder = tempfile.mkdtemp(prefix="corvane-web-test-")
    server, address, sheet = start_server(program, folder)
    driver = start_browser(os.path.join(folder, "profile"))
    page = Page(driver)
    steps = Steps()
    try:
        driver.get(address)
        page.until(lambda: page.text("#time").strip() and page.text("#settings-path"),
                   "the page ready")

        def import_sheet():
            page.find("#file").send_keys(sheet)
            page.until(lambda: page.row(0).find_element(By.CSS_SELECTOR, "input")
                       .get_attribute("value") == "Písně z cest", "the sheet's disc title")
            assert len(driver.find_elements(By.CSS_SELECTOR, "#rows > tr")) == 7
            page.until(lambda: page.deck_cell(1).text == "Uvod", "the deck view of track 1")
            marked = page.deck_cell(1).find_elements(By.CSS_SELECTOR, ".changed")
            assert [m.text for m in marked] == ["U"], [m.text for m in marked]

        def edit_title():
            cells_before = page.text("#cells")
            title = page.row(4).find_element(By.CSS_SELECTOR, "td.title input")
            title.click()
            title.send_keys(Keys.END, " a dlouhá noc")
            page.until(lambda: page.deck_cell(4).text == "Nocni vlak a dlouha noc",
                       "the edited title on the deck")
            page.until(lambda: page.text("#cells") != cells_before, "the meter move")
            assert int(page.find("#meter").get_attribute("value")) > int(cells_before.split()[0])

        def warning_at_row():
            title = page.row(6).find_element(By.CSS_SELECTOR, "td.title input")
            title.click()
            title.send_keys(Keys.END, " ~")
            page.until(lambda: "as a space" in page.row(6).text, "the warning at track 6")
            assert "as a space" not in page.row(5).text

        def send_to_the_end():
            page.find("#send").click()
            page.confirm()
            page.until(lambda: re.search(r"Title \d+ of 7", page.text("#progress-text")),
                       "the progress")
            page.until(lambda: page.driver.find_elements(By.CSS_SELECTOR, "td .sending"),
                       "the character being sent")
            report = page.end_report()
            assert "done: 7 titles sent" in report, report
            # For people: no program's name before each line, and no command to type.
            assert "corvane:" not in report and "--tracks" not in report, report
            assert page.find("#eject-note").is_displayed()
            page.until(lambda: page.find("#check-box").is_displayed(), "the titles to check")
            assert "track 2" in page.text("#check-list"), page.text("#check-list")
            if screenshot:
                driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                       {"width": 1280, "height": 900, "deviceScaleFactor": 1,
                                        "mobile": False})
                driver.save_screenshot(screenshot)
                driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

        def send_doubtful_again():
            page.find("#send-again").click()
            assert "Clear track 2 on the deck first" in page.text("#confirm-text")
            page.confirm()
            page.until(lambda: "Title 1 of 1" in page.text("#progress-text") or
                       "1 title sent" in page.text("#end-report"), "the run of track 2 alone")
            page.until(lambda: "done: 1 title sent" in page.text("#end-report"),
                       "the end of the run of track 2")
            assert "2) Anthem" in page.text("#deck-list"), page.text("#deck-list")

        def stop_midway():
            page.find("#send").click()
            page.confirm()
            seen = set()
            def midway():
                # One row at a time shows the run: those sent keep no mark of it.
                assert len(driver.find_elements(By.CSS_SELECTOR, "#rows > tr.current")) <= 1
                current = driver.find_elements(By.CSS_SELECTOR, "#rows > tr.current")
                if current:
                    seen.add(current[0].get_attribute("data-row"))
                return re.search(r"Title [3-6] of 7", page.text("#progress-text"))
            page.until(midway, "the run midway")
            assert len(seen) >= 2, seen
            assert len(driver.find_elements(By.CSS_SELECTOR, "td .sending")) <= 1
            # Nothing replaces the table while it is sent.
            assert page.find("#paste-open").get_attribute("disabled")
            assert page.find("#music-open").get_attribute("disabled")
            # Esc that closes a dialog stops nothing.
            driver.execute_script("document.getElementById('paste-dialog').showModal()")
            page.keys(Keys.ESCAPE)
            page.until(lambda: page.find("#paste-dialog").get_attribute("open") is None,
                       "the dialog closed")
            assert page.find("#stop").is_displayed()
            page.find("#stop").click()
            report = page.end_report()
            assert "stopped at" in report and "name entry left open" in report, report
            page.until(lambda: page.find("#send-rest").is_displayed(), "Send the rest")
            # Only the title the run left open needs clearing, not every one of the rest.
            page.find("#send-rest").click()
            page.until(lambda: page.find("#confirm-dialog").get_attribute("open") is not None,
                       "the question before sending the rest")
            question = page.text("#confirm-text")
            page.cancel()
            # Stopped at track 2 to 5: track 6 was never begun.
            assert "Clear track" in question and "track 6" not in question, question

        def undo_and_redo():
            driver.execute_script("window.scrollTo(0, 0)")  # the rows below the header
            rows = page.rows()
            removed = page.title_of(3)
            page.row(3).find_element(By.CSS_SELECTOR, "td.row-actions button[title^=Remove]").click()
            page.until(lambda: page.rows() == rows - 1, "a row removed")
            page.keys("z", ctrl=True)
            page.until(lambda: page.rows() == rows and page.title_of(3) == removed,
                       "the row back on Ctrl+Z")
            page.keys("z", ctrl=True, shift=True)
            page.until(lambda: page.rows() == rows - 1, "the row removed again on Ctrl+Shift+Z")
            page.find("#undo").click()
            page.until(lambda: page.rows() == rows, "the row back on Undo")
            # Typing in one field is one step.
            page.type_at_end(1, " live")
            page.until(lambda: page.title_of(1).endswith(" live"), "the typing")
            page.find("#undo").click()
            page.until(lambda: page.title_of(1) == "Úvod", "the typing undone at once")

        def asked_before_replacing():
            page.type_at_end(1, " (edited)")
            page.find("#file").send_keys(sheet)
            page.cancel()
            assert page.title_of(1) == "Úvod (edited)", page.title_of(1)
            page.find("#file").send_keys(sheet)
            page.confirm()
            page.until(lambda: page.title_of(1) == "Úvod", "the file in the table")
            # The run's buttons belong to the table it was made of: a new one has none.
            page.until(lambda: not page.find("#send-rest").is_displayed(), "Send the rest gone")
            page.find("#undo").click()
            page.until(lambda: page.title_of(1) == "Úvod (edited)", "the edits back on Undo")

        def messages_for_people():
            page.type_at_end(2, " Best\u2122")
            page.until(lambda: "trade mark sign" in page.row(2).text, "the character named")
            assert "\\x" not in page.row(2).text and "line " not in page.row(2).text, page.row(2).text
            assert "no settings file" not in page.text("#time"), page.text("#time")
            # An empty table has nothing to send.
            driver.execute_script("sessionStorage.clear(); localStorage.clear()")
            driver.get(address.split("#")[0])
            page.until(lambda: "token" in page.text("#notices"), "the page asking for its token")
            driver.get(address)
            page.until(lambda: page.text("#time").strip(), "the page ready again")
            assert page.find("#send").get_attribute("disabled")

        def without_the_event_stream():
            # As when other pages hold every stream: the page says so, looks, and can stop.
            script = driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": """
                window.EventSource = class {
                  static get CLOSED() { return 2; }
                  constructor() { this.readyState = 2; }
                  addEventListener(type, listener) {
                    if (type === "error") setTimeout(listener, 10);
                  }
                };"""})
            try:
                driver.refresh()  # a new document, which gets the script
                page.until(lambda: "cannot follow the run" in page.text("#notices"),
                           "the page saying it cannot follow the run")
                page.find("#file").send_keys(sheet)
                page.until(lambda: page.rows() == 7, "the sheet")
                page.until(lambda: not page.find("#send").get_attribute("disabled"), "Send")
                page.find("#send").click()
                page.until(lambda: page.find("#confirm-dialog").get_attribute("open") is not None
                           or page.find("#stop").is_displayed(), "the question or the run")
                if page.find("#confirm-dialog").get_attribute("open") is not None:
                    page.find("#confirm-ok").click()
                page.until(lambda: page.find("#stop").is_displayed(), "Stop, from the looks")
                page.find("#stop").click()
                assert "stopped" in page.end_report()
            finally:
                driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument",
                                       {"identifier": script["identifier"]})

        def on_a_phone():
            driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                   {"width": 360, "height": 740, "deviceScaleFactor": 1,
                                    "mobile": True})
            driver.get(address)
            page.until(lambda: page.text("#time").strip(), "the page on the phone")
            page.find("#file").send_keys(sheet)
            page.until(lambda: page.rows() == 7 and page.deck_cell(1).text == "Uvod",
                       "the sheet on the phone")
            width = driver.execute_script("return document.documentElement.scrollWidth")
            assert width <= 360, width
            title = page.row(5).find_element(By.CSS_SELECTOR, "td.title input").rect
            deck = page.deck_cell(5).rect
            assert title["width"] >= 250, title
            assert deck["y"] >= title["y"] + title["height"] - 1, (title, deck)
            for css in ("#send", "#undo", "#paste-open", "td.row-actions button",
                        "td.title input"):
                for control in driver.find_elements(By.CSS_SELECTOR, css):
                    if control.is_displayed():
                        size = control.size
                        assert size["height"] >= 44, (css, size)
                        if css != "td.title input":
                            assert size["width"] >= 44, (css, size)
            # The meter is above the table, in the first screen.
            assert page.in_view(page.find("#meter"))["y"] < 740
            page.find("#send").click()
            page.until(lambda: page.find("#confirm-dialog").get_attribute("open") is not None or
                       page.find("#progress").is_displayed(), "the question or the run")
            if page.find("#confirm-dialog").get_attribute("open") is not None:
                page.find("#confirm-ok").click()
            page.until(lambda: re.search(r"Title [3-6] of 7", page.text("#progress-text")),
                       "the run midway on the phone")
            def row_in_view():
                current = driver.find_elements(By.CSS_SELECTOR, "#rows > tr.current")
                if not current:
                    return False
                box = page.in_view(current[0])
                return box["y"] >= 0 and box["y"] < 740
            page.until(row_in_view, "the row being sent in view")
            if screenshot:
                driver.save_screenshot(re.sub(r"(\.png)?$", "-phone.png", screenshot, count=1))
            # Stop and where the run stands stay in view, wherever the page is scrolled.
            driver.execute_script("window.scrollTo(0, document.body.scrollHeight)")
            stop = page.in_view(page.find("#stop"))
            assert 0 <= stop["y"] and stop["y"] + stop["height"] <= 740, stop
            assert page.find("#header-progress").is_displayed()
            page.find("#stop").click()
            page.end_report()
            driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

        def save_a_setting():
            # The fields are the server's: the transmitters it offers, the waits in their box.
            offered = [o.get_attribute("value")
                       for o in page.find("#s-Transmitter").find_elements(By.CSS_SELECTOR, "option")]
            assert offered[:2] == ["parport", "lirc"], offered
            wait = page.find("fieldset #s-StopDelay")
            assert wait.get_attribute("value") == "0"
            # A value the settings file would not take marks its field, named as the page names it.
            wait.send_keys(Keys.BACKSPACE, "99999", Keys.TAB)
            page.until(lambda: "invalid" in wait.get_attribute("class") and
                       "after each stop" in page.text("#notices"), "the field marked")
            wait.send_keys(Keys.END, Keys.BACKSPACE * 5, "0", Keys.TAB)
            page.until(lambda: "invalid" not in (wait.get_attribute("class") or ""),
                       "the mark gone")
            wait.send_keys(Keys.BACKSPACE, "12", Keys.TAB)
            page.find("#save-settings").click()
            page.until(lambda: "Settings saved to" in page.text("#notices"), "the settings saved")
            saved = os.path.join(folder, "config", "corvane", "Corvane.ini")
            with open(saved, encoding="utf-8") as settings:
                assert "StopDelay = 12\n" in settings.read()

        steps.run("import a CUE sheet", import_sheet)
        steps.run("edit a title: the deck view and the meter follow", edit_title)
        steps.run("a warning at its row", warning_at_row)
        steps.run("send, the progress and the end report", send_to_the_end)
        steps.run("send the doubtful titles again", send_doubtful_again)
        steps.run("stop midway: one row marked, Esc in a dialog, what to clear", stop_midway)
        steps.run("save a setting of the server's fields", save_a_setting)
        steps.run("undo and redo", undo_and_redo)
        steps.run("asked before a file replaces edits", asked_before_replacing)
        steps.run("messages for people, and a table with nothing to send", messages_for_people)
        steps.run("a page that cannot follow the run says so and stops it", without_the_event_stream)
        steps.run("on a phone's screen", on_a_phone)
    finally:
        driver.quit()
        server.send_signal(signal.SIGTERM)
        try:
            server.wait(timeout=WAIT)
        except subprocess.TimeoutExpired:
            server.kill()
        shutil.rmtree(folder, ignore_errors=True)
    print(f"check-web: {steps.passed} passed, {steps.failed} failed")
    return 0 if steps.failed == 0 and server.returncode == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
