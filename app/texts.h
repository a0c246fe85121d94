// The characters of the program's own texts, gathered from the texts
// themselves: what the font check asks of a face, and what a subset of a
// font must keep.  Each is a set: ascending code points, each once, without
// control characters (a menu item's tab).
#pragma once

#include <string>

// The frame's: the text pass's texts (the results' value lines with the
// digits, '.' and '-' their numbers add), the status texts and the rank
// names; what drovane-sim draws.  In drovane_options.
std::u32string DrovaneFrameCharacters();

// The whole program's: the frame's, the string table, the dialog templates'
// captions and control texts, and the system menu's items.  In drovane_texts,
// which needs the window half but none of its backends.
std::u32string DrovaneProgramCharacters();
// The same, as one UTF-8 string (for a font subsetter).
std::string DrovaneProgramCharactersUtf8();

// Adds the characters of a code page 936 text (null: none) that `set` lacks,
// but for control characters, at its end; the result is not sorted.
void AddTextCharacters(std::u32string& set, const char* gbk);
