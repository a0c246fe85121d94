/*
 * Turns a recorded script into the `run=` part of a link and back without loss. Encode makes
 * tokens of the lines, codes the token bytes with an adaptive range coder, puts the text's length,
 * the game number and a CRC in front, and writes it all in URL-safe Base64. Decode undoes these
 * steps in reverse, producing lines until the stated length is reached, then checks length and
 * CRC. Both directions keep the same running state, the last `at` value and the bit probabilities,
 * so a change to a token, a table or the coder on one side needs its mirror on the other.
 */
#include "replay/link.h"

#include <array>
#include <cstring>
#include <vector>

namespace runlink {

namespace {

// --- The token stream.

enum Token : unsigned char {
  kLiteral = 0x00,  // a line as it is: varint length, bytes
  // 0x01 .. 0x7F: `at LAST+d` then `timer 0`, d the byte
  kTickMax = 0x7F,
  kAt = 0x80,       // `at LAST+d`: varint d
  kTimer0 = 0x81,   // `timer 0`
  kTimer1 = 0x82,   // `timer 1`
  kTimer = 0x83,    // `timer N`: varint N
  kEnter = 0x84,    // `enter`
  kInit = 0x85,     // `init`
  kSeed = 0x86,     // `seed N`: zigzag varint
  kArena = 0x87,    // `arena L T R B`: four zigzag varints
  kHeader = 0x88,   // the recorder's first line: its version text, a string
  kResults = 0x89,  // a results comment: its seven fields, strings
  kEmpty = 0x8A,    // an empty line
  kKeys = 0x90,     // 0x90 + mask (L 1, R 2, U 4, D 8): `keys WORD`
};

// The numbers a token carries: at most 15 decimal digits, written the one
// way (no sign on zero, no leading zero), so that they are exact in
// JavaScript's numbers too.
constexpr int kMaxDigits = 15;
// The largest integer up to which JavaScript's numbers are exact. The zigzag code of a 15-digit
// number is below 2 x 10^15 and so fits under it.
constexpr std::uint64_t kMaxValue = (std::uint64_t{1} << 53) - 1;

const char kHeaderHead[] = "# A Drovane session (";
const char kHeaderTail[] =
    "), recorded as a drovane-sim script: drovane-sim FILE or drovane --replay FILE";

// The results comment, around its seven fields: survival, active time,
// missiles, dodges, the rank's name, its number, the number of ranks.
const char* const kResultsParts[8] = {
    reinterpret_cast<const char*>(u8"# results: 生存时间 "),
    reinterpret_cast<const char*>(u8" 秒, 活动时间 "),
    reinterpret_cast<const char*>(u8" 秒, 导弹数量 "),
    reinterpret_cast<const char*>(u8" 枚, 绝妙躲避 "),
    reinterpret_cast<const char*>(u8"次, "),
    " (rank ",
    " of ",
    ")",
};

// The index is the key mask: "RU" stands at 6 = 2 + 4. Another order of letters, such as "UR",
// matches no entry, and its line is kept as a literal.
const char* const kKeysWords[16] = {"-", "L",  "R",  "LR",  "U",  "LU",  "RU",  "LRU",
                                    "D", "LD", "RD", "LRD", "UD", "LUD", "RUD", "LRUD"};

bool StartsWith(std::string_view s, std::string_view head) {
  return s.size() >= head.size() && s.compare(0, head.size(), head) == 0;
}

// A canonical unsigned number, the whole of `word`.
bool Unsigned(std::string_view word, std::uint64_t& value) {
  if (word.empty() || word.size() > kMaxDigits) return false;
  // The unpacker writes numbers with to_string, so `007` would come back as `7`. Such spellings
  // are refused here, and their lines travel as literals instead.
  if (word[0] == '0' && word.size() > 1) return false;
  value = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return true;
}

// A canonical signed number, as its zigzag code.
bool Signed(std::string_view word, std::uint64_t& zigzag) {
  const bool negative = !word.empty() && word[0] == '-';
  std::uint64_t magnitude = 0;
  if (!Unsigned(negative ? word.substr(1) : word, magnitude)) return false;
  // "-0" would come back as "0", and its code 2 x 0 - 1 would wrap around.
  if (negative && magnitude == 0) return false;
  // Numbers near zero get small codes whatever their sign: 3 becomes 6 and -3 becomes 5, one
  // varint byte each.
  zigzag = negative ? 2 * magnitude - 1 : 2 * magnitude;
  return true;
}

// `line` is `word ARG` with one argument and single spaces: the argument.
bool OneArgument(std::string_view line, std::string_view word, std::string_view& arg) {
  // At least one character must follow the space. The argument may hold spaces itself, which
  // `arena` relies on; for the numeric words Unsigned and Signed refuse them.
  if (line.size() <= word.size() + 1 || !StartsWith(line, word) || line[word.size()] != ' ') {
    return false;
  }
  arg = line.substr(word.size() + 1);
  return true;
}

// Seven bits per byte, lowest first, the top bit set on all but the last: 300 becomes AC 02.
void PutVarint(std::string& out, std::uint64_t v) {
  while (v >= 0x80) {
    out += static_cast<char>((v & 0x7F) | 0x80);
    v >>= 7;
  }
  out += static_cast<char>(v);
}

void PutString(std::string& out, std::string_view s) {
  PutVarint(out, s.size());
  out.append(s);
}

bool ResultsFields(std::string_view line, std::array<std::string_view, 7>& fields) {
  if (!StartsWith(line, kResultsParts[0]) || line.empty() || line.back() != ')') return false;
  std::size_t pos = std::strlen(kResultsParts[0]);
  for (int i = 1; i < 7; ++i) {
    // Each separator is searched for after the one before it. Should a field contain a separator's
    // text, the split may fall elsewhere, yet separators and fields joined in order still give the
    // same line.
    const std::size_t at = line.find(kResultsParts[i], pos);
    if (at == std::string_view::npos) return false;
    fields[i - 1] = line.substr(pos, at - pos);
    pos = at + std::strlen(kResultsParts[i]);
  }
  if (pos > line.size() - 1) return false;
  fields[6] = line.substr(pos, line.size() - 1 - pos);
  return true;
}

std::string Tokens(std::string_view text) {
  std::vector<std::string_view> lines;
  // A final newline opens no further line, so "a" and "a\n" give the same tokens; Decode tells
  // them apart by the stored length.
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  std::string out;
  std::uint64_t last = 0;  // the last `at` made a token
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    std::string_view arg;
    std::uint64_t n = 0;
    if (line.empty()) {
      out += static_cast<char>(kEmpty);
    } else if (OneArgument(line, "at", arg) && Unsigned(arg, n) && n >= last) {
      // Reached only when the time does not go back. An `at` below `last` becomes a literal and
      // leaves `last` alone, just as the unpacker leaves m_last alone on a literal.
      const std::uint64_t d = n - last;
      last = n;
      // A step of 0 is kept out because the byte 0 means a literal. After `at 100`, the lines `at
      // 133` and `timer 0` together become the single byte 0x21.
      if (d >= 1 && d <= kTickMax && i + 1 < lines.size() && lines[i + 1] == "timer 0") {
        out += static_cast<char>(d);
        ++i;
      } else {
        out += static_cast<char>(kAt);
        PutVarint(out, d);
      }
    } else if (line == "timer 0") {
      // `timer 0` and `timer 1` are tested before the general form, which would spend two bytes on
      // them.
      out += static_cast<char>(kTimer0);
    } else if (line == "timer 1") {
      out += static_cast<char>(kTimer1);
    } else if (OneArgument(line, "timer", arg) && Unsigned(arg, n)) {
      out += static_cast<char>(kTimer);
      PutVarint(out, n);
    } else if (line == "enter") {
      out += static_cast<char>(kEnter);
    } else if (line == "init") {
      out += static_cast<char>(kInit);
    } else if (OneArgument(line, "seed", arg) && Signed(arg, n)) {
      out += static_cast<char>(kSeed);
      PutVarint(out, n);
    } else if (OneArgument(line, "keys", arg) && [&] {
                 for (unsigned m = 0; m < 16; ++m) {
                   if (arg == kKeysWords[m]) {
                     n = m;
                     return true;
                   }
                 }
                 return false;
               }()) {
      out += static_cast<char>(kKeys + n);
    } else if (std::string_view tail; OneArgument(line, "arena", tail) && [&] {
                 std::array<std::uint64_t, 4> v{};
                 for (int k = 0; k < 4; ++k) {
                   // The fourth number takes all that is left, so a fifth one leaves a space in it
                   // and Signed refuses the line.
                   const std::size_t space = k < 3 ? tail.find(' ') : tail.size();
                   if (space == std::string_view::npos || !Signed(tail.substr(0, space), v[k])) {
                     return false;
                   }
                   tail = k < 3 ? tail.substr(space + 1) : std::string_view{};
                 }
                 // Written only once all four numbers have parsed: a refused line must leave
                 // nothing in `out`, as it goes on to the tests below.
                 out += static_cast<char>(kArena);
                 for (std::uint64_t x : v) PutVarint(out, x);
                 return true;
               }()) {
    } else if (line.size() >= sizeof kHeaderHead - 1 + sizeof kHeaderTail - 1 &&
               StartsWith(line, kHeaderHead) &&
               line.compare(line.size() - (sizeof kHeaderTail - 1), std::string_view::npos,
                            kHeaderTail) == 0) {
      out += static_cast<char>(kHeader);
      // The length test above keeps head and tail from claiming the same characters, so this
      // length cannot drop below zero.
      PutString(out, line.substr(sizeof kHeaderHead - 1, line.size() - (sizeof kHeaderHead - 1) -
                                                             (sizeof kHeaderTail - 1)));
    } else if (std::array<std::string_view, 7> fields; ResultsFields(line, fields)) {
      out += static_cast<char>(kResults);
      for (std::string_view f : fields) PutString(out, f);
    } else {
      // Whatever fits no token exactly is carried byte for byte; this is what makes the packing
      // lossless for any text.
      out += static_cast<char>(kLiteral);
      PutString(out, line);
    }
  }
  return out;
}

// --- The adaptive binary range coder: each byte of the token stream as
// eight bits down a tree, the tree's probabilities chosen by the byte
// before it.

constexpr int kProbBits = 11;
// A probability is the chance of a 0 bit in 2048ths.
constexpr std::uint32_t kProbOne = 1u << kProbBits;
constexpr int kMoveBits = 5;
constexpr std::uint32_t kTop = 1u << 24;

// For each possible previous byte, a row of 256 probabilities indexed by tree node, with node 0
// unused; all start at one half. Encoder and decoder each need a fresh one, or their predictions
// part.
struct Model {
  std::vector<std::uint16_t> p = std::vector<std::uint16_t>(256 * 256, kProbOne / 2);
  unsigned prev = 0;
};

class RangeEncoder {
 public:
  void Bit(std::uint16_t& prob, unsigned bit) {
    // The range is split in proportion to the probability: the lower part, `bound` wide, stands
    // for 0, the rest for 1.
    const std::uint32_t bound = (m_range >> kProbBits) * prob;
    if (bit == 0) {
      m_range = bound;
      // Moves the estimate 1/32 of the way toward the bit just seen: from 1024 to 1056 after a 0,
      // to 992 after a 1. The rounding of the shifts keeps it within 31 to 2017, so neither part
      // of the range is ever empty.
      prob = static_cast<std::uint16_t>(prob + ((kProbOne - prob) >> kMoveBits));
    } else {
      m_low += bound;
      m_range -= bound;
      prob = static_cast<std::uint16_t>(prob - (prob >> kMoveBits));
    }
    // Brings the range back to at least 2^24, so that the next split still has enough bits to be
    // precise.
    while (m_range < kTop) {
      m_range <<= 8;
      ShiftLow();
    }
  }
  void Byte(Model& m, unsigned byte) {
    std::uint16_t* probs = &m.p[m.prev * 256];
    // The node is a leading 1 followed by the bits so far, highest first. The byte 0x81 is coded
    // at nodes 1, 3, 6, 12, 24, 48, 96 and 192.
    unsigned node = 1;
    for (int i = 7; i >= 0; --i) {
      const unsigned bit = (byte >> i) & 1;
      Bit(probs[node], bit);
      node = node * 2 + bit;
    }
    m.prev = byte;
  }
  // The coded bytes; the first one the coder writes is always 0 and is
  // left out (the decoder puts it back).
  std::string Finish() {
    // Four shifts move out the 32 bits of m_low, and the fifth writes the byte still held in
    // m_cache. The decoder, with four bytes at its start and one per renormalization, then reads
    // exactly what was written.
    for (int i = 0; i < 5; ++i) ShiftLow();
    return m_out.substr(1);
  }

 private:
  void ShiftLow() {
    // A top byte of 0xFF without a carry cannot be written yet, since a later carry would run
    // through it; it is only counted. Once the carry is settled, the held byte and the waiting
    // ones go out: 12 FF FF with a carry becomes 13 00 00.
    if (static_cast<std::uint32_t>(m_low) < 0xFF000000u || (m_low >> 32) != 0) {
      const unsigned carry = static_cast<unsigned>(m_low >> 32);
      unsigned temp = m_cache;
      do {
        m_out += static_cast<char>((temp + carry) & 0xFF);
        temp = 0xFF;
      } while (--m_cacheSize != 0);
      m_cache = static_cast<unsigned>((m_low >> 24) & 0xFF);
    }
    ++m_cacheSize;
    // Drops the top byte, now held or counted, and the carry, now spent.
    m_low = (m_low & 0x00FFFFFFu) << 8;
  }

  std::uint64_t m_low = 0;
  std::uint32_t m_range = 0xFFFFFFFFu;
  unsigned m_cache = 0;
  // The held byte plus the 0xFF bytes waiting behind it. It starts at 1 for the empty first byte
  // that Finish removes.
  std::uint64_t m_cacheSize = 1;
  std::string m_out;
};

// Reading past the coded bytes gives zeros, a few at most: further on, the
// link was cut.
constexpr std::size_t kOverrun = 8;

class RangeDecoder {
 public:
  explicit RangeDecoder(std::string_view in) : m_in(in) {
    // Four bytes fill the code; the leading zero that Finish left out would have been shifted out
    // of the 32 bits anyway.
    for (int i = 0; i < 4; ++i) m_code = (m_code << 8) | Next();
  }
  unsigned Bit(std::uint16_t& prob) {
    const std::uint32_t bound = (m_range >> kProbBits) * prob;
    unsigned bit;
    // m_code is the position within the current range, so comparing it with `bound` tells which
    // part the encoder took. The split and the probability updates must match RangeEncoder::Bit to
    // the last digit.
    if (m_code < bound) {
      m_range = bound;
      prob = static_cast<std::uint16_t>(prob + ((kProbOne - prob) >> kMoveBits));
      bit = 0;
    } else {
      m_code -= bound;
      m_range -= bound;
      prob = static_cast<std::uint16_t>(prob - (prob >> kMoveBits));
      bit = 1;
    }
    while (m_range < kTop) {
      m_range <<= 8;
      m_code = (m_code << 8) | Next();
    }
    return bit;
  }
  unsigned Byte(Model& m) {
    std::uint16_t* probs = &m.p[m.prev * 256];
    unsigned node = 1;
    while (node < 256) node = node * 2 + Bit(probs[node]);
    // After eight bits the node lies in 256 to 511, its leading 1 now worth 256.
    m.prev = node - 256;
    return m.prev;
  }
  // Read past the coded bytes: a little (for a reason to give), or too far.
  bool PastEnd() const { return m_pos > m_in.size(); }
  bool Overrun() const { return m_pos > m_in.size() + kOverrun; }

 private:
  std::uint32_t Next() {
    const std::uint32_t b = m_pos < m_in.size() ? static_cast<unsigned char>(m_in[m_pos]) : 0;
    // Counts on past the end, which is how PastEnd and Overrun know how far the reading went.
    ++m_pos;
    return b;
  }

  std::string_view m_in;
  std::size_t m_pos = 0;
  std::uint32_t m_range = 0xFFFFFFFFu;
  std::uint32_t m_code = 0;
};

// --- The frame around it.

std::uint32_t Crc32(std::string_view s) {
  // Built once, on the first call, for the reflected CRC-32 that zlib and PNG use too.
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : s) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string Base64Url(std::string_view bytes) {
  std::string out;
  std::uint32_t acc = 0;
  int bits = 0;
  for (unsigned char b : bytes) {
    // Older bits fall off the top of `acc`; only the lowest `bits` of them, at most 13, are still
    // wanted.
    acc = (acc << 8) | b;
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out += kBase64[(acc >> bits) & 63];
    }
  }
  // The last bits are filled up with zeros and no `=` padding is added: the single byte FF becomes
  // "_w".
  if (bits > 0) out += kBase64[(acc << (6 - bits)) & 63];
  return out;
}

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-') return 62;
  if (c == '_') return 63;
  return -1;
}

const char kDamaged[] =
    "the link is damaged: its run does not unpack to the recording it was made from";
const char kCutOff[] = "the link is cut off: its run ends before the recording it holds";

// Reads what the token stream holds, and writes the lines.
class Unpacker {
 public:
  Unpacker(std::string_view coded, std::uint64_t length, std::string& out)
      : m_rc(coded), m_length(length), m_out(out) {}

  // False with the reason.
  bool Run(const char*& error) {
    while (m_out.size() < m_length) {
      if (!Token()) {
        // A bad token after the coded bytes ran out is blamed on the cut, since the zeros read
        // there may have made it.
        error = m_cut || m_rc.PastEnd() ? kCutOff : kDamaged;
        return false;
      }
    }
    return true;
  }

 private:
  unsigned Byte() {
    const unsigned b = m_rc.Byte(m_model);
    if (m_rc.Overrun()) m_cut = true;
    return b;
  }
  bool Varint(std::uint64_t& v) {
    v = 0;
    // Eight bytes carry 56 bits, enough for the 53 of kMaxValue; a longer varint is refused.
    for (int shift = 0; shift < 56; shift += 7) {
      const unsigned b = Byte();
      v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) return v <= kMaxValue && !m_cut;
    }
    return false;
  }
  bool Signed(std::int64_t& v) {
    std::uint64_t z = 0;
    if (!Varint(z)) return false;
    // The reverse of the zigzag code: 5 gives -3 and 6 gives 3.
    v = (z & 1) ? -static_cast<std::int64_t>((z + 1) / 2) : static_cast<std::int64_t>(z / 2);
    return true;
  }
  // A string of the stream, appended to the line; no longer than what is
  // left of the text.
  bool String() {
    std::uint64_t n = 0;
    if (!Varint(n) || n > m_length - m_out.size()) return false;
    for (std::uint64_t i = 0; i < n && !m_cut; ++i) m_out += static_cast<char>(Byte());
    return !m_cut;
  }
  void Line(std::string_view s) {
    m_out.append(s);
    m_out += '\n';
  }
  void Number(std::int64_t v) { m_out += std::to_string(v); }

  bool Token() {
    const unsigned t = Byte();
    if (m_cut) return false;
    if (t >= 1 && t <= kTickMax) {
      // Both terms are at most kMaxValue, so the sum cannot overflow before it is compared.
      if (m_last + t > kMaxValue) return false;
      m_last += t;
      Line("at " + std::to_string(m_last));
      Line("timer 0");
      return true;
    }
    if (t >= kKeys && t < kKeys + 16) {
      Line(std::string("keys ") + kKeysWords[t - kKeys]);
      return true;
    }
    std::uint64_t v = 0;
    std::int64_t s = 0;
    switch (t) {
      case kLiteral:
        if (!String()) return false;
        m_out += '\n';
        return true;
      case kAt:
        if (!Varint(v) || m_last + v > kMaxValue) return false;
        m_last += v;
        Line("at " + std::to_string(m_last));
        return true;
      case kTimer0: Line("timer 0"); return true;
      case kTimer1: Line("timer 1"); return true;
      case kTimer:
        if (!Varint(v)) return false;
        Line("timer " + std::to_string(v));
        return true;
      case kEnter: Line("enter"); return true;
      case kInit: Line("init"); return true;
      case kSeed:
        if (!Signed(s)) return false;
        Line("seed " + std::to_string(s));
        return true;
      case kArena:
        m_out += "arena";
        for (int k = 0; k < 4; ++k) {
          if (!Signed(s)) return false;
          m_out += ' ';
          Number(s);
        }
        m_out += '\n';
        return true;
      case kHeader:
        m_out += kHeaderHead;
        if (!String()) return false;
        Line(kHeaderTail);
        return true;
      case kResults:
        for (int k = 0; k < 7; ++k) {
          m_out += kResultsParts[k];
          if (!String()) return false;
        }
        Line(kResultsParts[7]);
        return true;
      case kEmpty: m_out += '\n'; return true;
      // The bytes 0x8B to 0x8F and 0xA0 upward name no token.
      default: return false;
    }
  }

  RangeDecoder m_rc;
  Model m_model;
  std::uint64_t m_length;
  std::string& m_out;
  std::uint64_t m_last = 0;
  bool m_cut = false;
};

}  // namespace

std::string Encode(std::string_view text, unsigned game) {
  std::string head;
  PutVarint(head, text.size());
  PutVarint(head, game);
  const std::uint32_t crc = Crc32(text);
  // The CRC goes lowest byte first. The whole head stays outside the range coder, so Decode can
  // check the length before it unpacks anything.
  for (int i = 0; i < 4; ++i) head += static_cast<char>((crc >> (8 * i)) & 0xFF);
  RangeEncoder rc;
  Model model;
  for (unsigned char b : Tokens(text)) rc.Byte(model, b);
  return "run=" + std::to_string(kFormat) + "." + Base64Url(head + rc.Finish());
}

bool Decode(std::string_view link, Decoded& out, std::string& error) {
  // Cleared first, so a failure leaves an empty result and not an earlier run.
  out = Decoded{};
  if (link.size() > kMaxLink) {
    error = "the link is longer than " + std::to_string(kMaxLink) +
            " characters, the most a run's link may be";
    return false;
  }
  const std::size_t hash = link.find('#');
  // Without a `#` the whole text is taken as the fragment, so a bare `run=...` works as well.
  std::string_view fragment = hash == std::string_view::npos ? link : link.substr(hash + 1);
  if (!StartsWith(fragment, "run=")) {
    error = "it is not a link to a Drovane run (it has no #run= part)";
    return false;
  }
  fragment.remove_prefix(4);
  const std::size_t dot = fragment.find('.');
  std::uint64_t format = 0;
  if (dot == std::string_view::npos || !Unsigned(fragment.substr(0, dot), format) || format == 0) {
    error =
        "the link's run is in no format Drovane reads (it does not start with a number and a dot)";
    return false;
  }
  if (format != kFormat) {
    error = "the link's run is in format " + std::string(fragment.substr(0, dot)) +
            ", of a later Drovane; this one reads format " + std::to_string(kFormat);
    return false;
  }
  const std::string_view data = fragment.substr(dot + 1);
  std::string bytes;
  bytes.reserve(data.size() * 3 / 4 + 1);
  std::uint32_t acc = 0;
  int bits = 0;
  for (char c : data) {
    const int v = Base64Value(c);
    if (v < 0) {
      error = "the link is damaged: a run's link holds no '";
      if (static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F) {
        error += c;
      } else {
        error += "\\x";
        error += "0123456789abcdef"[(static_cast<unsigned char>(c) >> 4) & 15];
        error += "0123456789abcdef"[static_cast<unsigned char>(c) & 15];
      }
      error += "'";
      return false;
    }
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    // At most six bits are left over at the end; they are dropped, being the encoder's zero
    // filling.
    if (bits >= 8) {
      bits -= 8;
      bytes += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  // The frame: the text's length, the game, the CRC.
  std::size_t pos = 0;
  const auto varint = [&](std::uint64_t& v) {
    v = 0;
    for (int shift = 0; shift < 64 && pos < bytes.size(); shift += 7) {
      const unsigned char b = static_cast<unsigned char>(bytes[pos++]);
      // (Beyond 2^63 it saturates: far past any length read.)
      v |= shift < 63 ? static_cast<std::uint64_t>(b & 0x7F) << shift : std::uint64_t{1} << 63;
      if ((b & 0x80) == 0) return true;
    }
    return false;
  };
  std::uint64_t length = 0;
  std::uint64_t game = 0;
  if (!varint(length) || !varint(game) || bytes.size() - pos < 4) {
    error = kCutOff;
    return false;
  }
  // Checked before the reserve below, so a false length cannot ask for more than kMaxText and a
  // byte.
  if (length > kMaxText) {
    error = "the link's run is longer than " + std::to_string(kMaxText >> 20) +
            " MiB, the most a replay may be";
    return false;
  }
  if (game > 0xFFFFFFFFu) {
    error = kDamaged;
    return false;
  }
  std::uint32_t crc = 0;
  for (int i = 0; i < 4; ++i)
    crc |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[pos++])) << (8 * i);
  std::string text;
  text.reserve(length + 1);
  const char* why = nullptr;
  // The unpacker reads from a view of `bytes` and appends to `text` by reference, so both must
  // outlive it.
  Unpacker unpack(std::string_view(bytes).substr(pos), length, text);
  if (!unpack.Run(why)) {
    error = why;
    return false;
  }
  // Each line is written with a newline. One byte too many therefore means that the recording had
  // none at its end, and it is taken off again.
  if (text.size() == length + 1 && text.back() == '\n') text.pop_back();
  if (text.size() != length || Crc32(text) != crc) {
    error = kDamaged;
    return false;
  }
  out.text = std::move(text);
  out.game = static_cast<unsigned>(game);
  return true;
}

}  // namespace runlink
