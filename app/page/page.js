// The page around the game: the windows the web backend asks for (the
// canvas, the About box under a caption bar of the page's), the scale they
// show at, the keys, clicks, touches and controllers turned into the
// backend's events, the asynchronous wait of its modal loop, and the
// recordings.  platform/win/web/page.h is the other side of every call.
'use strict';

(() => {
  const LW = 327; // the main window's client size
  const LH = 277;
  const SCALE_KEY = 'drovane.scale';
  const TRACE = new URLSearchParams(location.search).has('trace');
  const HERE = document.currentScript ? document.currentScript.src : location.href;
  // Where a recording to replay is put in the module's file system: always
  // this one name, so that no name a player gives reaches it (the player's
  // name stands for it in the messages).
  const REPLAY_DIR = '/replay';
  const REPLAY_PATH = `${REPLAY_DIR}/recording.run`;

  // The backend's event kinds, window changes, display keys, virtual keys
  // and the order of an event's fields: constants.js, written from the C++
  // headers when the page is built.
  const { KIND, CHANGE, DISPLAY, VK, FIELDS } = DROVANE_PAGE;
  const ARROWS = [VK.left, VK.up, VK.right, VK.down];

  function event(kind, fields) {
    const f = Object.assign({ kind, window: 0, vk: 0, down: 0, alt: 0, repeat: 0, right: 0,
      closesOnly: 0, x: 0, y: 0, change: CHANGE.other, displayKey: 0 }, fields);
    return Int32Array.from(FIELDS, (name) => Number(f[name]));
  }

  // The virtual key of a DOM key event; 0 for a key the game does not read.
  // The keypad's arrows (NumLock off) are held arrows but send no key, as on
  // the desktop.
  function virtualKey(e) {
    switch (e.key) {
      case 'Enter': return VK.return;
      case 'Escape': return VK.escape;
      case ' ': return VK.space;
      case 'ArrowLeft': return VK.left;
      case 'ArrowUp': return VK.up;
      case 'ArrowRight': return VK.right;
      case 'ArrowDown': return VK.down;
      case 'F4': return VK.f4;
      case 'Shift': return VK.shift;
      case 'Control': return VK.control;
      case 'Alt': return VK.alt;
      default: break;
    }
    if (/^[a-zA-Z]$/.test(e.key)) return e.key.toUpperCase().charCodeAt(0);
    if (/^[0-9]$/.test(e.key) && !e.code.startsWith('Numpad')) return e.key.charCodeAt(0);
    return 0;
  }

  function displayKey(e) {
    if (e.type !== 'keydown') return 0;
    if (e.key === 'Enter' && e.altKey && !e.ctrlKey) return DISPLAY.fullscreen;
    if (!e.ctrlKey || e.altKey || e.metaKey) return 0;
    if (e.key === '=' || e.key === '+') return DISPLAY.scaleUp;
    if (e.key === '-') return DISPLAY.scaleDown;
    if (e.key === '0') return DISPLAY.scaleReset;
    return 0;
  }

  // The touch controls' sizes in CSS pixels: the D-pad's side at most and
  // at least, the Enter button's, the menu button's; the bar's width in a
  // column beside the game.
  const PAD_MAX = 168;
  const PAD_MIN = 88;
  const KEY_MAX = 72;
  const KEY_MIN = 56;
  const MENU = 48;
  const BAR_SIDE_MAX = 240;
  const BAR_SIDE_MIN = 150;

  // A controller's four directions from its D-pad and left stick, with the
  // desktop's hysteresis: a stick holds from half its travel and lets go
  // below 45 % (16384 and 14746 of 32768 steps).
  const STICK_PRESS = 16384;
  const STICK_RELEASE = 14746;
  class PadState {
    constructor() {
      this.dpad = [false, false, false, false]; // left, up, right, down (ARROWS' order)
      this.stick = [false, false, false, false];
      this.buttons = {};
    }
    setStick(negative, positive, value) {
      const v = Math.round(value * 32768);
      const holds = (held, push) => push >= (held ? STICK_RELEASE : STICK_PRESS);
      this.stick[negative] = holds(this.stick[negative], -v);
      this.stick[positive] = holds(this.stick[positive], v);
    }
    held(i) { return this.dpad[i] || this.stick[i]; }
  }

  // What keeps the page from running, said in the page.
  class Trouble extends Error {}

  // The module's WebAssembly, downloaded once (the preload in index.html is
  // this very request) and compiled as it streams in, whatever type the host
  // serves it as: the stream is handed on as application/wasm, so no host
  // makes the browser fetch it a second time.  onBytes(received, total)
  // counts it for the loading indicator (total 0 where the host gives none).
  function compileModule(onBytes) {
    const url = new URL('drovane.wasm', HERE).href;
    const broke = (e) => {
      throw e instanceof Trouble ? e : new Trouble(
        e instanceof WebAssembly.CompileError
          ? `drovane.wasm is damaged or incomplete (${e.message}).`
          : `drovane.wasm could not be downloaded (${e.message || e}).`);
    };
    return fetch(url, { credentials: 'same-origin' }).then((response) => {
      if (!response.ok) {
        throw new Trouble(`drovane.wasm could not be downloaded: the server answered ` +
          `${response.status}${response.statusText ? ` ${response.statusText}` : ''}.`);
      }
      // Those who keep the page (offline.js) get the same bytes as they
      // come in, not a download of their own.
      for (const hook of window.drovaneModuleHooks || []) hook(response.clone());
      const total = Number(response.headers.get('Content-Length')) || 0;
      let received = 0;
      let body = response.body;
      if (body && typeof TransformStream === 'function') {
        body = body.pipeThrough(new TransformStream({
          transform(chunk, out) {
            received += chunk.byteLength;
            onBytes(received, total);
            out.enqueue(chunk);
          },
        }));
      }
      if (body && typeof WebAssembly.compileStreaming === 'function') {
        return WebAssembly.compileStreaming(
          new Response(body, { headers: { 'Content-Type': 'application/wasm' } }));
      }
      const bytes = body ? new Response(body).arrayBuffer() : response.arrayBuffer();
      return bytes.then((b) => {
        onBytes(b.byteLength, total);
        return WebAssembly.compile(b);
      });
    }).catch(broke);
  }

  // The module's script (drovane.js), loaded once; it defines createDrovane.
  function loadScript() {
    if (typeof createDrovane === 'function') return Promise.resolve();
    return new Promise((resolve, reject) => {
      const s = document.createElement('script');
      s.src = new URL('drovane.js', HERE).href;
      s.onload = () => (typeof createDrovane === 'function' ? resolve()
        : reject(new Trouble('drovane.js is damaged or incomplete: it defines no createDrovane.')));
      s.onerror = () => reject(new Trouble('drovane.js could not be downloaded.'));
      document.head.append(s);
    });
  }

  // The smallest whole number of CSS pixels that is a whole number of device
  // pixels at ratio r: 1 at 1, 2 and 3; 2 at 1.5; 4 at 1.25 and 1.75; 8 at
  // 2.625.  Every size and corner the page gives a canvas is a multiple of
  // it, so that no browser rounds a canvas to another size than its own
  // pixels and every game pixel stays one sharp k x k block of device pixels.
  function cssStep(r) {
    for (let p = 1; p <= 64; ++p) if (Math.abs(p * r - Math.round(p * r)) < 1e-4) return p;
    return 1;
  }

  class Page {
    constructor() {
      this.stage = document.getElementById('stage');
      this.canvas = document.getElementById('drovane');
      this.module = null;
      this.windows = new Map();
      this.nextId = 1;
      this.queue = [];
      this.wake = null;
      this.wakeTimer = 0;
      this.keys = new Map(); // DOM code -> [vk, from the keypad]
      this.displayCodes = new Set();
      this.touchHeld = [false, false, false, false];
      this.pads = new Map();
      this.running = false;
      this.pendingStart = null;
      this.replayText = null;
      this.runs = 0;
      this.afterEnd = () => this.play();
      this.errors = [];
      this.k = 1;
      this.presentTimes = [];
      this.presentCosts = [];
      this.tickTimes = [];
      this.firstFrameAt = 0;
      this.chosen = this.loadScale();
      this.lastSeed = 0;
      this.replayName = '';
      this.wasm = null; // the compiled module, once it is there
      this.loading = document.getElementById('loading');
      this.touchUi = !!(window.matchMedia && matchMedia('(pointer: coarse)').matches);
      document.documentElement.classList.toggle('touch-ui', this.touchUi);
      this.barOpen = false;
      this.fitted = { width: 0, height: 0, ratio: 0 };
      this.listen();
    }

    // --- Starting and ending the program.

    start(args, files) {
      // The game seeds from the calendar second it starts in: a start again
      // within the second the last one seeded from waits for the next, so
      // that every start has a seed of its own.
      if (Math.floor(Date.now() / 1000) <= this.lastSeed) {
        setTimeout(() => this.start(args, files), (this.lastSeed + 1) * 1000 - Date.now() + 1);
        return;
      }
      this.module = null;
      this.windows.clear();
      this.nextId = 1;
      this.queue = [];
      this.errors = [];
      this.keys.clear();
      this.pads.clear();
      this.touchHeld = [false, false, false, false];
      this.presentTimes = [];
      this.presentCosts = [];
      this.tickTimes = [];
      this.firstFrameAt = 0;
      this.running = true;
      document.getElementById('ended').hidden = true;
      if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
        this.failed('Drovane cannot run in this browser: it has no WebAssembly (or it is ' +
          'turned off). A current browser runs it.', '', false);
        return;
      }
      const page = this;
      const run = ++this.runs;
      // A failure of this start, not of a later one.
      const fail = (e) => {
        if (run !== page.runs) return;
        if (e instanceof Trouble) page.failed(`Drovane cannot start: ${e.message}`, '', true);
        else page.failed('Drovane stopped because of an error in the page.', String(e && e.stack || e), true);
      };
      if (!this.wasm) {
        this.wasm = compileModule((got, total) => this.loaded(got, total));
        this.wasm.catch(() => { this.wasm = null; }); // the next start tries again
      }
      Promise.all([this.wasm, loadScript()]).then(([wasm]) => {
        if (run !== page.runs) return;
        // The page's other scripts (runs.js, offline.js) may wrap each start.
        const create = (window.drovaneStartHooks || []).reduce((f, hook) => hook(f), createDrovane);
        create({
          page,
          canvas: this.canvas,
          thisProgram: 'drovane',
          arguments: args,
          print: (text) => console.log(text),
          printErr: (text) => page.printErr(text),
          // The compiled module, instantiated here: emscripten's own fetch
          // (a second download where the host's type is not
          // application/wasm) never runs.
          instantiateWasm: (imports, receive) => {
            WebAssembly.instantiate(wasm, imports).then((instance) => {
              if (run === page.runs) receive(instance, wasm);
            }).catch(fail);
            return {};
          },
          onAbort: (what) => {
            if (run === page.runs) page.failed('Drovane stopped because of an error.', String(what), true);
          },
          preRun: [(m) => {
            page.module = m;
            if (files) {
              m.FS.mkdir(REPLAY_DIR);
              for (const [path, data] of files) m.FS.writeFile(path, data);
            }
            if (TRACE) m.ENV.DROVANE_TRACE = '1';
          }],
        }).catch(() => {}); // an abort, said by onAbort
      }).catch(fail);
    }

    // The loading indicator: the module's bytes so far.
    loaded(got, total) {
      const bar = document.getElementById('progress');
      const text = document.getElementById('loading-text');
      const kb = (n) => Math.round(n / 1024);
      if (total && got <= total) {
        bar.value = got / total;
        text.textContent = `Loading Drovane… ${kb(got)} of ${kb(total)} KB`;
      } else {
        text.textContent = `Loading Drovane… ${kb(got)} KB`;
      }
    }

    // The page cannot run the program, or the program failed: it says so,
    // and offers a reload where one may help.
    failed(what, why, reload) {
      this.running = false;
      this.pendingStart = null;
      this.loading.hidden = true;
      for (const w of this.windows.values()) if (w.frame) w.frame.remove();
      this.windows.clear();
      document.getElementById('ended-what').textContent = what;
      document.getElementById('ended-why').textContent = why;
      const again = document.getElementById('again');
      again.textContent = 'Reload';
      again.hidden = !reload;
      this.afterEnd = () => location.reload();
      document.getElementById('ended').hidden = false;
      if (reload) again.focus();
    }

    // The program's standard error: its messages, shown when it ends; with
    // ?trace in the address, the layer's trace, of which the main timer's
    // firings are timed for the page's figures.
    printErr(text) {
      if (text.startsWith('drovane-trace ')) {
        if (text.startsWith('drovane-trace timer 0 ') && this.tickTimes.length < 100000) {
          this.tickTimes.push(performance.now());
        }
        return;
      }
      // The recording's own name where the program names the file it
      // replays.
      if (this.replayName) text = text.split(REPLAY_PATH).join(this.replayName);
      this.errors.push(text);
      console.warn(text);
    }

    play() {
      this.replayText = null;
      this.replayName = '';
      this.start(['--record', '/session.run']);
    }

    // Plays a recording (its bytes, and the file's name for the messages;
    // `more`, more arguments: --game K); a program running ends first.
    replay(text, name, more) {
      this.whenEnded(() => {
        this.replayText = text;
        this.replayName = name || 'recording';
        this.start(['--replay', REPLAY_PATH, ...(more || [])], [[REPLAY_PATH, text]]);
      });
    }

    // Runs `then` once no program runs: at once, or when the one running
    // has ended (it is asked to quit).
    whenEnded(then) {
      if (!this.running) {
        then();
        return;
      }
      this.pendingStart = then;
      this.post(event(KIND.quit, {}));
    }

    ended() {
      this.running = false;
      if (this.replayText === null) {
        const seed = /^seed (\d+)$/m.exec(this.recording());
        if (seed) this.lastSeed = Number(seed[1]);
      }
      for (const w of this.windows.values()) if (w.frame) w.frame.remove();
      this.windows.clear();
      if (this.pendingStart !== null) {
        const then = this.pendingStart;
        this.pendingStart = null;
        setTimeout(then, 0);
        return;
      }
      const box = document.getElementById('ended');
      document.getElementById('ended-what').textContent = 'Drovane has ended.';
      document.getElementById('ended-why').textContent = this.errors.join('\n');
      const again = document.getElementById('again');
      again.textContent = 'Start again';
      again.hidden = false;
      this.afterEnd = () => this.play();
      box.hidden = false;
      again.focus();
    }

    // The session so far as recording text (the replayed script while a
    // recording plays).
    recording() {
      if (this.replayText !== null) return this.replayText;
      const m = this.module;
      if (!m) return '';
      const ptr = m._drovane_recording();
      return ptr ? m.UTF8ToString(ptr) : '';
    }

    // --- Windows.

    createWindow(title, lw, lh, owner) {
      const id = this.nextId++;
      const w = { id, lw, lh, owner, canvas: null, frame: null, image: null, shown: false };
      if (owner === 0) {
        if (this.windows.size > 0) return 0;
        w.canvas = this.canvas;
        document.title = title;
      } else {
        w.frame = document.createElement('div');
        w.frame.className = 'dialog';
        w.frame.hidden = true;
        const bar = document.createElement('div');
        bar.className = 'caption';
        const icon = document.createElement('img');
        icon.className = 'caption-icon';
        icon.alt = '';
        const name = document.createElement('span');
        name.textContent = title;
        const close = document.createElement('button');
        close.className = 'caption-close';
        close.textContent = '\u00d7';
        close.title = 'Close';
        close.addEventListener('click', () => this.post(event(KIND.window, { window: id, change: CHANGE.close })));
        bar.append(icon, name, close);
        w.canvas = document.createElement('canvas');
        w.frame.append(bar, w.canvas);
        this.stage.append(w.frame);
        const ownerWindow = this.windows.get(owner);
        if (ownerWindow && ownerWindow.iconUrl) icon.src = ownerWindow.iconUrl;
        w.icon = icon;
      }
      // The picture at 1x (what the layer presents; `picture` on the canvas
      // for tests and embedding pages), and the canvas it is shown on, also
      // at 1x: the browser enlarges it k times, a whole number, without
      // smoothing (fit()), so each picture pixel is a sharp k x k block of
      // device pixels, and a frame costs the page's thread the copy of one
      // small picture whatever the scale.
      w.picture = document.createElement('canvas');
      w.picture.width = lw;
      w.picture.height = lh;
      w.canvas.picture = w.picture;
      w.source = w.picture.getContext('2d', { alpha: false, willReadFrequently: true });
      w.canvas.width = lw;
      w.canvas.height = lh;
      w.context = w.canvas.getContext('2d', { alpha: false });
      w.image = w.source.createImageData(lw, lh);
      w.pixels = new Uint32Array(w.image.data.buffer);
      this.listenCanvas(w);
      this.windows.set(id, w);
      this.fit();
      return id;
    }

    destroyWindow(id) {
      const w = this.windows.get(id);
      if (!w) return;
      if (w.frame) w.frame.remove();
      w.canvas.onpointerdown = w.canvas.onpointerup = w.canvas.onpointermove = null;
      this.windows.delete(id);
    }

    setIcon(id, rgba, width, height) {
      const w = this.windows.get(id);
      if (!w) return;
      const c = document.createElement('canvas');
      c.width = width;
      c.height = height;
      c.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer), width, height), 0, 0);
      w.iconUrl = c.toDataURL('image/png');
      if (w.icon) w.icon.src = w.iconUrl;
      if (w.owner === 0) {
        let link = document.querySelector('link[rel="icon"]');
        if (!link) {
          link = document.createElement('link');
          link.rel = 'icon';
          document.head.append(link);
        }
        link.href = w.iconUrl;
      }
    }

    setTitle(id, title) {
      const w = this.windows.get(id);
      if (!w) return;
      if (w.owner === 0) document.title = title;
      else w.frame.querySelector('.caption span').textContent = title;
    }

    showWindow(id) {
      const w = this.windows.get(id);
      if (!w) return;
      w.shown = true;
      if (w.frame) w.frame.hidden = false;
      this.fit();
    }

    hidden() { return document.visibilityState === 'hidden'; }

    // Keys go to the innermost dialog, else to the main window.
    focusedWindow() {
      let top = 0;
      for (const w of this.windows.values()) if (w.shown || w.owner === 0) top = w.id;
      return top;
    }

    focus() {}

    present(id, heap, offset, stride) {
      const w = this.windows.get(id);
      if (!w) return;
      const t0 = performance.now();
      const { lw, lh, pixels } = w;
      // 0x00BBGGRR in memory is R, G, B, 0: the canvas's RGBA with the
      // alpha made opaque.
      for (let y = 0; y < lh; ++y) {
        const src = offset + y * stride;
        const dst = y * lw;
        for (let x = 0; x < lw; ++x) pixels[dst + x] = heap[src + x] | 0xff000000;
      }
      w.source.putImageData(w.image, 0, 0);
      this.show(w);
      const t1 = performance.now();
      if (w.owner === 0) {
        if (!this.firstFrameAt) {
          this.firstFrameAt = t1;
          this.loading.hidden = true;
        }
        if (this.presentTimes.length < 100000) {
          this.presentTimes.push(t1);
          this.presentCosts.push(t1 - t0);
        }
      }
    }

    // Draws the window's picture on its canvas.
    show(w) {
      w.context.drawImage(w.picture, 0, 0);
    }

    place() { this.fit(); }

    screenSize() {
      const r = window.devicePixelRatio || 1;
      return [Math.round(screen.width * r), Math.round(screen.height * r)];
    }

    // --- Scale and fullscreen.

    loadScale() {
      try {
        const v = parseInt(localStorage.getItem(SCALE_KEY) || '0', 10);
        return v >= 1 && v <= 64 ? v : 0;
      } catch (e) {
        return 0;
      }
    }

    // The largest whole scale at which the picture fits the stage, counted
    // in device pixels.
    fitScale() {
      const r = window.devicePixelRatio || 1;
      const rect = this.stage.getBoundingClientRect();
      const k = Math.floor(Math.min((rect.width * r) / LW, (rect.height * r) / LH));
      return Math.max(1, k);
    }

    scaleAfterKey(key) {
      const fit = this.fitScale();
      let k = this.k;
      if (key === DISPLAY.scaleUp) k = Math.min(fit, k + 1);
      else if (key === DISPLAY.scaleDown) k = Math.max(1, k - 1);
      else if (key === DISPLAY.scaleReset) k = fit;
      return k === this.k && key !== DISPLAY.scaleReset ? 0 : k;
    }

    chooseScale(k) {
      this.chosen = k;
      try {
        if (k) localStorage.setItem(SCALE_KEY, String(k));
        else localStorage.removeItem(SCALE_KEY);
      } catch (e) {
        // storage refused (a private window): the choice lasts this visit
      }
    }

    rescale() { this.fit(); }

    // Every window at the scale chosen (or the largest that fits the whole
    // viewport), its canvas sized and placed in whole device pixels, so that
    // each game pixel is a sharp k x k block; the page's controls go where
    // the game leaves room (arrange()).
    fit() {
      const r = window.devicePixelRatio || 1;
      const fit = this.fitScale();
      this.k = this.chosen ? Math.min(this.chosen, fit) : fit;
      const k = this.k;
      const rect = this.stage.getBoundingClientRect();
      this.fitted = { width: rect.width, height: rect.height, ratio: r };
      const area = this.arrange(rect.width, rect.height, (LW * k) / r, (LH * k) / r);
      // A canvas's corner is a whole multiple of the step, in CSS pixels: a
      // whole number of both kinds of pixel.  Its size is its device pixels
      // (k times its own) laid out as CSS pixels, a whole number that no
      // browser rounds, and shown 1 / r as large: a canvas of a fractional
      // CSS size (327 k / r) would be drawn rounded to whole CSS pixels, a
      // device pixel or more larger, its blocks resampled.  The picture is
      // centred to the step at or before the middle.
      const step = cssStep(r);
      const unit = step * r;
      const atStep = (dev) => Math.max(0, Math.floor(dev / unit + 1e-6)) * step;
      const mainX = atStep((area.x + area.w / 2) * r - (LW * k) / 2);
      const mainY = atStep((area.y + area.h / 2) * r - (LH * k) / 2);
      const captionH = Math.max(1, Math.round(24 / step)) * step;
      for (const w of this.windows.values()) {
        const dw = w.lw * k;
        const dh = w.lh * k;
        w.canvas.style.width = `${dw}px`;
        w.canvas.style.height = `${dh}px`;
        w.canvas.style.transform = r === 1 ? '' : `scale(${1 / r})`;
        if (w.owner === 0) {
          w.canvas.style.left = `${mainX}px`;
          w.canvas.style.top = `${mainY}px`;
          continue;
        }
        // A dialog's frame, its caption bar included, centred over the game.
        const x = atStep(mainX * r + (LW * k - w.lw * k) / 2);
        const y = atStep(mainY * r + (LH * k - w.lh * k - captionH * r) / 2);
        w.frame.style.left = `${x}px`;
        w.frame.style.top = `${y}px`;
        w.frame.style.width = `${(w.lw * k) / r}px`;
        w.frame.style.height = `${captionH + dh / r}px`;
        w.frame.firstChild.style.height = `${captionH}px`;
        w.frame.firstChild.style.lineHeight = `${captionH}px`;
      }
      document.documentElement.dataset.scale = String(k);
    }

    // The touch controls and the bar around a game of gw x gh CSS pixels in
    // a vw x vh viewport, in the room the game's scale leaves them: the touch
    // controls beside the game or below it (over its corners only where
    // neither has room for the smallest D-pad), the bar below the game, in
    // a column beside it, or folded behind a button in a corner.  Returns
    // the area the game is centred in.
    arrange(vw, vh, gw, gh) {
      const M = 8; // the margin around each control
      const root = document.documentElement;
      const area = { x: 0, y: 0, w: vw, h: vh };
      const taken = []; // the touch controls' boxes, which the corner button avoids
      const place = (el, x, y) => {
        el.style.left = `${x}px`;
        el.style.top = `${y}px`;
      };
      let touch = '';
      let pad = 0;
      let key = 0;
      if (this.touchUi) {
        const col = (vw - gw) / 2;
        let side = Math.min(PAD_MAX, col - 2 * M, vh - 2 * M);
        if (side < PAD_MIN) side = Math.min(col - M, vh - 2 * M); // narrower margins
        const below = Math.min(PAD_MAX, vh - gh - 2 * M, vw - 3 * M - KEY_MAX - 16 - MENU);
        if (below >= PAD_MIN && below >= side) touch = 'below';
        else if (side >= PAD_MIN) touch = 'side';
        else touch = 'over';
        pad = Math.floor(touch === 'below' ? below : touch === 'side' ? side : PAD_MIN);
        key = pad >= 140 ? KEY_MAX : KEY_MIN;
        if (touch === 'side') key = Math.min(key, Math.floor((vw - gw) / 2 - 2 * M));
        root.style.setProperty('--pad', `${pad}px`);
        root.style.setProperty('--key', `${key}px`);
        if (touch === 'below') area.h -= pad + 2 * M;
      }
      root.dataset.touch = touch;

      // The bar: below everything where it fits across the page, else in a
      // column at the right, else folded.
      const bar = document.getElementById('bar');
      const more = document.getElementById('more');
      bar.style.left = bar.style.top = bar.style.width = bar.style.maxWidth = bar.style.maxHeight = '';
      bar.style.right = bar.style.bottom = '';
      root.dataset.bar = 'below';
      let barAt = 'folded';
      const hBelow = bar.offsetHeight;
      if (area.h - gh >= hBelow) {
        barAt = 'below';
        area.h -= hBelow;
      } else if (!this.touchUi) {
        const wSide = Math.min(BAR_SIDE_MAX, vw - gw - 3 * M);
        if (wSide >= BAR_SIDE_MIN) {
          root.dataset.bar = 'side';
          bar.style.width = `${wSide}px`;
          const hSide = bar.offsetHeight;
          if (hSide <= vh - 2 * M) {
            barAt = 'side';
            place(bar, vw - wSide - M, vh - hSide - M);
            area.w -= wSide + 2 * M;
          }
        }
      }

      // The touch controls in the room left.
      const dpad = document.getElementById('dpad');
      const keys = document.getElementById('keys');
      if (touch) {
        const kw = touch === 'side' ? key : key + 16 + MENU;
        const kh = touch === 'side' ? key + 16 + MENU : key;
        let p;
        let q;
        if (touch === 'below') {
          const y = area.h + M;
          p = [M, y];
          q = [vw - M - kw, y + (pad - kh) / 2];
        } else if (touch === 'side') {
          const col = (vw - gw) / 2;
          p = [(col - pad) / 2, (vh - pad) / 2];
          q = [vw - col + (col - kw) / 2, (vh - kh) / 2];
        } else {
          p = [M, vh - pad - M];
          q = [vw - M - kw, vh - kh - M];
        }
        place(dpad, p[0], p[1]);
        place(keys, q[0], q[1]);
        taken.push([p[0], p[1], pad, pad], [q[0], q[1], kw, kh]);
      }

      // Folded: the button in the first corner where it covers neither the
      // game nor a touch control, narrowed to a thin border where it must be
      // (over the game's corner only where the game leaves no border at all).
      more.hidden = barAt !== 'folded';
      if (barAt === 'folded') {
        const S = 40;
        const game = [area.x + (area.w - gw) / 2, area.y + (area.h - gh) / 2, gw, gh];
        const apart = (a, b) => a[0] + a[2] <= b[0] || b[0] + b[2] <= a[0] ||
          a[1] + a[3] <= b[1] || b[1] + b[3] <= a[1];
        const sideBorder = Math.floor(Math.min(game[0], vw - game[0] - gw) - 4);
        const endBorder = Math.floor(Math.min(game[1], vh - game[1] - gh) - 4);
        const sizes = [[S, S, M]];
        if (sideBorder >= 16 && sideBorder < S) sizes.push([sideBorder, S, 2]);
        if (endBorder >= 16 && endBorder < S) sizes.push([S, endBorder, 2]);
        let spot = null;
        for (const [bw, bh, m] of sizes) {
          for (const [x, y] of [[vw - bw - m, vh - bh - m], [vw - bw - m, m], [m, vh - bh - m], [m, m]]) {
            if (!spot && [game, ...taken].every((b) => apart([x - 1, y - 1, bw + 2, bh + 2], b))) {
              spot = [x, y, bw, bh];
            }
          }
        }
        const [cx, cy, cw, ch] = spot || [vw - S - M, vh - S - M, S, S];
        place(more, cx, cy);
        more.style.width = `${cw}px`;
        more.style.height = `${ch}px`;
        if (this.barOpen) {
          root.dataset.bar = 'open';
          bar.style.left = bar.style.top = '';
          bar.style.width = '';
          bar.style.maxWidth = `${Math.min(320, vw - 2 * M)}px`;
          bar.style.maxHeight = `${vh - ch - 3 * M}px`;
          if (cx > vw / 2) bar.style.right = `${M}px`;
          else bar.style.left = `${M}px`;
          if (cy > vh / 2) bar.style.bottom = `${vh - cy + M}px`;
          else bar.style.top = `${cy + ch + M}px`;
        } else {
          root.dataset.bar = 'folded';
        }
        more.setAttribute('aria-expanded', String(this.barOpen));
      } else {
        root.dataset.bar = barAt;
        this.barOpen = false;
      }
      return area;
    }

    // The folded bar opened from its button, or closed.
    openBar(open) {
      this.barOpen = open;
      this.fit();
    }

    // The touch controls shown (a touch) or put away (a key or a
    // controller), where that changes them.
    setTouchUi(on) {
      if (on === this.touchUi) return;
      this.touchUi = on;
      document.documentElement.classList.toggle('touch-ui', on);
      this.fit();
    }

    isFullscreen() { return !!document.fullscreenElement; }

    setFullscreen(on) {
      if (on && !document.fullscreenElement) {
        const p = document.documentElement.requestFullscreen?.();
        if (p) p.catch(() => {});
      } else if (!on && document.fullscreenElement) {
        document.exitFullscreen().catch(() => {});
      }
    }

    // --- Input state and events.

    keyHeld(vk) {
      if (![VK.return, VK.escape, VK.space, ...ARROWS, VK.shift, VK.control, VK.alt].includes(vk)) return -1;
      for (const [held] of this.keys.values()) if (held === vk) return 1;
      return 0;
    }

    padHolds(vk) {
      const i = ARROWS.indexOf(vk);
      if (i < 0) return false;
      if (this.touchHeld[i]) return true;
      for (const p of this.pads.values()) if (p.held(i)) return true;
      return false;
    }

    releaseHeld() {
      this.keys.clear();
      for (const p of this.pads.values()) {
        p.dpad.fill(false);
        p.stick.fill(false);
      }
    }

    post(e) {
      this.queue.push(e);
      if (this.wake) {
        const wake = this.wake;
        this.wake = null;
        clearTimeout(this.wakeTimer);
        wake();
      }
    }

    nextEvent() { return this.queue.shift() || null; }

    wait(ms) {
      if (this.queue.length) return Promise.resolve();
      return new Promise((resolve) => {
        this.wake = resolve;
        if (ms >= 0) {
          this.wakeTimer = setTimeout(() => {
            if (this.wake === resolve) this.wake = null;
            resolve();
          }, ms);
        }
      });
    }

    padKey(vk, down, closesOnly) {
      this.post(event(KIND.padKey, { vk, down, closesOnly }));
    }

    // The arrows a controller or the touch D-pad holds changed: their key
    // presses and releases go to the window that takes input.
    arrowsChanged(before) {
      for (let i = 0; i < 4; ++i) {
        const now = this.padHolds(ARROWS[i]);
        if (now !== before[i]) this.padKey(ARROWS[i], now, false);
      }
    }

    arrowsNow() { return ARROWS.map((vk) => this.padHolds(vk)); }

    listen() {
      window.addEventListener('keydown', (e) => {
        this.setTouchUi(false);
        this.onKey(e);
      });
      // A touch anywhere shows the touch controls (a touch screen beside a
      // keyboard and a mouse, as on a laptop); a key or a controller puts
      // them away again.
      window.addEventListener('pointerdown', (e) => {
        if (e.pointerType === 'touch') this.setTouchUi(true);
      }, true);
      window.addEventListener('keyup', (e) => this.onKey(e));
      window.addEventListener('blur', () => {
        if (this.running) this.post(event(KIND.window, { window: this.focusedWindow(), change: CHANGE.focusLost }));
      });
      document.addEventListener('visibilitychange', () => {
        if (!this.running) return;
        const change = this.hidden() ? CHANGE.minimised : CHANGE.restored;
        this.post(event(KIND.window, { window: 1, change }));
      });
      window.addEventListener('resize', () => this.fit());
      document.addEventListener('fullscreenchange', () => this.fit());
      // A device that turns its primary pointer coarse or fine (a tablet's
      // keyboard folded away, or back) shows or hides the touch controls.
      if (window.matchMedia) {
        matchMedia('(pointer: coarse)').addEventListener('change', (e) => this.setTouchUi(e.matches));
      }
      this.listenTouch();
      // A change of the device pixel ratio alone (the window moved to
      // another screen, the browser's zoom) is seen here: not every browser
      // says so with an event.
      setInterval(() => {
        this.pollPads();
        if ((window.devicePixelRatio || 1) !== this.fitted.ratio) this.fit();
      }, 16);
    }

    onKey(e) {
      if (!this.running) return;
      const down = e.type === 'keydown';
      // The display keys, and the release of each, reach no window.
      const dk = displayKey(e);
      if (dk) {
        e.preventDefault();
        this.displayCodes.add(e.code);
        this.post(event(KIND.displayKey, { displayKey: dk, repeat: e.repeat }));
        return;
      }
      if (!down && this.displayCodes.delete(e.code)) return;
      const vk = virtualKey(e);
      if (!vk) return;
      if (down) this.keys.set(e.code, [vk]);
      else this.keys.delete(e.code);
      // The browser keeps its own keys (F5, F11, Ctrl+W, ...): only the
      // game's plain keys are kept from it (the arrows and Space scroll, and
      // Enter and Space, pressed and released, would press a page button
      // that has the focus).
      if ([VK.return, VK.escape, VK.space, ...ARROWS].includes(vk) && !e.ctrlKey && !e.metaKey) e.preventDefault();
      if (e.code.startsWith('Numpad') && ARROWS.includes(vk)) return;
      this.post(event(KIND.key, { window: this.focusedWindow(), vk, down, alt: e.altKey, repeat: e.repeat }));
    }

    listenCanvas(w) {
      // The picture's pixel under the pointer (null off the canvas's edge).
      const at = (e) => {
        const r = w.canvas.getBoundingClientRect();
        const x = Math.floor(((e.clientX - r.left) * w.lw) / r.width);
        const y = Math.floor(((e.clientY - r.top) * w.lh) / r.height);
        return x >= 0 && y >= 0 && x < w.lw && y < w.lh ? { x, y } : null;
      };
      const button = (e, down) => {
        if (e.button !== 0 && e.button !== 2) return;
        const p = at(e);
        if (!p) return;
        e.preventDefault();
        this.post(event(KIND.mouseButton, { window: w.id, right: e.button === 2, down, x: p.x, y: p.y }));
      };
      w.canvas.onpointerdown = (e) => button(e, true);
      w.canvas.onpointerup = (e) => button(e, false);
      w.canvas.onpointermove = (e) => {
        const p = at(e);
        if (p) this.post(event(KIND.mouseMotion, { window: w.id, x: p.x, y: p.y }));
      };
      w.canvas.oncontextmenu = (e) => e.preventDefault();
    }

    // The touch controls: the D-pad holds the arrows while touched (each
    // finger its direction, eight of them, so a diagonal or two fingers hold
    // two), Enter presses Enter, the menu button opens the system menu.
    listenTouch() {
      const pad = document.getElementById('dpad');
      const fingers = new Map();
      const update = () => {
        const before = this.arrowsNow();
        const held = [false, false, false, false];
        const r = pad.getBoundingClientRect();
        for (const f of fingers.values()) {
          const dx = f.x - (r.left + r.width / 2);
          const dy = f.y - (r.top + r.height / 2);
          if (Math.hypot(dx, dy) < r.width * 0.12) continue;
          const sector = Math.round(Math.atan2(dy, dx) / (Math.PI / 4)); // -4 .. 4, 0 right
          const s = (sector + 8) % 8; // 0 right, 2 down, 4 left, 6 up
          if (s === 7 || s === 0 || s === 1) held[2] = true;
          if (s === 1 || s === 2 || s === 3) held[3] = true;
          if (s === 3 || s === 4 || s === 5) held[0] = true;
          if (s === 5 || s === 6 || s === 7) held[1] = true;
        }
        this.touchHeld = held;
        ['left', 'up', 'right', 'down'].forEach((name, i) =>
          pad.querySelector(`.${name}`).classList.toggle('held', held[i]));
        if (this.running) this.arrowsChanged(before);
      };
      const move = (e) => {
        if (!fingers.has(e.pointerId) && e.type !== 'pointerdown') return;
        e.preventDefault();
        fingers.set(e.pointerId, { x: e.clientX, y: e.clientY });
        if (e.type === 'pointerdown') pad.setPointerCapture?.(e.pointerId);
        update();
      };
      const lift = (e) => {
        if (fingers.delete(e.pointerId)) update();
      };
      pad.addEventListener('pointerdown', move);
      pad.addEventListener('pointermove', move);
      pad.addEventListener('pointerup', lift);
      pad.addEventListener('pointercancel', lift);
      pad.addEventListener('contextmenu', (e) => e.preventDefault());

      const enter = document.getElementById('enter');
      enter.addEventListener('pointerdown', (e) => {
        e.preventDefault();
        if (this.running) this.padKey(VK.return, true, false);
      });
      const enterUp = () => { if (this.running) this.padKey(VK.return, false, false); };
      enter.addEventListener('pointerup', enterUp);
      enter.addEventListener('pointercancel', enterUp);
      enter.addEventListener('contextmenu', (e) => e.preventDefault());
      document.getElementById('menu').addEventListener('click', () => {
        if (!this.running) return;
        // Alt+Space: the system menu of the window that takes input.
        const window = this.focusedWindow();
        this.post(event(KIND.key, { window, vk: VK.space, down: true, alt: true }));
        this.post(event(KIND.key, { window, vk: VK.space, down: false, alt: true }));
      });
    }

    // Controllers of the standard mapping, read every 16 ms: the D-pad and
    // the left stick hold the arrows, A and Start are Enter, Back is Esc, B
    // is Esc where Esc closes something (a menu, a dialog).
    pollPads() {
      if (!navigator.getGamepads) return;
      const seen = new Set();
      const before = this.arrowsNow();
      for (const gp of navigator.getGamepads()) {
        if (!gp || !gp.connected || gp.mapping !== 'standard') continue;
        seen.add(gp.index);
        let p = this.pads.get(gp.index);
        if (!p) {
          p = new PadState();
          this.pads.set(gp.index, p);
        }
        const pressed = (i) => !!(gp.buttons[i] && gp.buttons[i].pressed);
        p.dpad = [pressed(14), pressed(12), pressed(15), pressed(13)];
        p.setStick(0, 2, gp.axes[0] || 0);
        p.setStick(1, 3, gp.axes[1] || 0);
        if (gp.buttons.some((b) => b && b.pressed) || gp.axes.some((a) => Math.abs(a) >= 0.5)) {
          this.setTouchUi(false);
        }
        for (const [i, vk, closesOnly] of [[0, VK.return, false], [9, VK.return, false],
          [8, VK.escape, false], [1, VK.escape, true]]) {
          const now = pressed(i);
          if (now !== !!p.buttons[i] && this.running) this.padKey(vk, now, closesOnly);
          p.buttons[i] = now;
        }
      }
      for (const index of [...this.pads.keys()]) if (!seen.has(index)) this.pads.delete(index);
      if (this.running) this.arrowsChanged(before);
    }

    // Timings for the page's figures, in ms: the first frame after
    // navigation, the main window's frames and what presenting each cost,
    // and (with ?trace) the main timer's firings.
    stats() {
      return {
        firstFrame: this.firstFrameAt,
        presents: this.presentTimes.slice(),
        presentCosts: this.presentCosts.slice(),
        ticks: this.tickTimes.slice(),
        scale: this.k,
      };
    }
  }

  const page = new Page();

  function download() {
    const text = page.recording();
    const blob = new Blob([text], { type: 'text/plain' });
    const a = document.createElement('a');
    const d = new Date();
    const two = (n) => String(n).padStart(2, '0');
    a.download = `drovane-${d.getFullYear()}${two(d.getMonth() + 1)}${two(d.getDate())}-` +
      `${two(d.getHours())}${two(d.getMinutes())}${two(d.getSeconds())}.run`;
    a.href = URL.createObjectURL(blob);
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  }

  function openFile(file) {
    if (!file) return;
    file.arrayBuffer().then((buffer) => page.replay(new Uint8Array(buffer), file.name));
  }

  document.getElementById('again').addEventListener('click', () => page.afterEnd());
  document.getElementById('save').addEventListener('click', download);
  document.getElementById('fullscreen').addEventListener('click', () => page.setFullscreen(!page.isFullscreen()));
  const chooser = document.getElementById('file');
  document.getElementById('open').addEventListener('click', () => chooser.click());
  // The folded bar: its button opens it; a button in it, or a press
  // anywhere else, closes it again.
  const bar = document.getElementById('bar');
  const more = document.getElementById('more');
  more.addEventListener('click', () => page.openBar(!page.barOpen));
  bar.addEventListener('click', (e) => {
    if (page.barOpen && e.target.closest('button')) page.openBar(false);
  });
  document.addEventListener('pointerdown', (e) => {
    if (page.barOpen && !bar.contains(e.target) && !more.contains(e.target)) page.openBar(false);
  });
  chooser.addEventListener('change', () => {
    openFile(chooser.files[0]);
    chooser.value = '';
  });
  document.addEventListener('dragover', (e) => e.preventDefault());
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    openFile(e.dataTransfer && e.dataTransfer.files[0]);
  });

  // For tests and for pages that embed the game.
  window.drovane = {
    recording: () => {
      const r = page.recording();
      return typeof r === 'string' ? r : new TextDecoder().decode(r);
    },
    replay: (text, name, more) =>
      page.replay(typeof text === 'string' ? new TextEncoder().encode(text) : text, name, more),
    restart: () => page.play(),
    running: () => page.running,
    stats: () => page.stats(),
    scale: () => page.k,
    // The viewport the page last fitted the game to (CSS pixels, device
    // pixels a CSS pixel), and where it put its controls.
    layout: () => ({ ...page.fitted, scale: page.k, bar: document.documentElement.dataset.bar,
      touch: document.documentElement.dataset.touch }),
  };

  // Refits when the bar's own size changes (a button added to it).
  if (typeof ResizeObserver === 'function') {
    let seen = '';
    new ResizeObserver(() => {
      const now = `${bar.offsetWidth}x${bar.offsetHeight}`;
      if (now !== seen) {
        seen = now;
        page.fit();
      }
    }).observe(bar);
  }

  // The kept runs, shared links and the records (runs.js) may start
  // something else first: a link's run.
  if (!(window.DrovaneRuns && window.DrovaneRuns.attach(page))) page.play();
})();
