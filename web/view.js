// The model in 3D, as the engines draw it, in a WebGL2 canvas: its frames
// animated in order (a frame group by its intervals), its first skin (a
// skin group by its intervals), nearest neighbour, lit by a fixed light;
// turning about its vertical axis where rotate says so; and, moving around
// a circle, the trail the engine draws, as particles; what glows in the
// dark there drawn unlit, and the light turned off on asking. The skin in
// colour, with what the engine makes see-through cut out and what glows
// marked, what the model's flags do and how its trail looks all come from
// the module (bridge.js): this script only draws.
'use strict';

window.tevrinView = (() => {
  // Quake's coordinates: x forward, y to the left, z up.
  const ROTATE_DEGREES_A_SECOND = 100;
  const BACKGROUND = [16, 40, 64];
  const FIELD_OF_VIEW = 40 * Math.PI / 180;
  const LIGHT = normalized([0.6, 0.3, 0.75]);

  function normalized(v) {
    const n = Math.hypot(...v);
    return v.map((x) => x / n);
  }

  // 4 by 4 matrices, column by column, as WebGL takes them.
  const matrix = {
    multiply(a, b) {
      const out = new Float32Array(16);
      for (let c = 0; c < 4; c++)
        for (let r = 0; r < 4; r++) {
          let sum = 0;
          for (let k = 0; k < 4; k++) sum += a[k * 4 + r] * b[c * 4 + k];
          out[c * 4 + r] = sum;
        }
      return out;
    },
    perspective(fov, aspect, near, far) {
      const f = 1 / Math.tan(fov / 2), m = new Float32Array(16);
      m[0] = f / aspect; m[5] = f; m[10] = (far + near) / (near - far); m[11] = -1;
      m[14] = 2 * far * near / (near - far);
      return m;
    },
    lookAt(eye, at, up) {
      const z = normalized([eye[0] - at[0], eye[1] - at[1], eye[2] - at[2]]);
      const x = normalized([up[1] * z[2] - up[2] * z[1], up[2] * z[0] - up[0] * z[2], up[0] * z[1] - up[1] * z[0]]);
      const y = [z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]];
      const dot = (a, b) => a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
      return new Float32Array([x[0], y[0], z[0], 0, x[1], y[1], z[1], 0, x[2], y[2], z[2], 0,
        -dot(x, eye), -dot(y, eye), -dot(z, eye), 1]);
    },
    // Turned `angle` about z, then moved to `at`.
    placed(angle, at) {
      const c = Math.cos(angle), s = Math.sin(angle);
      return new Float32Array([c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, at[0], at[1], at[2], 1]);
    },
    apply(m, v) {
      const out = [0, 0, 0, 0];
      for (let r = 0; r < 4; r++)
        out[r] = m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2] + m[12 + r] * (v.length > 3 ? v[3] : 1);
      return out;
    },
  };

  function program(gl, vertex, fragment) {
    const make = (type, source) => {
      const shader = gl.createShader(type);
      gl.shaderSource(shader, source);
      gl.compileShader(shader);
      return shader;
    };
    const p = gl.createProgram();
    gl.attachShader(p, make(gl.VERTEX_SHADER, vertex));
    gl.attachShader(p, make(gl.FRAGMENT_SHADER, fragment));
    gl.linkProgram(p);
    return p;
  }

  const MODEL_VERTEX = `#version 300 es
in vec3 a_position;
in vec2 a_texture;
uniform mat4 u_model, u_camera;
out vec2 v_texture;
out vec3 v_world;
void main() {
  vec4 world = u_model * vec4(a_position, 1.0);
  v_world = world.xyz;
  v_texture = a_texture;
  gl_Position = u_camera * world;
}`;
  // Each triangle lit by its own normal, from the triangle itself, as
  // brightly as u_lit says (0 in the dark); a texel the engine makes
  // see-through (an alpha under u_cut) is left out, the background showing
  // through; one that glows in the dark (under u_glowing) is drawn as it
  // is, unlit. The module says which alphas the skins' colours have.
  const MODEL_FRAGMENT = `#version 300 es
precision mediump float;
in vec2 v_texture;
in vec3 v_world;
uniform sampler2D u_skin;
uniform vec3 u_light;
uniform float u_lit, u_cut, u_glowing;
out vec4 colour;
void main() {
  vec4 texel = texture(u_skin, v_texture);
  if (texel.a < u_cut) discard;
  if (texel.a < u_glowing) {
    colour = vec4(texel.rgb, 1.0);
    return;
  }
  vec3 normal = normalize(cross(dFdx(v_world), dFdy(v_world)));
  colour = vec4(texel.rgb * u_lit * (0.45 + 0.55 * abs(dot(normal, u_light))), 1.0);
}`;
  const PARTICLE_VERTEX = `#version 300 es
in vec3 a_position;
in vec3 a_colour;
uniform mat4 u_camera;
uniform float u_size;
out vec3 v_colour;
void main() {
  v_colour = a_colour;
  gl_Position = u_camera * vec4(a_position, 1.0);
  gl_PointSize = u_size;
}`;
  const PARTICLE_FRAGMENT = `#version 300 es
precision mediump float;
in vec3 v_colour;
out vec4 colour;
void main() { colour = vec4(v_colour, 1.0); }`;

  // The view of `canvas`, whose skins' colours have the alphas `alphas`
  // ({cut, glowing, lit}, 0 to 255, as the module makes them): null where
  // WebGL2 is not to be had.
  function create(canvas, alphas) {
    const gl = canvas.getContext('webgl2', { antialias: false, preserveDrawingBuffer: true });
    if (!gl) return null;
    const drawing = program(gl, MODEL_VERTEX, MODEL_FRAGMENT);
    const dots = program(gl, PARTICLE_VERTEX, PARTICLE_FRAGMENT);
    const positions = gl.createBuffer(), texture = gl.createBuffer(), particles = gl.createBuffer();
    const array = gl.createVertexArray(), particleArray = gl.createVertexArray();
    let model = null, skins = [], images = [], facts = { rotate: false, see_through: [], trail: null };
    let clock = 0, turned = 0, playing = true, moving = false, moved = 0, dark = false;
    let yaw = 0.6, pitch = 0.3, distance = 1;
    let last = null, frameCount = 0, firstDrawn = null;
    let sparks = [], spawned = 0, seed = 1;
    const random = () => (seed = (seed * 1103515245 + 12345) >>> 0) / 4294967296;

    // The skin's images as textures: {ends, rgba}, four bytes a pixel.
    function makeSkins() {
      for (const s of skins) gl.deleteTexture(s.texture);
      skins = images.map((s) => {
        const t = gl.createTexture();
        gl.bindTexture(gl.TEXTURE_2D, t);
        gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);
        gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, model.width, model.height, 0, gl.RGBA,
          gl.UNSIGNED_BYTE, s.rgba);
        for (const [k, v] of [[gl.TEXTURE_MIN_FILTER, gl.NEAREST], [gl.TEXTURE_MAG_FILTER, gl.NEAREST],
          [gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE], [gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE]])
          gl.texParameteri(gl.TEXTURE_2D, k, v);
        return { texture: t, ends: s.ends };
      });
    }

    const centre = () => model.low.map((l, i) => (l + model.high[i]) / 2);
    const radius = () => Math.hypot(...model.high.map((h, i) => h - model.low[i])) / 2;
    // Where the model goes round when it moves: a circle of 1.2 times its
    // radius.
    const circle = () => 1.2 * radius();

    function frameAt(t, list) {
      const total = list[list.length - 1].ends;
      const at = total > 0 ? t % total : 0;
      const i = list.findIndex((f) => f.ends > at);
      return i < 0 ? list.length - 1 : i;
    }

    function placement() {
      const c = centre();
      const at = moving ? [circle() * Math.cos(moved), circle() * Math.sin(moved), 0] : [0, 0, 0];
      // The model turns about its own vertical axis, through its centre.
      const turning = matrix.placed(turned, [at[0] + c[0], at[1] + c[1], at[2]]);
      const back = matrix.placed(0, [-c[0], -c[1], 0]);
      return matrix.multiply(turning, back);
    }

    function camera() {
      const c = centre(), reach = radius() + (moving ? circle() : 0);
      const d = distance * reach / Math.sin(FIELD_OF_VIEW / 2) * 1.05;
      const eye = [c[0] + d * Math.cos(pitch) * Math.cos(yaw), c[1] + d * Math.cos(pitch) * Math.sin(yaw),
        c[2] + d * Math.sin(pitch)];
      return matrix.multiply(matrix.perspective(FIELD_OF_VIEW, canvas.width / canvas.height, d / 50, d * 3),
        matrix.lookAt(eye, c, [0, 0, 1]));
    }

    // The trail behind the model where it has moved by `step` seconds.
    function spawn(step, place) {
      const trail = facts.trail;
      const now = clock;
      sparks = sparks.filter((p) => now - p.born < p.life);
      if (!trail || !moving) return;
      const count = Math.max(1, Math.round(step * 120));
      for (let i = 0; i < count; i++) {
        spawned++;
        if (spawned % trail.every) continue;
        const origin = matrix.apply(place, [...centre().slice(0, 2), model.low[2], 1]);
        const r = radius() * 0.15;
        const pick = (list) => list[Math.floor(random() * list.length)];
        sparks.push({
          at: [origin[0] + (random() - 0.5) * r, origin[1] + (random() - 0.5) * r, origin[2] + random() * r],
          born: now - step * i / count, life: trail.life, falls: trail.falls, trail,
          ramp: trail.ramp ? trail.ramp[0] + Math.floor(random() * (trail.ramp[1] - trail.ramp[0] + 1)) : -1,
          colour: trail.ramp ? null : trail.alternate ? trail.colours[spawned % 2] : pick(trail.colours),
        });
      }
    }

    // A particle of a ramp goes down it as it ages.
    function sparkColour(p) {
      const ramp = p.trail.colours;
      const colour = p.ramp < 0 ? p.colour :
        ramp[Math.min(ramp.length - 1, p.ramp + Math.floor((clock - p.born) / p.trail.step))];
      return colour.map((c) => c / 255);
    }

    function draw() {
      gl.viewport(0, 0, canvas.width, canvas.height);
      gl.clearColor(BACKGROUND[0] / 255, BACKGROUND[1] / 255, BACKGROUND[2] / 255, 1);
      gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
      if (!model) return;
      gl.enable(gl.DEPTH_TEST);
      const place = placement(), view = camera();
      const frame = frameAt(clock, model.frames);
      gl.useProgram(drawing);
      gl.bindVertexArray(array);
      gl.bindBuffer(gl.ARRAY_BUFFER, positions);
      gl.vertexAttribPointer(0, 3, gl.FLOAT, false, 0, frame * model.corners * 12);
      gl.uniformMatrix4fv(gl.getUniformLocation(drawing, 'u_model'), false, place);
      gl.uniformMatrix4fv(gl.getUniformLocation(drawing, 'u_camera'), false, view);
      gl.uniform3fv(gl.getUniformLocation(drawing, 'u_light'), LIGHT);
      gl.uniform1f(gl.getUniformLocation(drawing, 'u_lit'), dark ? 0 : 1);
      // Each alpha between two of the module's tells them apart.
      gl.uniform1f(gl.getUniformLocation(drawing, 'u_cut'), (alphas.cut + alphas.glowing) / 510);
      gl.uniform1f(gl.getUniformLocation(drawing, 'u_glowing'), (alphas.glowing + alphas.lit) / 510);
      gl.activeTexture(gl.TEXTURE0);
      gl.bindTexture(gl.TEXTURE_2D, skins[frameAt(clock, skins)].texture);
      gl.uniform1i(gl.getUniformLocation(drawing, 'u_skin'), 0);
      gl.drawArrays(gl.TRIANGLES, 0, model.corners);
      if (sparks.length) {
        const data = new Float32Array(6 * sparks.length);
        sparks.forEach((p, i) => data.set([...p.at, ...sparkColour(p)], 6 * i));
        gl.useProgram(dots);
        gl.bindVertexArray(particleArray);
        gl.bindBuffer(gl.ARRAY_BUFFER, particles);
        gl.bufferData(gl.ARRAY_BUFFER, data, gl.DYNAMIC_DRAW);
        gl.uniformMatrix4fv(gl.getUniformLocation(dots, 'u_camera'), false, view);
        gl.uniform1f(gl.getUniformLocation(dots, 'u_size'), Math.max(2, canvas.width / 128));
        gl.drawArrays(gl.POINTS, 0, sparks.length);
      }
      gl.bindVertexArray(null);
      frameCount++;
      if (firstDrawn) { firstDrawn(); firstDrawn = null; }
    }

    // Moves the clock on by `step` seconds, as playing does.
    function advance(step) {
      clock += step;
      if (facts.rotate) turned += step * ROTATE_DEGREES_A_SECOND * Math.PI / 180;
      if (moving) {
        moved += step;
        for (const p of sparks) if (p.falls) p.at[2] -= step * radius() * 0.8;
      }
      spawn(step, placement());
    }

    function tick(now) {
      const step = last === null ? 0 : Math.min(0.1, (now - last) / 1000);
      last = now;
      if (playing && model) advance(step);
      draw();
      requestAnimationFrame(tick);
    }
    requestAnimationFrame(tick);

    const attributes = () => {
      gl.bindVertexArray(array);
      gl.bindBuffer(gl.ARRAY_BUFFER, positions);
      gl.enableVertexAttribArray(0);
      gl.bindBuffer(gl.ARRAY_BUFFER, texture);
      gl.enableVertexAttribArray(1);
      gl.vertexAttribPointer(1, 2, gl.FLOAT, false, 0, 0);
      gl.bindVertexArray(particleArray);
      gl.bindBuffer(gl.ARRAY_BUFFER, particles);
      gl.enableVertexAttribArray(0);
      gl.vertexAttribPointer(0, 3, gl.FLOAT, false, 24, 0);
      gl.enableVertexAttribArray(1);
      gl.vertexAttribPointer(1, 3, gl.FLOAT, false, 24, 12);
      gl.bindVertexArray(null);
    };
    for (const [p, names] of [[drawing, ['a_position', 'a_texture']], [dots, ['a_position', 'a_colour']]]) {
      names.forEach((n, i) => gl.bindAttribLocation(p, i, n));
      gl.linkProgram(p);
    }

    // One triangle drawn once, so that the renderer has made its programs
    // ready before the first model is chosen.
    (() => {
      const one = { triangles: 1, texture: new Float32Array(6), width: 1, height: 1,
        low: [0, 0, 0], high: [1, 1, 1], frames: [{ ends: 0.1, positions: new Float32Array(9) }] };
      model = one;
      model.corners = 3;
      images = [{ ends: 0.1, rgba: new Uint8Array(4) }];
      gl.bindBuffer(gl.ARRAY_BUFFER, positions);
      gl.bufferData(gl.ARRAY_BUFFER, one.frames[0].positions, gl.STATIC_DRAW);
      gl.bindBuffer(gl.ARRAY_BUFFER, texture);
      gl.bufferData(gl.ARRAY_BUFFER, one.texture, gl.STATIC_DRAW);
      attributes();
      makeSkins();
      draw();
      model = null;
      draw();
    })();

    return {
      // Shows `shown` ({frames: [{ends, positions}], texture, width, height,
      // low, high}) with the skin's images `skin` ([{ends, rgba}]) and
      // `told` (what the engine does with its flags); calls `drawn` once it
      // is on the screen.
      show(shown, skin, told, drawn) {
        model = shown;
        model.corners = 3 * shown.triangles;
        images = skin;
        facts = told;
        clock = 0; turned = 0; moved = 0; sparks = []; spawned = 0; seed = 1;
        const all = new Float32Array(model.frames.length * model.corners * 3);
        model.frames.forEach((f, i) => all.set(f.positions, i * model.corners * 3));
        gl.bindBuffer(gl.ARRAY_BUFFER, positions);
        gl.bufferData(gl.ARRAY_BUFFER, all, gl.STATIC_DRAW);
        gl.bindBuffer(gl.ARRAY_BUFFER, texture);
        gl.bufferData(gl.ARRAY_BUFFER, shown.texture, gl.STATIC_DRAW);
        attributes();
        makeSkins();
        firstDrawn = drawn || null;
        draw();
      },
      clear() { model = null; draw(); },
      // What the engine does with the flags, anew (another engine, a value),
      // with the skin as it then draws it.
      tell(told, skin) {
        facts = told;
        images = skin;
        if (model) makeSkins();
        if (!facts.rotate) turned = 0;
      },
      get playing() { return playing; },
      play() { playing = true; },
      pause() { playing = false; },
      // The next frame, paused.
      step() {
        if (!model) return;
        playing = false;
        const f = model.frames[frameAt(clock, model.frames)];
        clock = f.ends + 1e-4;
        draw();
      },
      // The light off, so that what glows in the dark shows, or on.
      get dark() { return dark; },
      darken(on) { dark = on; draw(); },
      get moving() { return moving; },
      move(on) { moving = on; sparks = []; draw(); },
      turn(by, up) {
        yaw += by;
        pitch = Math.max(-1.5, Math.min(1.5, pitch + up));
        draw();
      },
      zoom(by) {
        distance = Math.max(0.2, Math.min(5, distance * by));
        draw();
      },
      // For tests and the benchmark: the frames drawn so far; the clock
      // moved on by `seconds` as playing would, drawn; and the pixels,
      // with the rectangle the model's bounds take on the screen (x and y
      // from the top left).
      get drawnFrames() { return frameCount; },
      advance(seconds) { advance(seconds); draw(); },
      picture() {
        draw();
        const pixels = new Uint8Array(4 * canvas.width * canvas.height);
        gl.readPixels(0, 0, canvas.width, canvas.height, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
        let box = null;
        if (model) {
          const place = placement(), view = camera();
          const xs = [], ys = [];
          for (let i = 0; i < 8; i++) {
            const corner = [0, 1, 2].map((a) => (i >> a & 1 ? model.high[a] : model.low[a]));
            const p = matrix.apply(view, matrix.apply(place, corner));
            xs.push((p[0] / p[3] + 1) / 2 * canvas.width);
            ys.push((1 - p[1] / p[3]) / 2 * canvas.height);
          }
          box = [Math.min(...xs), Math.min(...ys), Math.max(...xs), Math.max(...ys)];
        }
        return { width: canvas.width, height: canvas.height, pixels, box, background: BACKGROUND };
      },
    };
  }

  return { create, BACKGROUND };
})();
