#!/usr/bin/python3
"""The page's time from archives chosen to table shown, in headless Chromium.

    bench/page.py SITE ROUNDS ARCHIVE...

Serves SITE (build/web) from 127.0.0.1, chooses each ARCHIVE through the
page's file input ROUNDS times, a new page each time, and prints one JSON
object: each archive's median, in milliseconds, of the time the page itself
measures from the files chosen to the table drawn. Run with /usr/bin/python3,
which has Debian's python3-selenium.
"""
import json
import os
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tests", "web"))
from page_test import Server, start_browser  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402


def main():
    site, rounds, archives = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    server = Server(os.path.abspath(site))
    downloads = tempfile.mkdtemp(prefix="tevrin-bench-page-")
    driver = start_browser(downloads)
    times = {}
    try:
        for archive in archives:
            got = []
            for _ in range(rounds):
                driver.get(server.origin + "/index.html")
                while driver.execute_script("return document.body.dataset.module") != "ready":
                    time.sleep(0.01)
                driver.find_element(By.ID, "files").send_keys(os.path.abspath(archive))
                while driver.execute_script("return document.body.dataset.ready") != "true":
                    time.sleep(0.01)
                got.append(float(driver.execute_script("return document.body.dataset.shownMs")))
            times[os.path.basename(archive)] = statistics.median(got)
    finally:
        driver.quit()
        server.stop()
        os.rmdir(downloads)
    print(json.dumps(times))


if __name__ == "__main__":
    main()
