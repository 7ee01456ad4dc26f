// Saving: each changed file offered as a download, and written in place
// where the browser lets a page write the file the user chose, as the
// module plans the change: a model file's and a PAK member's four bytes
// where tevrin-flags would write them (a member it refuses is not
// written, and its row says why), a zip archive made anew from slices of
// the old one and its changed members. No file is ever copied whole into
// memory.
'use strict';

(() => {
  const page = window.tevrinPage;
  const { bridge, ui } = page;

  // The changed files, each with its changed rows.
  function changedFiles() {
    const byFile = new Map();
    for (const r of page.rows) {
      if (r.problem || !page.rowChanged(r)) continue;
      if (!byFile.has(r.fd)) byFile.set(r.fd, []);
      byFile.get(r.fd).push(r);
    }
    return byFile;
  }

  // The plan of a file's change, with its refusals shown in their rows:
  // {writes|blob, refused, problems}.
  async function planned(fd, changed) {
    const plan = await bridge.plan(fd, changed);
    const refused = new Map(plan.refused.map((x) => [x.id, x.why]));
    for (const r of changed) page.refuse(r, refused.get(r.id) ?? null);
    return plan;
  }

  // The file `fd` with the changes of `changed`: slices of the original and
  // the four bytes of each write; a zip archive as the bridge assembles it.
  // {blob, problems}, the blob null when nothing can be made.
  async function changedBlob(fd, changed) {
    const f = bridge.fileOf(fd);
    const plan = await planned(fd, changed);
    const problems = [...plan.problems.map(page.problemText),
      ...plan.refused.map((x) => `${page.rows.find((r) => r.id === x.id && r.fd === fd).name}: ${x.why}`)];
    if (!changed[0].inZip) {
      if (plan.writes.length === 0) return { blob: null, problems };
      const parts = [];
      let at = 0;
      for (const w of [...plan.writes].sort((a, b) => a.at - b.at)) {
        parts.push(f.file.slice(at, w.at), new Uint8Array(w.bytes));
        at = w.at + w.bytes.length;
      }
      parts.push(f.file.slice(at));
      return { blob: new Blob(parts, { type: 'application/octet-stream' }), problems, writes: plan.writes };
    }
    return { blob: plan.blob, problems };
  }

  const baseName = (path) => path.slice(path.lastIndexOf('/') + 1);

  async function download(fd, changed) {
    const f = bridge.fileOf(fd);
    const made = await changedBlob(fd, changed);
    if (made.problems.length) page.say(made.problems.join(' '));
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

  // Writes the changes into the user's own file, after asking: each write
  // whose four bytes are still what the page read, and none if any has
  // changed since; a zip archive whole, if it is as the page read it.
  async function saveInPlace(fd, changed) {
    const f = bridge.fileOf(fd);
    const count = changed.length;
    if (!window.confirm(`Write ${count} ${count === 1 ? 'change' : 'changes'} into ${f.path}?`)) return;
    try {
      if ((await f.handle.requestPermission({ mode: 'readwrite' })) !== 'granted') {
        page.say(`${f.path}: the browser was not allowed to write it.`);
        return;
      }
      const now = await f.handle.getFile();
      const changedSince = () => {
        page.say(`${f.path}: it has changed since it was opened; nothing was written. Open it again.`);
      };
      const made = await changedBlob(fd, changed);
      if (!made.blob) {
        page.say(made.problems.join(' '));
        return;
      }
      if (changed[0].inZip) {
        // Written whole: the browser puts it in place once it is complete.
        if (now.size !== f.file.size || now.lastModified !== f.file.lastModified) return changedSince();
        const writable = await f.handle.createWritable();
        await writable.write(made.blob);
        await writable.close();
      } else {
        // Each word as it was read, the plan says.
        for (const w of made.writes) {
          const bytes = new Uint8Array(await now.slice(w.at, w.at + w.was.length).arrayBuffer());
          if (bytes.length !== w.was.length || bytes.some((b, i) => b !== w.was[i])) return changedSince();
        }
        const writable = await f.handle.createWritable({ keepExistingData: true });
        for (const w of made.writes)
          await writable.write({ type: 'write', position: w.at, data: new Uint8Array(w.bytes) });
        await writable.close();
      }
      bridge.renew(fd, await f.handle.getFile());
      const written = changed[0].inZip ? changed : changed.filter((r) => made.writes.some((w) => w.id === r.id));
      for (const r of written) {
        page.written(r, changed[0].inZip ? null : made.writes);
        page.drawRow(r);
      }
      page.updateCounts();
      page.updateSaves();
      page.say(`${f.path}: ${written.length} ${written.length === 1 ? 'change' : 'changes'} written.`);
    } catch (e) {
      page.say(`${f.path}: not written: ${e.message}`);
    }
  }

  // The list of changed files, each with its buttons; a model file or a PAK
  // whose plan writes nothing (tevrin-flags refuses every row that changed)
  // offers none, its rows saying why.
  let listing = 0;
  page.updateSaves = async () => {
    const byFile = changedFiles();
    const mine = ++listing;
    // For tests: whether the list shows every change made.
    document.body.dataset.savesListed = 'false';
    const items = [];
    for (const [fd, changed] of byFile) {
      const f = bridge.fileOf(fd);
      const plan = changed[0].inZip ? null : await planned(fd, changed);
      if (mine !== listing) return;
      const li = document.createElement('li');
      const what = document.createElement('span');
      what.textContent = `${f.path}: ${changed.length} ` +
        (changed.length === 1 ? 'model changed' : 'models changed');
      li.append(what);
      if (plan && plan.writes.length === 0) {
        li.append(' (none can be written: see its rows)');
        items.push(li);
        continue;
      }
      const get = document.createElement('button');
      get.type = 'button';
      get.textContent = 'Download';
      get.setAttribute('aria-label', `Download ${f.path}`);
      get.addEventListener('click', () => download(fd, changed));
      li.append(' ', get);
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
    for (const r of page.rows) if (!r.problem && !page.rowChanged(r) && r.refusal) page.refuse(r, null);
    ui.saveNone.hidden = byFile.size > 0;
    ui.saves.replaceChildren(...items);
    document.body.dataset.savesListed = 'true';
  };
})();
