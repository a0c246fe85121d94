// The program's font check: the characters of its own texts (app/texts.h),
// which every face the drawing layer opens is checked for, and what to tell
// the player when a face lacks them or there is none (which Debian package to
// install).
#pragma once

#include <string>

void DrovaneInstallFontCheck(const std::u32string& characters);
