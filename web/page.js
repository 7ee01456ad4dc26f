// The page's state, and its start: the models, archives and folders the
// user opened, the rows they hold, and the facts of the games and engines,
// all as the module (bridge.js) says them. The page's parts each have a
// script by their job, and add themselves to `window.tevrinPage`: the
// table (table.js), the view's controls (viewer.js), saving (save.js) and
// opening (open.js).
'use strict';

window.tevrinPage = (() => {
  const bridge = window.tevrinBridge;
  const $ = (id) => document.getElementById(id);
  const ui = {
    status: $('status'), files: $('files'), folder: $('folder'), drop: $('drop'),
    openFiles: $('open-files'), openFolder: $('open-folder'),
    canvas: $('view-canvas'), caption: $('view-caption'), play: $('view-play'),
    step: $('view-step'), move: $('view-move'), dark: $('view-dark'),
    game: $('game'), engine: $('engine'), filter: $('filter'), mod: $('mod'), modField: $('mod-field'),
    setForm: $('set-form'), set: $('set'), setError: $('set-error'),
    counts: $('counts'), saves: $('saves'), saveNone: $('save-none'), show: $('show'),
    selectAll: $('select-all'), table: $('models'), endings: $('endings'), grouped: $('grouped'),
  };

  const page = {
    bridge, ui,
    games: [],  // {key, name, effects: the 32 bits, {bit, name, note}}, as the module says
    engines: [],  // {name, title}, numbered as the module numbers them
    endings: [],  // of the names taken from a folder, as tevrin-flags -r takes them
    generation: 0,  // of the bridge's session: a row of an older one is gone
    reporting: false,  // while a report reads its files
    rows: [],  // in the order of the table: a model's, or a problem's
    given: [],  // the entries last opened: {file, handle, path}
    folderFiles: [],  // of a folder opened, those its slots are read from
    slots: null,  // the folder's slots, as the module answers (slots.js)
    changedValues: new Map(),  // row key -> value, kept across a game switch
    // The alphas of the view's skins' colours, as the module says (filled in
    // at its start, before anything is drawn).
    alphas: {},
    view: null,
  };

  page.view = window.tevrinView.create(ui.canvas, page.alphas);

  page.hex = (v) => '0x' + (v >>> 0).toString(16).padStart(8, '0');
  page.keyOf = (r) => r.path + '\u0000' + (r.member ?? '');
  page.say = (text) => { ui.status.textContent = text; };
  page.game = () => page.games.find((g) => g.key === ui.game.value);
  page.effectsOf = (key) => page.games.find((g) => g.key === key).effects;
  // What a bit the naming of `key` does not name is, as the module says.
  page.unnamedOf = (key) => page.games.find((g) => g.key === key).unnamed;
  // The engine the notes and the view are for, as the module numbers them;
  // -1 for every engine (the view then shows the game's own).
  page.chosenEngine = () => Number(ui.engine.value);
  // Whether a model's row has changed: its flags, or a texture's.
  page.rowChanged = (r) => r.value !== r.flags || r.textures.some((t) => t.value !== t.flags);
  page.changedCount = () => page.rows.filter((r) => !r.problem && page.rowChanged(r)).length;
  const textureKey = (r, t) => page.keyOf(r) + '\u0001' + t.index;
  // A problem as tevrin-flags says it, without its name: "NAME: what".
  page.problemText = (p) => (p.name ? `${p.name}: ${p.what}` : p.what);

  // Sets the value of a model's row, and shows it where it is shown.
  page.setValue = (r, value) => {
    r.value = value >>> 0;
    if (r.value === r.flags) page.changedValues.delete(page.keyOf(r));
    else page.changedValues.set(page.keyOf(r), r.value);
    redraw(r);
  };

  // Sets the value of a Half-Life model's texture `t`, likewise.
  page.setTextureValue = (r, t, value) => {
    t.value = value >>> 0;
    if (t.value === t.flags) page.changedValues.delete(textureKey(r, t));
    else page.changedValues.set(textureKey(r, t), t.value);
    redraw(r);
  };

  // A row's change undone: its flags and its textures' as they were read.
  page.undo = (r) => {
    for (const t of r.textures) page.changedValues.delete(textureKey(r, t)), t.value = t.flags;
    page.setValue(r, r.flags);
  };

  // A row's change written, each of its words that `writes` wrote (every
  // one where it is null): it is now what it was read as.
  page.written = (r, writes = null) => {
    const wrote = (texture) => writes === null || writes.some((w) => w.id === r.id && w.texture === texture);
    if (wrote(-1)) {
      page.changedValues.delete(page.keyOf(r));
      r.flags = r.value;
      bridge.written(r.id, r.generation, -1, r.flags);
    }
    for (const t of r.textures) {
      if (!wrote(t.index)) continue;
      page.changedValues.delete(textureKey(r, t));
      t.flags = t.value;
      bridge.written(r.id, r.generation, t.index, t.flags);
    }
  };

  function redraw(r) {
    if (r === page.chosen || r === page.drawn) page.retell();
    page.drawRow(r);
    page.updateCounts();
    page.updateSaves();
    page.refilter();
  }

  // Reports every file given, with the effects named as the game switch
  // says, and fills the table as the rows come; the times from `started`
  // (when the files were chosen) to the table's first screen and to the
  // whole table are kept in the page's data.
  // The rows that make the table's first screen, and more.
  const FIRST_SCREEN = 32;
  page.report = async (started = performance.now()) => {
    page.reporting = true;
    const before = bridge.bytesRead;
    page.generation = await bridge.newSession();
    const given = page.given;
    page.say(`Reading ${given.length} ${given.length === 1 ? 'file' : 'files'}…`);
    const made = [];
    page.rows = made;
    // The first rows on the screen as soon as there is a screen of them,
    // the first model in the view once the report is done.
    let begun = false;
    const begin = () => {
      begun = true;
      document.body.classList.add('opened');
      page.beginTable();
      requestAnimationFrame(() => {
        document.body.dataset.firstScreenMs = (performance.now() - started).toFixed(1);
      });
    };
    for (const entry of given) {
      const engine = page.chosenEngine();
      entry.fd = await bridge.report(entry.file, entry.handle, entry.path, ui.game.value, entry.named, engine,
        (items, fd) => {
        for (const item of items) {
          if (item.row) {
            const r = page.modelRow(item.row, fd, entry);
            if (item.check) page.checked(r, item.check, engine);
            const value = page.changedValues.get(page.keyOf(r));
            if (value !== undefined) r.value = value;
            for (const t of r.textures) t.value = page.changedValues.get(textureKey(r, t)) ?? t.flags;
            made.push(r);
          } else {
            made.push({ problem: item.problem, text: page.problemText(item.problem), path: entry.path });
          }
        }
        if (!begun && made.length >= FIRST_SCREEN) begin();
      });
      entry.fdOf = page.generation;
    }
    if (!begun) begin();
    page.fillTable();
    const first = page.rows.find((r) => !r.problem);
    if (first) page.choose(first);
    // Every row's notes, for the filters and the sorts by them: the time
    // from the files chosen to the last one kept in the page's data.
    page.checkAll().then((checked) => {
      if (checked) document.body.dataset.notesMs = (performance.now() - started).toFixed(1);
    });
    page.reporting = false;
    // A folder's slots: which copy each engine loads (slots.js).
    await page.readSlots();
    const models = page.rows.filter((r) => !r.problem).length;
    const problems = page.rows.length - models;
    const seconds = ((performance.now() - started) / 1000).toFixed(2);
    const read = bridge.bytesRead - before;
    page.say(`${given.length} ${given.length === 1 ? 'file' : 'files'} read: ` +
      `${models} ${models === 1 ? 'model' : 'models'}` +
      (problems ? `, ${problems} ${problems === 1 ? 'problem' : 'problems'}` : '') +
      `, in ${seconds} s; ${read} bytes read.`);
    document.body.dataset.bytesRead = String(bridge.bytesRead);
    requestAnimationFrame(() => requestAnimationFrame(() => {
      document.body.dataset.shownMs = (performance.now() - started).toFixed(1);
      document.body.dataset.ready = 'true';
    }));
  };

  page.modelRow = (reply, fd, entry) => {
    const j = reply.row;
    return {
      id: reply.id, generation: page.generation, fd, entry, path: entry.path, file: j.file,
      member: j.member, name: reply.name, format: j.format, version: j.version, flags: j.flags,
      value: j.flags, effects: j.effects, game: reply.game, place: reply.place,
      inZip: reply.place.kind === 'zip', skin: reply.skin, examined: false, examining: null,
      refusal: null, shape: null, selected: false, notes: null, notesFor: null,
      // Its element and the height it was measured at, while it is near
      // the window (table.js).
      tr: null, cells: null, height: 0,
      // A Half-Life model's textures, each with its flags as read and as
      // changed; none for the others.
      textures: (j.textures ?? []).map((t, index) => ({ index, name: t.name, flags: t.flags, value: t.flags })),
      textureFile: j.texture_file ?? null,
      // Where its textures are not: its texture file not opened, by name.
      texturesMissing: reply.textures_from === 'missing' ? reply.texture_file_name : null,
    };
  };

  // Starts the module, and fills the controls with what it says.
  document.addEventListener('DOMContentLoaded', () => {
    bridge.start().then((facts) => {
      page.games = facts.games;
      Object.assign(page.alphas, facts.alphas);
      page.engines = facts.engines;
      page.endings = facts.endings;
      for (const g of page.games) if (g.chosen) ui.game.add(new Option(g.name, g.key));
      page.fillShow();
      page.engines.forEach((e, i) => ui.engine.add(new Option(e.title, String(i))));
      // The names a folder's files are taken by, and the pickers offer, as
      // the module says.
      ui.endings.textContent = page.endings.join(', ');
      ui.files.accept = page.endings.join(',');
      page.say('Ready: choose or drop models, archives or folders.');
      document.body.dataset.module = 'ready';
    }, (e) => page.say('The module could not start: ' + e.message));
  });

  ui.engine.addEventListener('change', () => {
    for (const r of page.rows) if (!r.problem) page.drawRow(r);
    page.checkAll();
    page.retell();
    page.refilter();
  });
  ui.game.addEventListener('change', () => {
    page.fillShow();
    if (page.given.length) page.report();
  });

  return page;
})();
