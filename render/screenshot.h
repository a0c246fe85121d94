// Headless screenshots: the frame a repaint of the window would show, drawn
// into a back buffer of the Arena's size and written as an 8-bit RGB PNG.
#pragma once

#include <cstdio>
#include <string>

#include "game/game.h"
#include "platform/gdi/gdi.h"

// Renders the current frame of `game` exactly as a repaint of a window whose
// client rectangle is `arena` would: a back buffer of the Arena's size, an
// explosion surface holding IDB_EXPLOSION, RenderFrame.  `picture` receives
// the back buffer.  The resources must be installed.  False, with a reason
// in `error`, when the Arena is empty or too large or a sheet is missing.
bool RenderScreenshot(const CGame& game, const RECT& arena, CBitmap& picture, std::string* error);

// Writes the pixels of `picture` into the open `file` as an 8-bit RGB PNG,
// and closes it.  False, with a reason in `error`; what is written then
// stays for the caller to remove.
bool WritePng(CBitmap& picture, std::FILE* file, std::string* error);
