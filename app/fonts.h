// The program's font check: the characters of its own texts, which every
// face the drawing layer opens is checked for, and what to tell the player
// when a face lacks them or there is none (which Debian package to install).
#pragma once

void DrovaneInstallFontCheck();
