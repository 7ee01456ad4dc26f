// The table: a row a model, or a problem, as tevrin-flags reports them; a
// box for each effect, the notes of --check for the engine chosen, and the
// first skin as that engine draws it, each drawn as its row comes near the
// screen; the filter, the selection and the --set field.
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
  const MODEL_ROW = rowOf([['select-cell', '<input type="checkbox" class="select">'], ['name'],
    ['format'], ['flags'], ['effects'], ['notes'], ['skin']]);
  const PROBLEM_ROW = rowOf([[''], ['error-text']]);
  PROBLEM_ROW.className = 'problem';

  // Makes every row with its name and flags; the rest of a row (its boxes,
  // notes and skin) comes when it is scrolled near. The rows go in groups
  // of ROWS_A_GROUP, a <tbody> each, which the browser lays out only when
  // they are near the screen.
  const ROWS_A_GROUP = 64;
  page.fillTable = () => {
    observer.disconnect();
    // The rows are new: the view shows none of them until one is chosen.
    page.forgetChosen();
    const groups = document.createDocumentFragment();
    let body = null;
    page.rows.forEach((r, index) => {
      if (index % ROWS_A_GROUP === 0) {
        body = document.createElement('tbody');
        body.setAttribute('role', 'rowgroup');
        groups.appendChild(body);
      }
      const tr = (r.problem ? PROBLEM_ROW : MODEL_ROW).cloneNode(true);
      tr.dataset.index = String(index);
      r.tr = tr;
      const cells = tr.children;
      if (r.problem) {
        cells[1].textContent = r.text;
      } else {
        tr.tabIndex = 0;
        tr.setAttribute('aria-selected', 'false');
        r.select = cells[0].firstChild;
        r.select.setAttribute('aria-label', 'Select ' + r.name);
        cells[1].textContent = r.name;
        cells[2].textContent = `${r.format} ${r.version}`;
        r.flagsCell = cells[3];
        r.flagsCell.textContent = page.hex(r.value);
        r.effectsCell = cells[4];
        r.notesCell = cells[5];
        r.skinCell = cells[6];
      }
      body.appendChild(tr);
    });
    for (const old of ui.table.querySelectorAll('tbody')) old.remove();
    ui.table.appendChild(groups);
    applyFilter();
    for (const r of page.rows) if (!r.problem) observer.observe(r.tr);
    page.updateCounts();
    page.updateSaves();
  };

  // Fills in a row: a box per effect of its game, and a box for each bit
  // it has that the game does not name; then its notes and skin, once the
  // module has examined it.
  function showRow(r) {
    r.shown = true;
    const list = document.createElement('ul');
    list.className = 'effect-list';
    // The bits the game names, and those it does not where they are set.
    const bits = page.effectsOf(r.game).filter((e) => e.note !== null || ((r.flags | r.value) >>> e.bit & 1))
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
        page.setValue(r, box.checked ? (r.value | mask) >>> 0 : (r.value & ~mask) >>> 0);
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
    undo.addEventListener('click', () => page.setValue(r, r.flags));
    r.effectsCell.appendChild(undo);
    r.undo = undo;
    page.drawRow(r);
    r.examining = examine(r);
  }

  async function examine(r) {
    const examined = await bridge.examine(r.id, r.generation);
    if (!examined) return;
    r.examined = true;
    r.skinProblem = examined.problem ?? null;
    page.drawRow(r);
  }

  // Shows a row's value: its flags, its boxes, whether it changed, its
  // notes and its skin. Only this row is drawn again.
  page.drawRow = (r) => {
    r.flagsCell.textContent = page.hex(r.value);
    const changed = r.value !== r.flags;
    r.tr.classList.toggle('changed', changed);
    if (!r.shown) return;
    for (const box of r.boxes) box.checked = (r.value >>> Number(box.dataset.bit) & 1) === 1;
    r.undo.hidden = !changed;
    if (!r.examined) return;
    const value = r.value, engine = page.chosenEngine();
    bridge.notes(r.id, r.generation, value, engine).then((notes) => {
      if (notes && r.value === value) drawNotes(r, notes);
    });
    if (r.skinProblem) {
      r.skinCell.textContent = r.skinProblem;
      return;
    }
    bridge.preview(r.id, r.generation, value, engine).then((shown) => {
      if (shown && shown.rgba && r.value === value && page.chosenEngine() === engine) drawSkin(r, shown);
    });
  };

  // The notes, and why the row cannot change where its file refuses it.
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
    r.tr.classList.toggle('refused', why !== null);
    if (r.shown) page.drawRow(r);
  };

  // The preview: the skin as the engine draws it, in colour, what it makes
  // see-through transparent over the cell's checkerboard.
  function drawSkin(r, shown) {
    const canvas = document.createElement('canvas');
    canvas.width = shown.width;
    canvas.height = shown.height;
    canvas.className = 'skin-view';
    canvas.dataset.engine = shown.engine;
    canvas.setAttribute('role', 'img');
    canvas.setAttribute('aria-label', `The first skin of ${r.name}, ${shown.width} by ${shown.height}, ` +
      `as ${shown.engine} draws it` +
      (shown.see_through.length ? ', its see-through pixels as a checkerboard' : ''));
    canvas.getContext('2d').putImageData(new ImageData(shown.rgba, shown.width, shown.height), 0, 0);
    r.skinCell.replaceChildren(canvas);
  }

  function applyFilter() {
    const wanted = ui.filter.value.toLowerCase();
    for (const r of page.rows) {
      const name = r.problem ? r.text : r.name;
      r.tr.hidden = wanted !== '' && !name.toLowerCase().includes(wanted);
    }
  }

  page.updateCounts = () => {
    const models = page.rows.filter((r) => !r.problem).length;
    const changed = page.changedCount();
    ui.counts.textContent = models === 0 && page.rows.length === 0 ? 'No models yet.' :
      `${models} ${models === 1 ? 'model' : 'models'}, ${changed} changed.`;
  };

  ui.filter.addEventListener('input', applyFilter);
  ui.selectAll.addEventListener('change', () => {
    for (const r of page.rows) if (!r.problem && !r.tr.hidden) r.select.checked = ui.selectAll.checked;
  });

  ui.setForm.addEventListener('submit', async (e) => {
    e.preventDefault();
    ui.setError.textContent = '';
    const chosen = page.rows.filter((r) => !r.problem && r.select.checked);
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
      page.setValue(r, reply.value);
    }
  });
})();
