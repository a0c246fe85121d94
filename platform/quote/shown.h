// A word from a file as a message shows it: short, and every byte visible.
#pragma once

#include <string>

namespace quote {

// The first 40 bytes of `word`, then "..." when there is more; a byte
// outside printable ASCII as an escape (\x00), a backslash as \\.
std::string Shown(const std::string& word);

}  // namespace quote
