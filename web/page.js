// The page: opens the models, archives and folders the user gives it,
// shows every model's flags, notes and first skin, and saves the changes.
// The work is done by tevrin-flags' own code, compiled to WebAssembly in
// tevrin.js (src/front/web.cpp): this script holds the files, reads them
// when the module asks (only the bytes a report needs, by File.slice), and
// draws what the module says.
'use strict';

(() => {
  // The extensions a folder's files are taken by, as tevrin-flags -r does.
  const FOUND = /\.(mdl|pak|pk3|pk4|zip|kpf)$/i;
  // The reads of a file: each stream of reads that goes forward (a PAK's
  // directory, its members one after another) has a block of its own, read
  // this long at first, then twice as long each time it is read past, up
  // to the most; a file keeps this many blocks, and a stream at the most
  // has its next block read ahead, this much of it over the last.
  const LEAST_READ = 16 * 1024;
  const MOST_READ = 16 * 1024 * 1024;
  const BLOCKS = 4;
  const OVERLAP = 64 * 1024;
  const PREFIX = 'tevrin-flags: ';

  const $ = (id) => document.getElementById(id);
  const ui = {
    status: $('status'), files: $('files'), folder: $('folder'), drop: $('drop'),
    openInPlace: $('open-in-place'), openFolderInPlace: $('open-folder-in-place'),
    game: $('game'), engine: $('engine'), filter: $('filter'),
    setForm: $('set-form'), set: $('set'), setError: $('set-error'),
    counts: $('counts'), saves: $('saves'), saveNone: $('save-none'),
    selectAll: $('select-all'), table: $('models'),
  };

  // What the module is given and gives back -------------------------------

  // The files of the page by the numbers the module knows them by: each
  // {file, handle, path, blocks, coming}, `handle` a FileSystemFileHandle
  // where the browser gave one.
  const files = new Map();
  let nextFd = 3;
  let collecting = null;  // the rows and messages of the report under way

  const bridge = {
    module: null,
    bytesRead: 0,  // by every read of every file, for whoever wants to know

    // Copies what a block of the file holds, or -2 when none holds it.
    readCached(fd, buffer, size, offset) {
      const f = files.get(fd);
      if (!f) return -1;
      const end = Math.min(f.file.size, offset + size);
      if (offset >= end) return 0;
      const b = f.blocks.find((k) => offset >= k.start && end <= k.start + k.bytes.length);
      if (!b) return -2;
      f.blocks.splice(f.blocks.indexOf(b), 1);
      f.blocks.unshift(b);
      bridge.module.HEAPU8.set(b.bytes.subarray(offset - b.start, end - b.start), buffer);
      return end - offset;
    },

    async readAt(fd, buffer, size, offset) {
      const cached = bridge.readCached(fd, buffer, size, offset);
      if (cached !== -2) return cached;
      const f = files.get(fd);
      const end = Math.min(f.file.size, offset + size);
      let block = null;
      const c = f.coming;
      if (c && offset >= c.start && end <= c.start + c.length) {
        f.coming = null;
        const bytes = await c.bytes;
        if (bytes) block = { start: c.start, bytes, ahead: MOST_READ };
      }
      if (!block) {
        // The block this read goes on from, if any: it is read again, longer.
        const from = f.blocks.findIndex((k) => offset >= k.start &&
          offset - (k.start + k.bytes.length) < k.ahead);
        const ahead = from >= 0 ? Math.min(2 * f.blocks[from].ahead, MOST_READ) : LEAST_READ;
        if (from >= 0) f.blocks.splice(from, 1);
        const last = Math.min(f.file.size, Math.max(end, offset + ahead));
        try {
          block = { start: offset, bytes: new Uint8Array(await f.file.slice(offset, last).arrayBuffer()), ahead };
        } catch (e) {
          return -1;
        }
      }
      bridge.bytesRead += block.bytes.length;
      f.blocks.unshift(block);
      f.blocks.length = Math.min(f.blocks.length, BLOCKS);
      // A stream read in the longest blocks goes on through the file: its
      // next block is read while the module works through this one (from a
      // little before this one's end, for a read that straddles the two).
      const next = block.start + block.bytes.length - OVERLAP;
      if (block.ahead === MOST_READ && next + OVERLAP < f.file.size) {
        const length = Math.min(MOST_READ, f.file.size - next);
        f.coming = { start: next, length, bytes: f.file.slice(next, next + length).arrayBuffer().then(
          (b) => new Uint8Array(b), () => null) };
      }
      const n = Math.min(block.bytes.length - (offset - block.start), end - offset);
      bridge.module.HEAPU8.set(block.bytes.subarray(offset - block.start, offset - block.start + n), buffer);
      return n;
    },

    fileSize(fd) {
      const f = files.get(fd);
      return f ? f.file.size : -1;
    },

    write(fd, text) {
      if (collecting) collecting.push({ message: text, fd });
    },

    takeRow(json) {
      if (collecting) collecting.push({ row: JSON.parse(json) });
    },

    // Zip members, inflated by the browser: each stream keeps what it
    // inflated of its member, from the longest piece it was given.
    inflations: new Map(),
    nextInflation: 1,
    startInflation() { return bridge.nextInflation++; },
    endInflation(id) { bridge.inflations.delete(id); },

    async inflate(id, input, size, whole, buffer, length, offset) {
      const want = offset + length;
      let s = bridge.inflations.get(id);
      const spent = s && (s.ended || (s.failed && s.inputSize === size));
      if (!s || (s.output.length < want && !spent)) {
        const target = Math.max(want, 2 * (s ? s.output.length : 0), 64 * 1024);
        const bytes = bridge.module.HEAPU8.slice(input, input + size);
        s = await inflateBytes(bytes, target);
        s.inputSize = size;
        bridge.inflations.set(id, s);
      }
      if (s.output.length >= want || s.ended) {
        const n = Math.max(0, Math.min(length, s.output.length - offset));
        if (n > 0) bridge.module.HEAPU8.set(s.output.subarray(offset, offset + n), buffer);
        return n;
      }
      return whole ? -1 : -2;
    },
  };

  // Inflates `bytes` of a raw deflate stream until `target` bytes come out
  // or it ends: {output, ended (it ended as a stream ends), failed}.
  async function inflateBytes(bytes, target) {
    const stream = new DecompressionStream('deflate-raw');
    const writer = stream.writable.getWriter();
    writer.write(bytes).catch(() => {});
    writer.close().catch(() => {});
    const reader = stream.readable.getReader();
    const chunks = [];
    let total = 0, ended = false, failed = false;
    try {
      while (total < target) {
        const { done, value } = await reader.read();
        if (done) { ended = true; break; }
        chunks.push(value);
        total += value.length;
      }
    } catch (e) {
      failed = true;
    }
    if (!ended && !failed) reader.cancel().catch(() => {});
    const output = new Uint8Array(total);
    let at = 0;
    for (const c of chunks) { output.set(c, at); at += c.length; }
    return { output, ended, failed };
  }

  // The module's calls, one at a time: a report waits for the browser in
  // the middle of its work, and no other call may start meanwhile.
  let queue = Promise.resolve();
  function serial(work) {
    const next = queue.then(work);
    queue = next.catch(() => {});
    return next;
  }

  // Every call of the module goes through serial(): `call` for those that
  // do not wait, `callAsync` for those that read files.
  let session = 0;
  let generation = 0;  // of the session: a row of an older one is gone
  const callNow = (name, ret, types, args) => bridge.module.ccall(name, ret, types, args);
  const call = (name, ret, types, args) => serial(() => callNow(name, ret, types, args));
  const callAsync = (name, ret, types, args) =>
    bridge.module.ccall(name, ret, types, args, { async: true });

  // The state of the page ---------------------------------------------------

  let engines = [];  // {name, title, holey: [quake, hexen2]}
  const effectsOf = { quake: [], hexen2: [] };  // {bit, name, note}
  let palette = null;  // 768 bytes
  let rows = [];  // in the order of the table
  let given = [];  // the entries last opened: {file, handle, path}
  const changedValues = new Map();  // row key -> value, kept across a game switch

  const hex = (v) => '0x' + (v >>> 0).toString(16).padStart(8, '0');
  const keyOf = (r) => r.path + '\u0000' + (r.member ?? '');
  const isHexen2 = () => ui.game.value === 'hexen2';

  function say(text) { ui.status.textContent = text; }

  // Compares two paths as tevrin-flags orders them: by the bytes of their
  // UTF-8, which is the order of their code points.
  function byPath(a, b) {
    const x = a.path, y = b.path;
    const n = Math.min(x.length, y.length);
    for (let i = 0; i < n; i++) {
      const cx = x.codePointAt(i), cy = y.codePointAt(i);
      if (cx !== cy) return cx - cy;
      if (cx > 0xffff) i++;
    }
    return x.length - y.length;
  }

  // Opening ----------------------------------------------------------------

  // Opens what the user chose or dropped: `entries` of {file, handle, path,
  // named} (named: chosen as itself, and read whatever its name; found in a
  // folder: only by the extensions of -r).
  async function open(entries, chosen = performance.now()) {
    if (changedCount() > 0 &&
        !window.confirm('Open these and forget the changes not saved?')) return;
    given = entries.filter((e) => e.named || FOUND.test(e.path));
    given.sort(byPath);
    changedValues.clear();
    await report(chosen);
  }

  // Reports every file given, with the effects named as the game switch
  // says, and fills the table; the time from `started` (when the files were
  // chosen) to the table on the screen is kept in the page's data.
  async function report(started = performance.now()) {
    const before = bridge.bytesRead;
    await serial(() => {
      files.clear();
      bridge.inflations.clear();
      if (session) callNow('web_close', null, ['number'], [session]);
      session = callNow('web_open', 'number', [], []);
      generation++;
    });
    say(`Reading ${given.length} ${given.length === 1 ? 'file' : 'files'}…`);
    const made = [];
    for (const entry of given) {
      const fd = nextFd++;
      files.set(fd, { file: entry.file, handle: entry.handle, path: entry.path, blocks: [], coming: null });
      const collected = await serial(async () => {
        collecting = [];
        await callAsync('web_report', 'number', ['number', 'string', 'number', 'number'],
          [session, entry.path, fd, isHexen2() ? 1 : 0]);
        const got = collecting;
        collecting = null;
        return got;
      });
      for (const item of collected) {
        if (item.row) made.push(modelRow(item.row, fd, entry));
        else for (const line of item.message.split('\n')) {
          if (line) made.push({ error: line.startsWith(PREFIX) ? line.slice(PREFIX.length) : line, path: entry.path });
        }
      }
    }
    rows = made;
    for (const r of rows) {
      if (r.error) continue;
      const value = changedValues.get(keyOf(r));
      if (value !== undefined) r.value = value;
    }
    fillTable();
    const models = rows.filter((r) => !r.error).length;
    const problems = rows.length - models;
    const seconds = ((performance.now() - started) / 1000).toFixed(2);
    const read = bridge.bytesRead - before;
    say(`${given.length} ${given.length === 1 ? 'file' : 'files'} read: ` +
      `${models} ${models === 1 ? 'model' : 'models'}` +
      (problems ? `, ${problems} ${problems === 1 ? 'problem' : 'problems'}` : '') +
      `, in ${seconds} s; ${read} bytes read.`);
    document.body.dataset.bytesRead = String(bridge.bytesRead);
    requestAnimationFrame(() => requestAnimationFrame(() => {
      document.body.dataset.shownMs = (performance.now() - started).toFixed(1);
      document.body.dataset.ready = 'true';
    }));
  }

  function modelRow(reply, fd, entry) {
    const j = reply.row;
    return {
      id: reply.id, generation, fd, entry, path: entry.path, file: j.file, member: j.member,
      name: j.member === null ? j.file : j.file + ':' + j.member,
      format: j.format, version: j.version, flags: j.flags, value: j.flags,
      effects: j.effects, game: reply.game, flagsAt: reply.flags_at,
      skin: reply.skin, examined: false, skinView: null, tr: null, shown: false,
    };
  }

  // The table --------------------------------------------------------------

  const observer = new IntersectionObserver((seen) => {
    for (const e of seen) {
      if (!e.isIntersecting) continue;
      observer.unobserve(e.target);
      const r = rows[Number(e.target.dataset.index)];
      if (r && !r.shown) showRow(r);
    }
  }, { rootMargin: '400px 0px' });

  // The rows are copies of these: a model's, whose cells are the box that
  // selects it, name, format, flags, effects, notes and skin; and a
  // problem's, whose second cell holds the message. The roles keep them a
  // table's rows for assistive tools, which the style's grid would hide.
  const rowOf = (cells) => {
    const tr = document.createElement('tr');
    tr.setAttribute('role', 'row');
    tr.innerHTML = cells.map(([name, inner]) =>
      `<td role="cell"${name ? ` class="${name}"` : ''}>${inner || ''}</td>`).join('');
    return tr;
  };
  const MODEL_ROW = rowOf([['select-cell', '<input type="checkbox" class="select">'], ['name'],
    ['format'], ['flags'], ['effects'], ['notes'], ['skin']]);
  const PROBLEM_ROW = rowOf([[''], ['error-text']]);
  PROBLEM_ROW.className = 'problem';

  // Makes every row with its name and flags; the rest of a row (its boxes,
  // notes and skin) comes when it is scrolled near. The rows go in groups
  // of ROWS_A_GROUP, a <tbody> each, which the browser lays out only when
  // they are near the screen.
  const ROWS_A_GROUP = 64;
  function fillTable() {
    observer.disconnect();
    const groups = document.createDocumentFragment();
    let body = null;
    rows.forEach((r, index) => {
      if (index % ROWS_A_GROUP === 0) {
        body = document.createElement('tbody');
        body.setAttribute('role', 'rowgroup');
        groups.appendChild(body);
      }
      const tr = (r.error ? PROBLEM_ROW : MODEL_ROW).cloneNode(true);
      tr.dataset.index = String(index);
      r.tr = tr;
      const cells = tr.children;
      if (r.error) {
        cells[1].textContent = r.error;
      } else {
        r.select = cells[0].firstChild;
        r.select.setAttribute('aria-label', 'Select ' + r.name);
        cells[1].textContent = r.name;
        cells[2].textContent = `${r.format} ${r.version}`;
        r.flagsCell = cells[3];
        r.flagsCell.textContent = hex(r.value);
        r.effectsCell = cells[4];
        r.notesCell = cells[5];
        r.skinCell = cells[6];
      }
      body.appendChild(tr);
    });
    for (const old of ui.table.querySelectorAll('tbody')) old.remove();
    ui.table.appendChild(groups);
    applyFilter();
    for (const r of rows) if (!r.error) observer.observe(r.tr);
    updateCounts();
    updateSaves();
  }

  // Fills in a row: a box per effect of its game, and a box for each bit
  // it has that the game does not name; then its notes and skin, once the
  // module has examined it.
  function showRow(r) {
    r.shown = true;
    const list = document.createElement('ul');
    list.className = 'effect-list';
    const named = effectsOf[r.game];
    const bits = named.map((e) => ({ bit: e.bit, name: e.name, note: e.note }));
    for (let bit = 0; bit < 32; bit++) {
      if (((r.flags | r.value) >>> bit & 1) && !named.some((e) => e.bit === bit))
        bits.push({ bit, name: 'bit' + bit, note: 'a bit the game does not name' });
    }
    bits.sort((a, b) => a.bit - b.bit);
    r.boxes = [];
    for (const b of bits) {
      const li = document.createElement('li');
      const label = document.createElement('label');
      const box = document.createElement('input');
      box.type = 'checkbox';
      box.dataset.bit = String(b.bit);
      box.title = b.note;
      box.disabled = r.flagsAt < 0;
      box.addEventListener('change', () => {
        const mask = (1 << b.bit) >>> 0;
        setValue(r, box.checked ? (r.value | mask) >>> 0 : (r.value & ~mask) >>> 0);
      });
      label.append(box, ' ' + b.name);
      li.appendChild(label);
      list.appendChild(li);
      r.boxes.push(box);
    }
    r.effectsCell.replaceChildren(list);
    if (r.flagsAt < 0) {
      const note = document.createElement('p');
      note.className = 'help';
      note.textContent = 'In a zip archive, which is read only.';
      r.effectsCell.appendChild(note);
    }
    const undo = document.createElement('button');
    undo.type = 'button';
    undo.className = 'undo';
    undo.textContent = 'Undo';
    undo.setAttribute('aria-label', 'Undo the change of ' + r.name);
    undo.addEventListener('click', () => setValue(r, r.flags));
    r.effectsCell.appendChild(undo);
    r.undo = undo;
    drawRow(r);
    examine(r);
  }

  async function examine(r) {
    const view = await serial(async () => {
      if (r.generation !== generation) return null;
      const reply = JSON.parse(await callAsync('web_examine', 'string', ['number', 'number'],
        [session, r.id]));
      if (reply.problem) return { problem: reply.problem };
      // The indices are the module's until its next call: copied now.
      const n = reply.width * reply.height;
      return { width: reply.width, height: reply.height,
        pixels: bridge.module.HEAPU8.slice(reply.pixels, reply.pixels + n) };
    });
    if (!view) return;
    r.examined = true;
    r.skinView = view;
    drawRow(r);
  }

  // Shows a row's value: its flags, its boxes, whether it changed, its
  // notes and its skin. Only this row is drawn again.
  function drawRow(r) {
    r.flagsCell.textContent = hex(r.value);
    const changed = r.value !== r.flags;
    r.tr.classList.toggle('changed', changed);
    if (!r.shown) return;
    for (const box of r.boxes) box.checked = (r.value >>> Number(box.dataset.bit) & 1) === 1;
    r.undo.hidden = !changed;
    if (!r.examined) return;
    drawSkin(r);
    const value = r.value;
    call('web_notes', 'string', ['number', 'number', 'number', 'number'],
      [session, r.id, value, Number(ui.engine.value)]).then((reply) => {
      if (r.generation === generation && r.value === value) drawNotes(r, JSON.parse(reply));
    });
  }

  function drawNotes(r, notes) {
    const list = document.createElement('ul');
    list.className = 'note-list';
    for (const n of notes) {
      const li = document.createElement('li');
      const code = document.createElement('code');
      code.textContent = n.code;
      li.append(code, ' ' + n.text);
      li.title = n.engines.join(', ');
      list.appendChild(li);
    }
    r.notesCell.replaceChildren(list);
  }

  // The palette indices holey makes see-through for the row, in the
  // engine chosen for the notes; with every engine, as its game does
  // (255, or 0 in Hexen II).
  function holeyIndices(r) {
    const chosen = Number(ui.engine.value);
    if (chosen >= 0) return engines[chosen].holey[r.game === 'hexen2' ? 1 : 0];
    return r.game === 'hexen2' ? 1 : 2;
  }

  function drawSkin(r) {
    const v = r.skinView;
    if (v.problem) {
      r.skinCell.textContent = v.problem;
      return;
    }
    const canvas = document.createElement('canvas');
    canvas.width = v.width;
    canvas.height = v.height;
    canvas.className = 'skin-view';
    canvas.setAttribute('role', 'img');
    const holeyBit = effectsOf[r.game].find((e) => e.name === 'holey');
    const holey = holeyBit && (r.value >>> holeyBit.bit & 1) ? holeyIndices(r) : 0;
    canvas.setAttribute('aria-label', `The first skin of ${r.name}, ${v.width} by ${v.height}` +
      (holey ? ', its see-through pixels as a checkerboard' : ''));
    const context = canvas.getContext('2d');
    const image = context.createImageData(v.width, v.height);
    const out = image.data;
    for (let i = 0; i < v.pixels.length; i++) {
      const index = v.pixels[i];
      const o = 4 * i;
      if ((index === 0 && holey & 1) || (index === 255 && holey & 2)) {
        const x = i % v.width, y = (i / v.width) | 0;
        const light = ((x >> 2) + (y >> 2)) & 1;
        out[o] = out[o + 1] = out[o + 2] = light ? 204 : 136;
      } else {
        out[o] = palette[3 * index];
        out[o + 1] = palette[3 * index + 1];
        out[o + 2] = palette[3 * index + 2];
      }
      out[o + 3] = 255;
    }
    context.putImageData(image, 0, 0);
    r.skinCell.replaceChildren(canvas);
  }

  function setValue(r, value) {
    r.value = value >>> 0;
    if (r.value === r.flags) changedValues.delete(keyOf(r));
    else changedValues.set(keyOf(r), r.value);
    drawRow(r);
    updateCounts();
    updateSaves();
  }

  function applyFilter() {
    const wanted = ui.filter.value.toLowerCase();
    for (const r of rows) {
      const name = r.error ? r.error : r.name;
      r.tr.hidden = wanted !== '' && !name.toLowerCase().includes(wanted);
    }
  }

  const changedCount = () => rows.filter((r) => !r.error && r.value !== r.flags).length;

  function updateCounts() {
    const models = rows.filter((r) => !r.error).length;
    const changed = changedCount();
    ui.counts.textContent = models === 0 && rows.length === 0 ? 'No models yet.' :
      `${models} ${models === 1 ? 'model' : 'models'}, ${changed} changed.`;
  }

  // Saving -----------------------------------------------------------------

  // The changed files, each with its changed rows.
  function changedFiles() {
    const byFile = new Map();
    for (const r of rows) {
      if (r.error || r.value === r.flags) continue;
      if (!byFile.has(r.fd)) byFile.set(r.fd, []);
      byFile.get(r.fd).push(r);
    }
    return byFile;
  }

  // The file `fd` with the changes of `changed`: slices of the original and
  // the four bytes of each flags field, little-endian; the file is never
  // copied whole into memory.
  function changedBlob(fd, changed) {
    const f = files.get(fd);
    const parts = [];
    let at = 0;
    for (const r of [...changed].sort((a, b) => a.flagsAt - b.flagsAt)) {
      parts.push(f.file.slice(at, r.flagsAt), fieldBytes(r.value));
      at = r.flagsAt + 4;
    }
    parts.push(f.file.slice(at));
    return new Blob(parts, { type: 'application/octet-stream' });
  }

  function fieldBytes(value) {
    const bytes = new Uint8Array(4);
    new DataView(bytes.buffer).setUint32(0, value >>> 0, true);
    return bytes;
  }

  const baseName = (path) => path.slice(path.lastIndexOf('/') + 1);

  function download(fd, changed) {
    const f = files.get(fd);
    const url = URL.createObjectURL(changedBlob(fd, changed));
    const a = document.createElement('a');
    a.href = url;
    a.download = baseName(f.path);
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  // Writes the changes into the user's own file, after asking: each flags
  // field whose four bytes are still what the page read, and none if any
  // has changed since.
  async function saveInPlace(fd, changed) {
    const f = files.get(fd);
    const count = changed.length;
    if (!window.confirm(`Write ${count} ${count === 1 ? 'change' : 'changes'} into ${f.path}?`)) return;
    try {
      if ((await f.handle.requestPermission({ mode: 'readwrite' })) !== 'granted') {
        say(`${f.path}: the browser was not allowed to write it.`);
        return;
      }
      const now = await f.handle.getFile();
      for (const r of changed) {
        const bytes = new DataView(await now.slice(r.flagsAt, r.flagsAt + 4).arrayBuffer());
        if (bytes.byteLength !== 4 || bytes.getUint32(0, true) !== r.flags) {
          say(`${f.path}: it has changed since it was opened; nothing was written. Open it again.`);
          return;
        }
      }
      const writable = await f.handle.createWritable({ keepExistingData: true });
      for (const r of changed)
        await writable.write({ type: 'write', position: r.flagsAt, data: fieldBytes(r.value) });
      await writable.close();
      f.file = await f.handle.getFile();
      f.blocks = [];
      f.coming = null;
      for (const r of changed) {
        changedValues.delete(keyOf(r));
        r.flags = r.value;
        drawRow(r);
      }
      updateCounts();
      updateSaves();
      say(`${f.path}: ${count} ${count === 1 ? 'change' : 'changes'} written.`);
    } catch (e) {
      say(`${f.path}: not written: ${e.message}`);
    }
  }

  function updateSaves() {
    const byFile = changedFiles();
    ui.saveNone.hidden = byFile.size > 0;
    const items = [];
    for (const [fd, changed] of byFile) {
      const f = files.get(fd);
      const li = document.createElement('li');
      const what = document.createElement('span');
      what.textContent = `${f.path}: ${changed.length} ` +
        (changed.length === 1 ? 'model changed' : 'models changed');
      const get = document.createElement('button');
      get.type = 'button';
      get.textContent = 'Download';
      get.setAttribute('aria-label', `Download ${f.path}`);
      get.addEventListener('click', () => download(fd, changed));
      li.append(what, ' ', get);
      if (f.handle && f.handle.createWritable) {
        const write = document.createElement('button');
        write.type = 'button';
        write.textContent = 'Save in place';
        write.setAttribute('aria-label', `Save in place ${f.path}`);
        write.addEventListener('click', () => saveInPlace(fd, changed));
        li.append(' ', write);
      }
      items.push(li);
    }
    ui.saves.replaceChildren(...items);
  }

  // The controls -------------------------------------------------------------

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

  async function openHandles(handles) {
    const out = [];
    for (const h of handles) await filesOfHandle(h, h.name, h.kind === 'file', out);
    await open(out);
  }

  if (window.showOpenFilePicker) {
    ui.openInPlace.hidden = false;
    ui.openFolderInPlace.hidden = false;
    ui.openInPlace.addEventListener('click', async () => {
      try { await openHandles(await window.showOpenFilePicker({ multiple: true })); }
      catch (e) { if (e.name !== 'AbortError') say(e.message); }
    });
    ui.openFolderInPlace.addEventListener('click', async () => {
      try { await openHandles([await window.showDirectoryPicker({ mode: 'readwrite' })]); }
      catch (e) { if (e.name !== 'AbortError') say(e.message); }
    });
  }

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

  ui.filter.addEventListener('input', applyFilter);
  ui.engine.addEventListener('change', () => { for (const r of rows) if (!r.error) drawRow(r); });
  ui.game.addEventListener('change', () => { if (given.length) report(); });
  ui.selectAll.addEventListener('change', () => {
    for (const r of rows) if (!r.error && !r.tr.hidden) r.select.checked = ui.selectAll.checked;
  });

  ui.setForm.addEventListener('submit', async (e) => {
    e.preventDefault();
    ui.setError.textContent = '';
    const chosen = rows.filter((r) => !r.error && r.select.checked && r.flagsAt >= 0);
    if (chosen.length === 0) {
      ui.setError.textContent = 'Select the rows to change first.';
      return;
    }
    for (const r of chosen) {
      const reply = JSON.parse(await call('web_change', 'string', ['number', 'string', 'number', 'number'],
        [session, ui.set.value, r.value, r.game === 'hexen2' ? 1 : 0]));
      if (reply.error) {
        ui.setError.textContent = reply.error;
        return;
      }
      setValue(r, reply.value);
    }
  });

  // Starting ---------------------------------------------------------------

  createTevrin({ tevrin: bridge }).then((module) => {
    bridge.module = module;
    session = callNow('web_open', 'number', [], []);
    engines = JSON.parse(callNow('web_engines', 'string', ['number'], [session]));
    effectsOf.quake = JSON.parse(callNow('web_effects', 'string', ['number', 'number'], [session, 0]));
    effectsOf.hexen2 = JSON.parse(callNow('web_effects', 'string', ['number', 'number'], [session, 1]));
    const at = callNow('web_palette', 'number', [], []);
    palette = module.HEAPU8.slice(at, at + 768);
    engines.forEach((e, i) => ui.engine.add(new Option(e.title, String(i))));
    say('Ready: choose or drop models, archives or folders.');
    document.body.dataset.module = 'ready';
  }, (e) => say('The module could not start: ' + e.message));

  // For scripts and tests that hold handles of their own (the origin's
  // private file system, say): opens them as if dropped.
  window.tevrinPage = { openHandles, bridge };
})();
