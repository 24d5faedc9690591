#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""How long corvane-web's page takes to load on a slow machine: Debian's headless Chromium with
its CPU slowed down (by default 6 times, about a Raspberry Pi 4 beside this machine's cores),
against `corvane-web --simulate` on loopback with a full disc in the table. Prints, over RUNS
loads of a fresh page each, the median time to the load event and to the page being ready (the
table drawn and its first preview shown).

Usage: web_page_load.py CORVANE_WEB [SLOWDOWN [RUNS]]
"""

import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.support.ui import WebDriverWait

# When the page had drawn the table with what the deck shows beside it (the quick view, or the
# whole preview), and the whole preview (its time and warnings, Send ready), as it noted them.
READY = "return page.readyAt !== undefined;"
TIMES = """const t = performance.getEntriesByType('navigation')[0];
  return [t.loadEventEnd, page.shownAt, page.readyAt];"""


def main():
    program = os.path.abspath(sys.argv[1])
    slowdown = float(sys.argv[2]) if len(sys.argv) > 2 else 6
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    folder = tempfile.mkdtemp(prefix="corvane-web-load-")
    env = dict(os.environ, HOME=folder, XDG_CONFIG_HOME=folder)
    server = subprocess.Popen([program, "--simulate", "--listen", "127.0.0.1:0", "--no-browser",
                               "--music", folder],
                              cwd=folder, env=env, stdout=subprocess.PIPE, text=True)
    address = re.search(r"http://\S+", server.stdout.readline()).group(0)
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium")
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--user-data-dir=" + os.path.join(folder, "profile")):
        options.add_argument(flag)
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    driver = webdriver.Chrome(service=Service(shutil.which("chromedriver")), options=options)
    disc = {"title": "A disc title of forty characters, exact.",
            "tracks": [{"track": t, "title": f"Track {t} of a full disc, Abcdefghijklmnopq"[:40]}
                       for t in range(1, 100)]}
    loads, shown, ready = [], [], []
    try:
        driver.get(address)
        driver.execute_script("localStorage.setItem('corvane-web-table', arguments[0]);",
                              json.dumps({"disc": disc}))
        driver.execute_cdp_cmd("Network.enable", {})
        driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
        driver.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": slowdown})
        for _ in range(runs):
            driver.get(address)
            WebDriverWait(driver, 120).until(lambda d: d.execute_script(READY))
            load, show, whole = driver.execute_script(TIMES)
            loads.append(load)
            shown.append(show)
            ready.append(whole)
    finally:
        driver.quit()
        server.terminate()
        server.wait()
        shutil.rmtree(folder, ignore_errors=True)
    print(f"CPU {slowdown:g} times slower, {runs} loads of a page with 99 tracks: "
          f"load event {statistics.median(loads):.0f} ms, the deck beside the table "
          f"{statistics.median(shown):.0f} ms, the whole preview {statistics.median(ready):.0f} ms "
          f"(medians; at most {max(loads):.0f}, {max(shown):.0f}, {max(ready):.0f} ms)")


if __name__ == "__main__":
    main()
