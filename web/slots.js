// A folder's slots: for each model's name in the folder opened (a Quake
// folder, or a mod's), the copy each engine loads, as the module answers.
// Each copy's row says whether the engine chosen in "Notes for" loads it,
// and why not; the view draws the copy that engine loads.
'use strict';

(() => {
  const page = window.tevrinPage;
  const { bridge, ui } = page;
  // Whether the user's system finds a file's name in any case, as Windows'
  // and macOS's do: the module matches loose names so then.
  const platform = (navigator.userAgentData && navigator.userAgentData.platform) || navigator.platform || '';
  const ignoreCase = /win|mac/i.test(platform);
  let byKey = new Map();  // row key -> {slot, copy}

  // Reads the slots of the folder opened, and marks every row.
  page.readSlots = async () => {
    page.slots = null;
    byKey = new Map();
    ui.modField.hidden = true;
    if (page.folderFiles.length === 0) return;
    const reply = await bridge.slots(page.generation, page.folderFiles, ui.mod.value, ignoreCase);
    if (!reply) return;
    page.slots = reply;
    const asked = ui.mod.value;
    ui.mod.replaceChildren(new Option('none', ''), ...reply.mods.map((m) => new Option(m, m)));
    ui.mod.value = reply.mods.includes(asked) ? asked : '';
    ui.modField.hidden = reply.mods.length === 0;
    for (const s of reply.slots)
      for (const c of s.copies) byKey.set(c.file + '\u0000' + (c.member ?? ''), { slot: s, copy: c });
    for (const r of page.rows) if (!r.problem && r.tr) page.drawRow(r);
    for (const p of reply.problems) page.say(`${p.name}: ${p.what}`);
  };

  // The engine chosen, by its name; null for every engine.
  const chosenName = () => {
    const i = page.chosenEngine();
    return i < 0 ? null : page.engines[i].name;
  };
  const titleOf = (name) => page.engines.find((e) => e.name === name).title;

  // What the row's slot says of its copy: {slot, loaded, text}, or null
  // where the row is no copy of a slot, or its engine is not answered.
  page.slotOf = (r) => {
    const found = byKey.get(page.keyOf(r));
    if (!found) return null;
    const { slot, copy } = found;
    const name = chosenName();
    if (name === null) {
      const loaded = copy.loaded.map(titleOf);
      return { slot: slot.slot, loaded: loaded.length > 0,
        text: `${slot.slot}: ${loaded.length ? 'loaded by ' + loaded.join(', ') : 'loaded by no engine'}` };
    }
    if (!(name in slot.loads)) return null;
    if (copy.loaded.includes(name))
      return { slot: slot.slot, loaded: true, text: `${slot.slot}: ${titleOf(name)} loads this copy` };
    return { slot: slot.slot, loaded: false,
      text: `${slot.slot}: ${titleOf(name)} does not load this copy: ${copy.why[name]}` };
  };

  // The row of the copy the engine chosen loads for the slot of `r`, where
  // that is another row; null otherwise.
  page.loadedInstead = (r) => {
    const found = byKey.get(page.keyOf(r));
    const name = chosenName();
    if (!found || name === null || found.copy.loaded.includes(name)) return null;
    const loads = found.slot.loads[name];
    if (!loads) return null;
    const key = loads.file + '\u0000' + (loads.member ?? '');
    return page.rows.find((other) => !other.problem && page.keyOf(other) === key) ?? null;
  };

  ui.mod.addEventListener('change', async () => {
    await page.readSlots();
    page.retell();
  });
})();
