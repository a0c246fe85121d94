// One whole frame of the game into the back buffer, from the const game.
#pragma once

#include "game/game.h"
#include "platform/gdi/gdi.h"

// The three fonts of a frame, all "黑体": created when the frame starts and
// released when it ends.
struct CFrameFonts {
  CFont large;   // 64, bold: title lines and rank name
  CFont medium;  // 16: title prompt and the results' value lines
  CFont small;   // 12: status texts and the results heading
  void Create();
  void Release();
};

// Everything of a paint from creating the fonts to releasing them: clear the
// buffer's client rectangle, the stars, the missiles and the ship or the
// explosion frame, then the texts.  The caller copies the buffer out.
void RenderFrame(CDC& buffer, CDC& explode, const CGame& game, const RECT& client);

// A position becomes a pixel by truncation toward zero (-0.5 and 0.7 both
// give 0), clamped to +-PIXEL_LIMIT: far outside any surface, yet small
// enough that a pixel plus a glyph's or a frame's extent stays well inside
// an int.  Below -PIXEL_LIMIT, and a NaN, give -PIXEL_LIMIT.
constexpr int PIXEL_LIMIT = 1 << 30;
int ToPixel(double v);

// The text pass: status texts, title screen or results screen.
void DrawTexts(CDC& dc, CFont& large, CFont& medium, CFont& small, const RECT& client,
               const CGame& game);

// Every text of its own that the text pass draws (code page 936), the results'
// value lines as their printf formats.  Beside them it draws the game's
// status texts and rank names.
constexpr int FRAME_TEXT_COUNT = 8;
extern const char* const FRAME_TEXTS[FRAME_TEXT_COUNT];
