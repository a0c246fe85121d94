// The page's kept runs and records, and its shared links.
//
// Every session the page records is kept in IndexedDB (database `drovane`,
// object store `files`), under the desktop's names and with the desktop's
// texts: `runs/<UTC start>-<seed>[-N].run` holds the recording as far as the
// recorder has written it, whole lines, put again at the end of every game.
// The records are computed from those texts alone (their `# results:`
// comments), as `drovane --records` computes them: the ten best games by
// survival, the ten best by rank, the last ten sessions.  The store holds at
// most 200 sessions and 20 MB; past either, the oldest sessions that hold
// no game of the records and are not among the last ten go.  A value that
// is not a recording as the recorder writes it is set aside under
// `damaged/` (the newest 20 kept), with one message.
//
// The records panel (outside the canvas) lists the entries, each with
// Watch (that game alone, from its start), Save (the recording's file) and
// Share (a link to the page whose fragment holds the run, link.js).  A page
// opened on such a link plays the run as "Open recording" does (the
// program checks it before it plays), then offers to play.
'use strict';

(() => {
  const DB_NAME = 'drovane';
  const STORE = 'files';
  const RUNS = 'runs/';
  const DAMAGED = 'damaged/';
  const MAX_SESSIONS = 200;
  const MAX_BYTES = 20000000;
  const TABLE_SIZE = 10;
  const RECENT = 10;
  const MAX_DAMAGED = 20;
  // The kept files' check (the desktop's, replay/records.cpp): the
  // recorder's form, lines of a replay's length; a session longer than a
  // replay may be keeps its games (watching one checks the file up to it).
  const LINE_BYTES = 4096;
  const MAX_CLOCK_MS = 2 ** 62 / 1e6; // the simulated clock's end

  const encoder = new TextEncoder();
  const decoder = new TextDecoder();
  const bytesOf = (s) => encoder.encode(s).length;

  // --- A kept file's check and its games.

  const RESULTS = new RegExp('^# results: \u751f\u5b58\u65f6\u95f4 (\\d+)\\.(\\d{3}) \u79d2, ' +
    '\u6d3b\u52a8\u65f6\u95f4 (\\d+)\\.(\\d{3}) \u79d2, \u5bfc\u5f39\u6570\u91cf (\\d+) \u679a, ' +
    '\u7edd\u5999\u8eb2\u907f (\\d+)\u6b21, (.+) \\(rank (\\d+) of (\\d+)\\)$');
  const WHOLE = /^(0|[1-9]\d*)$/;
  const SIGNED = /^-?(0|[1-9]\d*)$/;

  // The games of a recording as the recorder writes it (the desktop's
  // check, replay/records.cpp): { games } or { reason }.  A last line
  // without its line end is left out.
  function parseRecording(text) {
    if (typeof text !== 'string') return { reason: 'it is not a text' };
    if (text.includes('\0')) return { reason: 'it holds a NUL byte' };
    if (text && !text.startsWith('# A Drovane session (')) {
      return { reason: 'it does not begin as a recording of the game does' };
    }
    const games = [];
    let seed = 0;
    let clock = 0;
    let seeded = false;
    let initialised = false;
    let number = 0;
    let at = 0;
    const bad = (why) => ({ reason: `line ${number}: ${why}` });
    while (at < text.length) {
      const end = text.indexOf('\n', at);
      if (end < 0) {
        // Cut off: still being written, and a replay leaves it out.
        ++number;
        if (bytesOf(text.slice(at)) > LINE_BYTES) return bad('longer than 4096 bytes');
        break;
      }
      const line = text.slice(at, end);
      at = end + 1;
      ++number;
      if (line.length > LINE_BYTES / 3 && bytesOf(line) > LINE_BYTES) return bad('longer than 4096 bytes');
      if (line.startsWith('# results:')) {
        const r = RESULTS.exec(line);
        if (!r || Number(r[8]) < 1 || Number(r[8]) > 25) return bad('a results comment that cannot be read');
        if (!initialised) return bad('results before init');
        games.push({
          k: games.length + 1,
          survivalMs: Number(r[1]) * 1000 + Number(r[2]),
          activeMs: Number(r[3]) * 1000 + Number(r[4]),
          missiles: Number(r[5]),
          dodges: Number(r[6]),
          rankName: r[7],
          rank: Number(r[8]),
          dateMs: seed * 1000 + clock,
          end: at, // the text of the session up to the end of this game
        });
        continue;
      }
      const hash = line.indexOf('#');
      const words = (hash < 0 ? line : line.slice(0, hash)).split(/[ \t\n\v\f\r]+/).filter((w) => w);
      if (!words.length) continue;
      const [cmd, ...args] = words;
      const n = (w) => (WHOLE.test(w) ? Number(w) : NaN);
      if (cmd === 'seed') {
        if (args.length !== 1 || !(n(args[0]) <= 2 ** 40)) return bad('a bad seed');
        if (initialised) return bad('seed after init');
        seed = n(args[0]);
        seeded = true;
      } else if (cmd === 'arena') {
        if (args.length !== 4 || !args.every((w) => SIGNED.test(w) && Math.abs(Number(w)) <= 1e9)) {
          return bad('a bad arena');
        }
      } else if (cmd === 'init') {
        if (args.length || initialised || !seeded) return bad('init twice, or without a seed');
        initialised = true;
      } else if (cmd === 'at') {
        if (args.length !== 1 || !(n(args[0]) >= clock) || n(args[0]) > MAX_CLOCK_MS) {
          return bad('a clock that goes back or runs past its end');
        }
        clock = n(args[0]);
      } else if (cmd === 'enter' || cmd === 'timer') {
        if (!initialised) return bad(`${cmd} before init`);
        if (cmd === 'enter' ? args.length : args.length !== 1 || !(n(args[0]) <= 0xffffffff)) {
          return bad(`a bad ${cmd}`);
        }
      } else if (cmd === 'keys') {
        if (args.length !== 1 || !/^(-|[LRUD]+)$/.test(args[0])) return bad('a bad key set');
      } else {
        return bad(`'${cmd.slice(0, 40)}' is not what the game records`);
      }
    }
    return { games };
  }

  // --- Names: runs/YYYYMMDDTHHMMSSZ-SEED[-N].run, the start in UTC.

  function sessionName(startSeconds, seed, copy) {
    const d = new Date(startSeconds * 1000);
    const two = (v) => String(v).padStart(2, '0');
    const stamp = `${String(d.getUTCFullYear()).padStart(4, '0')}${two(d.getUTCMonth() + 1)}${two(d.getUTCDate())}` +
      `T${two(d.getUTCHours())}${two(d.getUTCMinutes())}${two(d.getUTCSeconds())}Z`;
    return `${stamp}-${seed}${copy > 1 ? `-${copy}` : ''}.run`;
  }

  function parseName(file) {
    const m = /^(\d{8}T\d{6}Z)-(\d{1,18})(?:-([1-9]\d{0,5}))?\.run$/.exec(file);
    if (!m || (m[3] && Number(m[3]) < 2)) return null;
    return { stamp: m[1], seed: Number(m[2]), copy: m[3] ? Number(m[3]) : 1 };
  }

  function startsBefore(a, b) {
    if (a.stamp !== b.stamp) return a.stamp < b.stamp;
    if (a.copy !== b.copy) return a.copy < b.copy;
    return a.file < b.file;
  }

  // --- The table, as drovane --records computes it.

  function earlier(a, b) {
    if (a.game.dateMs !== b.game.dateMs) return a.game.dateMs < b.game.dateMs;
    if (a.session.file !== b.session.file) return a.session.file < b.session.file;
    return a.game.k < b.game.k;
  }
  const order = (before) => (a, b) => (before(a, b) ? -1 : before(b, a) ? 1 : 0);

  function makeTable(sessions) {
    const all = [];
    for (const s of sessions) for (const g of s.games) all.push({ session: s, game: g });
    const bySurvival = all.slice().sort(order((a, b) => (a.game.survivalMs !== b.game.survivalMs
      ? a.game.survivalMs > b.game.survivalMs : earlier(a, b)))).slice(0, TABLE_SIZE);
    const byRank = all.slice().sort(order((a, b) => {
      if (a.game.rank !== b.game.rank) return a.game.rank > b.game.rank;
      if (a.game.survivalMs !== b.game.survivalMs) return a.game.survivalMs > b.game.survivalMs;
      return earlier(a, b);
    })).slice(0, TABLE_SIZE);
    const recentSessions = sessions.slice().sort(order((a, b) => startsBefore(b, a))).slice(0, RECENT);
    const numbered = [];
    const number = (e) => {
      const seen = numbered.find((x) => x.session === e.session && x.game === e.game);
      if (seen) return seen;
      const n = { ...e, n: numbered.length + 1 };
      numbered.push(n);
      return n;
    };
    const table = { bySurvival: bySurvival.map(number), byRank: byRank.map(number), recentSessions, recent: [] };
    for (const s of recentSessions) for (const g of s.games) table.recent.push(number({ session: s, game: g }));
    table.numbered = numbered;
    return table;
  }

  // The files to remove so that the store is within its bounds: the oldest
  // first, never one with a game of the table, one of the last sessions,
  // or one in `keep` (the session being played).
  function evict(sessions, keep) {
    const table = makeTable(sessions);
    const kept = new Set([...table.bySurvival, ...table.byRank].map((e) => e.session));
    for (const s of table.recentSessions) kept.add(s);
    let bytes = sessions.reduce((sum, s) => sum + s.bytes, 0);
    let count = sessions.length;
    const out = [];
    const candidates = sessions.filter((s) => !kept.has(s) && !keep.includes(s.file))
      .sort(order(startsBefore));
    for (const s of candidates) {
      if (count <= MAX_SESSIONS && bytes <= MAX_BYTES) break;
      out.push(s.file);
      --count;
      bytes -= s.bytes;
    }
    return out;
  }

  const seconds3 = (ms) => `${Math.floor(ms / 1000)}.${String(ms % 1000).padStart(3, '0')}`;
  function localDate(ms) {
    const d = new Date(ms);
    const two = (v) => String(v).padStart(2, '0');
    return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())} ` +
      `${two(d.getHours())}:${two(d.getMinutes())}:${two(d.getSeconds())}`;
  }
  // An entry as `drovane --records --json` prints it.
  const entryJson = (e) => ({
    n: e.n, file: RUNS + e.session.file, game: e.game.k, date: new Date(e.game.dateMs).toISOString(),
    survival: e.game.survivalMs / 1000, active: e.game.activeMs / 1000, missiles: e.game.missiles,
    dodges: e.game.dodges, rank: e.game.rank, rankName: e.game.rankName,
  });

  // --- The store.

  function request(r) {
    return new Promise((resolve, reject) => {
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => reject(r.error);
    });
  }

  class Store {
    constructor() {
      this.db = null;
      this.sessions = new Map(); // file -> { file, stamp, copy, seed, bytes, games }
      this.texts = new Map(); // file -> text
      this.playing = null; // the session being recorded: { file }
      this.chain = Promise.resolve();
      this.note = '';
    }

    async open() {
      if (!window.indexedDB) throw new Error('this browser keeps no data for pages (no IndexedDB)');
      const r = indexedDB.open(DB_NAME, 1);
      r.onupgradeneeded = () => {
        if (!r.result.objectStoreNames.contains(STORE)) r.result.createObjectStore(STORE);
      };
      this.db = await request(r);
      this.db.onversionchange = () => this.db.close();
    }

    transaction(mode, work) {
      return new Promise((resolve, reject) => {
        const t = this.db.transaction(STORE, mode);
        let result;
        t.oncomplete = () => resolve(result);
        t.onerror = () => reject(t.error);
        t.onabort = () => reject(t.error || new Error('the store refused the change'));
        Promise.resolve(work(t.objectStore(STORE))).then((v) => { result = v; }, (e) => {
          reject(e);
          try { t.abort(); } catch (_) { /* already finished */ }
        });
      });
    }

    // Reads the kept sessions anew (another tab may have kept some); the
    // damaged ones are set aside.  Unless `all`, only those not read yet
    // and `fresh` (a file just written) are read: the end of a game does
    // not read the whole store again.
    async load(all = true, fresh = null) {
      const range = IDBKeyRange.bound(RUNS, `${RUNS}\uffff`);
      const [keys, values] = await this.transaction('readonly', async (s) => {
        const k = await request(s.getAllKeys(range));
        if (all) return [k, await request(s.getAll(range))];
        const wanted = k.filter((key) => !this.texts.has(key.slice(RUNS.length)) || key.slice(RUNS.length) === fresh);
        return [wanted, await Promise.all(wanted.map((key) => request(s.get(key)))), k];
      }).then((got) => {
        if (!all) {
          const present = new Set(got[2].map((key) => key.slice(RUNS.length)));
          for (const file of [...this.sessions.keys()]) {
            if (!present.has(file)) {
              this.sessions.delete(file);
              this.texts.delete(file);
            }
          }
        }
        return got;
      });
      if (all) {
        this.sessions.clear();
        this.texts.clear();
      }
      const damaged = [];
      keys.forEach((key, i) => {
        const file = key.slice(RUNS.length);
        const name = parseName(file);
        const parsed = name ? parseRecording(values[i]) : { reason: 'its name is not a session\'s' };
        if (parsed.reason) {
          damaged.push([key, values[i], parsed.reason]);
          return;
        }
        this.sessions.set(file, { file, ...name, bytes: bytesOf(values[i]), games: parsed.games });
        this.texts.set(file, values[i]);
      });
      if (damaged.length) await this.setAside(damaged);
    }

    async setAside(damaged) {
      await this.transaction('readwrite', async (s) => {
        const old = await request(s.getAllKeys(IDBKeyRange.bound(DAMAGED, `${DAMAGED}\uffff`)));
        const names = new Set(old);
        for (const [key, value] of damaged) {
          let to = DAMAGED + key.slice(RUNS.length);
          for (let i = 2; names.has(to); ++i) to = `${DAMAGED}${key.slice(RUNS.length)}.${i}`;
          names.add(to);
          s.put(value, to);
          s.delete(key);
        }
        // The newest 20 (by name: the start) stay.
        const all = [...names].sort();
        for (const key of all.slice(0, Math.max(0, all.length - MAX_DAMAGED))) s.delete(key);
      });
      this.note = `${damaged.length === 1 ? 'A kept run was' : `${damaged.length} kept runs were`} ` +
        `not a recording the game can replay (${damaged[0][2]}), and ${damaged.length === 1 ? 'was' : 'were'} ` +
        `set aside under ${DAMAGED}.`;
      console.warn(`drovane: ${this.note}`);
    }

    // Keeps a session recorded (`session`, one for each start of the
    // program): its whole lines so far.
    keep(text, session) {
      this.chain = this.chain.then(() => this.keepNow(text, session)).catch((e) => {
        console.warn(`drovane: cannot keep the session: ${e && e.message ? e.message : e}`);
      });
      return this.chain;
    }

    async keepNow(text, session) {
      const seed = /^seed (\d+)$/m.exec(text);
      if (!seed) return;
      if (!session.file) {
        session.file = await this.transaction('readwrite', async (s) => {
          const start = Number(seed[1]);
          const keys = new Set(await request(s.getAllKeys(IDBKeyRange.bound(RUNS, `${RUNS}\uffff`))));
          let copy = 1;
          while (keys.has(RUNS + sessionName(start, seed[1], copy))) ++copy;
          const file = sessionName(start, seed[1], copy);
          s.put(text, RUNS + file);
          return file;
        });
      } else {
        await this.transaction('readwrite', (s) => { s.put(text, RUNS + session.file); });
      }
      await this.load(false, session.file);
      const keep = [session.file, this.playing && this.playing.file].filter((f) => f);
      const gone = evict([...this.sessions.values()], keep);
      if (gone.length) {
        await this.transaction('readwrite', (s) => { for (const f of gone) s.delete(RUNS + f); });
        for (const f of gone) {
          this.sessions.delete(f);
          this.texts.delete(f);
        }
      }
    }

    table() { return makeTable([...this.sessions.values()]); }
  }

  // --- The page's side.

  function el(tag, props, ...children) {
    const e = document.createElement(tag);
    Object.assign(e, props || {});
    e.append(...children);
    return e;
  }

  class Runs {
    constructor(page) {
      this.page = page;
      this.store = new Store();
      this.ready = this.store.open().then(() => this.store.load()).catch((e) => {
        this.store.db = null;
        this.store.note = `Runs are not kept: ${e && e.message ? e.message : e}.`;
        console.warn(`drovane: ${this.store.note}`);
      });
      this.sharedRun = false;
      this.hookModule();
      this.hookErrors();
      this.makePanel();
      this.makeBanner();
    }

    // Every module the page starts (page.js runs each start through
    // window.drovaneStartHooks): a recording session's file is kept each
    // time the recorder has written to it (the end of every game, and the
    // program's end).
    hookModule() {
      const runs = this;
      (window.drovaneStartHooks = window.drovaneStartHooks || []).push((create) => (options) => {
        const args = options.arguments || [];
        const i = args.indexOf('--record');
        runs.store.playing = null;
        if (i >= 0) {
          const path = args[i + 1];
          const session = { file: null };
          runs.store.playing = session;
          options.preRun = [...(options.preRun || []), (m) => runs.watchFile(m, path, session)];
        }
        return create(options);
      });
    }

    watchFile(m, path, session) {
      const write = m.FS.write;
      let due = false;
      // The recorder writes a new file beside the path (PATH.tmpPID) and
      // renames it over the path once it holds a session, then goes on
      // writing it through the same stream.
      const ours = (p) => p === path || (typeof p === 'string' && p.startsWith(`${path}.tmp`));
      m.FS.write = (stream, ...rest) => {
        const n = write.call(m.FS, stream, ...rest);
        if (ours(stream.path) && !due) {
          due = true;
          // After the recorder's write out is done: whole lines.
          setTimeout(() => {
            due = false;
            let text = '';
            try { text = decoder.decode(m.FS.readFile(path)); } catch (_) { return; }
            this.ready.then(() => this.store.db && this.store.keep(text, session)).then(() => this.refresh());
          }, 0);
        }
        return n;
      };
    }

    // A shared run's replay has ended: the page offers to play.
    hookErrors() {
      const printErr = this.page.printErr.bind(this.page);
      this.page.printErr = (text) => {
        printErr(text);
        if (this.sharedRun && /: the replay of .* has ended/.test(text)) this.offer(true);
      };
    }

    // --- A link.

    link(text, game) {
      const bytes = typeof text === 'string' ? encoder.encode(text) : text;
      return `${location.origin}${location.pathname}#${DrovaneLink.encode(bytes, game || 0)}`;
    }

    // Plays the run of the link in the address, if it holds one; true when
    // it does (or refuses it, saying why).
    openLink() {
      if (!location.hash.startsWith('#run=')) return false;
      let run;
      try {
        run = DrovaneLink.decode(location.hash);
      } catch (e) {
        if (!(e instanceof DrovaneLink.LinkError)) throw e;
        this.refuse(e.message);
        return true;
      }
      this.sharedRun = true;
      this.offer(false);
      this.page.replay(run.text, 'shared.run', run.game ? ['--game', String(run.game)] : []);
      return true;
    }

    refuse(why) {
      this.sharedRun = false;
      this.page.whenEnded(() => {
        if (this.page.loading) this.page.loading.hidden = true;
        this.page.errors = [`drovane: this link's run cannot be played: ${why}`];
        this.page.ended();
      });
    }

    makeBanner() {
      this.banner = el('div', { id: 'runs-banner', hidden: true });
      this.bannerText = el('span');
      const play = el('button', { type: 'button', id: 'runs-play', textContent: 'Play Drovane' });
      play.addEventListener('click', () => this.playNow());
      this.banner.append(this.bannerText, play);
      document.body.append(this.banner);
    }

    offer(ended) {
      this.bannerText.textContent = ended ? 'The shared run has ended.' : 'A shared run is playing.';
      this.banner.classList.toggle('ended', ended);
      this.banner.hidden = false;
      if (ended) document.getElementById('runs-play').focus();
    }

    playNow() {
      this.sharedRun = false;
      this.banner.hidden = true;
      if (location.hash) history.replaceState(null, '', location.pathname + location.search);
      this.page.whenEnded(() => this.page.play());
    }

    // --- The records panel.

    makePanel() {
      this.panel = el('aside', { id: 'records', hidden: true });
      this.panel.setAttribute('aria-label', 'Records');
      const close = el('button', { type: 'button', className: 'records-close', textContent: 'Close' });
      close.addEventListener('click', () => this.close());
      this.body = el('div', { className: 'records-body' });
      this.panel.append(el('header', {}, el('h2', { textContent: 'Records' }), close), this.body);
      document.body.append(this.panel);
      this.panel.addEventListener('keydown', (e) => {
        if (e.key === 'Escape') this.close();
        e.stopPropagation();
      });
      this.panel.addEventListener('keyup', (e) => e.stopPropagation());
    }

    async show() {
      this.panel.hidden = false;
      await this.refresh();
      this.panel.querySelector('.records-close').focus();
    }

    close() {
      this.panel.hidden = true;
      this.page.canvas.focus?.();
    }

    async refresh() {
      if (this.panel.hidden) return;
      await this.ready;
      if (this.store.db) {
        try { await this.store.load(); } catch (_) { /* shown as it was */ }
      }
      const t = this.store.table();
      const b = this.body;
      b.replaceChildren();
      if (this.store.note) b.append(el('p', { className: 'records-note', textContent: this.store.note }));
      const list = (title, entries) => {
        b.append(el('h3', { textContent: title }));
        if (!entries.length) {
          b.append(el('p', { className: 'records-none', textContent: 'No game kept yet.' }));
          return;
        }
        const ol = el('ol', { className: 'records-list' });
        for (const e of entries) ol.append(this.row(e));
        b.append(ol);
      };
      list('Best games by survival time', t.bySurvival);
      list('Best games by rank', t.byRank);
      b.append(el('h3', { textContent: 'Last sessions' }));
      if (!t.recentSessions.length) b.append(el('p', { className: 'records-none', textContent: 'None kept yet.' }));
      for (const s of t.recentSessions) {
        const games = t.recent.filter((e) => e.session === s);
        const head = el('div', { className: 'records-session' },
          el('span', { textContent: `${localDate(s.seed * 1000)} \u00b7 ${s.games.length} ${s.games.length === 1 ? 'game' : 'games'}` }));
        const save = el('button', { type: 'button', textContent: 'Save' });
        save.addEventListener('click', () => this.save(s));
        head.append(save);
        b.append(head);
        if (games.length) {
          const ol = el('ol', { className: 'records-list' });
          for (const e of games) ol.append(this.row(e));
          b.append(ol);
        }
      }
      this.linkBox = el('div', { className: 'records-link', hidden: true });
      b.append(this.linkBox);
    }

    row(e) {
      const g = e.game;
      const li = el('li', { className: 'records-entry' });
      li.dataset.n = String(e.n);
      li.append(
        el('span', { className: 'n', textContent: String(e.n) }),
        el('span', { className: 'date', textContent: localDate(g.dateMs) }),
        el('span', { className: 'survival', textContent: `${seconds3(g.survivalMs)} s` }),
        el('span', { className: 'active', textContent: `active ${seconds3(g.activeMs)} s` }),
        el('span', { className: 'missiles', textContent: `${g.missiles} missiles` }),
        el('span', { className: 'dodges', textContent: `${g.dodges} dodges` }),
        el('span', { className: 'rank', textContent: `${g.rankName} (${g.rank}/25)` }));
      const actions = el('span', { className: 'actions' });
      for (const [label, act] of [['Watch', () => this.watch(e)], ['Save', () => this.save(e.session)],
        ['Share', () => this.share(e)]]) {
        const button = el('button', { type: 'button', textContent: label });
        button.addEventListener('click', act);
        actions.append(button);
      }
      li.append(actions);
      return li;
    }

    // The session up to the end of game K: what watching or sharing it needs.
    upTo(e) { return this.store.texts.get(e.session.file).slice(0, e.game.end); }

    watch(e) {
      const text = this.upTo(e);
      this.close();
      this.sharedRun = false;
      this.banner.hidden = true;
      // The games before it run unseen; the program shows game K alone.
      this.page.replay(encoder.encode(text), 'watch.run', ['--game', String(e.game.k)]);
    }

    save(session) {
      const text = this.store.texts.get(session.file);
      const a = el('a', { download: session.file, href: URL.createObjectURL(new Blob([text], { type: 'text/plain' })) });
      document.body.append(a);
      a.click();
      a.remove();
      setTimeout(() => URL.revokeObjectURL(a.href), 10000);
    }

    async share(e) {
      const url = this.link(this.upTo(e), e.game.k);
      this.showLink(url, `Game ${e.game.k} of ${localDate(e.session.seed * 1000)}`);
    }

    // A link: shared where the system shares, copied where it copies, and
    // shown to be copied by hand in any case.
    async showLink(url, title) {
      const box = this.linkBox || el('div');
      const field = el('input', { type: 'text', readOnly: true, value: url, className: 'records-url' });
      const said = el('span', { className: 'records-said', textContent: `${url.length} characters` });
      box.replaceChildren(el('p', { textContent: `A link that plays ${title}:` }), field, said);
      box.hidden = false;
      box.scrollIntoView?.({ block: 'nearest' });
      field.select();
      if (navigator.share && matchMedia('(pointer: coarse)').matches) {
        try {
          await navigator.share({ title: 'Drovane', text: title, url });
          return;
        } catch (_) { /* not shared: it is shown */ }
      }
      try {
        await navigator.clipboard.writeText(url);
        said.textContent = `Copied (${url.length} characters).`;
      } catch (_) { /* no clipboard: copy it from the field */ }
    }

    // The bar's Share: the session playing now, or the recording played.
    shareCurrent() {
      const text = this.page.recording();
      if (!text || !text.length) return;
      this.panel.hidden = false;
      this.refresh().then(() => this.showLink(this.link(text, 0), 'this session'));
    }
  }

  window.DrovaneRuns = {
    // Called by page.js once the page is made: true when it started
    // something itself (a link's run).
    attach(page) {
      const runs = new Runs(page);
      const open = document.getElementById('records-open');
      if (open) open.addEventListener('click', () => (runs.panel.hidden ? runs.show() : runs.close()));
      const share = document.getElementById('share');
      if (share) share.addEventListener('click', () => runs.shareCurrent());
      window.addEventListener('hashchange', () => runs.openLink());
      Object.assign(window.drovane, {
        link: (text, game) => runs.link(text, game),
        records: async () => {
          await runs.ready;
          if (runs.store.db) await runs.store.load();
          const t = runs.store.table();
          return { bySurvival: t.bySurvival.map(entryJson), byRank: t.byRank.map(entryJson), recent: t.recent.map(entryJson) };
        },
        kept: async () => {
          await runs.ready;
          await runs.store.chain;
          return runs.store.db ? runs.store.transaction('readonly', (s) => request(s.getAllKeys())) : [];
        },
        watch: async (n) => {
          await runs.ready;
          if (runs.store.db) await runs.store.load();
          const e = runs.store.table().numbered[n - 1];
          if (!e) throw new Error(`no record ${n}`);
          runs.watch(e);
        },
        showRecords: () => runs.show(),
      });
      this.runs = runs;
      return runs.openLink();
    },
    parseRecording,
    makeTable,
    evict,
    sessionName,
  };
})();
