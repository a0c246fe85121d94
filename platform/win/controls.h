// The layer's own controls and their painting: the dialog font, the text and
// frames of the classic look, the open system menu, and (in controls.cpp)
// the controls of a dialog template drawn on the dialog's face.
#pragma once

#include <string>

#include "platform/gdi/gdi.h"
#include "platform/win/menu.h"

namespace winlayer {

// The dialog font: "宋体" with a 12-pixel cell, for menus and dialog controls.
CFont* DialogFont();
// Lets the dialog font go (no dialog runs any more).
void ReleaseDialogFont();

// A device context over pixels of the layer's own.
class SurfaceDC : public CDC {
 public:
  explicit SurfaceDC(const GdiSurface& s) { AttachSurface(s); }
};

// The width of a code page 936 string in the dialog font.
int TextWidth(const std::string& gbk);
// Draws a code page 936 string in the dialog font, its cell's top left at x, y.
void DrawText(CDC& dc, int x, int y, const std::string& gbk, COLORREF colour);
// Draws an open menu over a window's client pixels.
void DrawPopup(CDC& dc, const PopupMenu& menu);

}  // namespace winlayer
