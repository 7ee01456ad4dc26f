#!/usr/bin/python3
"""The page's time from archives chosen to table shown, and its 3D view, in
headless Chromium.

    bench/page.py SITE ROUNDS ARCHIVE...
    bench/page.py SITE ROUNDS --view MODEL...

Serves SITE (build/web) from 127.0.0.1, chooses each ARCHIVE through the
page's file input ROUNDS times, a new page each time, and prints one JSON
object: each archive's median, in milliseconds, of the time the page itself
measures from the files chosen to the table drawn, to its first screen and
to every row's notes known; then the time a sort by the notes and a filter by
name take, the row elements in the document, the longest frame while the
table is scrolled through, and the memory the
page holds (its script's heap and the module's), in MiB. With --view: each MODEL's
median time from its row chosen to its first image in the view, and the
frames a second the view draws of a model of 2000 triangles in its canvas of
512 by 512, counted over 5 seconds. Run with /usr/bin/python3, which has
Debian's python3-selenium; WebGL2 runs on Chromium's software renderer.
"""
import json
import math
import os
import statistics
import struct
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tests", "web"))
from page_test import Server, start_browser  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402


def sphere_model(path, rows=21, columns=50, frames=10):
    """A model of 2 * (rows - 1) * columns triangles: a ball that breathes."""
    vertices = [(r, c) for r in range(rows) for c in range(columns)]
    triangles = []
    for r in range(rows - 1):
        for c in range(columns):
            a, b = r * columns + c, r * columns + (c + 1) % columns
            triangles += [(a, a + columns, b), (b, a + columns, b + columns)]
    scale, origin = (0.5, 0.5, 0.5), (-64.0, -64.0, -64.0)
    body = bytearray(struct.pack("<4si3f3ff3f8if", b"IDPO", 6, *scale, *origin, 64, 0, 0, 0,
                                 1, 64, 64, len(vertices), len(triangles), frames, 0, 0, 1.0))
    body += struct.pack("<i", 0) + bytes((x * 7 + y) % 224 for y in range(64) for x in range(64))
    for r, c in vertices:
        body += struct.pack("<3i", 0, c * 64 // columns, r * 63 // (rows - 1))
    for t in triangles:
        body += struct.pack("<4i", 1, *t)
    for f in range(frames):
        body += struct.pack("<i", 0) + bytes([0, 0, 0, 0, 255, 255, 255, 0]) + b"frame".ljust(16, b"\0")
        size = 100 + 20 * math.sin(f * 2 * math.pi / frames)
        for r, c in vertices:
            theta, phi = math.pi * r / (rows - 1), 2 * math.pi * c / columns
            point = (size * math.sin(theta) * math.cos(phi), size * math.sin(theta) * math.sin(phi),
                     size * math.cos(theta))
            body += bytes(max(0, min(255, round((p - o) / s))) for p, o, s in zip(point, origin, scale)) + b"\0"
    with open(path, "wb") as f:
        f.write(body)


def view(driver, server, rounds, models):
    """The first image of each model, and the frames a second of the ball."""
    work = tempfile.mkdtemp(prefix="tevrin-bench-view-")
    ball = os.path.join(work, "ball.mdl")
    sphere_model(ball)
    firsts = []
    for _ in range(rounds):
        driver.get(server.origin + "/index.html")
        while driver.execute_script("return document.body.dataset.module") != "ready":
            time.sleep(0.01)
        driver.find_element(By.ID, "files").send_keys("\n".join(os.path.abspath(m) for m in models + [ball]))
        while driver.execute_script("return document.body.dataset.ready") != "true":
            time.sleep(0.01)
        for name in [os.path.basename(m) for m in models] + ["ball.mdl"]:
            # Found and clicked in one step: the table makes its rows as it likes.
            driver.execute_script("""
                document.body.dataset.view = '';
                [...document.querySelectorAll('#models tbody td.name')].find((c) => c.title === arguments[0]).click();""",
                                  name)
            while driver.execute_script("return document.body.dataset.view") != name:
                time.sleep(0.005)
            if name != "ball.mdl":
                firsts.append(float(driver.execute_script("return document.body.dataset.viewMs")))
    before = driver.execute_script("return window.tevrinPage.view.drawnFrames")
    time.sleep(5)
    after = driver.execute_script("return window.tevrinPage.view.drawnFrames")
    os.unlink(ball)
    os.rmdir(work)
    return {"first image ms": statistics.median(firsts), "frames a second": (after - before) / 5}


def scroll_through(driver):
    """The longest frame, in milliseconds, while the table is scrolled from
    its top down 200 screens, a screen a frame (its rows drawn as they come
    into view)."""
    return driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        let last = null, longest = 0, steps = 0;
        const step = (now) => {
          if (last !== null) longest = Math.max(longest, now - last);
          last = now;
          window.scrollBy(0, innerHeight);
          if (++steps < 200) requestAnimationFrame(step); else done(longest);
        };
        window.scrollTo(0, 0);
        requestAnimationFrame(step);""")


def sort_and_filter(driver):
    """The milliseconds from a click on the Notes column's head to the rows
    sorted by their notes and drawn, and from a letter typed in Names to the
    rows it leaves drawn, once every row's notes are known."""
    return driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        const frame = () => new Promise((next) => requestAnimationFrame(() => next()));
        (async () => {
          const button = document.querySelector("button.sort[data-sort='notes']");
          let started = performance.now();
          button.click();
          while (button.parentElement.getAttribute('aria-sort') === 'none') await frame();
          await frame();
          const sorted = performance.now() - started;
          const names = document.getElementById('filter');
          started = performance.now();
          names.value = '7';
          names.dispatchEvent(new Event('input'));
          await frame();
          const filtered = performance.now() - started;
          names.value = '';
          names.dispatchEvent(new Event('input'));
          done([sorted, filtered]);
        })();""")


def main():
    site, rounds, archives = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    server = Server(os.path.abspath(site))
    downloads = tempfile.mkdtemp(prefix="tevrin-bench-page-")
    driver = start_browser(downloads)
    times = {}
    try:
        if archives and archives[0] == "--view":
            times = view(driver, server, rounds, archives[1:])
            archives = []
        for archive in archives:
            got, scrolled, memory, sorts = [], [], [], []
            for _ in range(rounds):
                driver.get(server.origin + "/index.html")
                while driver.execute_script("return document.body.dataset.module") != "ready":
                    time.sleep(0.01)
                driver.find_element(By.ID, "files").send_keys(os.path.abspath(archive))
                while not driver.execute_script("return document.body.dataset.notesMs"):
                    time.sleep(0.01)
                got.append([float(driver.execute_script(f"return document.body.dataset.{key}"))
                            for key in ("shownMs", "firstScreenMs", "notesMs")])
                sorts.append(sort_and_filter(driver))
                scrolled.append(scroll_through(driver))
                memory.append(driver.execute_script(
                    "return (performance.memory.usedJSHeapSize + window.tevrinPage.bridge.moduleBytes) / 1048576"))
            name = os.path.basename(archive)
            times[name] = statistics.median(g[0] for g in got)
            times[name + " first screen"] = statistics.median(g[1] for g in got)
            times[name + " every row's notes"] = statistics.median(g[2] for g in got)
            times[name + " row elements"] = driver.execute_script(
                "return document.querySelectorAll('#models tbody tr[aria-rowindex]').length")
            times[name + " longest frame scrolling"] = statistics.median(scrolled)
            times[name + " sorted by notes"] = statistics.median(t[0] for t in sorts)
            times[name + " filtered by name"] = statistics.median(t[1] for t in sorts)
            times[name + " memory MiB"] = statistics.median(memory)
    finally:
        driver.quit()
        server.stop()
        os.rmdir(downloads)
    print(json.dumps(times))


if __name__ == "__main__":
    main()
