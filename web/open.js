// Opening: the files and folders the user chooses (with the browser's File
// System Access API where it has one, whose handles let "Save in place"
// write the files later; with the page's inputs elsewhere) or drops on the
// page, a folder's files taken by the endings tevrin-flags -r takes.
'use strict';

(() => {
  const page = window.tevrinPage;
  const { bridge, ui } = page;

  // Opens what the user chose or dropped: `entries` of {file, handle, path,
  // named} (named: chosen as itself, and read whatever its name; found in a
  // folder: only by the endings of -r).
  async function open(entries, chosen = performance.now()) {
    if (page.changedCount() > 0 &&
        !window.confirm('Open these and forget the changes not saved?')) return;
    const taken = (path) => page.endings.some((e) => path.toLowerCase().endsWith(e));
    const given = entries.filter((e) => e.named || taken(e.path));
    // In the order tevrin-flags reports them, as the module sorts them.
    page.given = bridge.pathsOrder(given.map((e) => e.path)).map((i) => given[i]);
    // A folder's files that a model's name may lead an engine to, for its
    // slots: those given, and its skins, its replacement models and the
    // registered game's file, inside a game folder or a Quake folder.
    const inner = (path, n) => path.split('/').slice(n).join('/');
    page.folderFiles = entries.filter((e) => !e.named &&
      (taken(e.path) || bridge.slotName(inner(e.path, 1)) || bridge.slotName(inner(e.path, 2))));
    page.changedValues.clear();
    await page.report(chosen);
  }

  function fromInput(input, named) {
    const started = performance.now();
    const chosen = [...input.files].map((file) => ({
      file, handle: null, path: file.webkitRelativePath || file.name, named,
    }));
    input.value = '';
    if (chosen.length) open(chosen, started);
  }

  ui.files.addEventListener('change', () => fromInput(ui.files, true));
  ui.folder.addEventListener('change', () => fromInput(ui.folder, false));

  // The files of a folder handle, below `path`.
  async function filesOfHandle(handle, path, named, out) {
    if (handle.kind === 'file') {
      out.push({ file: await handle.getFile(), handle, path, named });
      return;
    }
    for await (const child of handle.values())
      await filesOfHandle(child, path + '/' + child.name, false, out);
  }

  // The files of a dropped entry, where the browser gives no handles.
  async function filesOfEntry(entry, path, named, out) {
    if (entry.isFile) {
      const file = await new Promise((done, fail) => entry.file(done, fail));
      out.push({ file, handle: null, path, named });
      return;
    }
    const reader = entry.createReader();
    for (;;) {
      const some = await new Promise((done, fail) => reader.readEntries(done, fail));
      if (some.length === 0) break;
      for (const child of some) await filesOfEntry(child, path + '/' + child.name, false, out);
    }
  }

  // For scripts and tests that hold handles of their own (the origin's
  // private file system, say): opens them as if dropped.
  page.openHandles = async (handles) => {
    const out = [];
    for (const h of handles) await filesOfHandle(h, h.name, h.kind === 'file', out);
    await open(out);
  };

  // Asked at each click, so that a page that gains or loses the API (a
  // test's stub) does as it has.
  const picked = async (choose) => {
    try { await page.openHandles(await choose()); }
    catch (e) { if (e.name !== 'AbortError') page.say(e.message); }
  };
  ui.openFiles.addEventListener('click', () => {
    if (!window.showOpenFilePicker) return ui.files.click();
    picked(() => window.showOpenFilePicker({ multiple: true,
      types: [{ description: 'Quake models and archives', accept: { 'application/octet-stream': page.endings } }] }));
  });
  ui.openFolder.addEventListener('click', () => {
    if (!window.showDirectoryPicker) return ui.folder.click();
    picked(async () => [await window.showDirectoryPicker({ mode: 'readwrite' })]);
  });

  for (const target of [ui.drop, document.body]) {
    target.addEventListener('dragover', (e) => {
      e.preventDefault();
      ui.drop.classList.add('over');
    });
    target.addEventListener('dragleave', () => ui.drop.classList.remove('over'));
  }
  document.body.addEventListener('drop', async (e) => {
    e.preventDefault();
    ui.drop.classList.remove('over');
    const items = [...e.dataTransfer.items].filter((i) => i.kind === 'file');
    // Everything is asked of the drop before the first wait: its items
    // last only while the event does.
    const asked = items.map((i) => ({
      handle: i.getAsFileSystemHandle ? i.getAsFileSystemHandle() : null,
      entry: i.webkitGetAsEntry ? i.webkitGetAsEntry() : null,
      file: i.getAsFile(),
    }));
    const out = [];
    for (const a of asked) {
      const handle = a.handle ? await a.handle.catch(() => null) : null;
      if (handle) await filesOfHandle(handle, handle.name, handle.kind === 'file', out);
      else if (a.entry) await filesOfEntry(a.entry, a.entry.name, a.entry.isFile, out);
      else if (a.file) out.push({ file: a.file, handle: null, path: a.file.name, named: true });
    }
    if (out.length) open(out);
  });
})();
