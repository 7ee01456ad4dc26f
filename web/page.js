// The page: opens the models, archives and folders the user gives it,
// shows every model's flags, notes and first skin, and saves the changes.
// The work is done by tevrin-flags' own code, compiled to WebAssembly,
// through its bridge (bridge.js), which holds and reads the files: this
// script is the interface, and draws what the module says.
'use strict';

(() => {
  const bridge = window.tevrinBridge;
  const PREFIX = 'tevrin-flags: ';

  const $ = (id) => document.getElementById(id);
  const ui = {
    status: $('status'), files: $('files'), folder: $('folder'), drop: $('drop'),
    openFiles: $('open-files'), openFolder: $('open-folder'),
    canvas: $('view-canvas'), caption: $('view-caption'), play: $('view-play'),
    step: $('view-step'), move: $('view-move'),
    game: $('game'), engine: $('engine'), filter: $('filter'),
    setForm: $('set-form'), set: $('set'), setError: $('set-error'),
    counts: $('counts'), saves: $('saves'), saveNone: $('save-none'),
    selectAll: $('select-all'), table: $('models'), endings: $('endings'),
  };

  // The state of the page ---------------------------------------------------

  let engines = [];  // {name, title, holey: {quake: [indices], hexen2: [indices]}}
  const effectsOf = { quake: [], hexen2: [] };  // the 32 bits: {bit, name, note}
  let palette = null;  // 768 bytes
  let endings = [];  // of the names taken from a folder, as tevrin-flags -r takes them
  let generation = 0;  // of the bridge's session: a row of an older one is gone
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
    const taken = (path) => endings.some((e) => path.toLowerCase().endsWith(e));
    given = entries.filter((e) => e.named || taken(e.path));
    given.sort(byPath);
    changedValues.clear();
    await report(chosen);
  }

  // Reports every file given, with the effects named as the game switch
  // says, and fills the table; the time from `started` (when the files were
  // chosen) to the table on the screen is kept in the page's data.
  async function report(started = performance.now()) {
    const before = bridge.bytesRead;
    generation = await bridge.newSession();
    say(`Reading ${given.length} ${given.length === 1 ? 'file' : 'files'}…`);
    const made = [];
    for (const entry of given) {
      const got = await bridge.report(entry.file, entry.handle, entry.path, isHexen2());
      for (const row of got.rows) made.push(modelRow(row, got.fd, entry));
      for (const message of got.messages) {
        for (const line of message.split('\n')) {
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
      effects: j.effects, game: reply.game, flagsAt: reply.flags_at, inZip: reply.flags_at < 0,
      place: reply.place,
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
    // The rows are new: the view shows none of them until one is chosen.
    chosen = null;
    if (view) view.clear();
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
        tr.tabIndex = 0;
        tr.setAttribute('aria-selected', 'false');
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
    // The bits the game names, and those it does not where they are set.
    const bits = effectsOf[r.game].filter((e) => e.note !== null || ((r.flags | r.value) >>> e.bit & 1))
      .map((e) => ({ bit: e.bit, name: e.name, note: e.note ?? 'a bit the game does not name' }));
    r.boxes = [];
    for (const b of bits) {
      const li = document.createElement('li');
      const label = document.createElement('label');
      const box = document.createElement('input');
      box.type = 'checkbox';
      box.dataset.bit = String(b.bit);
      box.title = b.note;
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
    const view = await bridge.examine(r.id, r.generation);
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
    bridge.notes(r.id, r.generation, value, Number(ui.engine.value)).then((notes) => {
      if (notes && r.value === value) drawNotes(r, notes);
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
  // engine chosen for the notes; with every engine, as its game does (255,
  // or 0 in Hexen II).
  function holeyIndices(r) {
    const chosen = Number(ui.engine.value);
    if (chosen >= 0) return engines[chosen].holey[r.game];
    return r.game === 'hexen2' ? [0] : [255];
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
    const holey = holeyBit && (r.value >>> holeyBit.bit & 1) ? holeyIndices(r) : [];
    canvas.setAttribute('aria-label', `The first skin of ${r.name}, ${v.width} by ${v.height}` +
      (holey.length ? ', its see-through pixels as a checkerboard' : ''));
    const context = canvas.getContext('2d');
    const image = context.createImageData(v.width, v.height);
    const out = image.data;
    for (let i = 0; i < v.pixels.length; i++) {
      const index = v.pixels[i];
      const o = 4 * i;
      if (holey.includes(index)) {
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
    if (r === chosen) retell();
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

  // The view ------------------------------------------------------------------

  const view = window.tevrinView.create(ui.canvas);
  let chosen = null;  // the row shown

  // The engine the notes are for, or -1 for every one (the view then
  // draws the model as its game's own engine does).
  const chosenEngine = () => Number(ui.engine.value);

  function tellFacts(r, facts) {
    const list = document.createElement('ul');
    for (const line of facts.caption) {
      const li = document.createElement('li');
      li.textContent = line;
      list.appendChild(li);
    }
    const head = document.createElement('p');
    head.textContent = `${r.name}, as ${facts.engine} draws it: ` +
      [facts.rotate ? 'turning' : 'still', facts.holey.length ? `index ${facts.holey.join(' and ')} see-through` : '',
        facts.trail ? `a ${facts.trail} trail when it moves` : ''].filter(Boolean).join(', ') + '.';
    ui.caption.replaceChildren(head, ...(facts.caption.length ? [list] : []));
    ui.canvas.setAttribute('aria-label', `The model ${r.name} in 3D: ${head.textContent}`);
  }

  async function showModel(r, started = performance.now()) {
    if (!view) {
      ui.caption.textContent = 'This browser draws no WebGL2: the model cannot be shown.';
      return;
    }
    if (chosen && chosen.tr) chosen.tr.setAttribute('aria-selected', 'false');
    chosen = r;
    r.tr.setAttribute('aria-selected', 'true');
    const [shape, facts] = await Promise.all([
      bridge.model(r.id, r.generation, r.fd, r.place),
      bridge.viewFacts(r.id, r.generation, r.value, chosenEngine())]);
    if (!shape || !facts || chosen !== r) return;
    if (shape.problem) {
      view.clear();
      ui.caption.textContent = `${r.name}: ${shape.problem}.`;
      ui.canvas.setAttribute('aria-label', `${r.name} cannot be drawn.`);
      for (const b of [ui.play, ui.step, ui.move]) b.disabled = true;
      return;
    }
    for (const b of [ui.play, ui.step, ui.move]) b.disabled = false;
    tellFacts(r, facts);
    view.show(shape, palette, facts, () => {
      document.body.dataset.viewMs = (performance.now() - started).toFixed(1);
      document.body.dataset.view = r.name;
    });
  }

  // What the view shows of the chosen row, anew: another value, engine.
  async function retell() {
    if (!chosen || !view) return;
    const r = chosen;
    const facts = await bridge.viewFacts(r.id, r.generation, r.value, chosenEngine());
    if (facts && chosen === r) {
      view.tell(facts);
      tellFacts(r, facts);
    }
  }

  ui.table.addEventListener('click', (e) => {
    const tr = e.target.closest('tr[data-index]');
    if (!tr || e.target.closest('input, button, label')) return;
    const r = rows[Number(tr.dataset.index)];
    if (r && !r.error) showModel(r);
  });
  ui.table.addEventListener('keydown', (e) => {
    const tr = e.target.closest('tr[data-index]');
    if (!tr || e.target !== tr || (e.key !== 'Enter' && e.key !== ' ')) return;
    e.preventDefault();
    const r = rows[Number(tr.dataset.index)];
    if (r && !r.error) showModel(r);
  });
  ui.play.addEventListener('click', () => {
    if (view.playing) view.pause(); else view.play();
    ui.play.textContent = view.playing ? 'Pause' : 'Play';
  });
  ui.step.addEventListener('click', () => {
    view.step();
    ui.play.textContent = 'Play';
  });
  ui.move.addEventListener('click', () => {
    view.move(!view.moving);
    ui.move.setAttribute('aria-pressed', String(view.moving));
  });
  // Turning and zooming: with the mouse, and with the keyboard on the
  // canvas.
  let dragged = null;
  ui.canvas.addEventListener('pointerdown', (e) => {
    dragged = [e.clientX, e.clientY];
    ui.canvas.setPointerCapture(e.pointerId);
  });
  ui.canvas.addEventListener('pointermove', (e) => {
    if (!dragged || !view) return;
    view.turn(-(e.clientX - dragged[0]) / 100, (e.clientY - dragged[1]) / 100);
    dragged = [e.clientX, e.clientY];
  });
  ui.canvas.addEventListener('pointerup', () => { dragged = null; });
  ui.canvas.addEventListener('wheel', (e) => {
    e.preventDefault();
    if (view) view.zoom(e.deltaY > 0 ? 1.1 : 1 / 1.1);
  }, { passive: false });
  ui.canvas.addEventListener('keydown', (e) => {
    if (!view) return;
    const keys = { ArrowLeft: () => view.turn(0.1, 0), ArrowRight: () => view.turn(-0.1, 0),
      ArrowUp: () => view.turn(0, 0.1), ArrowDown: () => view.turn(0, -0.1),
      '+': () => view.zoom(1 / 1.1), '=': () => view.zoom(1 / 1.1), '-': () => view.zoom(1.1) };
    if (!keys[e.key]) return;
    e.preventDefault();
    keys[e.key]();
  });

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
  // the four bytes of each flags field, little-endian; a zip archive from
  // slices of it and the members made anew. The file is never copied whole
  // into memory. {blob, problems}: problems of a zip's members, as
  // tevrin-flags says them; the blob null when nothing could be made.
  async function changedBlob(fd, changed) {
    const f = bridge.fileOf(fd);
    if (changed[0].inZip) {
      const made = await bridge.zipBlob(fd, changed);
      return { blob: made.blob, problems: made.problems.map((p) => `${f.path}:${p}`) };
    }
    const parts = [];
    let at = 0;
    for (const r of [...changed].sort((a, b) => a.flagsAt - b.flagsAt)) {
      parts.push(f.file.slice(at, r.flagsAt), fieldBytes(r.value));
      at = r.flagsAt + 4;
    }
    parts.push(f.file.slice(at));
    return { blob: new Blob(parts, { type: 'application/octet-stream' }), problems: [] };
  }

  function fieldBytes(value) {
    const bytes = new Uint8Array(4);
    new DataView(bytes.buffer).setUint32(0, value >>> 0, true);
    return bytes;
  }

  const baseName = (path) => path.slice(path.lastIndexOf('/') + 1);

  async function download(fd, changed) {
    const f = bridge.fileOf(fd);
    const made = await changedBlob(fd, changed);
    if (made.problems.length) say(made.problems.join(' '));
    if (!made.blob) return;
    const url = URL.createObjectURL(made.blob);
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
  // has changed since; a zip archive whole, if it is as the page read it.
  async function saveInPlace(fd, changed) {
    const f = bridge.fileOf(fd);
    const count = changed.length;
    if (!window.confirm(`Write ${count} ${count === 1 ? 'change' : 'changes'} into ${f.path}?`)) return;
    try {
      if ((await f.handle.requestPermission({ mode: 'readwrite' })) !== 'granted') {
        say(`${f.path}: the browser was not allowed to write it.`);
        return;
      }
      const now = await f.handle.getFile();
      const changedSince = () => {
        say(`${f.path}: it has changed since it was opened; nothing was written. Open it again.`);
      };
      if (changed[0].inZip) {
        // Written whole: the browser puts it in place once it is complete.
        if (now.size !== f.file.size || now.lastModified !== f.file.lastModified) return changedSince();
        const made = await changedBlob(fd, changed);
        if (!made.blob) {
          say(made.problems.join(' '));
          return;
        }
        const writable = await f.handle.createWritable();
        await writable.write(made.blob);
        await writable.close();
      } else {
        for (const r of changed) {
          const bytes = new DataView(await now.slice(r.flagsAt, r.flagsAt + 4).arrayBuffer());
          if (bytes.byteLength !== 4 || bytes.getUint32(0, true) !== r.flags) return changedSince();
        }
        const writable = await f.handle.createWritable({ keepExistingData: true });
        for (const r of changed)
          await writable.write({ type: 'write', position: r.flagsAt, data: fieldBytes(r.value) });
        await writable.close();
      }
      bridge.renew(fd, await f.handle.getFile());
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
      const f = bridge.fileOf(fd);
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

  // Opening: with the browser's File System Access API where it has one
  // (Chromium, Edge), whose handles let "Save in place" write the files
  // later, the browser asking for leave then; with the inputs elsewhere,
  // saving then by download alone. Asked at each click, so that a page
  // that gains or loses the API (a test's stub) does as it has.
  const picked = async (choose) => {
    try { await openHandles(await choose()); }
    catch (e) { if (e.name !== 'AbortError') say(e.message); }
  };
  ui.openFiles.addEventListener('click', () => {
    if (!window.showOpenFilePicker) return ui.files.click();
    picked(() => window.showOpenFilePicker({ multiple: true,
      types: [{ description: 'Quake models and archives', accept: { 'application/octet-stream': endings } }] }));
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

  ui.filter.addEventListener('input', applyFilter);
  ui.engine.addEventListener('change', () => {
    for (const r of rows) if (!r.error) drawRow(r);
    retell();
  });
  ui.game.addEventListener('change', () => { if (given.length) report(); });
  ui.selectAll.addEventListener('change', () => {
    for (const r of rows) if (!r.error && !r.tr.hidden) r.select.checked = ui.selectAll.checked;
  });

  ui.setForm.addEventListener('submit', async (e) => {
    e.preventDefault();
    ui.setError.textContent = '';
    const chosen = rows.filter((r) => !r.error && r.select.checked);
    if (chosen.length === 0) {
      ui.setError.textContent = 'Select the rows to change first.';
      return;
    }
    for (const r of chosen) {
      const reply = await bridge.change(ui.set.value, r.value, r.game === 'hexen2');
      if (reply.error) {
        ui.setError.textContent = reply.error;
        return;
      }
      setValue(r, reply.value);
    }
  });

  // Starting ---------------------------------------------------------------

  bridge.start().then((facts) => {
    engines = facts.engines;
    effectsOf.quake = facts.effects.quake;
    effectsOf.hexen2 = facts.effects.hexen2;
    palette = facts.palette;
    endings = facts.endings;
    engines.forEach((e, i) => ui.engine.add(new Option(e.title, String(i))));
    // The names a folder's files are taken by, and the pickers offer, as
    // the module says.
    ui.endings.textContent = endings.join(', ');
    ui.files.accept = endings.join(',');
    say('Ready: choose or drop models, archives or folders.');
    document.body.dataset.module = 'ready';
  }, (e) => say('The module could not start: ' + e.message));

  // For scripts and tests that hold handles of their own (the origin's
  // private file system, say): opens them as if dropped.
  window.tevrinPage = { openHandles, bridge, view };
})();
