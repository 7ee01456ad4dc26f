// The table: a row a model, or a problem, as tevrin-flags reports them, a
// line each, under a heading for each archive and folder; a box for each
// effect, the notes of --check for the engine chosen, and the first skin
// as that engine draws it. Only the rows near the screen are in the
// document (a windowed table: a spacer stands for the rows above them, and
// one for those below), made as they come into view and dropped as they
// leave it, so that the table costs what the window shows, not what the
// archive holds. Sorting, the filters, the selection and the keys that
// move the chosen row work on the rows' data, not on their elements.
'use strict';

(() => {
  const page = window.tevrinPage;
  const { bridge, ui } = page;

  // The rows are copies of these: a model's, whose cells are the box that
  // selects it, name, format, flags, effects, notes and skin; a problem's,
  // whose second cell holds the message; an archive's or a folder's
  // heading. The roles keep them a table's rows for assistive tools, which
  // the style's grid would hide.
  const rowOf = (cells) => {
    const tr = document.createElement('tr');
    tr.setAttribute('role', 'row');
    tr.innerHTML = cells.map(([name, inner]) =>
      `<td role="cell"${name ? ` class="${name}"` : ''}>${inner || ''}</td>`).join('');
    return tr;
  };
  const NAME = '<span class="head"></span><span class="tail"></span>';
  const MODEL_ROW = rowOf([['select-cell', '<input type="checkbox" class="select">'],
    ['name', NAME], ['format'], ['flags'],
    ['effects', '<ul class="effect-list chips"></ul><button type="button" class="undo">Undo</button>'],
    ['notes'], ['skin']]);
  const PROBLEM_ROW = rowOf([[''], ['error-text']]);
  PROBLEM_ROW.className = 'problem';
  const HEADING_ROW = document.createElement('tr');
  HEADING_ROW.setAttribute('role', 'row');
  HEADING_ROW.className = 'heading';
  HEADING_ROW.innerHTML = `<th role="rowheader" scope="rowgroup">${NAME}</th>`;

  // The table's body: the spacers, and between them the rows in view.
  const body = document.createElement('tbody');
  body.setAttribute('role', 'rowgroup');
  const spacer = () => {
    const tr = document.createElement('tr');
    tr.className = 'spacer';
    tr.setAttribute('aria-hidden', 'true');
    return tr;
  };
  const above = spacer(), below = spacer();
  body.append(above, below);
  ui.table.appendChild(body);
  // Under the columns' heads, the archive or folder of the rows at the top
  // of the window, so that it stays in sight while its rows scroll (its
  // heading row says it to assistive tools).
  const bar = document.createElement('tr');
  bar.className = 'group-bar';
  bar.setAttribute('aria-hidden', 'true');
  bar.innerHTML = `<th>${NAME}</th>`;
  bar.hidden = true;
  ui.table.tHead.appendChild(bar);

  // A name on one line: its end (the file's own name) always shown, the
  // rest shortened in the middle where the cell is narrow; `full`, the
  // name as the command line writes it, its tooltip and its accessible
  // name.
  function fillName(cell, name, full) {
    const cut = name.search(/[^/:]*$/);
    cell.firstChild.textContent = name.slice(0, cut);
    cell.lastChild.textContent = name.slice(cut);
    cell.title = full;
    cell.setAttribute('aria-label', full);
  }

  // The archive or folder a row is shown under: a member's archive, a
  // file's folder ('' for a file opened alone); a problem, under the row
  // before it. And a model's name inside it.
  const folderOf = (file) => file.slice(0, Math.max(0, file.lastIndexOf('/')));
  const innerName = (r) => (r.member !== null ? r.member : r.file.slice(r.file.lastIndexOf('/') + 1));
  const shownName = (r) => (grouped() && r.group.name !== '' ? innerName(r) : r.name);
  const grouped = () => ui.grouped.checked;

  // The rows in the order the table sorts them: indices of page.rows; the
  // groups in the order the report gave them, each {name, heading}.
  let order = [];
  let groups = [];
  // How the table is sorted: by which column, and which way (1 or -1);
  // null for the report's own order.
  let sorted = null;
  // What the table shows, in order: {group} for a heading, {row} for a
  // row; and the top of each item in the body (tops[items.length] is the
  // whole height), from the heights measured or, for an item not yet
  // drawn, the last one measured of its kind.
  let items = [];
  let tops = new Float64Array(1);
  let placed = false;
  let rowHeight = 28, headingHeight = 28;
  const heightOf = (it) => (it.row ? it.row.height || rowHeight : headingHeight);
  // The items in the document: from `first` to before `last`, and each
  // element by its item.
  let first = 0, last = 0;
  const elements = new Map();
  // The heading elements, by their group.
  const headings = new Map();
  // A row whose element had the focus when it left the window: it takes
  // it again when it comes back.
  let refocus = null;

  // The document keeps the items this far above and below the window.
  const MARGIN = 400;

  function place() {
    tops = new Float64Array(items.length + 1);
    for (let i = 0; i < items.length; i++) tops[i + 1] = tops[i] + heightOf(items[i]);
    placed = true;
  }

  // The first item whose bottom is below `y`.
  function itemAt(y) {
    let lo = 0, hi = items.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (tops[mid + 1] <= y) lo = mid + 1; else hi = mid;
    }
    return lo;
  }

  // Whether the table is new, its first screen not yet drawn.
  let fresh = false;
  let scheduled = false;
  const schedule = () => {
    if (scheduled) return;
    scheduled = true;
    requestAnimationFrame(() => {
      scheduled = false;
      render();
    });
  };
  addEventListener('scroll', schedule, { passive: true });
  addEventListener('resize', () => {
    for (const r of page.rows) r.height = 0;
    placed = false;
    schedule();
  });

  // Puts the items near the window in the document, and only them; the
  // heights of those drawn measured, the spacers set to the rest.
  function render() {
    if (fresh) {
      // The table's first screen: the rows from its top that fill a window,
      // laid out once by the browser as it draws them, and measured after.
      fresh = false;
      if (!placed) place();
      show(0, Math.min(items.length, itemAt(innerHeight + MARGIN) + 1));
      schedule();
      return;
    }
    for (let round = 0; round < 3; round++) {
      if (!placed) place();
      const top = body.getBoundingClientRect().top;
      const from = itemAt(-top - MARGIN);
      const to = Math.min(items.length, itemAt(innerHeight - top + MARGIN) + 1);
      show(from, to);
      if (!measure()) break;
    }
    tellGroup();
  }

  // The element of an item, made where it has none.
  function elementOf(it) {
    if (it.row) return it.row.tr || makeRow(it.row);
    let tr = headings.get(it.group);
    if (!tr) {
      tr = HEADING_ROW.cloneNode(true);
      fillName(tr.firstChild, it.group.heading, it.group.heading);
      headings.set(it.group, tr);
    }
    return tr;
  }

  // Shows the items from `from` to before `to`: those that leave are
  // dropped (their rows forget their elements), those that come are made,
  // those that stay are left where they are.
  function show(from, to) {
    const wanted = new Set(items.slice(from, to));
    for (const [it, tr] of elements) {
      if (wanted.has(it)) continue;
      if (tr.contains(document.activeElement) && it.row) refocus = it.row;
      tr.remove();
      elements.delete(it);
      if (it.row) forgetRow(it.row);
    }
    let at = above;
    for (let i = from; i < to; i++) {
      const it = items[i];
      const tr = elementOf(it);
      setIfNew(tr, 'aria-rowindex', String(i + 2));
      if (at.nextSibling !== tr) at.after(tr);
      at = tr;
      if (!elements.has(it)) {
        elements.set(it, tr);
        if (it.row && it.row === refocus && it.row === page.chosen) {
          refocus = null;
          tr.focus({ preventScroll: true });
        }
      }
    }
    first = from;
    last = to;
    setHeight(above, tops[from]);
    setHeight(below, tops[items.length] - tops[to]);
    setIfNew(ui.table, 'aria-rowcount', String(items.length + 1));
  }

  // An attribute or a height set only where it changes: what does not
  // change is not touched.
  const setIfNew = (element, name, value) => {
    if (element.getAttribute(name) !== value) element.setAttribute(name, value);
  };
  const setHeight = (element, height) => {
    const value = `${height}px`;
    if (element.style.height !== value) element.style.height = value;
  };

  // Measures the items in the document: true where a height was not what
  // was reckoned (and the items are placed anew).
  function measure() {
    let changed = false;
    for (let i = first; i < last; i++) {
      const it = items[i];
      const h = elements.get(it).getBoundingClientRect().height;
      if (h === heightOf(it) || h === 0) continue;
      changed = true;
      if (it.row) {
        it.row.height = h;
        if (!it.row.boxes && !it.row.problem) rowHeight = h;
      } else {
        headingHeight = h;
      }
    }
    if (changed) placed = false;
    return changed;
  }

  // The group bar: the group of the rows at the top of the window.
  function tellGroup() {
    const head = ui.table.tHead.getBoundingClientRect();
    const top = body.getBoundingClientRect().top;
    const at = items.length ? items[Math.min(items.length - 1, itemAt(head.bottom - top))] : null;
    const group = at && grouped() ? (at.row ? at.row.group : at.group).heading : null;
    const hidden = group === null || top >= head.bottom;
    if (bar.hidden !== hidden) bar.hidden = hidden;
    if (!hidden && bar.dataset.group !== group) {
      bar.dataset.group = group;
      fillName(bar.firstChild, group, group);
    }
  }

  // A row out of the window keeps its data, not its element, which is
  // kept for a row that comes into it (at most POOLED of them): scrolling
  // makes no elements once it has made a window of them.
  const POOLED = 200;
  const pools = { model: [], problem: [] };
  function forgetRow(r) {
    if (r.boxList) r.boxList.replaceWith(r.chips);
    const pool = pools[r.problem ? 'problem' : 'model'];
    if (pool.length < POOLED) pool.push(r.tr);
    r.tr = null;
    r.cells = null;
    r.chips = null;
    r.undo = null;
    r.boxes = null;
    r.boxList = null;
    r.textureBoxes = null;
    r.skinFor = null;
  }

  // Makes the element of row `r`, filled as its data says.
  function makeRow(r) {
    const tr = pools[r.problem ? 'problem' : 'model'].pop() || (r.problem ? PROBLEM_ROW : MODEL_ROW).cloneNode(true);
    tr.dataset.index = String(r.index);
    r.tr = tr;
    const cells = tr.children;
    if (r.problem) {
      cells[1].textContent = r.text;
      cells[1].title = r.text;
      return tr;
    }
    tr.className = r.refusal !== null ? 'refused' : '';
    const chosen = r === page.chosen;
    tr.tabIndex = chosen || (page.chosen === null && r === firstModel()) ? 0 : -1;
    tr.setAttribute('aria-selected', String(chosen));
    r.cells = { select: cells[0].firstChild, flags: cells[3], effects: cells[4], notes: cells[5], skin: cells[6] };
    r.cells.select.setAttribute('aria-label', 'Select ' + r.name);
    r.cells.select.checked = r.selected;
    fillName(cells[1], shownName(r), r.name);
    cells[2].textContent = `${r.format} ${r.version}`;
    r.chips = cells[4].firstChild;
    r.undo = cells[4].lastChild;
    r.undo.setAttribute('aria-label', 'Undo the change of ' + r.name);
    r.cells.notes.replaceChildren();
    // Its skin's canvas, where the element had one, is drawn on anew.
    const canvas = r.cells.skin.querySelector('canvas');
    if (canvas) tr.spareCanvas = canvas;
    r.cells.skin.replaceChildren();
    if (chosen) expand(r);
    page.drawRow(r);
    return tr;
  }

  const firstModel = () => page.rows.find((r) => !r.problem);

  // The groups of the rows: each run of rows of one archive or folder in
  // the report's order (a problem in the group of the row before it), so
  // that grouped, the table keeps the report's order; its heading names
  // it, or, for files opened alone after another group, says so.
  const ALONE = 'Files opened alone';
  function groupRows() {
    groups = [];
    let group = null;
    page.rows.forEach((r, index) => {
      r.index = index;
      const of = r.problem ? (group ?? '') : r.member !== null ? r.file : folderOf(r.file);
      if (of !== group) {
        group = of;
        groups.push({ name: of, heading: of !== '' ? of : groups.length ? ALONE : null });
      }
      r.group = groups[groups.length - 1];
    });
  }

  // The items anew, from `order` and the filters: by group, each group's
  // rows in the order sorted, or, not grouped, every row in that order.
  function layOut() {
    const shown = order.map((i) => page.rows[i]).filter(passes);
    if (!grouped()) {
      items = shown.map((row) => ({ row }));
    } else {
      const byGroup = new Map(groups.map((g) => [g, []]));
      for (const row of shown) byGroup.get(row.group).push({ row });
      items = [];
      for (const [group, rows] of byGroup) {
        if (rows.length === 0) continue;
        if (group.heading !== null) items.push({ group });
        items.push(...rows);
      }
    }
    for (const [it, tr] of elements) {
      if (tr.contains(document.activeElement) && it.row) refocus = it.row;
      tr.remove();
      if (it.row) forgetRow(it.row);
    }
    elements.clear();
    first = last = 0;
    placed = false;
    render();
  }

  // While a report goes on: the table begun with its first rows, on the
  // screen as the rest are read.
  page.beginTable = () => {
    page.forgetChosen();
    headings.clear();
    order = page.rows.map((r, index) => index);
    groupRows();
    fresh = true;
    layOut();
  };

  // The whole table, once the report is done.
  page.fillTable = () => {
    sorted = null;
    for (const th of ui.table.querySelectorAll('th[aria-sort]')) th.setAttribute('aria-sort', 'none');
    page.beginTable();
    page.updateCounts();
    page.updateSaves();
  };

  // Brings row `r` into the window (below the columns' heads), made where
  // it was not, and, with `focus`, gives it the focus.
  page.reveal = (r, focus) => {
    const k = items.findIndex((it) => it.row === r);
    if (k < 0) return;
    if (!placed) place();
    const head = ui.table.tHead.getBoundingClientRect().bottom;
    const top = body.getBoundingClientRect().top;
    const y = top + tops[k];
    if (y < head) scrollBy(0, y - head);
    else if (y + heightOf(items[k]) > innerHeight) scrollBy(0, y + heightOf(items[k]) - innerHeight);
    render();
    if (!r.tr) return;
    // Measured now it is drawn.
    const box = r.tr.getBoundingClientRect();
    const limit = Math.max(0, ui.table.tHead.getBoundingClientRect().bottom);
    if (box.top < limit) scrollBy(0, box.top - limit);
    else if (box.bottom > innerHeight) scrollBy(0, box.bottom - innerHeight);
    if (focus) {
      r.tr.focus({ preventScroll: true });
      refocus = null;
    }
    schedule();
  };

  // The chosen row: its boxes in place of its line of names, its notes
  // whole; it is the row Tab comes to in the table.
  page.expandRow = (r) => {
    if (!r.tr) return;
    for (const tr of body.querySelectorAll('tr[tabindex="0"]')) if (tr !== r.tr) tr.tabIndex = -1;
    r.tr.tabIndex = 0;
    r.tr.setAttribute('aria-selected', 'true');
    expand(r);
    page.drawRow(r);
  };

  // The chosen row's boxes: one per effect of its game, and one for each
  // bit it has that the game does not name, in place of its line of names.
  function expand(r) {
    if (r.boxes) return;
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
  }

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
    if (!r.tr) return;
    r.tr.setAttribute('aria-selected', 'false');
    r.tr.tabIndex = -1;
    if (!r.boxes) return;
    r.boxList.replaceWith(r.chips);
    r.boxes = null;
    r.boxList = null;
    r.textureBoxes = null;
    schedule();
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
    if (r.examined) return;
    const examined = await bridge.examine(r.id, r.generation);
    if (!examined) return;
    r.examined = true;
    r.skinProblem = examined.problem ?? null;
  }

  // What a row's notes are for: the engine chosen and its value.
  const notesKey = (r) => `${page.chosenEngine()} ${r.value}`;

  // The notes of a row for the engine chosen and its value now, kept in
  // the row (r.notes) for sorting and filtering; null when the session is
  // gone.
  page.notesOf = (r) => notesOf(r);
  async function notesOf(r) {
    const key = notesKey(r);
    if (r.notes && r.notesFor === key) return r.notes;
    await page.examine(r);
    const notes = await bridge.notes(r.id, r.generation, r.value, page.chosenEngine());
    if (notes && key === notesKey(r)) {
      r.notes = notes;
      r.notesFor = key;
    }
    return notes;
  }

  // Every model examined and its notes known, for the engine chosen: the
  // module checks the rows a batch at a time, as read (a row changed is
  // asked of alone). A promise of true once every row's notes are known,
  // false where the session or the engine changed first.
  const CHECK_BATCH = 2048;
  let checking = null, checkingFor = null;
  page.checkAll = () => {
    const key = `${page.generation} ${page.chosenEngine()}`;
    if (!checking || checkingFor !== key) {
      checkingFor = key;
      checking = checkAll(page.generation, page.chosenEngine());
    }
    return checking;
  };

  // What the module found of row `r` and its notes for `engine` with the
  // flags it was read with ({problem, notes}), as the report or a check
  // gives them.
  page.checked = (r, c, engine) => {
    if (!r.examined) {
      r.examined = true;
      r.skinProblem = c.problem ?? null;
    }
    const key = `${engine} ${r.flags}`;
    if (r.value === r.flags && r.notesFor !== key) {
      r.notes = c.notes;
      r.notesFor = key;
      if (r.tr) page.drawRow(r);
    }
  };

  async function checkAll(generation, engine) {
    const byId = [];
    for (const r of page.rows) if (!r.problem) byId[r.id] = r;
    const current = () => page.generation === generation && page.chosenEngine() === engine;
    const known = (r) => r.value === r.flags && r.notesFor === `${engine} ${r.flags}`;
    // The rows not yet known, a run of them a call.
    for (let from = 0; from < byId.length;) {
      if (known(byId[from])) {
        from++;
        continue;
      }
      let count = 1;
      while (count < CHECK_BATCH && from + count < byId.length && !known(byId[from + count])) count++;
      const got = await bridge.check(from, count, generation, engine);
      if (!got || !current()) return false;
      got.forEach((c, k) => page.checked(byId[from + k], c, engine));
      from += count;
    }
    for (const r of byId) if (r.value !== r.flags && !(await notesOf(r))) return false;
    return current();
  }

  // Shows a row's value: its flags, its boxes, whether it changed, its
  // notes and its skin, where it is in the document. Only this row is
  // drawn again.
  page.drawRow = (r) => {
    if (!r.tr || r.problem) return;
    r.cells.flags.textContent = page.hex(r.value);
    const changed = page.rowChanged(r);
    r.tr.classList.toggle('changed', changed);
    const slot = page.slotOf(r);
    r.tr.classList.toggle('unloaded', slot !== null && !slot.loaded);
    drawChips(r);
    for (const box of r.boxes || []) box.checked = (r.value >>> Number(box.dataset.bit) & 1) === 1;
    for (const box of r.textureBoxes || [])
      box.checked = (r.textures[Number(box.dataset.texture)].value >>> Number(box.dataset.bit) & 1) === 1;
    r.undo.hidden = !changed;
    const key = notesKey(r);
    if (r.notes && r.notesFor === key) {
      drawNotes(r, r.notes);
    } else if (r.value !== r.flags || r === page.chosen) {
      // A row the module's check of every row does not answer.
      notesOf(r).then((notes) => {
        if (notes && r.tr && notesKey(r) === key) drawNotes(r, notes);
      });
    }
    preview(r);
    schedule();
  };

  // The previews of the rows in the document, one at a time, the row made
  // last first; a row gone from the document before its turn is passed.
  const previews = [];
  let previewing = false;
  // When the window last scrolled, and how long it rests before the rows
  // in it are previewed, in milliseconds.
  let scrolled = 0;
  const REST = 100;
  addEventListener('scroll', () => { scrolled = performance.now(); }, { passive: true });
  function preview(r) {
    previews.push(r);
    if (!previewing) drawPreviews();
  }
  async function drawPreviews() {
    previewing = true;
    while (previews.length) {
      // Every row's notes first, for the filters and the sorts: the
      // previews wait for them, and, while the table scrolls, for it to
      // rest, so that the rows that fly past are not previewed.
      while (page.reporting || performance.now() - scrolled < REST) await new Promise((done) => setTimeout(done, REST));
      if (checking) await checking;
      const r = previews.pop();
      if (!r.tr || r.skinFor === notesKey(r)) continue;
      await page.examine(r);
      if (!r.tr) continue;
      if (r.skinProblem) {
        r.cells.skin.textContent = r.skinProblem;
        r.skinFor = notesKey(r);
        continue;
      }
      const key = notesKey(r), value = r.value, engine = page.chosenEngine();
      const wanted = () => r.tr !== null && notesKey(r) === key;
      await bridge.preview(r.id, r.generation, value, engine, PREVIEW_HEIGHT, wanted, (shown) => {
        if (!shown.image || !wanted()) return;
        drawSkin(r, shown);
        r.skinFor = key;
      });
    }
    previewing = false;
  }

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
    const cell = r.cells.notes;
    cell.replaceChildren(list);
    r.tr.classList.toggle('not-loaded', notes.some(refusing));
    // Of a folder's copy of a model's name: whether the engine loads it.
    const slot = page.slotOf(r);
    if (slot) {
      const told = document.createElement('p');
      told.className = 'slot';
      told.textContent = slot.text;
      cell.appendChild(told);
    }
    // A model whose texture file was not opened: it can be, with its folder.
    if (r.texturesMissing) {
      const open = document.createElement('button');
      open.type = 'button';
      open.className = 'open-textures';
      open.textContent = `Open the folder that holds ${r.texturesMissing}`;
      open.addEventListener('click', () => ui.openFolder.click());
      cell.appendChild(open);
    }
    if (r.refusal) {
      const refusal = document.createElement('p');
      refusal.className = 'refusal';
      refusal.textContent = `Cannot be changed: ${r.refusal}.`;
      cell.appendChild(refusal);
    }
  }

  // Why the row cannot change, as its file's plan says, or null.
  page.refuse = (r, why) => {
    if (r.refusal === why) return;
    r.refusal = why;
    if (r.tr) r.tr.classList.toggle('refused', why !== null);
    page.drawRow(r);
  };

  // The preview: the skin as the engine draws it, in colour, what it makes
  // see-through transparent over the cell's checkerboard; made by the
  // module as small as the cell shows it (PREVIEW_HEIGHT pixels high), and
  // dropped with the row's element.
  const PREVIEW_HEIGHT = Math.round(24 * devicePixelRatio);
  function drawSkin(r, shown) {
    const canvas = r.tr.spareCanvas || document.createElement('canvas');
    r.tr.spareCanvas = null;
    canvas.width = shown.width;
    canvas.height = shown.height;
    canvas.className = 'skin-view';
    canvas.dataset.engine = shown.engine;
    canvas.setAttribute('role', 'img');
    canvas.setAttribute('aria-label', `The first skin of ${r.name}, ${shown.skinWidth} by ${shown.skinHeight}, ` +
      `as ${shown.engine} draws it` +
      (shown.see_through.length ? ', its see-through pixels as a checkerboard' : ''));
    canvas.getContext('2d').putImageData(shown.image, 0, 0);
    r.cells.skin.replaceChildren(canvas);
  }

  // Sorting: by name, format (and version), flags, or the number of notes;
  // a second click on the same column turns the order round. Grouped, the
  // rows are sorted within each archive and folder; not, across them all.
  // The problems stay after the models, in the report's order.
  const KEYS = {
    name: (r) => shownName(r),
    format: (r) => `${r.format} ${String(r.version).padStart(10, '0')}`,
    flags: (r) => r.value,
    notes: (r) => r.notes.length,
  };
  const compare = (a, b) => (a < b ? -1 : a > b ? 1 : 0);

  async function sortBy(column) {
    const way = sorted && sorted.column === column ? -sorted.way : 1;
    if (column === 'notes' && !(await page.checkAll())) return;
    sorted = { column, way };
    const key = KEYS[column];
    const models = order.filter((i) => !page.rows[i].problem);
    const problems = order.filter((i) => page.rows[i].problem).sort((a, b) => a - b);
    const keys = new Map(models.map((i) => [i, key(page.rows[i])]));
    models.sort((a, b) => way * compare(keys.get(a), keys.get(b)) || a - b);
    order = models.concat(problems);
    for (const th of ui.table.querySelectorAll('th[aria-sort]')) {
      const mine = th.querySelector('button').dataset.sort === column;
      th.setAttribute('aria-sort', mine ? (way > 0 ? 'ascending' : 'descending') : 'none');
    }
    layOut();
    page.say(`Sorted by ${column}, ${way > 0 ? 'ascending' : 'descending'}.`);
  }

  for (const button of ui.table.querySelectorAll('button.sort'))
    button.addEventListener('click', () => sortBy(button.dataset.sort));

  // The rows grouped by archive and folder, or not: the names shown follow.
  ui.grouped.addEventListener('change', () => {
    if (sorted) {
      sorted.way = -sorted.way;
      sortBy(sorted.column);
    } else {
      layOut();
    }
  });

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

  // Shows the rows the filters leave in; the view follows the first row
  // shown where they leave out the one it shows.
  function applyFilter() {
    layOut();
    if (page.chosen && !passes(page.chosen)) {
      const next = items.find((it) => it.row && !it.row.problem);
      if (next) page.choose(next.row);
    }
  }

  async function filter() {
    const show = ui.show.value;
    if (show !== 'all' && !show.startsWith('effect:') && !(await page.checkAll())) return;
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
  // A row's own box and Undo, for whichever row their element shows.
  const rowAt = (e) => page.rows[Number(e.target.closest('tr[data-index]').dataset.index)];
  ui.table.addEventListener('change', (e) => {
    if (e.target.classList.contains('select')) rowAt(e).selected = e.target.checked;
  });
  ui.table.addEventListener('click', (e) => {
    if (e.target.classList.contains('undo')) page.undo(rowAt(e));
  });
  ui.selectAll.addEventListener('change', () => {
    for (const r of page.rows) {
      if (r.problem || !passes(r)) continue;
      r.selected = ui.selectAll.checked;
      if (r.cells) r.cells.select.checked = r.selected;
    }
  });

  // The keys that move the chosen row, the view following it, through the
  // rows shown, made or not: the arrows a row, Page Up and Page Down a
  // window, Home and End to the first and the last; Enter and Space on a
  // row's own controls work as they do anywhere.
  // A window's height below the columns' heads, for Page Up and Down.
  const windowHeight = () => innerHeight - ui.table.tHead.getBoundingClientRect().height;
  const MOVES = {
    ArrowDown: (at) => at + 1, ArrowUp: (at) => at - 1,
    PageDown: (at, models) => pageFrom(at, models, 1), PageUp: (at, models) => pageFrom(at, models, -1),
    Home: () => 0, End: (at, models) => models.length - 1,
  };
  // The model a window down (1) or up (-1) from models[at], by where the
  // rows lie: at least one row on.
  function pageFrom(at, models, way) {
    if (!placed) place();
    const k = items.findIndex((it) => it.row === models[at]);
    const y = tops[k] + way * (windowHeight() - heightOf(items[k]));
    let next = at;
    while (next + way >= 0 && next + way < models.length &&
      way * (tops[items.findIndex((it) => it.row === models[next + way])] - y) <= 0) next += way;
    return next === at ? at + way : next;
  }
  ui.table.addEventListener('keydown', (e) => {
    const tr = e.target.closest('tr[data-index]');
    const move = MOVES[e.key];
    if (!tr || e.target !== tr || !move) return;
    e.preventDefault();
    const models = items.filter((it) => it.row && !it.row.problem).map((it) => it.row);
    const at = models.indexOf(page.rows[Number(tr.dataset.index)]);
    const next = Math.max(0, Math.min(models.length - 1, move(at, models)));
    if (next === at) return;
    const r = models[next];
    page.choose(r);
    page.reveal(r, true);
    // Kept on the row chosen once the window is drawn anew.
    requestAnimationFrame(() => {
      if (page.chosen === r && r.tr && document.activeElement !== r.tr) r.tr.focus({ preventScroll: true });
    });
  });

  ui.setForm.addEventListener('submit', async (e) => {
    e.preventDefault();
    ui.setError.textContent = '';
    const chosen = page.rows.filter((r) => !r.problem && r.selected);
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
