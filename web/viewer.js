// The view's controls: the row chosen is shown in 3D as the engine chosen
// draws it (every engine: the game's own, which the caption names), with
// what that engine does with its flags in the caption, or, where that
// engine would not load the model, why instead; playing, stepping,
// moving, the light turned off, turning and zooming.
'use strict';

(() => {
  const page = window.tevrinPage;
  const { bridge, ui, view } = page;
  page.chosen = null;  // the row chosen
  // The row whose model is drawn: the chosen one, or, of a folder's copy
  // the engine chosen does not load, the copy it loads (slots.js).
  page.drawn = null;

  page.forgetChosen = () => {
    if (page.chosen) page.collapseRow(page.chosen);
    page.chosen = null;
    page.drawn = null;
    if (view) view.clear();
  };

  // A list of `lines`, each a text or [code, text].
  function listOf(lines) {
    const list = document.createElement('ul');
    for (const line of lines) {
      const li = document.createElement('li');
      if (Array.isArray(line)) {
        const code = document.createElement('code');
        code.textContent = line[0];
        li.append(code, ' ' + line[1]);
      } else {
        li.textContent = line;
      }
      list.appendChild(li);
    }
    return list;
  }

  // The caption: how the engine draws the model and what it does with each
  // bit, then the row's notes whole; where the model drawn is the copy the
  // engine loads in place of the one chosen, that first.
  function tellFacts(r, facts, notes) {
    const list = listOf(facts.caption);
    const head = document.createElement('p');
    const cut = facts.see_through;
    head.textContent = `${r.name}, as ${facts.engine} draws it: ` +
      [facts.rotate ? 'turning' : 'still', cut.length ? `index ${cut.join(' and ')} see-through` : '',
        facts.glows ? 'some pixels glowing in the dark' : '',
        facts.trail ? `a ${facts.trail.name} trail when it moves` : ''].filter(Boolean).join(', ') + '.';
    const told = [head, ...(facts.caption.length ? [list] : [])];
    if (page.chosen && page.chosen !== r) {
      const instead = document.createElement('p');
      instead.className = 'instead';
      instead.textContent = page.slotOf(page.chosen).text + '.';
      told.unshift(instead);
    }
    if (notes && notes.length) {
      const title = document.createElement('p');
      title.textContent = 'Notes:';
      told.push(title, listOf(notes.map((n) => [n.code, n.text])));
    }
    ui.caption.replaceChildren(...told);
    ui.canvas.setAttribute('aria-label', `The model ${r.name} in 3D: ${head.textContent}`);
  }

  const controls = [ui.play, ui.step, ui.move, ui.dark];
  let refused = false;  // the chosen row is told of, not drawn

  // Instead of the model, why the engine chosen would not load it.
  function tellRefusal(r, facts) {
    view.clear();
    const head = document.createElement('p');
    head.textContent = `${r.name}: ${facts.engine} would not load it, so it is not drawn.`;
    ui.caption.replaceChildren(head, listOf(facts.refused));
    ui.canvas.setAttribute('aria-label', head.textContent);
    for (const b of controls) b.disabled = true;
  }

  // Why the model cannot be drawn, where its shape cannot be read.
  function tellProblem(r) {
    view.clear();
    ui.caption.textContent = `${r.name}: ${r.shape.problem}.`;
    ui.canvas.setAttribute('aria-label', `${r.name} cannot be drawn.`);
    for (const b of controls) b.disabled = true;
  }

  // Draws the chosen row's model (anew, where `anew`) with `facts` and
  // `skin`; or tells why the engine would not load it, or why it cannot be
  // drawn.
  function draw(r, anew, facts, skin, notes, drawn) {
    refused = facts.refused.length > 0;
    if (refused) {
      tellRefusal(r, facts);
      return;
    }
    if (r.shape.problem) {
      tellProblem(r);
      return;
    }
    for (const b of controls) b.disabled = false;
    tellFacts(r, facts, notes);
    if (anew) view.show(r.shape, skin, facts, drawn);
    else view.tell(facts, skin);
  }

  async function showModel(r, started = performance.now()) {
    if (!view) {
      ui.caption.textContent = 'This browser draws no WebGL2: the model cannot be shown.';
      return;
    }
    if (page.chosen && page.chosen !== r) page.collapseRow(page.chosen);
    page.chosen = r;
    page.expandRow(r);
    const chosen = r;
    r = page.loadedInstead(chosen) ?? chosen;
    page.drawn = r;
    r.shape = null;  // until the module has read it anew
    // The notes of a model not yet examined would not say what it is.
    await page.examine(r);
    if (page.chosen !== chosen) return;
    const value = r.value, engine = page.chosenEngine();
    // The facts after the shape: what glows is of the skin it reads.
    const shape = await bridge.model(r.id, r.generation, r.fd, r.place);
    const facts = shape && await bridge.viewFacts(r.id, r.generation, value, engine);
    const skin = facts && (shape.problem ? [] :
      await bridge.viewSkins(r.id, r.generation, value, engine, shape.width, shape.height));
    const notes = skin && await page.notesOf(r);
    if (!notes || page.chosen !== chosen) return;
    r.shape = shape;
    draw(r, true, facts, skin, notes, () => {
      document.body.dataset.viewMs = (performance.now() - started).toFixed(1);
      document.body.dataset.view = r.name;
    });
  }

  // Shows the row `r` in the view, as a click on it does.
  page.choose = (r) => showModel(r);

  // What the view shows of the chosen row, anew: another value, engine.
  page.retell = async () => {
    if (!page.chosen || !view) return;
    // Another engine may load another copy of the name.
    if ((page.loadedInstead(page.chosen) ?? page.chosen) !== page.drawn) return showModel(page.chosen);
    if (!page.drawn.shape) return;
    const r = page.drawn, value = r.value, engine = page.chosenEngine();
    const facts = await bridge.viewFacts(r.id, r.generation, value, engine);
    const skin = facts && (r.shape.problem ? [] :
      await bridge.viewSkins(r.id, r.generation, value, engine, r.skin[0], r.skin[1]));
    const notes = skin && await page.notesOf(r);
    if (!notes || page.drawn !== r) return;
    // A model refused before is drawn anew where this engine loads it.
    draw(r, refused, facts, skin, notes);
  };

  ui.table.addEventListener('click', (e) => {
    const tr = e.target.closest('tr[data-index]');
    if (!tr || e.target.closest('input, button, label')) return;
    const r = page.rows[Number(tr.dataset.index)];
    if (r && !r.problem) showModel(r);
  });
  ui.table.addEventListener('keydown', (e) => {
    const tr = e.target.closest('tr[data-index]');
    if (!tr || e.target !== tr || (e.key !== 'Enter' && e.key !== ' ')) return;
    e.preventDefault();
    const r = page.rows[Number(tr.dataset.index)];
    if (r && !r.problem) showModel(r);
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
  ui.dark.addEventListener('click', () => {
    view.darken(!view.dark);
    ui.dark.setAttribute('aria-pressed', String(view.dark));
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
})();
