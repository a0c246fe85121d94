#!/usr/bin/python3
"""The page's kept runs, records, shared links and offline play, in headless
Chromium (harness.py's Page).

    runs_test.py --page DIR --sim DROVANE_SIM [--drovane DROVANE] TEST...

TESTS: kept (a game played is kept, with its results, through a reload), store
(the bounds, and damaged values set aside), table (the records are drovane
--records --json's for the same files),
watch (the records panel's Watch plays it to the same last frame), link (a
shared link in a fresh profile plays the run to the native replay's last
frame, then offers to play; drovane-sim --link gives the same trace),
hostile (bad links refused before anything runs), offline (installable;
offline, a reload plays), update (a new build replaces the cached one
whole, and a server caught between two builds leaves the old one).
"""
import json
import os
import random
import re
import subprocess
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import Page, Failure, wait_for, results, events, read_rgb  # noqa: E402

SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
LONG = 120.0  # seconds: the bound of a whole game left to itself


def ajs(page, script, *args):
    """An asynchronous script: it calls its last argument with the result."""
    return page.d.execute_async_script(script, *args)


def play_a_game(page, alone=True):
    """Enter, then the game left to itself until its results are kept (in
    a store that holds this session alone, or among others)."""
    page.press("Enter")
    wait_for("the game to start", lambda: events(page.recording(), "timer") > 3)
    wait_for("the game's results", lambda: results(page.recording()), timeout=LONG, every=0.2)
    if not alone:
        seed = int(re.search(r"^seed (\d+)$", page.recording(), re.M).group(1))
        return wait_for("the session to be kept", lambda: session_key(seed) in kept_keys(page), timeout=LONG)
    return wait_for("the session to be kept", lambda: kept_text(page), timeout=LONG)


def kept_text(page):
    """The text of the page's one kept session, once it holds a game."""
    got = ajs(page, """
        const done = arguments[0];
        drovane.kept().then((keys) => {
          const runs = keys.filter((k) => k.startsWith('runs/'));
          if (runs.length !== 1) return done(null);
          const r = indexedDB.open('drovane');
          r.onsuccess = () => {
            const g = r.result.transaction('files').objectStore('files').get(runs[0]);
            g.onsuccess = () => { done([runs[0], g.result]); r.result.close(); };
          };
        });""")
    return got if got and "# results:" in got[1] else None


def records(page):
    return ajs(page, "const done = arguments[0]; drovane.records().then(done);")


def cut_after_game(text, k):
    """The session up to the end of its game k (its k-th results comment)."""
    lines = text.splitlines(keepends=True)
    seen = 0
    for i, line in enumerate(lines):
        if line.startswith("# results:"):
            seen += 1
            if seen == k:
                return "".join(lines[:i + 1])
    raise Failure(f"the session has no game {k}")


def last_frame_reached(page, want):
    return lambda: page.frame()[0] == want


# --- the tests

def test_kept(page, sim, args):
    """A game played in the page is kept with the results the results
    screen showed (the native game's for the same events), in the store's
    format, and the records survive a reload; the panel shows them."""
    page.open()
    key, text = play_a_game(page)
    if not re.fullmatch(r"runs/\d{8}T\d{6}Z-\d+\.run", key):
        raise Failure(f"the session is kept as {key!r}")
    if not page.recording().startswith(text) or not text.endswith("\n"):
        raise Failure("the kept text is not the recording's whole lines")
    seed = re.search(r"^seed (\d+)$", text, re.M).group(1)
    if key != "runs/" + time.strftime("%Y%m%dT%H%M%SZ", time.gmtime(int(seed))) + f"-{seed}.run":
        raise Failure(f"{key} is not named by the session's start and seed {seed}")
    trace, _ = sim.run(text)
    end = json.loads(trace[-1])
    table = records(page)
    if len(table["bySurvival"]) != 1 or len(table["byRank"]) != 1 or len(table["recent"]) != 1:
        raise Failure(f"the records of one game: {table}")
    e = table["bySurvival"][0]
    want = {"n": 1, "file": key, "game": 1, "survival": float(f"{end['live']:.3f}"),
            "active": float(f"{end['active']:.3f}"), "missiles": end["launched"],
            "dodges": end["dodges"], "rank": end["rank"] + 1}
    got = {k: e[k] for k in want}
    if got != want:
        raise Failure(f"the record is {got}, the native game's results {want}")
    at = [int(line.split()[1]) for line in cut_after_game(text, 1).splitlines() if line.startswith("at ")]
    date = time.strftime("%Y-%m-%dT%H:%M:%S", time.gmtime((int(seed) * 1000 + at[-1]) // 1000))
    if not e["date"].startswith(date):
        raise Failure(f"the game's date is {e['date']}, not the seed and the clock's {date}")
    # A reload, the program running again: the record is still there, and
    # the panel from the bar shows it.
    page.open()
    if records(page)["bySurvival"] != table["bySurvival"]:
        raise Failure("the records did not survive a reload")
    page.d.find_element("id", "records-open").click()
    row = wait_for("the panel's entry", lambda: page.js(
        "const r = document.querySelector('#records:not([hidden]) .records-entry');"
        "return r && r.textContent"))
    shown = f"{e['survival']:.3f}"
    if shown not in row or e["rankName"] not in row or f"{e['missiles']} missiles" not in row:
        raise Failure(f"the panel shows {row!r} for {e}")
    # Save: the session's recording file, by its kept name.
    page.js("document.querySelectorAll('#records .records-entry .actions button')[1].click()")
    path = os.path.join(page.downloads, key[len("runs/"):])
    saved = wait_for("the saved recording", lambda: os.path.exists(path) and os.path.getsize(path) > 0 and
                     open(path, encoding="utf-8").read())
    if saved != text:
        raise Failure("the saved file is not the kept session")


def test_watch(page, sim, args):
    """Watch in the records panel plays the kept game to the native
    replay's last frame of it."""
    page.open()
    _, text = play_a_game(page)
    want = sim.last_frame(cut_after_game(text, 1))
    page.d.find_element("id", "records-open").click()
    wait_for("the panel's Watch", lambda: page.js(
        "return !!document.querySelector('#records:not([hidden]) .records-entry .actions button')"))
    page.js("document.querySelector('#records .records-entry .actions button').click()")
    wait_for("the watched game's last frame", last_frame_reached(page, want), timeout=LONG, every=0.1)
    if page.js("return !document.getElementById('records').hidden"):
        raise Failure("the panel stays over the watched game")


def test_link(page, sim, args):
    """A shared link, opened in a fresh browser profile, plays the run to
    the native replay's last frame and then offers to play; drovane-sim
    --link runs it to the recording's own trace."""
    page.open()
    _, text = play_a_game(page)
    run = cut_after_game(text, 1)
    url = page.js("return drovane.link(arguments[0], 1)", run)
    if not re.fullmatch(re.escape(page.url) + r"#run=1\.[A-Za-z0-9_-]+", url):
        raise Failure(f"the link is {url[:120]!r}")
    # The panel's Share makes the same link.
    page.d.find_element("id", "records-open").click()
    wait_for("the panel's Share", lambda: page.js(
        "return !!document.querySelector('#records:not([hidden]) .records-entry .actions')"))
    page.js("document.querySelectorAll('#records .records-entry .actions button')[2].click()")
    shared = wait_for("the shared link", lambda: page.js(
        "const f = document.querySelector('.records-url'); return f && f.value"))
    if shared != url:
        raise Failure("Share made another link than drovane.link()")
    trace, _ = sim.run(run)
    p = subprocess.run([sim.path, "--link", url], capture_output=True, text=True, timeout=120)
    if p.returncode != 0 or p.stdout.splitlines() != trace:
        raise Failure(f"drovane-sim --link: exit {p.returncode}, {p.stderr.strip()}; "
                      f"the trace {'differs' if p.returncode == 0 else 'is missing'}")
    want = sim.last_frame(run)
    fresh = Page(args.page, os.path.join(page.work, "fresh"))
    try:
        fresh.d.get(fresh.url + url[len(page.url):])
        wait_for("the shared run's last frame", last_frame_reached(fresh, want), timeout=LONG, every=0.1)
        if fresh.recording() != run:
            raise Failure("the page played another text than the link's")
        wait_for("the offer to play", lambda: fresh.js(
            "const b = document.getElementById('runs-banner');"
            "return !b.hidden && b.classList.contains('ended')"))
        fresh.d.find_element("id", "runs-play").click()
        wait_for("a game of the player's own", lambda: fresh.js("return drovane.running()") and
                 fresh.recording().startswith("# A Drovane session") and fresh.presents() > 0)
        if "#" in fresh.js("return location.href"):
            raise Failure("the address still holds the run after Play")
    finally:
        fresh.close()


def test_hostile(page, sim, args):
    """Links that are damaged, of a later format, too large (declared or
    by the replay's limits) are refused with their reason, and nothing is
    played: the program's check refuses before any window opens."""
    page.open()
    events_run = "# A Drovane session (x), recorded as a drovane-sim script: drovane-sim FILE or " \
                 "drovane --replay FILE\nseed 1\narena 0 0 327 277\ninit\nenter\n" + "timer 1\n" * 300001
    late_run = "seed 1\ninit\nat 86400001\n"
    big_link = page.js("return drovane.link(arguments[0])", events_run)
    late_link = page.js("return drovane.link(arguments[0])", late_run)
    frag = lambda link: link[link.index("#"):]  # noqa: E731
    cases = [
        ("#run=2.AAAA", "in format 2, of a later Drovane"),
        ("#run=1.AB$D", "holds no '$'"),
        ("#run=1.gICAgICAgIBAAAAAAAA", "longer than 8 MiB"),
        ("#run=1.gICABAAAAAAA", "cut off"),  # 8 MiB declared, nothing there
        ("#run=x", "in no format Drovane reads"),
        (frag(big_link), "events, and this line would deliver more"),  # past a replay's events
        (frag(late_link), "takes the clock past 24 hours"),
    ]
    for fragment, says in cases:
        page.d.get("about:blank")
        page.d.get(page.url + fragment)
        why = wait_for(f"the refusal of {fragment[:30]}", lambda: page.js(
            "const e = document.getElementById('ended');"
            "return e && !e.hidden && document.getElementById('ended-why').textContent"))
        if says not in why:
            raise Failure(f"{fragment[:40]}: the page says {why!r}, not {says!r}")
        if page.presents() != 0:
            raise Failure(f"{fragment[:40]}: the game's window showed before the refusal")


SEED_STORE = """
const [entries, done] = arguments;
const r = indexedDB.open('drovane', 1);
r.onupgradeneeded = () => r.result.createObjectStore('files');
r.onsuccess = () => {
  const t = r.result.transaction('files', 'readwrite');
  const s = t.objectStore('files');
  const filler = '# ' + 'x'.repeat(4000) + '\\n';
  for (const [key, text, more] of entries) s.put(text + filler.repeat(more), key);
  t.oncomplete = () => { r.result.close(); done(true); };
  t.onerror = () => done(false);
};
"""


def session_text(seed, survival):
    """A kept session's text: one game with these results, or none."""
    text = ("# A Drovane session (Drovane 1.0.0.1), recorded as a drovane-sim script: drovane-sim "
            f"FILE or drovane --replay FILE\nseed {seed}\narena 0 0 327 277\ninit\nat 1500\nenter\n"
            "at 1530\ntimer 0\n")
    if survival is not None:
        text += ("# results: \u751f\u5b58\u65f6\u95f4 " + f"{survival:.3f}" + " \u79d2, "
                 "\u6d3b\u52a8\u65f6\u95f4 0.500 \u79d2, \u5bfc\u5f39\u6570\u91cf 60 \u679a, "
                 "\u7edd\u5999\u8eb2\u907f 0\u6b21, \u4e09\u7b49\u5175 (rank 1 of 25)\n")
    return text


def kept_keys(page, prefix="runs/"):
    return [k for k in ajs(page, "const done = arguments[0]; drovane.kept().then(done);")
            if k.startswith(prefix)]


def session_key(seed):
    return "runs/" + time.strftime("%Y%m%dT%H%M%SZ", time.gmtime(seed)) + f"-{seed}.run"


def test_store(page, sim, args):
    """The store's bounds: past 200 sessions, or past 20 MB, the oldest
    sessions that hold no game of the records and are not among the last
    ten go, and only those; values that are not recordings are set aside
    under damaged/ with one message."""
    page.open()
    base = 1700000000
    # 205 sessions of one game each, survivals shuffled: the records' ten
    # and the last ten stay, the oldest of the others go.
    sessions = [(session_key(base + i), session_text(base + i, 1 + (i * 37 % 205) / 1000), 0)
                for i in range(205)]
    damaged = [("runs/20200101T000000Z-5.run", "fly away\n", 0),
               ("runs/notes.run", session_text(5, 1.0), 0)]
    if not ajs(page, SEED_STORE, sessions + damaged):
        raise Failure("the store could not be filled")
    page.open()
    wait_for("the damaged values set aside", lambda: kept_keys(page, "damaged/") == [
        "damaged/20200101T000000Z-5.run", "damaged/notes.run"], timeout=60)
    if any(k in ("runs/20200101T000000Z-5.run", "runs/notes.run") for k in kept_keys(page)):
        raise Failure("a damaged value stays in runs/")
    page.d.find_element("id", "records-open").click()
    note = wait_for("the panel's note", lambda: page.js(
        "const n = document.querySelector('#records .records-note'); return n && n.textContent"))
    if "2 kept runs" not in note or "damaged/" not in note:
        raise Failure(f"the panel says {note!r}")
    page.js("document.querySelector('#records .records-close').click()")
    table = records(page)
    protected = {e["file"] for e in table["bySurvival"] + table["byRank"]} | {k for k, _, _ in sessions[-10:]}
    if len(protected) < 11:
        raise Failure(f"the records hold only {protected}")
    play_a_game(page, alone=False)
    left = wait_for("the store within its bounds", lambda: (lambda k: k if len(k) <= 200 else None)(
        kept_keys(page)), timeout=60)
    gone = [k for k, _, _ in sessions if k not in left]
    others = [k for k, _, _ in sessions if k not in protected]
    if len(left) != 200 or gone != others[:len(gone)] or protected - set(left):
        raise Failure(f"{len(left)} sessions left; gone {gone[:8]}, the oldest others {others[:8]}")
    # 20 MB: twelve sessions of 2.1 MB without games, and the one played:
    # the oldest go until 20 MB are left (three: the last ten would pass
    # the bound, and stay all the same where they must).
    ajs(page, "const done = arguments[0]; const r = indexedDB.deleteDatabase('drovane');"
              "r.onsuccess = () => done(true); r.onblocked = () => done(false);")
    big = [(session_key(base + i), session_text(base + i, None), 2100000 // 4003 + 1) for i in range(12)]
    if not ajs(page, SEED_STORE, big):
        raise Failure("the store could not be filled")
    page.open()
    play_a_game(page, alone=False)
    left = wait_for("the oldest big sessions to go", lambda: (lambda k: k if len(k) <= 10 else None)(
        kept_keys(page)), timeout=60)
    if sorted(left)[:9] != [k for k, _, _ in big[3:]]:
        raise Failure(f"left {sorted(left)}")


def test_table(page, sim, args):
    """The page's records table is drovane --records --json's, entry for
    entry, for the same kept files: ties, ranks and numbering included."""
    if not args.drovane:
        raise Failure("the table test needs --drovane")
    rng = random.Random(3)
    names = ["\u4e09\u7b49\u5175", "\u4e8c\u7b49\u5175", "\u4e00\u7b49\u5175", "\u4e0a\u7b49\u5175"]
    files = []
    base = 1766000000
    for i in range(24):
        seed = base + rng.randint(0, 3) * 86400 + i * 7  # sessions out of order, some of a day
        text = session_text(seed, None)
        clock = 1530
        for _ in range(rng.randint(0, 3)):
            survival = rng.choice([6.112, 6.112, 9.5, 12.25, 30.001]) + rng.randint(0, 2)
            rank = rng.randint(1, 4)
            clock += rng.randint(1000, 40000)
            text += (f"at {clock}\nenter\nat {clock + 30}\ntimer 0\n# results: \u751f\u5b58\u65f6\u95f4 "
                     f"{survival:.3f} \u79d2, \u6d3b\u52a8\u65f6\u95f4 {survival / 2:.3f} \u79d2, "
                     f"\u5bfc\u5f39\u6570\u91cf {rng.randint(60, 900)} \u679a, "
                     f"\u7edd\u5999\u8eb2\u907f {rng.randint(0, 9)}\u6b21, {names[rank - 1]} (rank {rank} of 25)\n")
            clock += 30
        files.append((session_key(seed), text, 0))
    home = os.path.join(page.work, "data")
    os.makedirs(os.path.join(home, "drovane", "runs"))
    for key, text, _ in files:
        with open(os.path.join(home, "drovane", key), "w", encoding="utf-8") as f:
            f.write(text)
    env = {**os.environ, "XDG_DATA_HOME": home, "HOME": page.work, "TZ": "UTC"}
    p = subprocess.run([args.drovane, "--records", "--json"], capture_output=True, text=True, env=env,
                       timeout=60)
    if p.returncode != 0:
        raise Failure(f"drovane --records --json: exit {p.returncode}: {p.stderr.strip()}")
    want = json.loads(p.stdout)
    page.open()
    if not ajs(page, SEED_STORE, files):
        raise Failure("the store could not be filled")
    got = records(page)
    for part in ("bySurvival", "byRank", "recent"):
        if got[part] != want[part]:
            first = next((i for i, (a, b) in enumerate(zip(got[part], want[part])) if a != b),
                         min(len(got[part]), len(want[part])))
            raise Failure(f"{part}: the page's entry {first} is "
                          f"{got[part][first] if first < len(got[part]) else None}, drovane's "
                          f"{want[part][first] if first < len(want[part]) else None}")
    if len(want["recent"]) < 10 or len(want["bySurvival"]) != 10:
        raise Failure(f"too small a table to tell: {len(want['bySurvival'])} and {len(want['recent'])}")


def wait_controlled(page):
    wait_for("the service worker to control the page", lambda: page.js(
        "return !!navigator.serviceWorker.controller"), timeout=60)
    return wait_for("the build's cache", lambda: ajs(
        page, "const done = arguments[0]; caches.keys().then(done);"), timeout=60)


def test_offline(page, sim, args):
    """Chromium finds the page installable; after one visit, offline (and
    the server gone), a reload plays a game."""
    page.open()
    keys = wait_controlled(page)
    if len(keys) != 1 or not keys[0].startswith("drovane-"):
        raise Failure(f"the caches are {keys}")
    errors = page.cdp("Page.getInstallabilityErrors")
    if errors.get("installabilityErrors"):
        raise Failure(f"not installable: {errors['installabilityErrors']}")
    manifest = page.cdp("Page.getAppManifest")
    if manifest.get("errors"):
        raise Failure(f"the manifest: {manifest['errors']}")
    m = manifest.get("manifest", {})
    sizes = sorted(i.get("sizes") for i in m.get("icons", []))
    if m.get("name") != "Drovane" or m.get("display") != "kStandalone" or sizes != ["192x192", "512x512"]:
        raise Failure(f"the manifest says {m}")
    # The icons are the game's, each pixel a sharp square block.
    _, _, small = read_rgb(os.path.join(SOURCE, "res", "icons", "drovane-32.png"))
    for size in (192, 512):
        w, h, rgb = read_rgb(os.path.join(page.folder, f"drovane-{size}.png"))
        k = size // 32
        if (w, h) != (size, size) or any(
                rgb[(y * w + x) * 3:(y * w + x) * 3 + 3] != small[((y // k) * 32 + x // k) * 3:][:3]
                for y in range(h) for x in range(w)):
            raise Failure(f"drovane-{size}.png ({w} x {h}) is not the game's icon enlarged")
    page.cdp("Network.enable")
    page.cdp("Network.emulateNetworkConditions", offline=True, latency=0, downloadThroughput=-1,
             uploadThroughput=-1)
    page.server.shutdown()
    page.server.server_close()
    page.open()
    page.press("Enter")
    wait_for("the game to run offline", lambda: events(page.recording(), "timer") > 10)


def page_files(folder):
    return {n: open(os.path.join(folder, n), "rb").read() for n in os.listdir(folder)
            if os.path.isfile(os.path.join(folder, n)) and n != "sw.js"}


def served(page, names):
    """The page's files as the service worker serves them (hex)."""
    return ajs(page, """
        const [names, done] = arguments;
        Promise.all(names.map((n) => fetch(n).then((r) => r.arrayBuffer()).then((b) =>
          [...new Uint8Array(b)].map((x) => x.toString(16).padStart(2, '0')).join(''))))
          .then(done);""", names)


def new_build(folder, stamp, later):
    """Stamps the folder as a build, its files dated `later` seconds on: the
    server's Last-Modified changes even within the second the copy was made
    in (it would answer the browser's check with 304, Not Modified)."""
    subprocess.run(stamp, check=True, timeout=60)
    when = time.time() + later
    for name in os.listdir(folder):
        os.utime(os.path.join(folder, name), (when, when))


def test_update(page, sim, args):
    """A new build on the server replaces the cached one whole at the
    page's next start, with a notice; a server whose files are not all one
    build's leaves the cached build whole."""
    folder = page.folder
    page.open()
    old = wait_controlled(page)
    stamp = [sys.executable, os.path.join(SOURCE, "app", "page", "build_page.py"), folder,
             os.path.join(SOURCE, "app", "page", "sw.js")]
    # A new build: a changed stylesheet and page script, a new service worker.
    with open(os.path.join(folder, "page.css"), "a") as f:
        f.write("\n/* a new build */\n")
    with open(os.path.join(folder, "runs.js"), "a") as f:
        f.write("\n// a new build\n")
    new_build(folder, stamp, 10)
    page.open()  # served by the old build; the new one is fetched beside it
    try:
        wait_for("the new build to take over", lambda: page.js("return DrovaneOffline.stale()"), timeout=60)
    except Failure as e:
        raise Failure(f"{e} ({page.js('return DrovaneOffline.failed()') or 'no install failed'}; "
                      f"{page.js('const r = DrovaneOffline.registration(); return r && [r.installing, r.waiting, r.active].map((w) => w && w.state)')})")
    # The old build's page starts the program again: it loads anew instead.
    page.press("Escape")
    wait_for("the program's end", lambda: page.js("return !document.getElementById('ended').hidden"))
    page.d.find_element("id", "again").click()
    wait_for("the updated notice", lambda: page.js("return !!document.getElementById('drovane-updated')"))
    keys = wait_for("the old cache to go", lambda: (lambda k: k if len(k) == 1 and k != old else None)(
        ajs(page, "const done = arguments[0]; caches.keys().then(done);")), timeout=60)
    files = page_files(folder)
    names = sorted(files)
    got = served(page, names)
    for name, hexed in zip(names, got):
        if bytes.fromhex(hexed) != files[name]:
            raise Failure(f"{name} is served from another build than the new one ({keys})")
    # A server caught between two builds: a new worker whose list names a
    # stylesheet the server does not serve.
    with open(os.path.join(folder, "page.css"), "a") as f:
        f.write("\n/* a third build */\n")
    new_build(folder, stamp, 20)
    with open(os.path.join(folder, "page.css"), "a") as f:
        f.write("\n/* changed after the build */\n")
    state = ajs(page, """
        const done = arguments[0];
        const reg = DrovaneOffline.registration();
        reg.update().catch(() => {}).then(() => {
          const w = reg.installing;
          if (!w) return done(reg.waiting ? 'waiting' : 'none');
          w.addEventListener('statechange', () => {
            if (w.state === 'redundant' || w.state === 'installed') done(w.state);
          });
        });""")
    if state not in ("redundant", "none") or page.js("return DrovaneOffline.stale()"):
        raise Failure(f"a build the server does not serve whole was installed ({state})")
    now = ajs(page, "const done = arguments[0]; caches.keys().then(done);")
    if now != keys:
        raise Failure(f"the caches changed to {now} from {keys}")
    page.open()
    got = served(page, ["runs.js"])
    if bytes.fromhex(got[0]) != files["runs.js"]:
        raise Failure("runs.js is no longer the cached build's")


if __name__ == "__main__":
    sys.exit(harness.main(globals(), own_page=True))  # the update test changes its copy
