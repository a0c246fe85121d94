// Words and names from outside as a message shows them: every byte visible,
// none that a terminal would take for a command.
#pragma once

#include <string>

namespace quote {

// A word from a file: the first 40 bytes of `word`, then "..." when there
// is more; a byte outside printable ASCII as an escape (\x00), a backslash
// as \\.
std::string Shown(const std::string& word);

// A name or an argument from outside (a file name, a word of the command
// line) whole: printable ASCII and well-formed UTF-8 characters of U+00A0 and
// above as they are, so that a Chinese file name reads as itself; every
// other byte (the control bytes, DEL, the C1 controls, bytes of no
// character) as an escape (\x1b), a backslash as \\.
std::string Escaped(const std::string& text);

}  // namespace quote
