// The bridge between the page and its module, tevrin-flags' code compiled
// to WebAssembly in tevrin.js (src/web/bridge.h declares both sides). It
// holds the files the page was given, reads them when the module asks
// (only the bytes a report needs, by File.slice, a block at a time and
// ahead of a stream of reads), inflates zip members with the browser's
// own decompression, and makes the module's calls one at a time. The
// interface (page.js) knows none of that: it asks this for reports,
// notes and changes, and draws what comes back.
'use strict';

window.tevrinBridge = (() => {
  // The reads of a file: each stream of reads that goes forward (a PAK's
  // directory, its members one after another, with gaps between them
  // shorter than the longest block) has a block of its own, read this long
  // at first, then twice as long each time it is read past, up to the most;
  // a file keeps this many blocks, and a stream read in the longest blocks
  // has its next ones read while the module works (AHEAD of them at once,
  // each from this much before the last's end, for a read that straddles
  // two). A read far from every block is a block of its own: a member
  // gigabytes on is read alone, not the archive up to it.
  const LEAST_READ = 16 * 1024;
  const MOST_READ = 4 * 1024 * 1024;
  const BLOCKS = 4;
  const AHEAD = 8;
  const OVERLAP = 256 * 1024;

  // The files by the numbers the module knows them by: each {file, handle,
  // path, blocks, coming}, `handle` a FileSystemFileHandle where the
  // browser gave one.
  const files = new Map();
  let nextFd = 3;
  let taking = null;  // where the rows and problems of the report under way go
  let messages = null;  // what the page says of a read that failed, as the module words it
  let module = null;
  let session = 0;
  // Which session it is: a row of an older one is gone, and is asked of no
  // more.
  let generation = 0;

  // The reads ahead are made by workers where the browser gives them: the
  // browser's work of reading a file then leaves the page's thread to the
  // module, which works through a block while the next ones are read, and
  // READERS of them read a file faster than one does (a gigabyte in 0.45 s
  // with two, against 0.72 s with one, measured). Their code is here, made
  // a script of its own (nothing is fetched); each read is {id, file,
  // start, length}, answered {id, bytes} (the bytes moved, not copied) or
  // {id, bytes: null} for a read that failed.
  const READERS = 4;
  const READER = `onmessage = (e) => {
    const { id, file, start, length } = e.data;
    file.slice(start, start + length).arrayBuffer().then(
      (bytes) => postMessage({ id, bytes }, [bytes]), () => postMessage({ id, bytes: null }));
  };`;
  let readers = null;  // the workers, once made; false where none can be
  const waiting = new Map();  // the reads they have not answered, by id
  let nextRead = 1;
  function readersOf() {
    if (readers === null) {
      try {
        const url = URL.createObjectURL(new Blob([READER], { type: 'text/javascript' }));
        readers = [];
        for (let i = 0; i < READERS; i++) {
          const reader = new Worker(url);
          reader.onmessage = (e) => {
            const done = waiting.get(e.data.id);
            waiting.delete(e.data.id);
            if (done) done(e.data.bytes ? new Uint8Array(e.data.bytes) : null);
          };
          reader.onerror = () => {
            readers = false;
            for (const done of waiting.values()) done(null);
            waiting.clear();
          };
          readers.push(reader);
        }
      } catch (e) {
        readers = false;
      }
    }
    return readers;
  }

  // `length` bytes of `file` from `start`: a promise of them, or of null
  // for a read that failed.
  function readBlock(file, start, length) {
    const workers = readersOf();
    if (!workers) return file.slice(start, start + length).arrayBuffer().then((b) => new Uint8Array(b), () => null);
    const id = nextRead++;
    return new Promise((done) => {
      waiting.set(id, done);
      workers[id % workers.length].postMessage({ id, file, start, length });
    });
  }

  // The blocks after `block` that a stream read in the longest blocks will
  // want, read while the module works through it: AHEAD of them at once.
  function readAhead(f, block) {
    // Those of another stream are dropped: this one goes on elsewhere.
    const latest = f.coming[f.coming.length - 1];
    if (latest && (latest.start < block.start || latest.start > block.start + (AHEAD + 1) * MOST_READ)) f.coming = [];
    let next = f.coming.length ? f.coming[f.coming.length - 1].start + MOST_READ - OVERLAP :
      block.start + block.bytes.length - OVERLAP;
    while (f.coming.length < AHEAD && next + OVERLAP < f.file.size) {
      const length = Math.min(MOST_READ, f.file.size - next);
      f.coming.push({ start: next, length, bytes: readBlock(f.file, next, length) });
      next += MOST_READ - OVERLAP;
    }
  }

  // The bytes of blocks read ahead one after another (each overlapping the
  // one before), as one.
  function joined(blocks, parts) {
    if (parts.length === 1) return parts[0];
    const first = blocks[0].start, last = blocks[blocks.length - 1];
    const out = new Uint8Array(last.start + parts[parts.length - 1].length - first);
    blocks.forEach((k, i) => out.set(parts[i], k.start - first));
    return out;
  }

  // What the module's calls into the page find (Module.tevrin) -------------

  const imports = {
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
      module.HEAPU8.set(b.bytes.subarray(offset - b.start, end - b.start), buffer);
      return end - offset;
    },

    async readAt(fd, buffer, size, offset) {
      const cached = imports.readCached(fd, buffer, size, offset);
      if (cached !== -2) return cached;
      const f = files.get(fd);
      const end = Math.min(f.file.size, offset + size);
      let block = null;
      // The blocks read ahead that hold the read, one or, for a read that
      // straddles them, those one after another that do.
      const holding = [];
      for (let at = offset, i = 0; i < f.coming.length && at < end; i++) {
        const k = f.coming[i];
        if (at < k.start || at >= k.start + k.length) continue;
        holding.push(k);
        at = k.start + k.length;
      }
      const held = holding.length > 0 && holding[holding.length - 1].start + holding[holding.length - 1].length >= end;
      if (held) {
        // Those the stream has gone past are dropped with them. A read
        // elsewhere (a PAK's directory, read as its members are) leaves
        // the stream's alone.
        f.coming = f.coming.filter((k) => !holding.includes(k) && k.start + k.length > offset);
        const parts = await Promise.all(holding.map((k) => k.bytes));
        if (parts.every((p) => p)) block = { start: holding[0].start, bytes: joined(holding, parts), ahead: MOST_READ };
      }
      if (!block) {
        // The block this read goes on from, if any: it is read again, longer.
        const from = f.blocks.findIndex((k) => offset >= k.start &&
          offset - (k.start + k.bytes.length) < MOST_READ);
        const ahead = from >= 0 ? Math.min(2 * f.blocks[from].ahead, MOST_READ) : LEAST_READ;
        if (from >= 0) f.blocks.splice(from, 1);
        const last = Math.min(f.file.size, Math.max(end, offset + ahead));
        try {
          block = { start: offset, bytes: new Uint8Array(await f.file.slice(offset, last).arrayBuffer()), ahead };
        } catch (e) {
          return -1;
        }
      }
      imports.bytesRead += block.bytes.length;
      f.blocks.unshift(block);
      f.blocks.length = Math.min(f.blocks.length, BLOCKS);
      if (block.ahead === MOST_READ) readAhead(f, block);
      const n = Math.min(block.bytes.length - (offset - block.start), end - offset);
      module.HEAPU8.set(block.bytes.subarray(offset - block.start, offset - block.start + n), buffer);
      return n;
    },

    fileSize(fd) {
      const f = files.get(fd);
      return f ? f.file.size : -1;
    },

    // What the module prints: nothing, as its rows and problems come as
    // values; anything it does print is an error, for the console (and a
    // test) to see.
    write(fd, text) {
      console.error(text);
    },

    // The report's rows and problems, a batch at a time.
    takeItems(json) {
      if (taking) taking(JSON.parse(json));
    },

    // Zip members, inflated by the browser: each stream keeps what it
    // inflated of its member, from the longest piece it was given.
    inflations: new Map(),
    nextInflation: 1,
    startInflation() { return imports.nextInflation++; },
    endInflation(id) { imports.inflations.delete(id); },

    async inflate(id, input, size, whole, buffer, length, offset) {
      const want = offset + length;
      let s = imports.inflations.get(id);
      const spent = s && (s.ended || (s.failed && s.inputSize === size));
      if (!s || (s.output.length < want && !spent)) {
        const target = Math.max(want, 2 * (s ? s.output.length : 0), 64 * 1024);
        const bytes = module.HEAPU8.slice(input, input + size);
        s = await inflateBytes(bytes, target);
        s.inputSize = size;
        imports.inflations.set(id, s);
      }
      if (s.output.length >= want || s.ended) {
        const n = Math.max(0, Math.min(length, s.output.length - offset));
        if (n > 0) module.HEAPU8.set(s.output.subarray(offset, offset + n), buffer);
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

  // Deflates `bytes` as a raw deflate stream, with the browser's own
  // compression.
  async function deflateBytes(bytes) {
    const stream = new CompressionStream('deflate-raw');
    const writer = stream.writable.getWriter();
    writer.write(bytes).catch(() => {});
    writer.close().catch(() => {});
    const chunks = [];
    const reader = stream.readable.getReader();
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
    }
    const out = new Uint8Array(chunks.reduce((n, c) => n + c.length, 0));
    let at = 0;
    for (const c of chunks) { out.set(c, at); at += c.length; }
    return out;
  }

  // The module's calls, one at a time: a report waits for the browser in
  // the middle of its work, and no other call may start meanwhile --------

  let queue = Promise.resolve();
  // Calls that come many at once (the rows scrolled into view) would run
  // one after another in one task, and hold the screen still: after SLICE
  // milliseconds of them, the next waits for the browser to draw a frame.
  const SLICE = 8;
  let sliceStart = 0;
  const breathe = () => new Promise((done) => setTimeout(done, 0));
  // What a call read is not kept after it: a stream of reads is one
  // call's (a report's, a check's), and the rows' calls one after another
  // (the previews of the rows scrolled past) read each its own, not the
  // archive between them.
  function serial(work) {
    const next = queue.then(async () => {
      if (performance.now() - sliceStart > SLICE) {
        await breathe();
        sliceStart = performance.now();
      }
      try {
        return await work();
      } finally {
        for (const f of files.values()) {
          f.blocks = [];
          f.coming = [];
        }
      }
    });
    queue = next.catch(() => {});
    return next;
  }

  const callNow = (name, ret, types, args) => module.ccall(name, ret, types, args);
  const call = (name, ret, types, args) => serial(() => callNow(name, ret, types, args));
  const callAsync = (name, ret, types, args) => module.ccall(name, ret, types, args, { async: true });

  // What the interface asks --------------------------------------------------

  return {
    imports,
    get bytesRead() { return imports.bytesRead; },

    // Starts the module: the facts the interface shows, from it: the games
    // ({key, name, effects: the 32 bits, {bit, name, note}}), the engines
    // ({name, title}), the endings of the files a folder is read by, and the
    // alphas of the view's colours ({cut, glowing, lit}).
    async start() {
      // The module's code comes embedded in tevrin.js, in base64: given as
      // it is, nothing is fetched.
      const code = Uint8Array.from(atob(createTevrin.wasm), (c) => c.charCodeAt(0));
      module = await createTevrin({ tevrin: imports, wasmBinary: code });
      session = callNow('web_open', 'number', [], []);
      const json = (name) => JSON.parse(callNow(name, 'string', ['number'], [session]));
      messages = json('web_messages');
      return { games: json('web_games'), engines: json('web_engines'), endings: json('web_endings'),
        alphas: json('web_alphas') };
    },

    // Forgets every file and row, for a new report.
    async newSession() {
      await serial(() => {
        files.clear();
        imports.inflations.clear();
        if (session) callNow('web_close', null, ['number'], [session]);
        session = callNow('web_open', 'number', [], []);
        generation++;
      });
      return generation;
    },

    // Reports `file` (a File, with its handle where there is one), shown as
    // `path`, its effects named as the game of the key `game` names them,
    // `named` where it was chosen as itself (not found in a folder): its
    // rows ({row}, and {check} for a row examined as it came: {problem,
    // notes}, its notes for the engine `only`, as check gives them) and
    // messages of what went wrong ({problem}) are handed to `take` in
    // batches, arrays in the report's order, with the file's number, as
    // they come.
    async report(file, handle, path, game, named, only, take) {
      const fd = nextFd++;
      files.set(fd, { file, handle, path, blocks: [], coming: [] });
      await serial(async () => {
        taking = (items) => take(items, fd);
        try {
          await callAsync('web_report', 'number', ['number', 'string', 'number', 'string', 'number', 'number'],
            [session, path, fd, game, named ? 1 : 0, only]);
        } finally {
          taking = null;
        }
      });
      return fd;
    },

    // Examines row `id` of the session `of`: its skins, for its notes and
    // its preview: {} or {problem}; null when the session is gone.
    async examine(id, of) {
      return serial(async () => of !== generation ? null :
        JSON.parse(await callAsync('web_examine', 'string', ['number', 'number'], [session, id])));
    },

    // The preview of row `id` of the session `of` with the flags `value`, as
    // engine `only` (-1: the game's own) draws it, at most `mostHeight` rows
    // high, handed to `draw` at once: {width, height, skinWidth, skinHeight,
    // image, engine, see_through}, `image` an ImageData of the module's own
    // memory, good only while `draw` runs (a canvas's putImageData copies
    // it: nothing else is), or {} for a row without one. False when the
    // session is gone, or `wanted()` says the preview is no longer wanted
    // by the time its turn comes.
    async preview(id, of, value, only, mostHeight, wanted, draw) {
      return serial(async () => {
        if (of !== generation || !wanted()) return false;
        const reply = JSON.parse(await callAsync('web_preview', 'string',
          ['number', 'number', 'number', 'number', 'number'], [session, id, value, only, mostHeight]));
        if (reply.pixels === undefined) {
          draw(reply);
          return true;
        }
        const n = 4 * reply.width * reply.height;
        draw({ width: reply.width, height: reply.height, skinWidth: reply.skin_width,
          skinHeight: reply.skin_height, engine: reply.engine, see_through: reply.see_through,
          image: new ImageData(new Uint8ClampedArray(module.HEAPU8.buffer, reply.pixels, n), reply.width, reply.height) });
        return true;
      });
    },

    // Rows `first` to `first + count - 1` of the session `of` examined, and
    // their notes for the flags they were read with, for engine `only` (-1:
    // every engine): [{problem, notes}], a row's problem where its skin
    // cannot be shown; null when the session is gone.
    async check(first, count, of, only) {
      return serial(async () => of !== generation ? null :
        JSON.parse(await callAsync('web_check', 'string', ['number', 'number', 'number', 'number'],
          [session, first, count, only])));
    },

    // The notes of row `id` of the session `of` with the flags `value`, for
    // engine `only` (-1: every engine); null when the session is gone.
    async notes(id, of, value, only) {
      return serial(() => of !== generation ? null :
        JSON.parse(callNow('web_notes', 'string', ['number', 'number', 'number', 'number'],
          [session, id, value, only])));
    },

    // The flags `value` after the --set expression `expression`, read with
    // the names of the game whose key is `names`: {value} or {error}.
    async change(expression, value, names) {
      return JSON.parse(await call('web_change', 'string', ['number', 'string', 'number', 'string'],
        [session, expression, value, names]));
    },

    // The change of the file `fd` that the rows `changed` make (each {id,
    // value, flags, textures}: its model's flags and each texture's that
    // changed), as the module plans it: {writes, refused, problems} (a model
    // file's or a PAK's: each write {id, texture, at, bytes}, texture -1 for
    // the model's flags), or, for a zip archive,
    // {blob, refused, problems}: the archive assembled from slices of the
    // file as it is and the members made anew (deflated here by the
    // browser), the blob null when nothing could be made. `refused`: the
    // rows that cannot change, {id, why}; `problems`: of the file, as
    // values.
    async plan(fd, changed) {
      const f = files.get(fd);
      return serial(async () => {
        const words = changed.flatMap((r) => [
          ...(r.value !== r.flags ? [[r.id, -1, r.value >>> 0]] : []),
          ...r.textures.filter((t) => t.value !== t.flags).map((t) => [r.id, t.index, t.value >>> 0])]);
        const room = callNow('web_change_room', 'number', ['number', 'number'], [session, words.length]);
        new Float64Array(module.HEAPU8.buffer, room, 3 * words.length).set(words.flat());
        const plan = JSON.parse(await callAsync('web_change_plan', 'string',
          ['number', 'number', 'string'], [session, fd, f.path]));
        if (plan.kind === 'writes') return plan;
        for (const m of plan.members) {
          if (!m.deflate) continue;
          const deflated = await deflateBytes(module.HEAPU8.slice(m.at, m.at + m.size));
          const at = callNow('web_zip_member', 'number', ['number', 'number', 'number'],
            [session, m.k, deflated.length]);
          module.HEAPU8.set(deflated, at);
        }
        const done = { blob: null, refused: plan.refused, problems: plan.problems };
        if (plan.members.length === 0) return done;
        const made = JSON.parse(await callAsync('web_zip_pieces', 'string', ['number'], [session]));
        if (made.error) return { ...done, problems: [...plan.problems, { name: f.path, what: made.error }] };
        const parts = made.pieces.map(([kind, a, b]) =>
          kind === 'archive' ? f.file.slice(a, a + b) :
          kind === 'made' ? module.HEAPU8.slice(made.bytes + a, made.bytes + a + b) :
          module.HEAPU8.slice(a, a + b));
        return { ...done, blob: new Blob(parts, { type: 'application/zip' }) };
      });
    },

    // The model of row `id` of the session `of`, which lies in the file
    // `fd` at `place` (as the row says: its kind, offset, size and, for a
    // deflated zip member, its stored size), read as one slice of the file
    // and inflated where it is deflated, for the view: {triangles, texture,
    // frames: [{ends, positions}], width, height, low, high}, or {problem};
    // null when the session is gone.
    async model(id, of, fd, place) {
      const f = files.get(fd);
      const start = place.kind === 'file' ? 0 : place.offset;
      const stored = place.kind === 'file' ? f.file.size : place.stored;
      let bytes;
      try {
        bytes = new Uint8Array(await f.file.slice(start, start + stored).arrayBuffer());
      } catch (e) {
        return { problem: `${messages.unreadable}: ${e.message}` };
      }
      imports.bytesRead += bytes.length;
      if (place.deflated) {
        const inflated = await inflateBytes(bytes, place.size);
        if (inflated.failed) return { problem: messages.corrupt };
        bytes = inflated.output;
      }
      return serial(() => {
        if (of !== generation) return null;
        const at = callNow('web_model_room', 'number', ['number', 'number'], [session, bytes.length]);
        module.HEAPU8.set(bytes, at);
        const shape = JSON.parse(callNow('web_model', 'string', ['number', 'number'], [session, id]));
        if (shape.problem) return shape;
        // Copied now: the module's memory moves as it grows.
        const floats = (address, count) => new Float32Array(module.HEAPU8.slice(address, address + 4 * count).buffer);
        const corners = 3 * shape.triangles;
        return {
          triangles: shape.triangles, width: shape.width, height: shape.height, low: shape.low,
          high: shape.high, texture: floats(shape.texture, 2 * corners),
          frames: shape.frames.map(([ends, address]) => ({ ends, positions: floats(address, 3 * corners) })),
        };
      });
    },

    // The skin of the model shown, row `id` of the session `of` with the
    // flags `value`, as engine `only` (-1: the game's own) draws it: its
    // images, [{ends, rgba}]; null when the session is gone.
    async viewSkins(id, of, value, only, width, height) {
      return serial(() => {
        if (of !== generation) return null;
        const skins = JSON.parse(callNow('web_view_skins', 'string', ['number', 'number', 'number', 'number'],
          [session, id, value, only]));
        const n = 4 * width * height;
        return skins.map(([ends, address]) => ({ ends, rgba: module.HEAPU8.slice(address, address + n) }));
      });
    },

    // What engine `only` (-1: the game's own) does with the flags `value` of
    // row `id`, for the view: {engine, rotate, see_through, glows, trail,
    // caption, refused}.
    async viewFacts(id, of, value, only) {
      return serial(() => of !== generation ? null :
        JSON.parse(callNow('web_view_facts', 'string', ['number', 'number', 'number', 'number'],
          [session, id, value, only])));
    },

    // `paths` in the order tevrin-flags reports a folder's files: the
    // indices of `paths`, as the module sorts them.
    pathsOrder(paths) {
      const encoder = new TextEncoder();
      const encoded = paths.map((p) => encoder.encode(p));
      const size = encoded.reduce((n, e) => n + 4 + e.length, 0);
      const at = module.ccall('web_paths_room', 'number', ['number', 'number'], [session, size]);
      const view = new DataView(module.HEAPU8.buffer, at, size);
      let offset = 0;
      for (const e of encoded) {
        view.setUint32(offset, e.length, true);
        module.HEAPU8.set(e, at + offset + 4);
        offset += 4 + e.length;
      }
      return JSON.parse(module.ccall('web_paths_order', 'string', ['number', 'number'], [session, paths.length]));
    },

    // Whether a folder's file of the path `inner` (inside its game folder)
    // is one the slots read, beside those a report takes.
    slotName(inner) {
      return module.ccall('web_slot_name', 'number', ['number', 'string'], [session, inner]) === 1;
    },

    // The slots of the folder opened, from `entries` ({file, handle, path,
    // fd, fdOf}: each of its files, with the number a report of the session
    // `fdOf` gave it, or none),
    // the engines started with the game folder `mod` ('' for none), loose
    // names found in any case where `ignoreCase`: {root, mods, engines,
    // slots: [{slot, copies: [{file, member, loaded, why}], loads, notes}],
    // problems}, as the module answers; null when the session is gone.
    async slots(of, entries, mod, ignoreCase) {
      return serial(async () => {
        if (of !== generation) return null;
        for (const e of entries) {
          if (e.fdOf !== generation) {
            e.fd = nextFd++;
            e.fdOf = generation;
            files.set(e.fd, { file: e.file, handle: e.handle, path: e.path, blocks: [], coming: [] });
          }
          if (e.given !== generation) {
            callNow('web_slot_file', null, ['number', 'string', 'number'], [session, e.path, e.fd]);
            e.given = generation;
          }
        }
        return JSON.parse(await callAsync('web_slots', 'string', ['number', 'string', 'number'],
          [session, mod, ignoreCase ? 1 : 0]));
      });
    },

    // The bytes of the module's memory, for the benchmark.
    get moduleBytes() {
      return module ? module.HEAPU8.length : 0;
    },

    // The file of `fd`, {file, handle, path}.
    fileOf(fd) {
      return files.get(fd);
    },

    // The word of row `id` of the session `of` (its flags, or those of its
    // texture `texture`), written as `flags`: what the module has read.
    async written(id, of, texture, flags) {
      return serial(() => {
        if (of === generation)
          callNow('web_written', null, ['number', 'number', 'number', 'number'], [session, id, texture, flags]);
      });
    },

    // The file of `fd` as it is now, after a save in place: what was read
    // of it before is forgotten.
    renew(fd, file) {
      const f = files.get(fd);
      f.file = file;
      f.blocks = [];
      f.coming = [];
    },
  };
})();
