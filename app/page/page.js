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
      this.errors = [];
      this.k = 1;
      this.presentTimes = [];
      this.presentCosts = [];
      this.tickTimes = [];
      this.firstFrameAt = 0;
      this.chosen = this.loadScale();
      this.lastSeed = 0;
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
      const page = this;
      // The page's other scripts (runs.js, offline.js) may wrap each start.
      const create = (window.drovaneStartHooks || []).reduce((f, hook) => hook(f), createDrovane);
      create({
        page,
        canvas: this.canvas,
        thisProgram: 'drovane',
        arguments: args,
        print: (text) => console.log(text),
        printErr: (text) => page.printErr(text),
        preRun: [(m) => {
          page.module = m;
          for (const [path, data] of files || []) m.FS.writeFile(path, data);
          if (TRACE) m.ENV.DROVANE_TRACE = '1';
        }],
      });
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
      this.errors.push(text);
      console.warn(text);
    }

    play() {
      this.replayText = null;
      this.start(['--record', '/session.run']);
    }

    // Plays a recording (its bytes, and the file's name for the messages;
    // `more`, more arguments: --game K); a program running ends first.
    replay(text, name, more) {
      // The file's own name, where it is a plain one, names it in messages.
      const plain = (name || '').replace(/[^A-Za-z0-9._-]/g, '_');
      const path = `/${/^\.*$/.test(plain) ? 'recording.run' : plain}`;
      this.afterEnd(() => {
        this.replayText = text;
        this.start(['--replay', path, ...(more || [])], [[path, text]]);
      });
    }

    // Runs `then` once no program runs: at once, or when the one running
    // has ended (it is asked to quit).
    afterEnd(then) {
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
      const why = document.getElementById('ended-why');
      why.textContent = this.errors.join('\n');
      box.hidden = false;
      document.getElementById('again').focus();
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
      // for tests and embedding pages), and the canvas it is shown on, whose
      // own pixels are the screen's: each picture pixel is drawn as a k x k
      // block of them, so no browser scaling blurs or rounds it.
      w.picture = document.createElement('canvas');
      w.picture.width = lw;
      w.picture.height = lh;
      w.canvas.picture = w.picture;
      w.source = w.picture.getContext('2d', { alpha: false, willReadFrequently: true });
      w.context = w.canvas.getContext('2d', { alpha: false });
      w.image = w.source.createImageData(lw, lh);
      w.pixels = new Uint32Array(w.image.data.buffer);
      w.k = 0;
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
        if (!this.firstFrameAt) this.firstFrameAt = t1;
        if (this.presentTimes.length < 100000) {
          this.presentTimes.push(t1);
          this.presentCosts.push(t1 - t0);
        }
      }
    }

    // Draws the window's picture on its canvas at the scale in force.
    show(w) {
      w.context.imageSmoothingEnabled = false;
      w.context.drawImage(w.picture, 0, 0, w.lw * w.k, w.lh * w.k);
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

    // Every window at the scale chosen (or the largest that fits), its
    // canvas sized and placed in whole device pixels of the viewport, so
    // that each game pixel is a sharp k x k block.
    fit() {
      const r = window.devicePixelRatio || 1;
      const fit = this.fitScale();
      this.k = this.chosen ? Math.min(this.chosen, fit) : fit;
      const k = this.k;
      const rect = this.stage.getBoundingClientRect();
      const sx = Math.ceil(rect.left * r);
      const sy = Math.ceil(rect.top * r);
      const sw = Math.floor(rect.right * r) - sx;
      const sh = Math.floor(rect.bottom * r) - sy;
      // The browser places a canvas at whole CSS pixels: its corner must be
      // a whole number of both kinds of pixel, the nearest such at or before
      // the centred one (at 1.5 device pixels a CSS pixel, every second).
      const whole = (dev) => {
        for (let c = Math.floor(dev / r); c >= 0 && c > dev / r - 20; --c) {
          if (Math.abs(c * r - Math.round(c * r)) < 1e-6) return Math.round(c * r);
        }
        return Math.floor(dev);
      };
      const mainX = whole(sx + Math.max(0, Math.floor((sw - LW * k) / 2)));
      const mainY = whole(sy + Math.max(0, Math.floor((sh - LH * k) / 2)));
      const css = (px) => `${px / r}px`;
      const barH = Math.round(24 * r);
      for (const w of this.windows.values()) {
        const cw = w.lw * k;
        const ch = w.lh * k;
        if (w.k !== k) {
          // The canvas's own pixels are device pixels (resizing clears it).
          w.k = k;
          w.canvas.width = cw;
          w.canvas.height = ch;
          this.show(w);
        }
        w.canvas.style.width = css(cw);
        w.canvas.style.height = css(ch);
        if (w.owner === 0) {
          w.canvas.style.left = css(mainX);
          w.canvas.style.top = css(mainY);
          continue;
        }
        // A dialog's frame, its caption bar included, centred over the game.
        const x = whole(mainX + Math.floor((LW * k - cw) / 2));
        const y = whole(Math.max(0, mainY + Math.floor((LH * k - ch - barH) / 2)));
        w.frame.style.left = css(x);
        w.frame.style.top = css(y);
        w.frame.style.width = css(cw);
        w.frame.firstChild.style.height = css(barH);
        w.frame.firstChild.style.lineHeight = css(barH);
      }
      document.documentElement.dataset.scale = String(k);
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
      window.addEventListener('keydown', (e) => this.onKey(e));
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
      if (window.matchMedia) {
        this.dprQuery = () => {
          const q = matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`);
          q.addEventListener('change', () => { this.fit(); this.dprQuery(); }, { once: true });
        };
        this.dprQuery();
      }
      this.listenTouch();
      setInterval(() => this.pollPads(), 16);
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
      const at = (e) => {
        const r = w.canvas.getBoundingClientRect();
        return {
          x: Math.floor(((e.clientX - r.left) * w.lw) / r.width),
          y: Math.floor(((e.clientY - r.top) * w.lh) / r.height),
        };
      };
      const button = (e, down) => {
        if (e.button !== 0 && e.button !== 2) return;
        e.preventDefault();
        const p = at(e);
        this.post(event(KIND.mouseButton, { window: w.id, right: e.button === 2, down, x: p.x, y: p.y }));
      };
      w.canvas.onpointerdown = (e) => button(e, true);
      w.canvas.onpointerup = (e) => button(e, false);
      w.canvas.onpointermove = (e) => {
        const p = at(e);
        this.post(event(KIND.mouseMotion, { window: w.id, x: p.x, y: p.y }));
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

  document.getElementById('again').addEventListener('click', () => page.play());
  document.getElementById('save').addEventListener('click', download);
  document.getElementById('fullscreen').addEventListener('click', () => page.setFullscreen(!page.isFullscreen()));
  const chooser = document.getElementById('file');
  document.getElementById('open').addEventListener('click', () => chooser.click());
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
  };

  // The kept runs, shared links and the records (runs.js) may start
  // something else first: a link's run.
  if (!(window.DrovaneRuns && window.DrovaneRuns.attach(page))) page.play();
})();
