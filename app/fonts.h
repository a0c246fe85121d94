// The program's font check: the characters of its own texts (app/texts.h),
// which every face the drawing layer opens is checked for, and what to tell
// the player when a face lacks them or there is none (which Debian package to
// install), once.
#pragma once

#include <string>

// `programName` names the messages; `show`, where given, also shows the
// player a short notice (code page 936) where a desktop user sees it.
void DrovaneInstallFontCheck(const std::u32string& characters, const std::string& programName,
                             void (*show)(const std::string& notice) = nullptr);
