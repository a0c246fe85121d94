// UTF-8 into code page 936, for the tests and codepage_dump: the program
// itself only ever decodes the code page (its texts are stored in it).
#pragma once

#include <string>
#include <string_view>

// A character code page 936 cannot hold becomes '?', the code page's default
// character; a malformed UTF-8 byte becomes '?' as well.
std::string Utf8ToGbk(const std::string& utf8);
std::string Utf8ToGbk(std::u8string_view utf8);  // for u8"" literals
