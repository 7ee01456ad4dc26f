// The view's controls: the row chosen is shown in 3D as the engine chosen
// draws it (every engine: the game's own, which the caption names), with
// what that engine does with its flags in the caption; playing, stepping,
// moving, turning and zooming.
'use strict';

(() => {
  const page = window.tevrinPage;
  const { bridge, ui, view } = page;
  page.chosen = null;  // the row shown

  page.forgetChosen = () => {
    page.chosen = null;
    if (view) view.clear();
  };

  function tellFacts(r, facts) {
    const list = document.createElement('ul');
    for (const line of facts.caption) {
      const li = document.createElement('li');
      li.textContent = line;
      list.appendChild(li);
    }
    const head = document.createElement('p');
    const cut = facts.see_through;
    head.textContent = `${r.name}, as ${facts.engine} draws it: ` +
      [facts.rotate ? 'turning' : 'still', cut.length ? `index ${cut.join(' and ')} see-through` : '',
        facts.trail ? `a ${facts.trail.name} trail when it moves` : ''].filter(Boolean).join(', ') + '.';
    ui.caption.replaceChildren(head, ...(facts.caption.length ? [list] : []));
    ui.canvas.setAttribute('aria-label', `The model ${r.name} in 3D: ${head.textContent}`);
  }

  async function showModel(r, started = performance.now()) {
    if (!view) {
      ui.caption.textContent = 'This browser draws no WebGL2: the model cannot be shown.';
      return;
    }
    if (page.chosen && page.chosen.tr) page.chosen.tr.setAttribute('aria-selected', 'false');
    page.chosen = r;
    r.tr.setAttribute('aria-selected', 'true');
    const value = r.value, engine = page.chosenEngine();
    const [shape, facts] = await Promise.all([
      bridge.model(r.id, r.generation, r.fd, r.place),
      bridge.viewFacts(r.id, r.generation, value, engine)]);
    if (!shape || !facts || page.chosen !== r) return;
    if (shape.problem) {
      view.clear();
      ui.caption.textContent = `${r.name}: ${shape.problem}.`;
      ui.canvas.setAttribute('aria-label', `${r.name} cannot be drawn.`);
      for (const b of [ui.play, ui.step, ui.move]) b.disabled = true;
      return;
    }
    const skin = await bridge.viewSkins(r.id, r.generation, value, engine, shape.width, shape.height);
    if (!skin || page.chosen !== r) return;
    for (const b of [ui.play, ui.step, ui.move]) b.disabled = false;
    tellFacts(r, facts);
    view.show(shape, skin, facts, () => {
      document.body.dataset.viewMs = (performance.now() - started).toFixed(1);
      document.body.dataset.view = r.name;
    });
  }

  // What the view shows of the chosen row, anew: another value, engine.
  page.retell = async () => {
    if (!page.chosen || !view) return;
    const r = page.chosen, value = r.value, engine = page.chosenEngine();
    const facts = await bridge.viewFacts(r.id, r.generation, value, engine);
    const skin = facts && await bridge.viewSkins(r.id, r.generation, value, engine, r.skin[0], r.skin[1]);
    if (facts && skin && page.chosen === r) {
      view.tell(facts, skin);
      tellFacts(r, facts);
    }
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
