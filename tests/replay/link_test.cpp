// The run in a link: every golden script and recordings with a window's
// jitter come back byte for byte, odd texts too, and hostile links are
// refused with their reason, never a crash.
#include "replay/link.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/made_session.h"

namespace {

// Encodes the text and decodes the link from behind a page address, so the reader must find the
// run part after a "#" as well. The checks are EXPECT and not ASSERT because ASSERT returns
// without a value, which a function that returns a string cannot do.
std::string RoundTrip(const std::string& text, unsigned game = 0) {
  const std::string link = runlink::Encode(text, game);
  runlink::Decoded got;
  std::string error;
  EXPECT_TRUE(runlink::Decode("https://example.org/drovane/#" + link, got, error)) << error;
  EXPECT_EQ(got.game, game);
  return got.text;
}

// Binary mode leaves line ends as they are on disk; a CRLF changed on the way in would make the
// byte for byte comparison meaningless.
std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Link, GoldenScriptsComeBackWhole) {
  int n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(DROVANE_GOLDEN_DIR)) {
    if (entry.path().extension() != ".script" && entry.path().extension() != ".expected") continue;
    SCOPED_TRACE(entry.path().string());
    const std::string text = ReadFile(entry.path());
    EXPECT_EQ(RoundTrip(text), text);
    ++n;
  }
  // Keeps the test from passing on a folder with no matching files: at least five scripts must
  // have gone through the loop.
  EXPECT_GT(n, 4);
}

TEST(Link, RecordingsWithJitterComeBackWhole) {
  for (int jitter : {0, 1, 2, 5, 40}) {
    for (std::uint32_t seed : {1u, 2u, 3u}) {
      SCOPED_TRACE("jitter " + std::to_string(jitter) + " seed " + std::to_string(seed));
      const std::string text = test_support::MadeSession(20, jitter, seed);
      // The seed doubles as the game number, so the numbers 1 to 3 make the trip here too, where
      // the other round trips use 0.
      EXPECT_EQ(RoundTrip(text, seed), text);
    }
  }
}

TEST(Link, OddTextsComeBackWhole) {
  // clang-format off
  const std::vector<std::string> texts = {
      "",
      "\n",
      "\n\n\n",
      "init",                                    // no line end
      "at 30\ntimer 0",                          // a tick cut off
      "at 30\r\ntimer 0\r\n",                    // CRLF
      "at 030\nat 5\nat 4\nat  7\nat 7 \n",      // not canonical, or going back
      "at 0\ntimer 0\nat 200\ntimer 0\nat 200\ntimer 0\nat 999999999999999\ntimer 0\n",
      "at 1234567890123456\ntimer 4294967296\ntimer 007\n",
      "seed -0\nseed -5\nseed 0\nseed 999999999999999\nseed -999999999999999\nseed 1e3\n",
      "arena 0 0 0 0\narena -1 -2 3 4\narena 1 2 3\narena 1 2 3 4 5\narena  1 2 3 4\n",
      "keys -\nkeys LRUD\nkeys RL\nkeys \nkeys x\nkeys LL\n",
      std::string("a\0b\n\xff\xfe\n", 7),
      "# A Drovane session (), recorded as a drovane-sim script: drovane-sim FILE or drovane --replay FILE\n"
      "# A Drovane session (\n",
      "# results: \xe7\x94\x9f\xe5\xad\x98\xe6\x97\xb6\xe9\x97\xb4 ) (rank  of )\n# results: )\n",
      std::string(4096, 'x') + "\n" + std::string(300, '\n'),
  };
  // clang-format on
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 60));
    EXPECT_EQ(RoundTrip(text), text);
  }
  // A fixed seed gives the same 200 texts on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  for (int i = 0; i < 200; ++i) {
    std::string text;
    const int n = static_cast<int>(rng() % 300);
    static const char kAlphabet[] = "at timer0123456789 \n-keysLRUD#\r";
    // sizeof counts the closing NUL of the literal; the -1 keeps it out of the draw.
    for (int k = 0; k < n; ++k) text += kAlphabet[rng() % (sizeof kAlphabet - 1)];
    EXPECT_EQ(RoundTrip(text), text) << text;
  }
}

TEST(Link, SameTextSameLink) {
  const std::string text = test_support::MadeSession(10, 2);
  EXPECT_EQ(runlink::Encode(text, 2), runlink::Encode(text, 2));
  // The game number is part of the link, so the same text with another game must not give the same
  // link.
  EXPECT_NE(runlink::Encode(text, 2), runlink::Encode(text, 3));
}

TEST(Link, HostileLinksAreRefused) {
  const std::string good = runlink::Encode(test_support::MadeSession(5, 2));
  std::string flipped = good;
  // Picks whichever of 'A' and 'B' is not there already, so the link is sure to differ from the
  // good one.
  flipped[40] = flipped[40] == 'A' ? 'B' : 'A';
  // A link that declares the largest text, then ends; and one that declares
  // more than a replay may hold.
  const auto framed = [](std::uint64_t length) {
    std::string bytes;
    // Writes the length seven bits at a time, lowest first, with the high bit set while more
    // follow: 300 becomes 0xAC 0x02, and 1 << 62 takes nine bytes. The test for the end sits
    // inside the loop so that a length of 0 would still write one byte.
    for (std::uint64_t v = length;; v >>= 7) {
      bytes += static_cast<char>((v & 0x7F) | (v >= 0x80 ? 0x80 : 0));
      if (v < 0x80) break;
    }
    // The explicit count is needed: built from the literal alone, the string would end at the
    // first NUL and add nothing.
    bytes += std::string("\0\0\0\0\0", 5);
    static const char k[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out = "run=1.";
    std::uint32_t acc = 0;
    int bits = 0;
    // Read as unsigned char, or a byte with its high bit set could turn negative and smear ones
    // over the bits already in acc.
    for (unsigned char b : bytes) {
      // At most four bits wait here before a byte comes in, so the older bits that shift out of
      // the top were written long ago.
      acc = (acc << 8) | b;
      bits += 8;
      while (bits >= 6) out += k[(acc >> (bits -= 6)) & 63];
    }
    // Two or four bits may be left over; they are filled up with zeros on the right, and no '='
    // padding follows.
    if (bits) out += k[(acc << (6 - bits)) & 63];
    return out;
  };
  // The field says holds a fragment that the reason must contain, not the whole message. The link
  // with the control character is written as two literals because "\x01D" would be read as one
  // escape.
  struct Case {
    std::string link;
    const char* says;
  };
  // clang-format off
  const Case cases[] = {
      {"https://example.org/",                      "no #run= part"},
      {"#play=1.AAAA",                              "no #run= part"},
      {"#run=",                                     "in no format Drovane reads"},
      {"run=x.AAAA",                                "in no format Drovane reads"},
      {"run=0.AAAA",                                "in no format Drovane reads"},
      {"run=2.AAAA",                                "in format 2, of a later Drovane; this one reads format 1"},
      {"run=10.AAAA",                               "in format 10, of a later Drovane"},
      {"run=1.",                                    "cut off"},
      {"run=1.AB$D",                                "holds no '$'"},
      {"run=1.AB\x01" "D",                          "holds no '\\x01'"},
      {good.substr(0, good.size() / 2),             "cut off"},
      {flipped,                                     "the link is "},
      {framed(runlink::kMaxText + 1),               "longer than 8 MiB, the most a replay may be"},
      {framed(std::uint64_t{1} << 62),              "longer than 8 MiB"},
      {framed(runlink::kMaxText),                   "cut off"},
      {"#run=1." + std::string(runlink::kMaxLink, 'A'), "longer than 2000000 characters"},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Cut to 60 characters, since the longest link here runs to more than runlink::kMaxLink.
    SCOPED_TRACE(c.link.substr(0, 60));
    runlink::Decoded got;
    std::string error;
    EXPECT_FALSE(runlink::Decode(c.link, got, error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    // A refusal must leave no partial text behind, even where the link breaks off halfway.
    EXPECT_TRUE(got.text.empty());
  }
}

// Any link at all is read or refused, within its declared length.
TEST(Link, GarbageNeverBreaksTheReader) {
  std::mt19937 rng(11);
  static const char k[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  const std::string good = runlink::Encode(test_support::MadeSession(3, 1));
  for (int i = 0; i < 2000; ++i) {
    std::string link;
    // Odd rounds put up to 199 random characters behind a valid prefix; even rounds damage a good
    // link, which gets further into the decoder before anything is wrong.
    if (i % 2) {
      link = "run=1.";
      const int n = static_cast<int>(rng() % 200);
      for (int j = 0; j < n; ++j) link += k[rng() % 64];
    } else {
      link = good;
      // The 6 skips "run=1.", so the format stays readable. A character may be replaced by itself,
      // so a link can come through whole, and either outcome is allowed below.
      for (int j = 0; j < 3; ++j) link[6 + rng() % (link.size() - 6)] = k[rng() % 64];
    }
    runlink::Decoded got;
    std::string error;
    if (runlink::Decode(link, got, error)) {
      EXPECT_LE(got.text.size(), runlink::kMaxText);
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
}

}  // namespace
