// The table: a row a model, or a problem, as tevrin-flags reports them, a
// line each; a box for each effect, the notes of --check for the engine
// chosen, and the first skin as that engine draws it, each drawn as its row
// comes near the screen; sorting by a column, the filters, the selection,
// moving through the rows with the arrow keys, and the --set field.
'use strict';

(() => {
  const page = window.tevrinPage;
  const { bridge, ui } = page;

  const observer = new IntersectionObserver((seen) => {
    for (const e of seen) {
      if (!e.isIntersecting) continue;
      observer.unobserve(e.target);
      const r = page.rows[Number(e.target.dataset.index)];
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
  const MODEL_ROW = rowOf([['select-cell', '<input type="checkbox" class="select">'],
    ['name', '<span class="head"></span><span class="tail"></span>'],
    ['format'], ['flags'], ['effects'], ['notes'], ['skin']]);
  const PROBLEM_ROW = rowOf([[''], ['error-text']]);
  PROBLEM_ROW.className = 'problem';

  // A name on one line: its end (the file's own name, or its last 12
  // characters) always shown, the rest shortened where the cell is narrow.
  function fillName(cell, name) {
    const cut = Math.max(name.length - 12, name.search(/[^/:]*$/));
    cell.firstChild.textContent = name.slice(0, cut);
    cell.lastChild.textContent = name.slice(cut);
    cell.title = name;
    cell.setAttribute('aria-label', name);
  }

  // The rows in the order the table shows them: indices of page.rows.
  let order = [];
  // How the table is sorted: by which column, and which way (1 or -1);
  // null for the report's own order.
  let sorted = null;

  // Makes the line of row `index` (its name and flags; the rest, its boxes,
  // notes and skin, comes when it is scrolled near), once.
  function makeRow(index) {
    const r = page.rows[index];
    if (r.tr) return r.tr;
    const tr = (r.problem ? PROBLEM_ROW : MODEL_ROW).cloneNode(true);
    tr.dataset.index = String(index);
    r.tr = tr;
    const cells = tr.children;
    if (r.problem) {
      cells[1].textContent = r.text;
      cells[1].title = r.text;
    } else {
      tr.tabIndex = -1;
      tr.setAttribute('aria-selected', 'false');
      r.select = cells[0].firstChild;
      r.select.setAttribute('aria-label', 'Select ' + r.name);
      fillName(cells[1], r.name);
      cells[2].textContent = `${r.format} ${r.version}`;
      r.flagsCell = cells[3];
      r.flagsCell.textContent = page.hex(r.value);
      r.effectsCell = cells[4];
      r.notesCell = cells[5];
      r.skinCell = cells[6];
      observer.observe(tr);
    }
    tr.hidden = !passes(r);
    return tr;
  }

  // The rows go in groups of ROWS_A_GROUP, a <tbody> each, which the
  // browser lays out only when they are near the screen, and each row's
  // line is made as its group goes in: the first group at once, so that the
  // first screen is there, the others after it, a few groups a frame.
  const ROWS_A_GROUP = 64, GROUPS_A_FRAME = 8;

  // While a report goes on: the table begun with its first rows, on the
  // screen as the rest are read.
  page.beginTable = () => {
    observer.disconnect();
    page.forgetChosen();
    for (const old of ui.table.querySelectorAll('tbody')) old.remove();
    const body = document.createElement('tbody');
    body.setAttribute('role', 'rowgroup');
    for (let i = 0; i < Math.min(ROWS_A_GROUP, page.rows.length); i++) body.appendChild(makeRow(i));
    ui.table.appendChild(body);
    const first = page.rows.find((r) => !r.problem);
    if (first) first.tr.tabIndex = 0;
  };

  // The whole table, once the report is done: {rest}, a promise of every
  // row's being in it.
  page.fillTable = () => {
    sorted = null;
    for (const th of ui.table.querySelectorAll('th[aria-sort]')) th.setAttribute('aria-sort', 'none');
    order = page.rows.map((r, index) => index);
    const begun = ui.table.querySelector('tbody');
    if (!begun) page.beginTable();
    return layOut(page.generation);
  };

  // Puts the rows into the table in `order`, group by group: {rest}, a
  // promise of the last group's being in.
  function layOut(generation) {
    for (const old of ui.table.querySelectorAll('tbody')) old.remove();
    const groups = [];
    for (let at = 0; at < order.length; at += ROWS_A_GROUP) groups.push(order.slice(at, at + ROWS_A_GROUP));
    const put = (group) => {
      const body = document.createElement('tbody');
      body.setAttribute('role', 'rowgroup');
      for (const index of group) body.appendChild(makeRow(index));
      ui.table.appendChild(body);
    };
    if (groups.length) put(groups.shift());
    page.updateCounts();
    page.updateSaves();
    const rest = new Promise((done) => {
      const more = () => {
        if (page.generation !== generation) return done();
        for (let i = 0; i < GROUPS_A_FRAME && groups.length; i++) put(groups.shift());
        if (groups.length) requestAnimationFrame(more);
        else done();
      };
      if (groups.length) requestAnimationFrame(more);
      else done();
    });
    return { rest };
  }

  // Fills in a row as it comes near the screen: the effects it has, as a
  // line of names (its boxes come when it is chosen), the Undo of its
  // change; then its notes and skin, once the module has examined it.
  function showRow(r) {
    r.shown = true;
    r.chips = document.createElement('ul');
    r.chips.className = 'effect-list chips';
    r.effectsCell.replaceChildren(r.chips);
    const undo = document.createElement('button');
    undo.type = 'button';
    undo.className = 'undo';
    undo.textContent = 'Undo';
    undo.setAttribute('aria-label', 'Undo the change of ' + r.name);
    undo.addEventListener('click', () => page.undo(r));
    r.effectsCell.appendChild(undo);
    r.undo = undo;
    if (r === page.chosen) page.expandRow(r);
    page.drawRow(r);
    page.examine(r);
  }

  // The chosen row's boxes: one per effect of its game, and one for each
  // bit it has that the game does not name, in place of its line of names.
  page.expandRow = (r) => {
    if (!r.shown || r.boxes) return;
    const list = document.createElement('ul');
    list.className = 'effect-list';
    // The bits the game names, and those it does not where they are set.
    const bits = page.effectsOf(r.game).filter((e) => e.note !== null || ((r.flags | r.value) >>> e.bit & 1))
      .map((e) => ({ bit: e.bit, name: e.name, note: e.note ?? page.unnamedOf(r.game) }));
    r.boxes = [];
    for (const b of bits) {
      const li = document.createElement('li');
      const label = document.createElement('label');
      const box = document.createElement('input');
      box.type = 'checkbox';
      box.dataset.bit = String(b.bit);
      box.title = b.note;
      box.checked = (r.value >>> b.bit & 1) === 1;
      box.addEventListener('change', () => {
        const mask = (1 << b.bit) >>> 0;
        page.setValue(r, box.checked ? (r.value | mask) >>> 0 : (r.value & ~mask) >>> 0);
      });
      label.append(box, ' ' + b.name);
      li.appendChild(label);
      list.appendChild(li);
      r.boxes.push(box);
    }
    const shown = [list];
    if (r.textures.length) shown.push(textureBoxes(r));
    const all = document.createElement('div');
    all.className = 'boxes';
    all.append(...shown);
    r.chips.replaceWith(all);
    r.boxList = all;
  };

  // Under a Half-Life model's boxes, its textures, each with a box for each
  // flag a texture has (and each other bit it has set).
  function textureBoxes(r) {
    const list = document.createElement('ul');
    list.className = 'textures';
    list.setAttribute('aria-label', 'The textures of ' + r.name);
    r.textureBoxes = [];
    const words = page.games.find((g) => g.textures);
    const named = words.effects;
    for (const t of r.textures) {
      const li = document.createElement('li');
      const name = document.createElement('span');
      name.className = 'texture-name';
      name.textContent = t.name + (r.textureFile ? ` (in ${r.textureFile})` : '');
      const boxes = document.createElement('ul');
      boxes.className = 'effect-list';
      for (const e of named.filter((e) => e.note !== null || ((t.flags | t.value) >>> e.bit & 1))) {
        const item = document.createElement('li');
        const label = document.createElement('label');
        const box = document.createElement('input');
        box.type = 'checkbox';
        box.dataset.bit = String(e.bit);
        box.dataset.texture = String(t.index);
        box.title = e.note ?? words.unnamed;
        box.checked = (t.value >>> e.bit & 1) === 1;
        box.setAttribute('aria-label', `${e.name} of ${t.name}`);
        box.addEventListener('change', () => {
          const mask = (1 << e.bit) >>> 0;
          page.setTextureValue(r, t, box.checked ? (t.value | mask) >>> 0 : (t.value & ~mask) >>> 0);
        });
        label.append(box, ' ' + e.name);
        item.appendChild(label);
        boxes.appendChild(item);
        r.textureBoxes.push(box);
      }
      li.append(name, boxes);
      list.appendChild(li);
    }
    return list;
  }

  // A row no longer chosen: its line of names again.
  page.collapseRow = (r) => {
    if (!r.boxes) return;
    r.boxList.replaceWith(r.chips);
    r.boxes = null;
    r.boxList = null;
    r.textureBoxes = null;
  };

  // The names of the effects set in `value`, for a row's line.
  function drawChips(r) {
    const set = page.effectsOf(r.game).filter((e) => (r.value >>> e.bit & 1) === 1);
    r.chips.replaceChildren(...set.map((e) => {
      const li = document.createElement('li');
      li.textContent = e.name;
      return li;
    }));
  }

  // Examines the row's model once: a promise of its being examined.
  page.examine = (r) => r.examining || (r.examining = examine(r));

  async function examine(r) {
    const examined = await bridge.examine(r.id, r.generation);
    if (!examined) return;
    r.examined = true;
    r.skinProblem = examined.problem ?? null;
    page.drawRow(r);
  }

  // The notes of a row for the engine chosen and its value now, kept in
  // the row (r.notes) for sorting and filtering; null when the session is
  // gone.
  page.notesOf = (r) => notesOf(r);
  async function notesOf(r) {
    const value = r.value, engine = page.chosenEngine();
    if (r.notes && r.notesFor === `${engine} ${value}`) return r.notes;
    await page.examine(r);
    const notes = await bridge.notes(r.id, r.generation, value, engine);
    if (notes) {
      r.notes = notes;
      r.notesFor = `${engine} ${value}`;
    }
    return notes;
  }

  // The notes of every model, for a sort or a filter by them; said as they
  // come, for a large archive.
  async function notesOfAll() {
    const models = page.rows.filter((r) => !r.problem);
    let done = 0;
    for (const r of models) {
      if (!(await notesOf(r))) return false;
      if (++done % 500 === 0) page.say(`Counting the notes: ${done} of ${models.length} models…`);
    }
    return true;
  }

  // Shows a row's value: its flags, its boxes, whether it changed, its
  // notes and its skin. Only this row is drawn again.
  page.drawRow = (r) => {
    r.flagsCell.textContent = page.hex(r.value);
    const changed = page.rowChanged(r);
    r.tr.classList.toggle('changed', changed);
    const slot = page.slotOf(r);
    r.tr.classList.toggle('unloaded', slot !== null && !slot.loaded);
    if (!r.shown) return;
    drawChips(r);
    for (const box of r.boxes || []) box.checked = (r.value >>> Number(box.dataset.bit) & 1) === 1;
    for (const box of r.textureBoxes || [])
      box.checked = (r.textures[Number(box.dataset.texture)].value >>> Number(box.dataset.bit) & 1) === 1;
    r.undo.hidden = !changed;
    if (!r.examined) return;
    const value = r.value, engine = page.chosenEngine();
    notesOf(r).then((notes) => {
      if (notes && r.value === value && page.chosenEngine() === engine) drawNotes(r, notes);
    });
    if (r.skinProblem) {
      r.skinCell.textContent = r.skinProblem;
      return;
    }
    bridge.preview(r.id, r.generation, value, engine, PREVIEW_HEIGHT).then((shown) => {
      if (shown && shown.rgba && r.value === value && page.chosenEngine() === engine) drawSkin(r, shown);
    });
  };

  // Whether a note says an engine (the one chosen, or any) would not load
  // the model.
  const refusing = (n) => {
    const engine = page.chosenEngine();
    return engine < 0 ? n.refusing.length > 0 : n.refusing.includes(page.engines[engine].name);
  };

  // The notes, and why the row cannot change where its file refuses it. On
  // the row's line, each note's code; the whole of each when the row is
  // chosen, and in its title.
  function drawNotes(r, notes) {
    const list = document.createElement('ul');
    list.className = 'note-list';
    for (const n of notes) {
      const li = document.createElement('li');
      const code = document.createElement('code');
      code.textContent = n.code;
      const text = document.createElement('span');
      text.className = 'note-text';
      text.textContent = ' ' + n.text;
      li.append(code, text);
      li.title = `${n.text} (${n.engines.join(', ')})`;
      if (refusing(n)) li.classList.add('refusing');
      list.appendChild(li);
    }
    r.notesCell.replaceChildren(list);
    r.tr.classList.toggle('not-loaded', notes.some(refusing));
    // Of a folder's copy of a model's name: whether the engine loads it.
    const slot = page.slotOf(r);
    if (slot) {
      const told = document.createElement('p');
      told.className = 'slot';
      told.textContent = slot.text;
      r.notesCell.appendChild(told);
    }
    // A model whose texture file was not opened: it can be, with its folder.
    if (r.texturesMissing) {
      const open = document.createElement('button');
      open.type = 'button';
      open.className = 'open-textures';
      open.textContent = `Open the folder that holds ${r.texturesMissing}`;
      open.addEventListener('click', () => ui.openFolder.click());
      r.notesCell.appendChild(open);
    }
    if (r.refusal) {
      const refusal = document.createElement('p');
      refusal.className = 'refusal';
      refusal.textContent = `Cannot be changed: ${r.refusal}.`;
      r.notesCell.appendChild(refusal);
    }
  }

  // Why the row cannot change, as its file's plan says, or null.
  page.refuse = (r, why) => {
    if (r.refusal === why) return;
    r.refusal = why;
    if (r.tr) r.tr.classList.toggle('refused', why !== null);
    if (r.shown) page.drawRow(r);
  };

  // The preview: the skin as the engine draws it, in colour, what it makes
  // see-through transparent over the cell's checkerboard; made by the
  // module as small as the cell shows it (PREVIEW_HEIGHT pixels high).
  const PREVIEW_HEIGHT = Math.round(24 * devicePixelRatio);
  function drawSkin(r, shown) {
    const canvas = document.createElement('canvas');
    canvas.width = shown.width;
    canvas.height = shown.height;
    canvas.className = 'skin-view';
    canvas.dataset.engine = shown.engine;
    canvas.setAttribute('role', 'img');
    canvas.setAttribute('aria-label', `The first skin of ${r.name}, ${shown.skinWidth} by ${shown.skinHeight}, ` +
      `as ${shown.engine} draws it` +
      (shown.see_through.length ? ', its see-through pixels as a checkerboard' : ''));
    canvas.getContext('2d').putImageData(new ImageData(shown.rgba, shown.width, shown.height), 0, 0);
    r.skinCell.replaceChildren(canvas);
  }

  // Sorting: by name, format (and version), flags, or the number of notes;
  // a second click on the same column turns the order round. The problems
  // stay after the models, in the report's order.
  const KEYS = {
    name: (r) => r.name,
    format: (r) => `${r.format} ${String(r.version).padStart(10, '0')}`,
    flags: (r) => r.value,
    notes: (r) => r.notes.length,
  };
  const compare = (a, b) => (a < b ? -1 : a > b ? 1 : 0);

  async function sortBy(column) {
    const way = sorted && sorted.column === column ? -sorted.way : 1;
    if (column === 'notes' && !(await notesOfAll())) return;
    sorted = { column, way };
    const key = KEYS[column];
    const models = order.filter((i) => !page.rows[i].problem);
    const problems = order.filter((i) => page.rows[i].problem).sort((a, b) => a - b);
    models.sort((a, b) => way * compare(key(page.rows[a]), key(page.rows[b])) || a - b);
    order = models.concat(problems);
    for (const th of ui.table.querySelectorAll('th[aria-sort]')) {
      const mine = th.querySelector('button').dataset.sort === column;
      th.setAttribute('aria-sort', mine ? (way > 0 ? 'ascending' : 'descending') : 'none');
    }
    await layOut(page.generation).rest;
    page.say(`Sorted by ${column}, ${way > 0 ? 'ascending' : 'descending'}.`);
  }

  for (const button of ui.table.querySelectorAll('button.sort'))
    button.addEventListener('click', () => sortBy(button.dataset.sort));

  // The filters: by name, and by what "Show" asks (an effect set, notes,
  // an engine that refuses the model, pixels that glow). The filters of the
  // notes wait for every row's notes.
  const SHOWN = {
    all: () => true,
    notes: (r) => r.notes.length > 0,
    refused: (r) => r.notes.some(refusing),
    glows: (r) => r.notes.some((n) => n.information),
  };
  function showing() {
    const show = ui.show.value;
    if (show.startsWith('effect:')) {
      const bit = Number(show.slice('effect:'.length));
      return (r) => (r.value >>> bit & 1) === 1;
    }
    return SHOWN[show] || SHOWN.all;
  }

  // Whether row `r` passes the filters.
  function passes(r) {
    const wanted = ui.filter.value.toLowerCase(), show = ui.show.value;
    const name = r.problem ? r.text : r.name;
    if (wanted !== '' && !name.toLowerCase().includes(wanted)) return false;
    if (show === 'all') return true;
    if (r.problem) return false;
    const byNotes = !show.startsWith('effect:');
    return (!byNotes || Boolean(r.notes)) && showing()(r);
  }

  // Hides the rows the filters leave out; the view follows the first row
  // shown where they leave out the one it shows.
  function applyFilter() {
    for (const r of page.rows) if (r.tr) r.tr.hidden = !passes(r);
    if (page.chosen && page.chosen.tr && page.chosen.tr.hidden) {
      const next = order.map((i) => page.rows[i]).find((r) => !r.problem && passes(r));
      if (next) {
        makeRow(page.rows.indexOf(next));
        page.choose(next);
      }
    }
  }

  async function filter() {
    const show = ui.show.value;
    if (show !== 'all' && !show.startsWith('effect:') && !(await notesOfAll())) return;
    applyFilter();
    page.updateCounts();
  }

  page.updateCounts = () => {
    const models = page.rows.filter((r) => !r.problem).length;
    const changed = page.changedCount();
    const shown = page.rows.filter(passes).length;
    ui.counts.textContent = models === 0 && page.rows.length === 0 ? 'No models yet.' :
      `${models} ${models === 1 ? 'model' : 'models'}, ${changed} changed; ` +
      `${shown} of ${page.rows.length} ${page.rows.length === 1 ? 'row' : 'rows'} shown.`;
  };

  // The options of "Show" for the effects of the game chosen.
  page.fillShow = () => {
    for (const o of [...ui.show.options]) if (o.value.startsWith('effect:')) o.remove();
    const game = page.game();
    if (!game) return;
    for (const e of game.effects)
      if (e.note !== null) ui.show.add(new Option(`rows with ${e.name}`, `effect:${e.bit}`));
  };

  ui.filter.addEventListener('input', () => {
    applyFilter();
    page.updateCounts();
  });
  ui.show.addEventListener('change', filter);
  // A filter of the notes or the effects follows a change of them.
  page.refilter = () => {
    if (ui.show.value !== 'all') filter();
  };
  ui.selectAll.addEventListener('change', () => {
    for (const r of page.rows) if (!r.problem && r.tr && !r.tr.hidden) r.select.checked = ui.selectAll.checked;
  });

  // The up and down arrows move the chosen row, the view following it;
  // Enter and Space on a row's own controls work as they do anywhere.
  ui.table.addEventListener('keydown', (e) => {
    const tr = e.target.closest('tr[data-index]');
    if (!tr || e.target !== tr || (e.key !== 'ArrowDown' && e.key !== 'ArrowUp')) return;
    e.preventDefault();
    const rows = [...ui.table.querySelectorAll('tbody tr[data-index]:not(.problem):not([hidden])')];
    const next = rows[rows.indexOf(tr) + (e.key === 'ArrowDown' ? 1 : -1)];
    if (!next) return;
    tr.tabIndex = -1;
    next.tabIndex = 0;
    next.focus();
    page.choose(page.rows[Number(next.dataset.index)]);
  });

  ui.setForm.addEventListener('submit', async (e) => {
    e.preventDefault();
    ui.setError.textContent = '';
    const chosen = page.rows.filter((r) => !r.problem && r.select && r.select.checked);
    if (chosen.length === 0) {
      ui.setError.textContent = 'Select the rows to change first.';
      return;
    }
    for (const r of chosen) {
      const reply = await bridge.change(ui.set.value, r.value, r.game);
      if (reply.error) {
        ui.setError.textContent = reply.error;
        return;
      }
      page.setValue(r, reply.value);
    }
  });
})();
