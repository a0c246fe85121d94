// A run in a link: a recording's text packed into the fragment of a link
// to the page (`...#run=1.DATA`), and unpacked again byte for byte.  The
// page's app/page/link.js is the same code in JavaScript; both make the
// very same link from the same text, and each reads the other's.
//
// Format 1, DATA in base64url without padding, of:
//   varint  the text's length in bytes (at most 8 MiB, a replay's most)
//   varint  the game to show alone (0: the whole recording)
//   4 bytes the CRC-32 of the text, little-endian
//   the token stream, coded by an adaptive binary range coder
//
// The token stream is the text line by line: the shapes a recorder writes
// (a tick's `at` as the delta from the last `at` with its `timer 0`, in one
// byte; `keys`, `enter`, the header and the results comments as short
// tokens), any other line as it is.  Each token holds at least one byte of
// the text, so a link cannot unpack to more than it declares, and what it
// declares is checked before anything is unpacked.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace runlink {

// The format this code writes and reads.
inline constexpr int kFormat = 1;
// The largest text a link may hold: a replay's largest file.
inline constexpr std::uint64_t kMaxText = std::uint64_t{8} << 20;
// The longest link text read (its fragment or whole address): past what
// browsers keep of an address.
inline constexpr std::size_t kMaxLink = 2'000'000;

// The fragment (without '#') that holds `text`, showing game `game` alone
// (0: all of it).  Texts longer than kMaxText are packed all the same; the
// reader refuses them.
std::string Encode(std::string_view text, unsigned game = 0);

struct Decoded {
  std::string text;
  unsigned game = 0;
};

// Unpacks a link: a whole address (`http://host/#run=...`), a fragment
// (`#run=...`) or its value alone (`run=...`).  False with the reason, a
// sentence for the player, in `error`.
bool Decode(std::string_view link, Decoded& out, std::string& error);

}  // namespace runlink
