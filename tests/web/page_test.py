#!/usr/bin/python3
"""The page, end to end, in a real Chromium.

Serves the built site (build/web) from 127.0.0.1, opens it in headless
Chromium through Selenium, gives it files through its own file inputs, and
checks what it shows and what it saves against what tevrin-flags says and
writes for the same files.

    tests/web/page_test.py --site build/web --flags build/release/tevrin-flags
                           [--screenshot docs/web.png] [unittest options]

Needs the Debian packages chromium, chromium-driver and python3-selenium.
"""
import argparse
import functools
import http.server
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zipfile

from other_formats import iqm_model, md3_model
from selenium import webdriver
from selenium.common.exceptions import NoAlertPresentException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DATA = os.path.join(TOP, "tests", "data")
MODELS = sorted(f for f in os.listdir(DATA) if f.endswith(".mdl"))
HOLEY = 1 << 14
ROTATE = 1 << 3
options = None  # the command line's


def model(name):
    with open(os.path.join(DATA, name), "rb") as f:
        return f.read()


def model_flags(name):
    return struct.unpack_from("<I", model(name), 76)[0]


def make_pak(path, members, at=None, size=None):
    """A PAK of `members` (name, bytes), one after another from offset 12
    or at the offsets `at`, its directory after them; `size` makes the
    file that long, the directory at its end, the rest a hole."""
    if at is None:
        at, end = [], 12
        for name, body in members:
            at.append(end)
            end += len(body)
    with open(path, "wb") as f:
        f.write(b"\0" * 12)
        for (name, body), offset in zip(members, at):
            f.seek(offset)
            f.write(body)
        end = max(o + len(b) for (_, b), o in zip(members, at))
        directory = b"".join(struct.pack("<56sii", name.encode(), o, len(b))
                             for (name, b), o in zip(members, at))
        where = end if size is None else size - len(directory)
        f.seek(where)
        f.write(directory)
        f.seek(0)
        f.write(b"PACK" + struct.pack("<ii", where, len(directory)))


def made_model(vertices=3, pixel=144, width=8, height=8, flags=0, ident=b"IDPO"):
    """A whole model of `vertices` vertices (the first three a triangle
    that shows, the others at its first corner), one triangle, one frame,
    one skin of `width` by `height` pixels of `pixel`, the flags `flags`."""
    header = ident + struct.pack("<i3f3ff3f7iIf", 6, 1, 1, 1, 0, 0, 0, 10, 0, 0, 0,
                                 1, width, height, vertices, 1, 1, 0, flags, 10)
    skin = struct.pack("<i", 0) + bytes([pixel]) * (width * height)
    corners = [(0, 0, 0), (64, 0, 0), (0, 0, 64)] + [(0, 0, 0)] * (vertices - 3)
    skin_vertices = b"".join(struct.pack("<3i", 0, 4 * (i % 2), 4 * (i // 2 % 2)) for i in range(vertices))
    triangle = struct.pack("<4i", 1, 0, 1, 2)
    frame = (struct.pack("<i", 0) + bytes([0, 0, 0, 0, 64, 0, 64, 0]) + b"frame".ljust(16, b"\0")
             + b"".join(bytes([x, y, z, 0]) for x, y, z in corners))
    return header + skin + skin_vertices + triangle + frame


def studio_model(flags, textures, texture_file=False):
    """A Half-Life studio model (IDST version 10): its header of 244 bytes,
    its texture records (name, flags, width, height, pixel) of 80 bytes at
    244, then each texture's pixels and palette; a texture file, with
    `texture_file`, has no body part and no name."""
    table = 244 + 80 * len(textures)
    records, pixels = b"", b""
    for name, texture_flags, width, height, pixel in textures:
        records += name.ljust(64, b"\0") + struct.pack("<Iiii", texture_flags, width, height,
                                                        table + len(pixels))
        pixels += bytes([pixel]) * (width * height) + bytes(768)
    header = bytearray(244)
    header[0:8] = b"IDST" + struct.pack("<i", 10)
    if not texture_file:
        header[8:23] = b"models/test.mdl"
    for offset, value in {72: 244 + len(records) + len(pixels), 136: flags,
                          164: 0 if texture_file else 1, 180: len(textures),
                          184: 244 if textures else 0, 188: table if textures else 0,
                          204: 0 if texture_file else 1}.items():
        struct.pack_into("<I", header, offset, value)
    return bytes(header) + records + pixels


class Server:
    """A static server of the site on 127.0.0.1, which notes every request."""

    def __init__(self, folder):
        self.requests = []
        outer = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *args):
                outer.requests.append(self.path)

            def end_headers(self):
                # Each page load asks again, so that a test sees every request.
                self.send_header("Cache-Control", "no-store")
                super().end_headers()

        handler = functools.partial(Handler, directory=folder)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.origin = f"http://127.0.0.1:{self.httpd.server_port}"
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def start_browser(downloads):
    o = webdriver.ChromeOptions()
    o.binary_location = "/usr/bin/chromium"
    o.add_argument("--headless=new")
    if os.geteuid() == 0:
        o.add_argument("--no-sandbox")  # Chromium's sandbox refuses root
    o.add_argument("--window-size=1280,900")
    # performance.memory as it is, not rounded and held (for the benchmark).
    o.add_argument("--enable-precise-memory-info")
    # WebGL2 on the software renderer, as a machine without a GPU has it.
    o.add_argument("--enable-unsafe-swiftshader")
    o.add_argument("--use-angle=swiftshader")
    o.add_experimental_option("prefs", {
        "download.default_directory": downloads, "download.prompt_for_download": False})
    o.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=o)
    driver.execute_cdp_cmd("Page.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
    return driver


class Page(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Server(os.path.abspath(options.site))
        cls.downloads = tempfile.mkdtemp(prefix="tevrin-downloads-")
        cls.driver = start_browser(cls.downloads)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.stop()
        shutil.rmtree(cls.downloads, ignore_errors=True)

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="tevrin-page-")
        for f in os.listdir(self.downloads):
            os.remove(os.path.join(self.downloads, f))
        self.server.requests.clear()
        self.driver.get_log("browser")  # what earlier cases left
        self.open_page(self.server.origin + "/index.html")

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)
        # The console stays free of errors and warnings throughout.
        said = [e for e in self.driver.get_log("browser") if e["level"] in ("SEVERE", "WARNING")]
        self.assertEqual(said, [], "the page's console")

    # Helpers -----------------------------------------------------------

    def open_page(self, url):
        self.driver.get(url)
        self.wait_for(lambda: self.driver.execute_script("return document.body.dataset.module") == "ready",
                      "the module to start")

    def wait_for(self, condition, what, seconds=30):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            got = condition()
            if got:
                return got
            time.sleep(0.05)
        self.fail(f"timed out waiting for {what}; the page said: "
                  + self.driver.find_element(By.ID, "status").text)

    def file(self, name, data):
        path = os.path.join(self.work, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def choose(self, input_id, paths):
        """Gives the page files (or a folder) through one of its inputs,
        and waits for the table."""
        self.driver.execute_script("document.body.dataset.ready = ''")
        self.driver.find_element(By.ID, input_id).send_keys("\n".join(paths))
        self.wait_for(lambda: self.driver.execute_script("return document.body.dataset.ready") == "true",
                      "the table")

    def rendered_rows(self):
        """The rows in the document now, by their index in the table
        (aria-rowindex), and the table's count of rows (aria-rowcount)."""
        return self.driver.execute_script("""
            const rows = [...document.querySelectorAll('#models tbody tr[aria-rowindex]')].map((tr) => {
              const index = Number(tr.getAttribute('aria-rowindex'));
              if (tr.classList.contains('heading'))
                return { index, heading: tr.querySelector('th').title };
              if (tr.classList.contains('problem'))
                return { index, problem: tr.querySelector('.error-text').textContent };
              return {
                index,
                name: tr.querySelector('.name').title,
                flags: tr.querySelector('.flags').firstChild.textContent,
                effects: [...tr.querySelectorAll('.effects input:checked')].map(
                  (b) => b.parentElement.textContent.trim()).concat(
                  [...tr.querySelectorAll('.effects .chips li')].map((c) => c.textContent)),
                drawn: tr.querySelector('.effects ul') !== null,
                notes: [...tr.querySelectorAll('.notes code')].map((c) => c.textContent),
                skin: tr.querySelector('.skin canvas') !== null,
                examined: tr.querySelector('.skin').childNodes.length > 0,
              };
            });
            return { rows, count: Number(document.getElementById('models').getAttribute('aria-rowcount') || 1) };""")

    def every_row(self, until=None):
        """Every row of the table, its headings included, as a user scrolls
        through it from its top, a screen at a time (only the rows near the
        window are in the document); with `until`, each screen waited on
        until it holds for the rows in it."""
        self.driver.execute_script("window.scrollTo(0, document.querySelector('#models').offsetTop)")
        seen = {}
        while True:
            if until:
                self.wait_for(lambda: until(self.rendered_rows()["rows"]), "the rows in the window")
            got = self.rendered_rows()
            for r in got["rows"]:
                seen[r["index"]] = r
            if all(i in seen for i in range(2, got["count"] + 1)):
                break
            self.driver.execute_async_script("""
                const done = arguments[arguments.length - 1];
                scrollBy(0, innerHeight / 2);
                requestAnimationFrame(() => requestAnimationFrame(() => done()));""")
        self.driver.execute_script("window.scrollTo(0, 0)")
        return [seen[i] for i in sorted(seen)]

    def rows(self):
        """Each row of the table as the page shows it: its name and flags,
        the effects whose boxes are ticked (once the row is drawn), or its
        problem."""
        return [{k: v for k, v in r.items() if k not in ("index", "examined")}
                for r in self.every_row() if "heading" not in r]

    def drawn_rows(self):
        """The rows, once every one is drawn and examined (the table is
        scrolled through, each screen waited on until its rows are)."""
        return [{k: v for k, v in r.items() if k not in ("index", "examined")}
                for r in self.every_row(lambda rows: all("name" not in r or r["examined"] for r in rows))
                if "heading" not in r]

    def click_name(self, name):
        """Clicks the name of the row `name` (its full name, its title), the
        table scrolled down from its top until the row is made, as a user
        looks for it; found and clicked in one step, as the table makes and
        drops its rows as it likes."""
        self.driver.execute_script("window.scrollTo(0, document.querySelector('#models').offsetTop)")
        for _ in range(1000):
            found = self.driver.execute_async_script("""
                const done = arguments[arguments.length - 1];
                const cell = [...document.querySelectorAll('#models tbody td.name')].find((c) => c.title === arguments[0]);
                if (cell) {
                  cell.click();
                  return done('clicked');
                }
                const end = scrollY + innerHeight >= document.documentElement.scrollHeight;
                scrollBy(0, innerHeight / 2);
                requestAnimationFrame(() => requestAnimationFrame(() => done(end ? 'end' : 'more')));""", name)
            if found != "more":
                break
        self.assertEqual(found, "clicked", f"the row {name}")

    def flags(self, *args, cwd=None):
        return subprocess.run([os.path.abspath(options.flags)] + list(args), cwd=cwd or self.work,
                              capture_output=True)

    def expected_rows(self, *args, cwd=None):
        """What tevrin-flags --json says of the files: a row for each model,
        and a problem for each message."""
        r = self.flags("--json", *args, cwd=cwd)
        rows = [json.loads(line) for line in r.stdout.decode().splitlines()]
        problems = [line[len("tevrin-flags: "):] for line in r.stderr.decode().splitlines()]
        return rows, problems

    def box(self, name, effect):
        """The box of `effect` in the row of `name`, the row chosen first (as
        a user clicks it), so that all its boxes are on its line."""
        return self.driver.execute_script("""
            const tr = [...document.querySelectorAll('#models tbody tr[data-index]')].find(
              (t) => t.querySelector('.name') && t.querySelector('.name').title === arguments[0]);
            tr.scrollIntoView({ block: 'center' });
            if (tr.getAttribute('aria-selected') !== 'true') tr.querySelector('.name').click();
            if (tr.getAttribute('aria-selected') !== 'true') return null;
            return [...tr.querySelectorAll('.effects label')].find(
              (l) => l.textContent.trim() === arguments[1]).querySelector('input');""", name, effect)

    def wait_for_box(self, name, effect):
        return self.wait_for(lambda: self.box_or_none(name, effect), f"the {effect} box of {name}")

    def box_or_none(self, name, effect):
        try:
            return self.box(name, effect)
        except Exception:
            return None

    def downloaded(self, name):
        path = os.path.join(self.downloads, name)
        self.wait_for(lambda: os.path.exists(path) and not os.path.exists(path + ".crdownload")
                      and os.path.getsize(path) > 0, f"the download of {name}")
        time.sleep(0.2)
        with open(path, "rb") as f:
            return f.read()

    def save_button(self, label):
        """The button `label` of the list of changed files, once the list
        shows every change made."""
        self.wait_for(lambda: self.driver.execute_script("return document.body.dataset.savesListed") == "true",
                      "the list of changed files")
        return self.driver.find_element(By.CSS_SELECTOR, f"#saves button[aria-label='{label}']")

    # The tests ---------------------------------------------------------

    def test_rows_are_those_tevrin_flags_reports(self):
        paths = [self.file(m, model(m)) for m in MODELS]
        members = [(f"progs/{m}", model(m)) for m in MODELS[:3]] + [("maps/readme.txt", b"not a model")]
        make_pak(os.path.join(self.work, "pak0.pak"), members)
        with zipfile.ZipFile(os.path.join(self.work, "mod.pk3"), "w", zipfile.ZIP_DEFLATED) as z:
            for m in MODELS[3:]:
                z.writestr(f"progs/{m}", model(m))
        self.file("bad.mdl", b"IDPO\x06\0\0\0short")
        chosen = MODELS + ["pak0.pak", "mod.pk3", "bad.mdl"]
        self.choose("files", [os.path.join(self.work, c) for c in chosen])
        expected, problems = self.expected_rows(*sorted(chosen))
        shown = self.drawn_rows()
        models = [r for r in shown if "problem" not in r]
        self.assertEqual([r["name"] for r in models],
                         [e["file"] + (":" + e["member"] if e["member"] else "") for e in expected])
        self.assertEqual([r["flags"] for r in models], [f"0x{e['flags']:08x}" for e in expected])
        self.assertEqual([r["effects"] for r in models], [e["effects"] for e in expected])
        self.assertEqual([r["problem"] for r in shown if "problem" in r], problems)
        self.assertTrue(all(r["skin"] for r in models))
        del paths

    def test_a_folder_is_walked_as_tevrin_flags_walks_it(self):
        for i, m in enumerate(MODELS):
            self.file(f"mod/progs/{'sub/' if i % 2 else ''}{m}", model(m))
        self.file("mod/progs/notes.txt", b"not looked at")
        self.file("mod/progs-x.mdl", model(MODELS[0]))
        self.choose("folder", [os.path.join(self.work, "mod")])
        expected, problems = self.expected_rows("-r", "mod")
        self.assertEqual(problems, [])
        self.assertEqual([r["name"] for r in self.rows()], [e["file"] for e in expected])

    def slot_texts(self):
        """Each row's name, and what its slot says of it, once drawn."""
        self.drawn_rows()
        return self.driver.execute_script("""
            return Object.fromEntries([...document.querySelectorAll('#models tbody tr[data-index]')]
              .filter((tr) => tr.querySelector('.name'))
              .map((tr) => [tr.querySelector('.name').title,
                            tr.querySelector('.slot') ? tr.querySelector('.slot').textContent : null]));""")

    def test_a_quake_folders_copies_say_which_each_engine_loads(self):
        # id1's pak0.pak holds progs/missile.mdl; a loose one, edited, beats
        # it in the engines whose loose files beat their folder's archives.
        os.makedirs(os.path.join(self.work, "quake", "id1", "progs"))
        make_pak(os.path.join(self.work, "quake", "id1", "pak0.pak"),
                 [("progs/missile.mdl", model("missile.mdl")), ("gfx/pop.lmp", bytes(256))])
        edited = bytearray(model("missile.mdl"))
        edited[76] = 9
        self.file("quake/id1/progs/missile.mdl", bytes(edited))
        self.file("quake/mymod/progs/bolt.mdl", model("bolt.mdl"))
        self.file("quake/mymod/progs/bolt.mdl_0.tga", bytes(18))
        self.choose("folder", [os.path.join(self.work, "quake")])
        pak, loose = "quake/id1/pak0.pak:progs/missile.mdl", "quake/id1/progs/missile.mdl"
        # As tevrin-flags --slots says: QuakeSpasm loads the PAK's, with why.
        r = self.flags("--slots", "--check", "--engine", "quakespasm", "quake")
        why = next(line.split("\t")[3] for line in r.stdout.decode().splitlines()
                   if "\tnot-loaded\t" in line).split(" is not loaded: ")[1]
        self.choose_engine("QuakeSpasm")
        self.wait_for(lambda: self.slot_texts().get(loose) ==
                      f"progs/missile.mdl: QuakeSpasm does not load this copy: {why}", "the loose copy's slot")
        self.assertEqual(self.slot_texts()[pak], "progs/missile.mdl: QuakeSpasm loads this copy")
        self.assertTrue(self.driver.execute_script("""
            return [...document.querySelectorAll('#models tbody tr[data-index]')].find(
              (tr) => tr.querySelector('.name').title === arguments[0]).classList.contains('unloaded');""", loose))
        # Chosen, the loose copy's row shows the copy QuakeSpasm loads.
        self.driver.execute_script("document.body.dataset.view = ''")
        self.driver.execute_script("""
            [...document.querySelectorAll('#models tbody td.name')].find(
              (c) => c.title === arguments[0]).click();""", loose)
        self.wait_for(lambda: self.driver.execute_script("return document.body.dataset.view") == pak, "the PAK's copy drawn")
        self.assertIn("QuakeSpasm does not load this copy",
                      self.driver.find_element(By.ID, "view-caption").text)
        # DarkPlaces loads the loose one: the view draws it.
        self.driver.execute_script("document.body.dataset.view = ''")
        self.choose_engine("DarkPlaces")
        self.wait_for(lambda: self.driver.execute_script("return document.body.dataset.view") == loose, "the loose copy drawn")
        self.wait_for(lambda: self.slot_texts().get(loose) == "progs/missile.mdl: DarkPlaces loads this copy",
                      "DarkPlaces' slot")
        self.assertTrue(self.slot_texts()[pak].startswith("progs/missile.mdl: DarkPlaces does not load this copy: "))
        # The engines started with the mod load its bolt, and its skin.
        self.assertEqual(self.slot_texts()["quake/mymod/progs/bolt.mdl"],
                         "progs/bolt.mdl: DarkPlaces does not load this copy: in DarkPlaces quake/mymod is not searched")
        Select(self.driver.find_element(By.ID, "mod")).select_by_value("mymod")
        self.wait_for(lambda: self.slot_texts().get("quake/mymod/progs/bolt.mdl") ==
                      "progs/bolt.mdl: DarkPlaces loads this copy", "the mod's copy loaded")

    def test_notes_are_those_of_check_for_the_chosen_engine(self):
        holey = bytearray(model("bolt.mdl"))
        holey[77] |= HOLEY >> 8
        self.file("holey.mdl", bytes(holey))
        self.choose("files", [os.path.join(self.work, "holey.mdl")])
        for index, name in ((0, None), (1, "quakespasm"), (5, "darkplaces")):
            self.driver.execute_script("""
                const s = document.getElementById('engine'); s.selectedIndex = arguments[0];
                s.dispatchEvent(new Event('change'));""", index)
            args = ["--check"] + (["--engine", name] if name else []) + ["holey.mdl"]
            expected, _ = self.expected_rows(*args)
            want = [n["code"] for n in expected[0]["notes"]]
            self.wait_for(lambda: self.drawn_rows()[0]["notes"] == want, f"the notes for {name}: {want}")

    def test_notes_of_the_model_itself_are_those_of_check(self):
        # 1,025 vertices: GLQuake quits; a fullbright skin: information.
        self.file("big.mdl", made_model(vertices=1025, pixel=250))
        self.choose("files", [os.path.join(self.work, "big.mdl")])
        for name in (None, "glquake", "ironwail"):
            if name:
                self.choose_engine(dict(glquake="GLQuake", ironwail="ironwail")[name])
            expected, _ = self.expected_rows("--check", *(["--engine", name] if name else []), "big.mdl")
            want = [[n["code"], n["text"]] for n in expected[0]["notes"]]
            self.assertEqual("too-many-vertices" in [c for c, _ in want], name != "ironwail", name)
            self.wait_for(lambda: self.drawn_rows() and self.driver.execute_script("""
                return [...document.querySelectorAll('#models tbody .notes li')].map(
                  (li) => [li.querySelector('code').textContent, li.textContent.slice(
                    li.querySelector('code').textContent.length + 1)]);""") == want,
                f"the notes for {name}: {want}")

    def test_a_change_downloads_as_tevrin_flags_set_writes_it(self):
        self.file("missile.mdl", model("missile.mdl"))
        make_pak(os.path.join(self.work, "pak1.pak"),
                 [(f"progs/{m}", model(m)) for m in ("bolt.mdl", "missile.mdl", "k_spike.mdl")])
        self.choose("files", [os.path.join(self.work, "missile.mdl"), os.path.join(self.work, "pak1.pak")])
        self.wait_for_box("missile.mdl", "holey").click()
        self.wait_for_box("pak1.pak:progs/k_spike.mdl", "holey").click()
        # The counts follow each change as the page has planned it.
        self.wait_for(lambda: "2 changed" in self.driver.find_element(By.ID, "counts").text,
                      "2 changed, in the counts")
        self.save_button("Download missile.mdl").click()
        self.save_button("Download pak1.pak").click()
        got_model, got_pak = self.downloaded("missile.mdl"), self.downloaded("pak1.pak")
        os.makedirs(os.path.join(self.work, "want"))
        for name in ("missile.mdl", "pak1.pak"):
            shutil.copy(os.path.join(self.work, name), os.path.join(self.work, "want", name))
        self.assertEqual(self.flags("--set", "+holey", "want/missile.mdl").returncode, 0)
        self.assertEqual(self.flags("--set", "+holey", "--member", "progs/k_spike.mdl",
                                    "want/pak1.pak").returncode, 0)
        with open(os.path.join(self.work, "want", "missile.mdl"), "rb") as f:
            self.assertEqual(got_model, f.read())
        with open(os.path.join(self.work, "want", "pak1.pak"), "rb") as f:
            self.assertEqual(got_pak, f.read())
        # The files chosen are not touched.
        with open(os.path.join(self.work, "missile.mdl"), "rb") as f:
            self.assertEqual(f.read(), model("missile.mdl"))

    def test_half_life_models_and_their_textures_change_as_tevrin_flags_sets_them(self):
        hl = studio_model(0x200, [(b"skin.bmp", 0x40, 4, 4, 255), (b"gun_chrome.bmp", 0x03, 32, 32, 1)])
        self.file("hl.mdl", hl)
        make_pak(os.path.join(self.work, "pak0.pak"),
                 [("models/ext.mdl", studio_model(0x1, [])),
                  ("models/extT.mdl", studio_model(0, [(b"face.bmp", 0x20, 2, 2, 0)], True))])
        self.choose("files", [os.path.join(self.work, "hl.mdl"), os.path.join(self.work, "pak0.pak")])
        rows, _ = self.expected_rows("hl.mdl", "pak0.pak")
        self.assertEqual([(r["name"], r["flags"]) for r in self.rows()],
                         [("hl.mdl", "0x00000200"), ("pak0.pak:models/ext.mdl", "0x00000001")])
        self.assertEqual([r["flags"] for r in rows], [0x200, 1])
        # The view says what it draws; the notes are those of --check.
        self.show_problem("hl.mdl")
        caption = self.driver.find_element(By.ID, "view-caption").text
        self.assertIn("the view draws Quake and Hexen II models only", caption)
        self.assertIn("chrome-not-64", " ".join(self.drawn_rows()[0]["notes"]))
        # The model's word and a texture's, each by its box; the texture
        # apart in its texture file is refused, with why.
        self.wait_for_box("hl.mdl", "rotate").click()
        self.texture_box("hl.mdl", "additive of skin.bmp").click()
        self.texture_box("pak0.pak:models/ext.mdl", "masked of face.bmp").click()
        self.assertIn("2 changed", self.driver.find_element(By.ID, "counts").text)
        self.save_button("Download hl.mdl").click()
        got = self.downloaded("hl.mdl")
        os.makedirs(os.path.join(self.work, "want"))
        shutil.copy(os.path.join(self.work, "hl.mdl"), os.path.join(self.work, "want", "hl.mdl"))
        self.assertEqual(self.flags("--set", "+rotate", "want/hl.mdl").returncode, 0)
        self.assertEqual(self.flags("--texture", "skin.bmp", "--set", "+additive", "want/hl.mdl").returncode, 0)
        with open(os.path.join(self.work, "want", "hl.mdl"), "rb") as f:
            self.assertEqual(got, f.read())
        self.wait_for(lambda: "its textures are in its texture file" in self.driver.execute_script(
            "return [...document.querySelectorAll('#models tbody tr[data-index]')][1].textContent"), "the refusal")

    def test_md3_and_iqm_models_change_as_tevrin_flags_sets_them(self):
        self.file("rocket.md3", md3_model(0))
        self.file("item.iqm", iqm_model(ROTATE))
        self.file("q2.md2", b"IDP2" + struct.pack("<i", 8) + bytes(200))
        # An MD3 under a .mdl name, in a PAK, is told by its bytes.
        make_pak(os.path.join(self.work, "pak0.pak"),
                 [("progs/missile.mdl", md3_model(0)), ("progs/bolt.mdl", model("bolt.mdl"))])
        chosen = ["item.iqm", "pak0.pak", "q2.md2", "rocket.md3"]
        self.choose("files", [os.path.join(self.work, c) for c in chosen])
        expected, problems = self.expected_rows(*chosen)
        shown = self.drawn_rows()
        models = [r for r in shown if "problem" not in r]
        self.assertEqual([(r["name"], r["flags"], r["effects"]) for r in models],
                         [(e["file"] + (":" + e["member"] if e["member"] else ""),
                           f"0x{e['flags']:08x}", e["effects"]) for e in expected])
        self.assertEqual([e["format"] for e in expected], ["INTERQUAKEMODEL", "IDP3", "IDPO", "IDP3"])
        self.assertEqual([r["problem"] for r in shown if "problem" in r], problems)
        self.assertTrue(any("no flags field" in p for p in problems), problems)
        # Their notes are those of --check: ironwail's among them, which
        # loads an MD3 in a .mdl's place only as a replacement.
        self.choose_engine("ironwail")
        checked, _ = self.expected_rows("--check", "--engine", "ironwail", *chosen)
        want = [[n["code"] for n in e["notes"]] for e in checked]
        self.assertNotEqual(want[1], [])
        self.wait_for(lambda: [r["notes"] for r in self.drawn_rows() if "problem" not in r] == want,
                      f"the notes for ironwail: {want}")
        # The view says what it draws.
        self.show_problem("rocket.md3")
        self.assertIn("the view draws Quake and Hexen II models only, and this is an MD3 model",
                      self.driver.find_element(By.ID, "view-caption").text)
        # A change of each saves as tevrin-flags --set writes it.
        self.wait_for_box("rocket.md3", "rocket").click()
        self.wait_for_box("item.iqm", "rotate").click()
        self.wait_for_box("pak0.pak:progs/missile.mdl", "rocket").click()
        self.assertIn("3 changed", self.driver.find_element(By.ID, "counts").text)
        os.makedirs(os.path.join(self.work, "want"))
        for name, args in (("rocket.md3", ["+rocket"]), ("item.iqm", ["-rotate"]),
                           ("pak0.pak", ["+rocket", "--member", "progs/missile.mdl"])):
            shutil.copy(os.path.join(self.work, name), os.path.join(self.work, "want", name))
            self.assertEqual(self.flags("--set", *args, "want/" + name).returncode, 0)
            self.save_button("Download " + name).click()
            with open(os.path.join(self.work, "want", name), "rb") as f:
                self.assertEqual(self.downloaded(name), f.read(), name)

    def texture_box(self, name, label):
        """The box `label` ("additive of skin.bmp") under the row of `name`,
        the row chosen first."""
        return self.wait_for(lambda: self.driver.execute_script("""
            const tr = [...document.querySelectorAll('#models tbody tr[data-index]')].find(
              (t) => t.querySelector('.name') && t.querySelector('.name').title === arguments[0]);
            tr.scrollIntoView({ block: 'center' });
            if (tr.getAttribute('aria-selected') !== 'true') tr.querySelector('.name').click();
            return tr.querySelector(`.textures input[aria-label="${arguments[1]}"]`);""", name, label),
            f"the box {label} of {name}")

    def show_problem(self, name):
        """Chooses the row `name`, whose model the view does not draw, and
        waits for its caption to say why."""
        self.click_name(name)
        self.wait_for(lambda: self.driver.find_element(By.ID, "view-caption").text.startswith(name + ":"),
                      f"the caption of {name}")

    def test_undo_and_the_set_field(self):
        for m in ("bolt.mdl", "v_spike.mdl"):
            self.file(m, model(m))
        self.choose("files", [os.path.join(self.work, m) for m in ("bolt.mdl", "v_spike.mdl")])
        self.driver.find_element(By.ID, "select-all").click()
        field = self.driver.find_element(By.ID, "set")
        field.send_keys("+holey,-rotate")
        self.driver.find_element(By.ID, "apply").click()
        os.makedirs(os.path.join(self.work, "want"))
        want = {}
        for m in ("bolt.mdl", "v_spike.mdl"):
            shutil.copy(os.path.join(DATA, m), os.path.join(self.work, "want", m))
            want[m] = json.loads(self.flags("--json", "--set", "+holey,-rotate", "want/" + m).stdout)["flags"]
        self.wait_for(lambda: [r["flags"] for r in self.rows()] ==
                      [f"0x{want[m]:08x}" for m in ("bolt.mdl", "v_spike.mdl")], "the values --set gives")
        field.clear()
        field.send_keys("+nosuch")
        self.driver.find_element(By.ID, "apply").click()
        said = self.flags("--set", "+nosuch", "want/bolt.mdl").stderr.decode().splitlines()[0]
        self.wait_for(lambda: self.driver.find_element(By.ID, "set-error").text ==
                      said[len("tevrin-flags: "):], "the error of --set")
        self.driver.find_element(By.CSS_SELECTOR, "button[aria-label='Undo the change of bolt.mdl']").click()
        self.wait_for(lambda: self.rows()[0]["flags"] == "0x00000000", "the undo")
        self.assertIn("1 changed", self.driver.find_element(By.ID, "counts").text)

    def test_files_dropped_on_the_page_are_opened(self):
        make_pak(os.path.join(self.work, "pak0.pak"), [("progs/bolt.mdl", model("bolt.mdl"))])
        with open(os.path.join(self.work, "pak0.pak"), "rb") as f:
            pak = f.read()
        self.driver.execute_script("document.body.dataset.ready = ''")
        self.driver.execute_script("""
            const dropped = new DataTransfer();
            dropped.items.add(new File([new Uint8Array(arguments[0])], 'missile.mdl'));
            dropped.items.add(new File([new Uint8Array(arguments[1])], 'pak0.pak'));
            document.getElementById('drop').dispatchEvent(
              new DragEvent('drop', { dataTransfer: dropped, bubbles: true, cancelable: true }));""",
                                   list(model("missile.mdl")), list(pak))
        self.wait_for(lambda: self.driver.execute_script("return document.body.dataset.ready") == "true",
                      "the table")
        self.file("missile.mdl", model("missile.mdl"))
        expected, _ = self.expected_rows("missile.mdl", "pak0.pak")
        self.assertEqual([(r["name"], r["flags"]) for r in self.rows()],
                         [(e["file"] + (":" + e["member"] if e["member"] else ""), f"0x{e['flags']:08x}")
                          for e in expected])

    def zip_check(self, old, new, *changed):
        """What tests/zip_tool.py says of a zip the page made from `old`:
        the members `changed` changed (deflated by the browser, at a level of
        its own), every other byte as it was."""
        got = subprocess.run(["python3", os.path.join(TOP, "tests", "zip_tool.py"), "compare",
                              "--any-level", old, new, *changed], capture_output=True, text=True)
        return got.stdout + got.stderr

    def test_a_changed_pk3_downloads_as_a_sound_archive(self):
        pk3 = os.path.join(self.work, "mod.pk3")
        with zipfile.ZipFile(pk3, "w", zipfile.ZIP_DEFLATED) as z:
            for m in ("bolt.mdl", "v_spike.mdl", "player.mdl"):
                z.writestr(f"progs/{m}", model(m))
            z.writestr("maps/readme.txt", b"not a model")
            z.comment = b"the mod's own comment"
        self.choose("files", [pk3])
        self.wait_for_box("mod.pk3:progs/v_spike.mdl", "holey").click()
        self.save_button("Download mod.pk3").click()
        got = self.downloaded("mod.pk3")
        made = os.path.join(self.work, "made.pk3")
        with open(made, "wb") as f:
            f.write(got)
        self.assertEqual(subprocess.run(["unzip", "-tq", made], capture_output=True).returncode, 0)
        self.assertEqual(self.zip_check(pk3, made, "progs/v_spike.mdl"), "same\n")
        report = self.flags("made.pk3").stdout.decode()
        self.assertIn("made.pk3:progs/v_spike.mdl\t0x00004088\trotate,tracer3,holey\n", report)
        # The file chosen is not touched.
        with zipfile.ZipFile(pk3) as z:
            self.assertEqual(z.read("progs/v_spike.mdl"), model("v_spike.mdl"))

    def test_a_pak_member_the_command_line_refuses_is_not_written(self):
        # A forged PAK: the flags field of its second member lies in its
        # directory, which a write would damage.
        bolt = model("bolt.mdl")
        header = bolt[:76]
        forged_at = 12 + len(bolt)
        directory_at = forged_at + len(header)
        directory = b"".join(struct.pack("<56sii", name, offset, length) for name, offset, length in
                             ((b"progs/bolt.mdl", 12, len(bolt)), (b"progs/forged.mdl", forged_at, 84)))
        with open(os.path.join(self.work, "forged.pak"), "wb") as f:
            f.write(b"PACK" + struct.pack("<ii", directory_at, len(directory)) + bolt + header + directory)
        refusal = self.flags("--set", "+holey", "-m", "progs/forged.mdl", "forged.pak")
        self.assertEqual(refusal.returncode, 1)
        said = refusal.stderr.decode().strip()
        why = said[len("tevrin-flags: forged.pak:progs/forged.mdl: "):]
        self.assertEqual(said, "tevrin-flags: forged.pak:progs/forged.mdl: " + why)
        self.choose("files", [os.path.join(self.work, "forged.pak")])
        self.wait_for_box("forged.pak:progs/forged.mdl", "holey").click()
        self.wait_for(lambda: self.driver.execute_script("""
            const tr = [...document.querySelectorAll('#models tbody tr[data-index]')].find(
              (t) => t.querySelector('.name').title === 'forged.pak:progs/forged.mdl');
            const p = tr.querySelector('.refusal');
            return p && p.textContent;""") == f"Cannot be changed: {why}.", "the refusal in the row")
        self.assertIn("none can be written", self.driver.find_element(By.ID, "saves").text)
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, "#saves button"), [])
        # The other member still changes, and only it.
        self.wait_for_box("forged.pak:progs/bolt.mdl", "holey").click()
        self.wait_for(lambda: self.driver.find_elements(
            By.CSS_SELECTOR, "#saves button[aria-label='Download forged.pak']"), "the download")
        self.save_button("Download forged.pak").click()
        got = self.downloaded("forged.pak")
        shutil.copy(os.path.join(self.work, "forged.pak"), os.path.join(self.work, "want.pak"))
        self.flags("--set", "+holey", "-m", "progs/*", "want.pak")
        with open(os.path.join(self.work, "want.pak"), "rb") as f:
            self.assertEqual(got, f.read())

    # The view ---------------------------------------------------------------

    def show(self, name):
        """Chooses the row `name` by clicking it, and waits for its model to
        be drawn; the view paused, so that it changes only as a test says."""
        self.driver.execute_script("document.body.dataset.view = ''")
        self.click_name(name)
        self.wait_for(lambda: self.driver.execute_script("return document.body.dataset.view") == name,
                      f"the view of {name}")
        if self.driver.execute_script("return window.tevrinPage.view.playing"):
            self.driver.find_element(By.ID, "view-play").click()
        self.assertEqual(self.driver.find_element(By.ID, "view-play").text, "Play")

    def picture(self, hues=()):
        """What the view shows: its pixels inside the rectangle its model's
        bounds take, those of the background among them, the pixels drawn
        outside it, and for each colour of `hues` how many pixels are of it
        (lit: of its hue), with a hash of the whole."""
        return self.driver.execute_script("""
            const p = window.tevrinPage.view.picture(), bg = p.background, hues = arguments[0];
            const [x0, y0, x1, y1] = p.box || [0, 0, -1, -1];
            let inside = 0, background = 0, outside = 0, hash = 0;
            const counts = hues.map(() => 0);
            for (let y = 0; y < p.height; y++) for (let x = 0; x < p.width; x++) {
              const i = 4 * ((p.height - 1 - y) * p.width + x), c = [p.pixels[i], p.pixels[i + 1], p.pixels[i + 2]];
              hash = (hash * 31 + c[0] * 65536 + c[1] * 256 + c[2]) >>> 0;
              const isBg = c[0] === bg[0] && c[1] === bg[1] && c[2] === bg[2];
              if (x >= Math.floor(x0) && x <= Math.ceil(x1) && y >= Math.floor(y0) && y <= Math.ceil(y1)) {
                inside++;
                if (isBg) background++;
              } else if (!isBg) outside++;
              hues.forEach((h, k) => {
                const n = Math.max(...c);
                if (n > 8 && h.every((v, j) => Math.abs(v / Math.max(...h) - c[j] / n) < 0.06)) counts[k]++;
              });
            }
            return { inside, background, outside, hash, counts };""", [list(h) for h in hues])

    def keep_image(self, name):
        """With --screenshot, the view's canvas as it is, beside it."""
        if options.screenshot:
            self.driver.find_element(By.ID, "view-canvas").screenshot(
                os.path.join(os.path.dirname(os.path.abspath(options.screenshot)), name))

    def palette(self, index):
        with open(os.path.join(TOP, "web", "palette.lmp"), "rb") as f:
            return tuple(f.read()[3 * index:3 * index + 3])

    def skinned(self, name, flags, indices):
        """bolt.mdl with the flags `flags`, its skin's rows in the palette
        indices `indices`, a band each."""
        data = bytearray(model("bolt.mdl"))
        width, height = struct.unpack_from("<ii", data, 52)
        for row in range(height):
            index = indices[row * len(indices) // height]
            data[88 + row * width:88 + (row + 1) * width] = bytes([index]) * width
        struct.pack_into("<I", data, 76, flags)
        return self.file(name, bytes(data))

    def test_every_shipped_model_is_drawn_inside_its_bounds(self):
        self.choose("files", [self.file(m, model(m)) for m in MODELS])
        for m in MODELS:
            got = self.picture() if self.show(m) is None else None
            self.assertGreater(got["inside"] - got["background"], 100, m)
            self.assertEqual(got["outside"], 0, m)
            self.assertLess(float(self.driver.execute_script("return document.body.dataset.viewMs")), 100, m)
        # A model of known colours shows them.
        self.choose("files", [self.skinned("known.mdl", 0, [251, 144])])
        self.show("known.mdl")
        red, pink = self.picture([self.palette(251), self.palette(144)])["counts"]
        self.assertGreater(red, 50)
        self.assertGreater(pink, 50)

    def choose_engine(self, title):
        self.driver.execute_script("""
            const s = document.getElementById('engine');
            s.selectedIndex = [...s.options].findIndex((o) => o.text === arguments[0]);
            s.dispatchEvent(new Event('change'));""", title)
        time.sleep(0.2)

    def test_holey_cuts_the_index_the_engine_makes_see_through(self):
        self.choose("files", [self.skinned("holey.mdl", HOLEY, [255, 251])])
        self.show("holey.mdl")
        hue = self.palette(255)
        self.choose_engine("QuakeSpasm")
        cut = self.picture([hue])
        self.keep_image("view-holey-quakespasm.png")
        self.choose_engine("DarkPlaces")
        drawn = self.picture([hue])
        self.keep_image("view-holey-darkplaces.png")
        self.assertEqual(cut["counts"][0], 0)
        self.assertGreater(drawn["counts"][0], 50)
        self.assertGreater(cut["background"], drawn["background"] + 50)
        caption = self.driver.find_element(By.ID, "view-caption").text
        self.assertIn("bit 14, holey: selectable, no see-through", caption)

    def test_the_preview_and_the_view_cut_what_one_engine_cuts(self):
        # Indices 0 and 255 in bands: with every engine, the picture is the
        # game's own engine's (QuakeSpasm cuts 255 for Quake, uHexen2 both
        # for Hexen II), and the preview and the view say so and cut alike.
        path = self.skinned("bands.mdl", HOLEY, [0, 255, 251])
        seen = []
        for game, engine, cut in (("Quake", "QuakeSpasm", [255]), ("Hexen II", "uHexen2", [0, 255])):
            self.driver.execute_script("document.body.dataset.ready = ''")
            if game == "Quake":
                self.choose("files", [path])
            else:
                self.driver.find_element(By.ID, "game").send_keys(game)
                self.wait_for(lambda: self.driver.execute_script(
                    "return document.body.dataset.ready") == "true", "the table again")
            self.drawn_rows()
            preview = self.wait_for(lambda: self.driver.execute_script("""
                const c = document.querySelector('#models tbody .skin canvas');
                if (!c) return null;
                // Read through a copy: the page's canvas is its own.
                const copy = document.createElement('canvas');
                copy.width = c.width;
                copy.height = c.height;
                const context = copy.getContext('2d');
                context.drawImage(c, 0, 0);
                const d = context.getImageData(0, 0, c.width, c.height).data;
                let clear = 0;
                for (let i = 3; i < d.length; i += 4) clear += d[i] === 0;
                return { engine: c.dataset.engine, label: c.getAttribute('aria-label'), clear,
                         pixels: c.width * c.height };"""), "the preview")
            self.show("bands.mdl")
            caption = self.driver.find_element(By.ID, "view-caption").text
            self.assertEqual(preview["engine"], engine, game)
            self.assertIn(f"as {engine} draws it", preview["label"])
            self.assertIn(f"bands.mdl, as {engine} draws it", caption)
            self.assertIn(f"index {' and '.join(map(str, cut))} see-through", caption)
            bands = len(cut) / 3
            self.assertAlmostEqual(preview["clear"] / preview["pixels"], bands, delta=0.05, msg=game)
            seen.append(self.picture([self.palette(255)]))
            self.assertEqual(seen[-1]["counts"], [0], game)
        # Index 0 is black, which the light does not tell from a shadow: its
        # band shows as the background where it is cut, as it is in Hexen II.
        self.assertGreater(seen[1]["background"], seen[0]["background"] + 50)

    def test_rotate_turns_the_model_and_nothing_else_does(self):
        self.choose("files", [self.file("turning.mdl", model("backpack.mdl")),
                              self.skinned("still.mdl", 0, [144])])
        for name, turns in (("turning.mdl", True), ("still.mdl", False)):
            self.show(name)
            before = self.picture()["hash"]
            self.keep_image(f"view-{name[:-4]}-0.0s.png")
            self.driver.execute_script("window.tevrinPage.view.advance(0.5)")
            self.assertEqual(self.picture()["hash"] != before, turns, name)
            self.keep_image(f"view-{name[:-4]}-0.5s.png")

    def test_a_trail_follows_a_moving_model_in_its_colours(self):
        tracer = [self.palette(52), self.palette(60)]
        self.choose("files", [self.skinned("tracer.mdl", 16, [144]), self.skinned("none.mdl", 0, [144])])
        for name, trails in (("tracer.mdl", True), ("none.mdl", False)):
            self.show(name)
            self.driver.find_element(By.ID, "view-move").click()
            for _ in range(20):
                self.driver.execute_script("window.tevrinPage.view.advance(0.05)")
            got = sum(self.picture(tracer)["counts"])
            self.assertEqual(got > 20, trails, f"{name}: {got} pixels of the tracer's colours")
            self.driver.find_element(By.ID, "view-move").click()

    def test_the_view_from_the_keyboard_alone(self):
        self.choose("files", [self.file("v_spike.mdl", model("v_spike.mdl"))])
        row = self.driver.find_element(By.CSS_SELECTOR, "#models tbody tr[data-index='0']")
        self.driver.execute_script("document.body.dataset.view = ''")
        row.send_keys(Keys.ENTER)
        self.wait_for(lambda: self.driver.execute_script("return document.body.dataset.view") == "v_spike.mdl",
                      "the view")
        self.driver.execute_script("window.tevrinPage.view.pause()")
        canvas = self.driver.find_element(By.ID, "view-canvas")
        first = self.picture()
        canvas.send_keys(Keys.ARROW_LEFT)
        turned = self.picture()
        self.assertNotEqual(turned["hash"], first["hash"])
        canvas.send_keys("+")
        zoomed = self.picture()
        self.assertGreater(zoomed["inside"], turned["inside"])
        self.assertIn("v_spike.mdl", canvas.get_attribute("aria-label"))

    def test_the_caption_says_when_the_engine_would_not_load_the_model(self):
        self.choose("files", [self.file("big.mdl", made_model(vertices=1025))])
        self.show("big.mdl")  # QuakeSpasm, the game's own, loads it
        self.choose_engine("GLQuake")
        caption = lambda: self.driver.find_element(By.ID, "view-caption").text
        self.wait_for(lambda: "GLQuake would not load it" in caption(), "the refusal")
        self.assertIn("1,025 vertices: GLQuake quits (its limit is 1,024)", caption())
        nothing = self.picture()
        self.assertEqual((nothing["inside"], nothing["outside"]), (0, 0))
        self.assertTrue(self.driver.find_element(By.ID, "view-dark").get_attribute("disabled"))
        self.choose_engine("ironwail")
        self.wait_for(lambda: "big.mdl, as ironwail draws it" in caption(), "the model drawn again")
        got = self.picture()
        self.assertGreater(got["inside"] - got["background"], 100)

    def test_what_glows_in_the_dark_is_drawn_unlit_where_the_engine_draws_it_so(self):
        glowing, lit = self.palette(250), self.palette(144)
        self.choose("files", [self.skinned("glow.mdl", 0, [250, 144])])
        self.show("glow.mdl")
        seen = {}
        for engine in ("QuakeSpasm", "GLQuake"):
            self.choose_engine(engine)
            self.wait_for(lambda: f"as {engine} draws it" in
                          self.driver.find_element(By.ID, "view-caption").text, engine)
            seen[engine, "light"] = self.picture([glowing, lit])["counts"]
            self.driver.find_element(By.ID, "view-dark").click()
            seen[engine, "dark"] = self.picture([glowing, lit])["counts"]
            self.keep_image(f"view-dark-{engine.lower()}.png")
            head = self.driver.find_element(By.CSS_SELECTOR, "#view-caption p").text
            self.assertEqual("glowing in the dark" in head, engine == "QuakeSpasm", engine)
            self.driver.find_element(By.ID, "view-dark").click()
        for engine in ("QuakeSpasm", "GLQuake"):
            self.assertGreater(min(seen[engine, "light"]), 50, engine)
            self.assertEqual(seen[engine, "dark"][1], 0, engine)
        self.assertGreater(seen["QuakeSpasm", "dark"][0], 50)
        self.assertEqual(seen["GLQuake", "dark"][0], 0)
        self.assertEqual(self.driver.find_element(By.ID, "view-dark").get_attribute("aria-pressed"), "false")

    # A whole mod -----------------------------------------------------------

    def mod_pak(self, name, count=82):
        """A PAK of `count` models as a mod holds them: the shipped models and
        made ones, some holey, some glowing, one that GLQuake refuses, under
        names of every length."""
        members = []
        for i in range(count):
            if i % 3 == 0:
                data = bytearray(model(MODELS[i % len(MODELS)]))
            else:
                data = bytearray(made_model(pixel=250 if i % 5 == 0 else 144))
            if i % 7 == 3:
                struct.pack_into("<I", data, 76, HOLEY)
            members.append((f"progs/{'a_long_name_of_a_model_' if i % 4 == 0 else ''}m{i:02d}.mdl", bytes(data)))
        members.append(("progs/big.mdl", made_model(vertices=1025)))
        make_pak(os.path.join(self.work, name), members)
        return os.path.join(self.work, name)

    def test_a_whole_mod_on_the_first_screen(self):
        # A window of 1280 by 800: the table in view without scrolling, a
        # row a line, every column inside the window, the first model in the
        # view without a click.
        self.driver.set_window_size(1280, 800)
        try:
            self.choose("files", [self.mod_pak("lq.pak")])
            self.wait_for(lambda: self.driver.execute_script("return document.body.dataset.view"),
                          "the first model in the view")
            got = self.driver.execute_script("""
                const rows = [...document.querySelectorAll('#models tbody tr[data-index]:not(.problem)')];
                const inside = rows.filter((r) => {
                  const b = r.getBoundingClientRect();
                  return b.top >= 0 && b.bottom <= innerHeight;
                });
                const box = document.querySelector('.table-scroll');
                const heights = inside.filter((r) => r.getAttribute('aria-selected') !== 'true')
                  .map((r) => Math.round(r.getBoundingClientRect().height));
                const name = rows[0].querySelector('.name');
                // Under the archive's heading, each row's path inside it, whole.
                const cut = inside.map((r) => r.querySelector('.name')).filter((n) =>
                  n.scrollWidth > n.clientWidth ||
                  n.querySelector('.head').scrollWidth > n.querySelector('.head').clientWidth ||
                  !n.title.endsWith(':' + n.textContent)).map((n) => n.textContent);
                return { inside: inside.length, cut,
                         heading: document.querySelector('#models tbody tr.heading').textContent, scroll: box.scrollWidth - box.clientWidth,
                         page: document.documentElement.scrollWidth - document.documentElement.clientWidth,
                         right: Math.max(...[...document.querySelectorAll('#models th')].map(
                           (h) => h.getBoundingClientRect().right)) - innerWidth,
                         heights: [Math.min(...heights), Math.max(...heights)],
                         title: name.title, label: name.getAttribute('aria-label'),
                         chosen: rows[0].getAttribute('aria-selected') };""")
            # The archive's heading and the chosen row's boxes take a few
            # lines of their own.
            self.assertGreaterEqual(got["inside"], 12)
            self.assertLessEqual(got["scroll"], 0)
            self.assertLessEqual(got["page"], 0)
            self.assertLessEqual(got["right"], 0)
            self.assertLess(got["heights"][1], 40)  # one line a row
            self.assertLessEqual(got["heights"][1] - got["heights"][0], 2)
            self.assertEqual(got["cut"], [])
            self.assertEqual(got["heading"], "lq.pak")
            self.assertEqual(got["title"], "lq.pak:progs/a_long_name_of_a_model_m00.mdl")
            self.assertEqual(got["label"], got["title"])
            self.assertEqual(got["chosen"], "true")
            self.assertEqual(self.driver.execute_script("return document.body.dataset.view"),
                             "lq.pak:progs/a_long_name_of_a_model_m00.mdl")
            self.keep_image("view-whole-mod.png")
        finally:
            self.driver.set_window_size(1280, 900)

    def test_the_arrow_keys_move_the_chosen_row_and_the_view_follows(self):
        self.choose("files", [self.file(m, model(m)) for m in MODELS[:3]])
        caption = lambda: self.driver.find_element(By.ID, "view-caption").text
        self.wait_for(lambda: f"{MODELS[0]}, as QuakeSpasm draws it" in caption(), "the first model")
        row = self.driver.find_element(By.CSS_SELECTOR, "#models tbody tr[aria-selected='true']")
        row.send_keys(Keys.ARROW_DOWN)
        for name in (MODELS[1], MODELS[2], MODELS[2]):
            self.wait_for(lambda: f"{name}, as QuakeSpasm draws it" in caption(), f"the view of {name}")
            active = self.driver.switch_to.active_element
            self.assertEqual(active.get_attribute("aria-selected"), "true")
            self.assertEqual(active.find_element(By.CSS_SELECTOR, ".name").get_attribute("title"), name)
            active.send_keys(Keys.ARROW_DOWN)  # past the last row: it stays
        self.driver.switch_to.active_element.send_keys(Keys.ARROW_UP)
        self.wait_for(lambda: f"{MODELS[1]}, as QuakeSpasm draws it" in caption(), "the view back up")
        # Its boxes are on the chosen row's line; Space on one ticks it.
        box = self.box(MODELS[1], "holey")
        box.send_keys(Keys.SPACE)
        self.wait_for(lambda: self.rows()[1]["flags"] == f"0x{model_flags(MODELS[1]) | HOLEY:08x}", "the change")

    def test_a_large_archive_keeps_only_the_rows_near_the_window(self):
        # 10,000 members: the document holds the rows near the window, the
        # keys move the chosen row through those not yet made, and the
        # archive's name stays in sight as its rows scroll.
        count = 10000
        members = [(f"progs/m{i:04d}.mdl", model(MODELS[i % 2])) for i in range(count)]
        make_pak(os.path.join(self.work, "big.pak"), members)
        self.choose("files", [os.path.join(self.work, "big.pak")])
        self.wait_for(lambda: self.driver.execute_script("return document.body.dataset.view"), "the first model")
        table = lambda: self.driver.execute_script("""
            const rows = [...document.querySelectorAll('#models tbody tr[aria-rowindex]')];
            const chosen = document.querySelector('#models tbody tr[aria-selected="true"]');
            const bar = document.querySelector('#models tr.group-bar');
            return { elements: rows.length, count: document.getElementById('models').getAttribute('aria-rowcount'),
                     chosen: chosen && chosen.querySelector('.name').title,
                     chosenIndex: chosen && chosen.getAttribute('aria-rowindex'),
                     focused: document.activeElement === chosen,
                     boxes: chosen ? chosen.querySelectorAll('.effects input').length : 0,
                     bar: bar.hidden ? null : bar.textContent };""")
        got = table()
        self.assertEqual(got["count"], str(count + 2))  # the columns' heads, the archive's heading, the rows
        self.assertLess(got["elements"], 150)
        caption = lambda: self.driver.find_element(By.ID, "view-caption").text
        # A window down at a time: the chosen row, its place in the table,
        # its boxes and the view's caption agree at each step.
        at = 3  # the columns' heads, the archive's heading, then the first row
        self.driver.find_element(By.CSS_SELECTOR, "#models tbody tr[aria-selected='true']").click()
        for _ in range(3):
            self.driver.switch_to.active_element.send_keys(Keys.PAGE_DOWN)
            self.wait_for(lambda: int(table()["chosenIndex"]) > at, "a window down")
            got = table()
            self.assertTrue(at + 5 < int(got["chosenIndex"]) < at + 40, got)
            at = int(got["chosenIndex"])
            self.assertEqual(got["chosen"], f"big.pak:progs/m{at - 3:04d}.mdl")
            self.assertTrue(got["focused"])
            self.assertGreater(got["boxes"], 0)
            self.wait_for(lambda: caption().startswith(f"{got['chosen']}, as "), "the view of the row")
            self.assertLess(got["elements"], 150)
        row = self.driver.switch_to.active_element
        row.send_keys(Keys.END)
        last = f"big.pak:progs/m{count - 1:04d}.mdl"
        self.wait_for(lambda: caption().startswith(f"{last}, as "), "the view of the last row")
        got = table()
        self.assertEqual((got["chosen"], got["chosenIndex"], got["focused"]), (last, str(count + 2), True))
        self.assertGreater(got["boxes"], 0)
        self.assertLess(got["elements"], 150)
        self.assertEqual(got["bar"], "big.pak")
        self.driver.switch_to.active_element.send_keys(Keys.PAGE_UP)
        self.wait_for(lambda: table()["chosen"] != last and f"{table()['chosen']}, as " in caption(),
                      "the view a window up")
        up = int(table()["chosenIndex"])
        self.assertTrue(count + 2 - 40 < up < count + 2 - 5, up)
        self.driver.switch_to.active_element.send_keys(Keys.ARROW_UP)
        self.wait_for(lambda: table()["chosenIndex"] == str(up - 1), "a row up")
        self.driver.switch_to.active_element.send_keys(Keys.HOME)
        self.wait_for(lambda: caption().startswith("big.pak:progs/m0000.mdl, as "), "the view of the first row")
        self.assertTrue(table()["focused"])
        # The wheel, to the middle: the rows there are made, and only they.
        self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            let steps = 0;
            const step = () => {
              scrollBy(0, 3000);
              if (++steps < 10) requestAnimationFrame(step); else requestAnimationFrame(() => requestAnimationFrame(done));
            };
            step();""")
        middle = self.driver.execute_script("""
            return [...document.querySelectorAll('#models tbody tr[data-index]')].filter((tr) => {
              const b = tr.getBoundingClientRect();
              return b.top >= 0 && b.bottom <= innerHeight;
            }).map((tr) => [Number(tr.getAttribute('aria-rowindex')), tr.querySelector('.name').title]);""")
        self.assertGreater(len(middle), 10)
        for index, name in middle:
            self.assertEqual(name, f"big.pak:progs/m{index - 3:04d}.mdl")
        self.assertLess(table()["elements"], 150)
        self.assertEqual(table()["bar"], "big.pak")

    def names_shown(self):
        return self.driver.execute_script("""
            return [...document.querySelectorAll('#models tbody tr[data-index]')].map(
              (tr) => tr.classList.contains('problem') ? 'problem' : tr.querySelector('.name').title);""")

    def sort_by(self, column, want=("ascending",)):
        self.driver.find_element(By.CSS_SELECTOR, f"button.sort[data-sort='{column}']").click()
        return self.wait_for(lambda: self.driver.execute_script("""
            const th = document.querySelector(`button.sort[data-sort='${arguments[0]}']`).parentElement;
            return arguments[1].includes(th.getAttribute('aria-sort')) && th.getAttribute('aria-sort');""",
            column, list(want)), f"the sort by {column}")

    def sort_by_again(self, column):
        return self.sort_by(column, ("descending",))

    def test_sorting_by_each_column(self):
        files = {"b.mdl": made_model(flags=ROTATE), "a.mdl": made_model(flags=HOLEY, pixel=250),
                 "c.mdl": made_model(vertices=1025, ident=b"MD16"), "d.mdl": made_model(flags=1)}
        self.choose("files", [self.file(n, data) for n, data in files.items()] + [self.file("e.mdl", b"short")])
        expected, _ = self.expected_rows("--check", *sorted(files))
        by_name = {e["file"]: e for e in expected}
        self.assertEqual(self.names_shown(), ["a.mdl", "b.mdl", "c.mdl", "d.mdl", "problem"])
        # Rows that sort alike keep the report's order.
        orders = {
            "name": sorted(files),
            "format": sorted(files, key=lambda n: (by_name[n]["format"], n)),
            "flags": sorted(files, key=lambda n: (by_name[n]["flags"], n)),
            "notes": sorted(files, key=lambda n: (len(by_name[n]["notes"]), n)),
        }
        for column, names in orders.items():
            self.assertEqual(self.sort_by(column), "ascending", column)
            self.assertEqual(self.names_shown(), names + ["problem"], column)
            self.assertEqual(self.sort_by_again(column), "descending", column)
            key = {"name": lambda n: n, "format": lambda n: by_name[n]["format"],
                   "flags": lambda n: by_name[n]["flags"], "notes": lambda n: len(by_name[n]["notes"])}[column]
            descending = sorted(sorted(files), key=key, reverse=True)
            # (sorted's reverse keeps ties in their order, as the page does)
            self.assertEqual(self.names_shown(), descending + ["problem"], column)
            # The other headers say no order.
            self.assertEqual(self.driver.execute_script(
                "return [...document.querySelectorAll('th[aria-sort]')].filter((t) => t.getAttribute('aria-sort') !== 'none').length"), 1)

    def test_each_archive_is_named_once_and_sorted_within_or_across(self):
        make_pak(os.path.join(self.work, "pak0.pak"),
                 [("progs/zombie.mdl", model("bolt.mdl")), ("progs/axe.mdl", model("missile.mdl"))])
        make_pak(os.path.join(self.work, "pak1.pak"),
                 [("progs/player.mdl", model("player.mdl")), ("progs/bolt.mdl", model("bolt.mdl"))])
        self.choose("files", [os.path.join(self.work, "pak0.pak"), os.path.join(self.work, "pak1.pak")])
        names = lambda: self.driver.execute_script("""
            return [...document.querySelectorAll('#models tbody tr[aria-rowindex]')].map((tr) =>
              tr.classList.contains('heading') ? tr.textContent : tr.querySelector('.name').title);""")
        self.assertEqual(names(), ["pak0.pak", "pak0.pak:progs/zombie.mdl", "pak0.pak:progs/axe.mdl",
                                   "pak1.pak", "pak1.pak:progs/player.mdl", "pak1.pak:progs/bolt.mdl"])
        # Each row shows its path inside its archive; its name whole is its
        # tooltip and its accessible name.
        self.assertEqual(self.driver.execute_script("""
            return [...document.querySelectorAll('#models tbody td.name')].map((c) =>
              [c.textContent, c.getAttribute('aria-label') === c.title]);"""),
            [["progs/zombie.mdl", True], ["progs/axe.mdl", True], ["progs/player.mdl", True], ["progs/bolt.mdl", True]])
        # Sorted, within each archive; not grouped, across them.
        self.sort_by("name")
        self.assertEqual(names(), ["pak0.pak", "pak0.pak:progs/axe.mdl", "pak0.pak:progs/zombie.mdl",
                                   "pak1.pak", "pak1.pak:progs/bolt.mdl", "pak1.pak:progs/player.mdl"])
        flags = {"pak0.pak:progs/zombie.mdl": model_flags("bolt.mdl"), "pak0.pak:progs/axe.mdl": model_flags("missile.mdl"),
                 "pak1.pak:progs/player.mdl": model_flags("player.mdl"), "pak1.pak:progs/bolt.mdl": model_flags("bolt.mdl")}
        report = list(flags)
        self.sort_by("flags")
        within = [n for pak in ("pak0.pak", "pak1.pak")
                  for n in [pak] + sorted((n for n in report if n.startswith(pak)), key=lambda n: (flags[n], report.index(n)))]
        self.assertEqual(names(), within)
        self.driver.find_element(By.ID, "grouped").click()
        across = sorted(report, key=lambda n: (flags[n], report.index(n)))
        self.wait_for(lambda: names() == across, "the rows sorted across the archives")
        # Not grouped, a row shows its name whole.
        self.assertEqual(self.driver.find_element(By.CSS_SELECTOR, "#models tbody td.name").get_attribute("textContent"),
                         across[0])
        self.assertEqual(self.driver.find_element(By.CSS_SELECTOR, "button.sort[data-sort='flags']")
                         .find_element(By.XPATH, "..").get_attribute("aria-sort"), "ascending")

    def test_a_long_name_is_shortened_in_its_middle_on_a_narrow_screen(self):
        long = "progs/a_long_folder_of/the_mods_keys/w_s_key.mdl"
        make_pak(os.path.join(self.work, "lq.pak"), [(long, model("bolt.mdl"))])
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                    {"width": 360, "height": 740, "deviceScaleFactor": 1, "mobile": True})
        try:
            self.choose("files", [os.path.join(self.work, "lq.pak")])
            # Its rows are made as the table comes into the window.
            self.driver.execute_script("document.getElementById('models').scrollIntoView()")
            self.wait_for(lambda: self.driver.find_elements(By.CSS_SELECTOR, "#models tbody td.name"), "the row")
            got = self.driver.execute_script("""
                const cell = document.querySelector('#models tbody td.name');
                const head = cell.querySelector('.head'), tail = cell.querySelector('.tail');
                const box = (e) => e.getBoundingClientRect();
                return { tail: tail.textContent, title: cell.title, cut: head.scrollWidth > head.clientWidth,
                         inside: box(tail).right <= box(cell).right + 1,
                         overflow: document.documentElement.scrollWidth - document.documentElement.clientWidth };""")
            self.assertEqual(got["title"], "lq.pak:" + long)
            self.assertTrue(got["cut"])
            self.assertEqual(got["tail"], "w_s_key.mdl")  # the file's own name, never cut
            self.assertTrue(got["inside"])
            self.assertLessEqual(got["overflow"], 0)
        finally:
            self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

    def show_only(self, label):
        Select(self.driver.find_element(By.ID, "show")).select_by_visible_text(label)
        return self.wait_for(lambda: self.driver.execute_script("""
            const counts = document.getElementById('counts').textContent;
            return /of \\d+ rows shown/.test(counts) && !document.getElementById('status').textContent.startsWith('Counting') && counts;"""),
            f"the rows {label}")

    def test_each_filter(self):
        self.choose("files", [self.mod_pak("mod.pak", count=20)])
        rows, _ = self.expected_rows("--check", "mod.pak")
        name = lambda e: f"{e['file']}:{e['member']}"
        cases = {
            "rows with holey": [name(e) for e in rows if e["flags"] & HOLEY],
            "rows an engine refuses": [name(e) for e in rows if any(n["refusing"] for n in e["notes"])],
            "rows that glow": [name(e) for e in rows if any(n["information"] for n in e["notes"])],
            "rows with notes": [name(e) for e in rows if e["notes"]],
            "every row": [name(e) for e in rows],
        }
        self.assertEqual(cases["rows an engine refuses"], ["mod.pak:progs/big.mdl"])
        for label, names in cases.items():
            counts = self.show_only(label)
            self.assertEqual(self.names_shown(), names, label)
            self.assertIn(f"{len(names)} of {len(rows)} rows shown", counts, label)
        # With a name filter as well.
        self.show_only("rows with holey")
        self.driver.find_element(By.ID, "filter").send_keys("a_long")
        want = [n for n in cases["rows with holey"] if "a_long" in n]
        self.wait_for(lambda: self.names_shown() == want, f"the rows {want}")

    def test_a_damaged_model_says_so_in_the_caption(self):
        whole = model("bolt.mdl")
        self.choose("files", [self.file("cut.mdl", whole[:len(whole) - 10])])
        cell = self.driver.find_element(By.CSS_SELECTOR, "#models tbody td.name")
        self.driver.execute_script("arguments[0].click()", cell)
        self.wait_for(lambda: "cannot be drawn" in self.driver.find_element(By.ID, "view-caption").text,
                      "the caption")
        self.assertIn("its frames run past the end of the model",
                      self.driver.find_element(By.ID, "view-caption").text)

    def test_open_files_with_the_file_system_access_api_saves_in_place(self):
        # The picker needs a person: a stub gives the page a handle of the
        # origin's own files, as the real one would.
        self.driver.execute_script("window.confirm = () => true;")
        data = model("v_spike.mdl")
        self.assertEqual(self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            (async () => {
              const root = await navigator.storage.getDirectory();
              const handle = await root.getFileHandle('open.mdl', { create: true });
              const w = await handle.createWritable();
              await w.write(new Uint8Array(arguments[0]));
              await w.close();
              window.picks = 0;
              window.showOpenFilePicker = async () => { window.picks++; return [handle]; };
              done('ready');
            })().catch((e) => done(String(e)));""", list(data)), "ready")
        self.driver.execute_script("document.body.dataset.ready = ''")
        self.driver.find_element(By.ID, "open-files").click()
        self.wait_for(lambda: self.driver.execute_script("return document.body.dataset.ready") == "true",
                      "the table")
        self.wait_for_box("open.mdl", "holey").click()
        self.save_button("Save in place open.mdl").click()
        self.wait_for(lambda: "written" in self.driver.find_element(By.ID, "status").text, "the save")
        self.assertEqual(self.driver.execute_script("return window.picks"), 1)
        saved = self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            (async () => {
              const root = await navigator.storage.getDirectory();
              const file = await (await root.getFileHandle('open.mdl')).getFile();
              done([...new Uint8Array(await file.arrayBuffer())]);
            })();""")
        self.file("open.mdl", data)
        self.assertEqual(self.flags("--set", "+holey", "open.mdl").returncode, 0)
        with open(os.path.join(self.work, "open.mdl"), "rb") as f:
            self.assertEqual(bytes(saved), f.read())

    def test_without_the_api_the_inputs_and_downloads_serve(self):
        hidden = self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": """
            for (const name of ['showOpenFilePicker', 'showDirectoryPicker'])
              Object.defineProperty(window, name, { value: undefined });"""})
        try:
            self.open_page(self.server.origin + "/index.html")
            self.driver.execute_script("""
                window.clicked = [];
                for (const id of ['files', 'folder'])
                  document.getElementById(id).click = () => window.clicked.push(id);""")
            self.driver.find_element(By.ID, "open-files").click()
            self.driver.find_element(By.ID, "open-folder").click()
            self.assertEqual(self.driver.execute_script("return window.clicked"), ["files", "folder"])
            self.assertIn(".pk4", self.driver.find_element(By.ID, "files").get_attribute("accept"))
            self.choose("files", [self.file("bolt.mdl", model("bolt.mdl"))])
            self.wait_for_box("bolt.mdl", "holey").click()
            self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, "#saves button[aria-label^='Save in place']"), [])
            self.save_button("Download bolt.mdl").click()
            got = self.downloaded("bolt.mdl")
            self.assertEqual(struct.unpack_from("<I", got, 76)[0], HOLEY)
        finally:
            self.driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument",
                                        {"identifier": hidden["identifier"]})

    def test_the_game_switch_names_as_game_hexen2_does(self):
        paths = [self.file(m, model(m)) for m in ("backpack.mdl", "v_spike.mdl", "missile.mdl")]
        self.choose("files", paths)
        self.driver.execute_script("document.body.dataset.ready = ''")
        select = self.driver.find_element(By.ID, "game")
        select.send_keys("Hexen II")
        self.wait_for(lambda: self.driver.execute_script("return document.body.dataset.ready") == "true",
                      "the table again")
        expected, _ = self.expected_rows("--game", "hexen2", *sorted(os.path.basename(p) for p in paths))
        self.assertEqual([r["effects"] for r in self.drawn_rows()], [e["effects"] for e in expected])

    def test_a_change_redraws_its_own_row_only(self):
        members = [(f"progs/{i}/{m}", model(m)) for i in range(50) for m in ("bolt.mdl", "missile.mdl")]
        make_pak(os.path.join(self.work, "pak0.pak"), members)
        self.choose("files", [os.path.join(self.work, "pak0.pak")])
        self.drawn_rows()
        box = self.wait_for_box("pak0.pak:progs/3/missile.mdl", "holey")
        time.sleep(0.3)  # the rows scrolled past are drawn
        self.driver.execute_script("""
            window.touched = new Set();
            new MutationObserver((records) => {
              for (const r of records) {
                const node = r.target.nodeType === 1 ? r.target : r.target.parentElement;
                // The spacers that stand for the rows out of the window
                // follow the row's height; a row that leaves the window is
                // not drawn, one drawn anew comes back.
                if (node.classList.contains('spacer')) continue;
                if (node.tagName === 'TBODY') {
                  for (const n of r.addedNodes) window.touched.add(n.querySelector('.name')?.title ?? n.tagName);
                  continue;
                }
                const tr = node.closest('tbody tr[data-index]');
                window.touched.add(tr ? tr.querySelector('.name').title : node.tagName);
              }
            }).observe(document.getElementById('models'),
                       { subtree: true, childList: true, attributes: true, characterData: true });""")
        box.click()
        self.wait_for(lambda: self.driver.execute_script("return window.touched.size") > 0, "a change")
        time.sleep(0.3)
        self.assertEqual(self.driver.execute_script("return [...window.touched]"),
                         ["pak0.pak:progs/3/missile.mdl"])

    def test_one_change_from_the_keyboard_alone(self):
        self.file("k_spike.mdl", model("k_spike.mdl"))
        self.file("bolt.mdl", model("bolt.mdl"))
        self.choose("files", [os.path.join(self.work, "k_spike.mdl"), os.path.join(self.work, "bolt.mdl")])
        self.wait_for_box("k_spike.mdl", "holey")
        filter_box = self.driver.find_element(By.ID, "filter")
        filter_box.send_keys("k_spike")
        active = lambda: self.driver.switch_to.active_element
        for _ in range(60):
            active().send_keys(Keys.TAB)
            if active().get_attribute("type") == "checkbox" and \
                    active().find_element(By.XPATH, "..").text.strip() == "holey":
                break
        else:
            self.fail("no holey box within 60 tabs")
        active().send_keys(Keys.SPACE)
        self.wait_for(lambda: [r["flags"] for r in self.rows() if r["name"] == "k_spike.mdl"] ==
                      [f"0x{0x40 | HOLEY:08x}"], "the change")
        for _ in range(60):
            active().send_keys(Keys.SHIFT, Keys.TAB)
            if active().get_attribute("aria-label") == "Download k_spike.mdl":
                break
        else:
            self.fail("no Download button within 60 tabs back")
        active().send_keys(Keys.ENTER)
        self.assertEqual(struct.unpack_from("<I", self.downloaded("k_spike.mdl"), 76)[0], 0x40 | HOLEY)

    def test_save_in_place_writes_the_users_own_file(self):
        self.driver.execute_script("window.confirm = () => true;")
        data = model("v_spike.mdl")
        done = self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            (async () => {
              const root = await navigator.storage.getDirectory();
              const handle = await root.getFileHandle('v_spike.mdl', { create: true });
              const w = await handle.createWritable();
              await w.write(new Uint8Array(arguments[0]));
              await w.close();
              await window.tevrinPage.openHandles([handle]);
              done('opened');
            })().catch((e) => done(String(e)));""", list(data))
        self.assertEqual(done, "opened")
        self.wait_for_box("v_spike.mdl", "holey").click()
        self.save_button("Save in place v_spike.mdl").click()
        self.wait_for(lambda: "written" in self.driver.find_element(By.ID, "status").text, "the save")
        saved = self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            (async () => {
              const root = await navigator.storage.getDirectory();
              const file = await (await root.getFileHandle('v_spike.mdl')).getFile();
              done([...new Uint8Array(await file.arrayBuffer())]);
            })();""")
        self.file("v_spike.mdl", data)
        self.assertEqual(self.flags("--set", "+holey", "v_spike.mdl").returncode, 0)
        with open(os.path.join(self.work, "v_spike.mdl"), "rb") as f:
            self.assertEqual(bytes(saved), f.read())
        self.assertIn("No file has changed", self.driver.find_element(By.ID, "save-none").text)
        self.assertTrue(self.driver.find_element(By.ID, "save-none").is_displayed())

    def test_a_large_archive_is_read_only_as_far_as_the_report_needs(self):
        size = 1 << 30
        names = MODELS[:4]
        at = [12 + i * (size // 5) for i in range(len(names))]
        make_pak(os.path.join(self.work, "huge.pak"), [(f"progs/{m}", model(m)) for m in names],
                 at=at, size=size)
        self.assertEqual(os.path.getsize(os.path.join(self.work, "huge.pak")), size)
        self.choose("files", [os.path.join(self.work, "huge.pak")])
        self.assertEqual(len(self.rows()), len(names))
        read = int(self.driver.execute_script("return document.body.dataset.bytesRead"))
        self.assertLess(read, 2 * 1024 * 1024)
        # And once every row is drawn, its skin read and previewed.
        self.drawn_rows()
        read = self.driver.execute_script("return window.tevrinPage.bridge.bytesRead")
        self.assertLess(read, 2 * 1024 * 1024)

    def test_nothing_is_asked_of_any_other_origin(self):
        self.choose("files", [self.file("bolt.mdl", model("bolt.mdl"))])
        self.drawn_rows()
        resources = self.driver.execute_script(
            "return performance.getEntriesByType('resource').map((e) => e.name)")
        for name in resources:
            self.assertTrue(name.startswith(self.server.origin + "/"), name)
        # The page, its style and the scripts it names, and nothing else.
        with open(os.path.join(options.site, "index.html"), encoding="utf-8") as f:
            scripts = re.findall(r'<script src="([^"]+)"', f.read())
        self.assertIn("tevrin.js", scripts)
        self.assertEqual(sorted(set(self.server.requests_paths())),
                         sorted(["/index.html", "/style.css"] + ["/" + s for s in scripts]))

    def test_it_works_opened_from_a_folder(self):
        self.open_page("file://" + os.path.abspath(os.path.join(options.site, "index.html")))
        self.choose("files", [self.file("bolt.mdl", model("bolt.mdl"))])
        self.assertEqual(self.rows()[0]["name"], "bolt.mdl")

    def test_narrow_screens_and_both_colour_schemes(self):
        colours = []
        for scheme in ("light", "dark"):
            self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia",
                                        {"features": [{"name": "prefers-color-scheme", "value": scheme}]})
            colours.append(self.driver.execute_script(
                "return [getComputedStyle(document.body).color, getComputedStyle(document.body).backgroundColor]"))
        self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})
        self.assertNotEqual(colours[0], colours[1])
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                    {"width": 360, "height": 740, "deviceScaleFactor": 1, "mobile": True})
        try:
            self.choose("files", [self.file("bolt.mdl", model("bolt.mdl"))])
            overflow = self.driver.execute_script(
                "return document.documentElement.scrollWidth - document.documentElement.clientWidth")
            self.assertLessEqual(overflow, 0)
        finally:
            self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

    def test_every_control_has_a_label(self):
        unlabelled = self.driver.execute_script("""
            return [...document.querySelectorAll('input, select, button')].filter((c) =>
              !c.labels?.length && !c.getAttribute('aria-label') && !c.textContent.trim()
            ).map((c) => c.outerHTML);""")
        self.assertEqual(unlabelled, [])

    def test_screenshot(self):
        if not options.screenshot:
            self.skipTest("no --screenshot")
        # A whole mod in a window of 1280 by 800, the player in the view.
        self.driver.set_window_size(1280, 800)
        try:
            self.choose("files", [self.file("player.mdl", model("player.mdl")), self.mod_pak("lq.pak")])
            self.driver.find_element(By.ID, "engine").send_keys("QuakeSpasm")
            self.wait_for_box("lq.pak:progs/m01.mdl", "holey").click()
            self.show("player.mdl")
            self.driver.execute_script("""
                const v = window.tevrinPage.view;
                v.turn(-0.9, 0);
                v.zoom(0.55);
                for (let i = 0; i < 8; i++) v.step();""")
            self.driver.execute_script("window.scrollTo(0, 0)")
            time.sleep(0.5)
            self.driver.save_screenshot(options.screenshot)
        finally:
            self.driver.set_window_size(1280, 900)


def requests_paths(server):
    return [p.split("?")[0] for p in server.requests]


Server.requests_paths = requests_paths


def main():
    global options
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--site", default=os.path.join(TOP, "build", "web"))
    parser.add_argument("--flags", default=os.path.join(TOP, "build", "release", "tevrin-flags"))
    parser.add_argument("--screenshot")
    options, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
