// A run in a link: a recording's text packed into the fragment of a link
// to the page (`...#run=1.DATA`) and unpacked again byte for byte.  The very
// code of replay/link.cpp (which drovane-sim --link reads with), in
// JavaScript: both make the same link from the same text, and each reads
// the other's.  See replay/link.h for the format.
'use strict';

(() => {
  const FORMAT = 1;
  const MAX_TEXT = 8 * 1024 * 1024; // a replay's largest file
  const MAX_LINK = 2000000; // past what browsers keep of an address
  const MAX_DIGITS = 15;
  const MAX_VALUE = 2 ** 53 - 1;

  const T = {
    literal: 0x00, tickMax: 0x7f, at: 0x80, timer0: 0x81, timer1: 0x82, timer: 0x83,
    enter: 0x84, init: 0x85, seed: 0x86, arena: 0x87, header: 0x88, results: 0x89,
    empty: 0x8a, keys: 0x90,
  };
  const utf8 = (s) => new TextEncoder().encode(s);
  const HEADER_HEAD = utf8('# A Drovane session (');
  const HEADER_TAIL = utf8('), recorded as a drovane-sim script: drovane-sim FILE or drovane --replay FILE');
  const RESULTS_PARTS = ['# results: \u751f\u5b58\u65f6\u95f4 ', ' \u79d2, \u6d3b\u52a8\u65f6\u95f4 ',
    ' \u79d2, \u5bfc\u5f39\u6570\u91cf ', ' \u679a, \u7edd\u5999\u8eb2\u907f ', '\u6b21, ',
    ' (rank ', ' of ', ')'].map(utf8);
  const KEYS_WORDS = ['-', 'L', 'R', 'LR', 'U', 'LU', 'RU', 'LRU', 'D', 'LD', 'RD', 'LRD', 'UD',
    'LUD', 'RUD', 'LRUD'];
  const KEYS_BYTES = KEYS_WORDS.map(utf8);
  const LINE = {
    timer0: utf8('timer 0'), timer1: utf8('timer 1'), enter: utf8('enter'), init: utf8('init'),
  };

  // --- Bytes.

  function equal(a, b) {
    if (a.length !== b.length) return false;
    for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
    return true;
  }
  function startsWith(s, head) { return s.length >= head.length && equal(s.subarray(0, head.length), head); }
  function find(s, part, from) {
    outer: for (let i = from; i + part.length <= s.length; ++i) {
      for (let k = 0; k < part.length; ++k) if (s[i + k] !== part[k]) continue outer;
      return i;
    }
    return -1;
  }

  class Bytes {
    constructor(size) { this.a = new Uint8Array(size || 256); this.n = 0; }
    room(k) {
      if (this.n + k <= this.a.length) return;
      let size = this.a.length * 2;
      while (size < this.n + k) size *= 2;
      const b = new Uint8Array(size);
      b.set(this.a.subarray(0, this.n));
      this.a = b;
    }
    byte(b) { this.room(1); this.a[this.n++] = b; }
    bytes(s) { this.room(s.length); this.a.set(s, this.n); this.n += s.length; }
    text(s) { for (let i = 0; i < s.length; ++i) this.byte(s.charCodeAt(i)); }
    varint(v) {
      while (v >= 0x80) { this.byte((v % 0x80) | 0x80); v = Math.floor(v / 0x80); }
      this.byte(v);
    }
    string(s) { this.varint(s.length); this.bytes(s); }
    view() { return this.a.subarray(0, this.n); }
  }

  // --- The token stream.

  function unsigned(word) {
    if (word.length === 0 || word.length > MAX_DIGITS) return -1;
    if (word[0] === 0x30 && word.length > 1) return -1;
    let v = 0;
    for (const c of word) {
      if (c < 0x30 || c > 0x39) return -1;
      v = v * 10 + (c - 0x30);
    }
    return v;
  }
  function zigzag(word) {
    const negative = word.length > 0 && word[0] === 0x2d;
    const m = unsigned(negative ? word.subarray(1) : word);
    if (m < 0 || (negative && m === 0)) return -1;
    return negative ? 2 * m - 1 : 2 * m;
  }
  function oneArgument(line, word) {
    const w = utf8(word);
    if (line.length <= w.length + 1 || !startsWith(line, w) || line[w.length] !== 0x20) return null;
    return line.subarray(w.length + 1);
  }
  function resultsFields(line) {
    if (!startsWith(line, RESULTS_PARTS[0]) || line[line.length - 1] !== 0x29) return null;
    let pos = RESULTS_PARTS[0].length;
    const fields = [];
    for (let i = 1; i < 7; ++i) {
      const at = find(line, RESULTS_PARTS[i], pos);
      if (at < 0) return null;
      fields.push(line.subarray(pos, at));
      pos = at + RESULTS_PARTS[i].length;
    }
    if (pos > line.length - 1) return null;
    fields.push(line.subarray(pos, line.length - 1));
    return fields;
  }

  function tokens(text) {
    const lines = [];
    for (let start = 0; start < text.length;) {
      let end = text.indexOf(0x0a, start);
      if (end < 0) end = text.length;
      lines.push(text.subarray(start, end));
      start = end + 1;
    }
    const out = new Bytes(text.length / 8 + 64);
    let last = 0;
    for (let i = 0; i < lines.length; ++i) {
      const line = lines[i];
      let arg;
      let n;
      if (line.length === 0) {
        out.byte(T.empty);
      } else if ((arg = oneArgument(line, 'at')) && (n = unsigned(arg)) >= 0 && n >= last) {
        const d = n - last;
        last = n;
        if (d >= 1 && d <= T.tickMax && i + 1 < lines.length && equal(lines[i + 1], LINE.timer0)) {
          out.byte(d);
          ++i;
        } else {
          out.byte(T.at);
          out.varint(d);
        }
      } else if (equal(line, LINE.timer0)) {
        out.byte(T.timer0);
      } else if (equal(line, LINE.timer1)) {
        out.byte(T.timer1);
      } else if ((arg = oneArgument(line, 'timer')) && (n = unsigned(arg)) >= 0) {
        out.byte(T.timer);
        out.varint(n);
      } else if (equal(line, LINE.enter)) {
        out.byte(T.enter);
      } else if (equal(line, LINE.init)) {
        out.byte(T.init);
      } else if ((arg = oneArgument(line, 'seed')) && (n = zigzag(arg)) >= 0) {
        out.byte(T.seed);
        out.varint(n);
      } else if ((arg = oneArgument(line, 'keys')) && (n = KEYS_BYTES.findIndex((w) => equal(w, arg))) >= 0) {
        out.byte(T.keys + n);
      } else if ((arg = oneArgument(line, 'arena')) && (n = arena(arg))) {
        out.byte(T.arena);
        for (const v of n) out.varint(v);
      } else if (line.length >= HEADER_HEAD.length + HEADER_TAIL.length && startsWith(line, HEADER_HEAD) &&
                 equal(line.subarray(line.length - HEADER_TAIL.length), HEADER_TAIL)) {
        out.byte(T.header);
        out.string(line.subarray(HEADER_HEAD.length, line.length - HEADER_TAIL.length));
      } else if ((n = resultsFields(line))) {
        out.byte(T.results);
        for (const f of n) out.string(f);
      } else {
        out.byte(T.literal);
        out.string(line);
      }
    }
    return out.view();
  }

  function arena(tail) {
    const v = [];
    for (let k = 0; k < 4; ++k) {
      const space = k < 3 ? tail.indexOf(0x20) : tail.length;
      if (space < 0) return null;
      const z = zigzag(tail.subarray(0, space));
      if (z < 0) return null;
      v.push(z);
      tail = k < 3 ? tail.subarray(space + 1) : tail.subarray(tail.length);
    }
    return v;
  }

  // --- The adaptive binary range coder (replay/link.cpp's): each byte as
  // eight bits down a tree whose probabilities the byte before chooses.

  const PROB_BITS = 11;
  const PROB_ONE = 1 << PROB_BITS;
  const MOVE_BITS = 5;
  const TOP = 2 ** 24;
  const TWO32 = 2 ** 32;
  const OVERRUN = 8;

  function model() { return { p: new Uint16Array(256 * 256).fill(PROB_ONE / 2), prev: 0 }; }

  class RangeEncoder {
    constructor() {
      this.low = 0; // up to 2^40: a number, never a 32-bit integer
      this.range = 0xffffffff;
      this.cache = 0;
      this.cacheSize = 1;
      this.out = new Bytes(1024);
    }
    bit(probs, i, bit) {
      const prob = probs[i];
      const bound = (this.range >>> PROB_BITS) * prob;
      if (bit === 0) {
        this.range = bound;
        probs[i] = prob + ((PROB_ONE - prob) >>> MOVE_BITS);
      } else {
        this.low += bound;
        this.range -= bound;
        probs[i] = prob - (prob >>> MOVE_BITS);
      }
      while (this.range < TOP) {
        this.range = (this.range * 256) >>> 0;
        this.shiftLow();
      }
    }
    byte(m, b) {
      const base = m.prev * 256;
      let node = 1;
      for (let i = 7; i >= 0; --i) {
        const bit = (b >>> i) & 1;
        this.bit(m.p, base + node, bit);
        node = node * 2 + bit;
      }
      m.prev = b;
    }
    shiftLow() {
      const high = Math.floor(this.low / TWO32);
      const low32 = this.low % TWO32;
      if (low32 < 0xff000000 || high !== 0) {
        let temp = this.cache;
        do {
          this.out.byte((temp + high) & 0xff);
          temp = 0xff;
        } while (--this.cacheSize !== 0);
        this.cache = Math.floor(low32 / TOP) & 0xff;
      }
      ++this.cacheSize;
      this.low = (low32 % TOP) * 256;
    }
    finish() {
      for (let i = 0; i < 5; ++i) this.shiftLow();
      return this.out.view().subarray(1);
    }
  }

  class RangeDecoder {
    constructor(input) {
      this.input = input;
      this.pos = 0;
      this.range = 0xffffffff;
      this.code = 0;
      for (let i = 0; i < 4; ++i) this.code = (this.code * 256 + this.next()) >>> 0;
    }
    next() { return this.pos < this.input.length ? this.input[this.pos++] : (++this.pos, 0); }
    bit(probs, i) {
      const prob = probs[i];
      const bound = (this.range >>> PROB_BITS) * prob;
      let bit;
      if (this.code < bound) {
        this.range = bound;
        probs[i] = prob + ((PROB_ONE - prob) >>> MOVE_BITS);
        bit = 0;
      } else {
        this.code -= bound;
        this.range -= bound;
        probs[i] = prob - (prob >>> MOVE_BITS);
        bit = 1;
      }
      while (this.range < TOP) {
        this.range = (this.range * 256) >>> 0;
        this.code = ((this.code * 256) % TWO32 + this.next()) >>> 0;
      }
      return bit;
    }
    byte(m) {
      const base = m.prev * 256;
      let node = 1;
      while (node < 256) node = node * 2 + this.bit(m.p, base + node);
      m.prev = node - 256;
      return m.prev;
    }
    pastEnd() { return this.pos > this.input.length; }
    overrun() { return this.pos > this.input.length + OVERRUN; }
  }

  // --- The frame around it.

  const CRC_TABLE = (() => {
    const t = new Uint32Array(256);
    for (let i = 0; i < 256; ++i) {
      let c = i;
      for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      t[i] = c >>> 0;
    }
    return t;
  })();
  function crc32(s) {
    let c = 0xffffffff;
    for (let i = 0; i < s.length; ++i) c = CRC_TABLE[(c ^ s[i]) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  }

  const B64 = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';
  function base64url(bytes) {
    let out = '';
    let acc = 0;
    let bits = 0;
    for (const b of bytes) {
      acc = ((acc << 8) | b) & 0xffff;
      bits += 8;
      while (bits >= 6) {
        bits -= 6;
        out += B64[(acc >>> bits) & 63];
      }
    }
    if (bits > 0) out += B64[(acc << (6 - bits)) & 63];
    return out;
  }

  const DAMAGED = 'the link is damaged: its run does not unpack to the recording it was made from';
  const CUT_OFF = 'the link is cut off: its run ends before the recording it holds';

  class LinkError extends Error {}

  // The fragment (without '#') for a recording's bytes (or text), showing
  // game `game` alone (0: all of it).
  function encode(text, game) {
    const bytes = typeof text === 'string' ? utf8(text) : text;
    const head = new Bytes(16);
    head.varint(bytes.length);
    head.varint(game || 0);
    const crc = crc32(bytes);
    for (let i = 0; i < 4; ++i) head.byte(Math.floor(crc / 2 ** (8 * i)) & 0xff);
    const rc = new RangeEncoder();
    const m = model();
    for (const b of tokens(bytes)) rc.byte(m, b);
    const all = new Bytes(head.n + 16);
    all.bytes(head.view());
    all.bytes(rc.finish());
    return `run=${FORMAT}.${base64url(all.view())}`;
  }

  // Unpacks a link (an address, a fragment, or the fragment's value):
  // { text: Uint8Array, game }, or throws a LinkError whose message is the
  // reason, a sentence for the player.
  function decode(link) {
    if (link.length > MAX_LINK) {
      throw new LinkError(`the link is longer than ${MAX_LINK} characters, the most a run's link may be`);
    }
    const hash = link.indexOf('#');
    let fragment = hash < 0 ? link : link.slice(hash + 1);
    if (!fragment.startsWith('run=')) throw new LinkError('it is not a link to a Drovane run (it has no #run= part)');
    fragment = fragment.slice(4);
    const dot = fragment.indexOf('.');
    const version = dot < 0 ? -1 : unsigned(utf8(fragment.slice(0, dot)));
    if (version <= 0) {
      throw new LinkError("the link's run is in no format Drovane reads (it does not start with a number and a dot)");
    }
    if (version !== FORMAT) {
      throw new LinkError(`the link's run is in format ${fragment.slice(0, dot)}, of a later Drovane; ` +
        `this one reads format ${FORMAT}`);
    }
    const data = fragment.slice(dot + 1);
    const bytes = new Uint8Array(Math.floor((data.length * 3) / 4) + 1);
    let n = 0;
    let acc = 0;
    let bits = 0;
    for (let i = 0; i < data.length; ++i) {
      const v = B64.indexOf(data[i]);
      if (v < 0) {
        const c = data.charCodeAt(i);
        const shown = c >= 0x20 && c < 0x7f ? data[i] : `\\x${(c & 0xff).toString(16).padStart(2, '0')}`;
        throw new LinkError(`the link is damaged: a run's link holds no '${shown}'`);
      }
      acc = ((acc << 6) | v) & 0xffff;
      bits += 6;
      if (bits >= 8) {
        bits -= 8;
        bytes[n++] = (acc >>> bits) & 0xff;
      }
    }
    let pos = 0;
    const frameVarint = () => {
      let v = 0;
      let scale = 1;
      for (let shift = 0; shift < 64 && pos < n; shift += 7) {
        const b = bytes[pos++];
        v += (b & 0x7f) * scale;
        scale *= 128;
        if ((b & 0x80) === 0) return v;
      }
      return -1;
    };
    const length = frameVarint();
    const game = length < 0 ? -1 : frameVarint();
    if (game < 0 || n - pos < 4) throw new LinkError(CUT_OFF);
    if (length > MAX_TEXT) {
      throw new LinkError(`the link's run is longer than ${MAX_TEXT / 1048576} MiB, the most a replay may be`);
    }
    if (game > 0xffffffff) throw new LinkError(DAMAGED);
    const crc = (bytes[pos] | (bytes[pos + 1] << 8) | (bytes[pos + 2] << 16) | (bytes[pos + 3] << 24)) >>> 0;
    pos += 4;
    const text = unpack(new RangeDecoder(bytes.subarray(pos, n)), length);
    if (text.length !== length || crc32(text) !== crc) throw new LinkError(DAMAGED);
    return { text, game };
  }

  function unpack(rc, length) {
    const out = new Bytes(Math.min(length + 1, 1 << 20));
    const m = model();
    let last = 0;
    let cut = false;
    const byte = () => {
      const b = rc.byte(m);
      if (rc.overrun()) cut = true;
      return b;
    };
    const fail = () => new LinkError(cut || rc.pastEnd() ? CUT_OFF : DAMAGED);
    const varint = () => {
      let v = 0;
      let scale = 1;
      for (let shift = 0; shift < 56; shift += 7) {
        const b = byte();
        v += (b & 0x7f) * scale;
        scale *= 128;
        if ((b & 0x80) === 0) {
          if (v > MAX_VALUE || cut) throw fail();
          return v;
        }
      }
      throw fail();
    };
    const signed = () => {
      const z = varint();
      return z % 2 ? -(z + 1) / 2 : z / 2;
    };
    const string = () => {
      const k = varint();
      if (k > length - out.n) throw fail();
      for (let i = 0; i < k && !cut; ++i) out.byte(byte());
      if (cut) throw fail();
    };
    const line = (s) => {
      if (typeof s === 'string') out.text(s);
      else out.bytes(s);
      out.byte(0x0a);
    };
    while (out.n < length) {
      const t = byte();
      if (cut) throw fail();
      if (t >= 1 && t <= T.tickMax) {
        if (last + t > MAX_VALUE) throw fail();
        last += t;
        line(`at ${last}`);
        line(LINE.timer0);
        continue;
      }
      if (t >= T.keys && t < T.keys + 16) {
        line(`keys ${KEYS_WORDS[t - T.keys]}`);
        continue;
      }
      switch (t) {
        case T.literal: string(); out.byte(0x0a); break;
        case T.at: {
          const d = varint();
          if (last + d > MAX_VALUE) throw fail();
          last += d;
          line(`at ${last}`);
          break;
        }
        case T.timer0: line(LINE.timer0); break;
        case T.timer1: line(LINE.timer1); break;
        case T.timer: line(`timer ${varint()}`); break;
        case T.enter: line(LINE.enter); break;
        case T.init: line(LINE.init); break;
        case T.seed: line(`seed ${signed()}`); break;
        case T.arena: {
          const v = [signed(), signed(), signed(), signed()];
          line(`arena ${v.join(' ')}`);
          break;
        }
        case T.header: out.bytes(HEADER_HEAD); string(); line(HEADER_TAIL); break;
        case T.results:
          for (let k = 0; k < 7; ++k) {
            out.bytes(RESULTS_PARTS[k]);
            string();
          }
          line(RESULTS_PARTS[7]);
          break;
        case T.empty: out.byte(0x0a); break;
        default: throw fail();
      }
    }
    let text = out.view();
    if (text.length === length + 1 && text[length] === 0x0a) text = text.subarray(0, length);
    return text.slice();
  }

  const api = { encode, decode, LinkError, FORMAT, MAX_TEXT, MAX_LINK };
  if (typeof module !== 'undefined' && module.exports) module.exports = api;
  else self.DrovaneLink = api;
})();
