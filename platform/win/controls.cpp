// The layer's own controls and their painting: the dialog font, the frames
// and text of the classic look, the open system menu, and the controls of a
// dialog's template (icon, text, push buttons) drawn on the dialog's face.
#include "platform/win/controls.h"

#include <memory>

#include "platform/win/dialog_template.h"
#include "platform/win/dialog_units.h"
#include "platform/win/window_state.h"

namespace winlayer {

namespace {
// Made on first use and dropped when the last modal dialog ends.
std::unique_ptr<CFont> g_dialogFont;
}  // namespace

CFont* DialogFont() {
  if (!g_dialogFont) {
    g_dialogFont = std::make_unique<CFont>();
    g_dialogFont->CreateFont(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, "\xCB\xCE\xCC\xE5" /* 宋体 */);
  }
  return g_dialogFont.get();
}

// A later DialogFont call creates the font anew, so a pointer obtained before this call must not
// be kept.
void ReleaseDialogFont() { g_dialogFont.reset(); }

int TextWidth(const std::string& gbk) {
  // Measuring uses a device context of its own, so callers can lay out text without having a
  // surface to draw on.
  CDC dc;
  dc.SelectObject(DialogFont());
  return dc.GetTextExtent(CString(gbk)).cx;
}

void DrawText(CDC& dc, int x, int y, const std::string& gbk, COLORREF colour) {
  // Sets every attribute the text depends on, so callers need not prepare dc; the settings stay in
  // dc afterwards.
  dc.SelectObject(DialogFont());
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(colour);
  dc.SetTextAlign(TA_LEFT | TA_TOP);
  // The length counts bytes, not characters: a two-byte character counts as 2.
  dc.TextOut(x, y, gbk.data(), static_cast<int>(gbk.size()));
}

namespace {

// A one-pixel frame of one colour just inside r.
void DrawFlatFrame(CDC& dc, const RECT& r, COLORREF colour) {
  // The right and bottom edges of a RECT lie outside it, hence the - 1 for the last column and
  // row.
  const int w = r.right - r.left, h = r.bottom - r.top;
  dc.FillSolidRect(r.left, r.top, w, 1, colour);
  dc.FillSolidRect(r.left, r.bottom - 1, w, 1, colour);
  dc.FillSolidRect(r.left, r.top, 1, h, colour);
  dc.FillSolidRect(r.right - 1, r.top, 1, h, colour);
}

// A classic raised frame: light top-left, dark bottom-right, two pixels deep.
void DrawRaisedFrame(CDC& dc, const RECT& r, COLORREF outerLight, COLORREF outerDark,
                     COLORREF innerLight, COLORREF innerDark) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  // Two rings, each one pixel wide on both sides, need at least 4 pixels; anything smaller gets no
  // frame.
  if (w < 4 || h < 4) return;
  // The light edges stop one pixel short so that the dark ones own the top-right and bottom-left
  // corners. With w = 10, light fills columns 0 to 8 of the top row and dark takes column 9 at
  // full height.
  dc.FillSolidRect(r.left, r.top, w - 1, 1, outerLight);
  dc.FillSolidRect(r.left, r.top, 1, h - 1, outerLight);
  dc.FillSolidRect(r.left, r.bottom - 1, w, 1, outerDark);
  dc.FillSolidRect(r.right - 1, r.top, 1, h, outerDark);
  // The inner ring follows the same rule one pixel further in: with w = 10, light covers columns 1
  // to 7 and dark takes column 8.
  dc.FillSolidRect(r.left + 1, r.top + 1, w - 3, 1, innerLight);
  dc.FillSolidRect(r.left + 1, r.top + 1, 1, h - 3, innerLight);
  dc.FillSolidRect(r.left + 1, r.bottom - 2, w - 2, 1, innerDark);
  dc.FillSolidRect(r.right - 2, r.top + 1, 1, h - 2, innerDark);
}

}  // namespace

void DrawPopup(CDC& dc, const PopupMenu& menu) {
  const RECT b = menu.Bounds();
  dc.FillSolidRect(&b, CLR_3DFACE);
  DrawRaisedFrame(dc, b, CLR_3DLIGHT, CLR_3DDKSHADOW, CLR_3DHILIGHT, CLR_3DSHADOW);
  const auto& items = menu.Items();
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    const RECT r = menu.ItemRect(i);
    if (items[i].IsSeparator()) {
      // A separator is a groove of a dark line over a light one, near the middle of its row: for a
      // row from 20 to 28, mid is 23 and the light line lies on 24.
      const int mid = (r.top + r.bottom) / 2 - 1;
      dc.FillSolidRect(r.left + 1, mid, r.right - r.left - 2, 1, CLR_3DSHADOW);
      dc.FillSolidRect(r.left + 1, mid + 1, r.right - r.left - 2, 1, CLR_3DHILIGHT);
      continue;
    }
    const bool lit = i == menu.Highlight();
    // The bar must be filled before the text, which is drawn transparently over it.
    if (lit) dc.FillSolidRect(&r, CLR_HIGHLIGHT);
    const COLORREF ink = lit ? CLR_HIGHLIGHTTEXT : CLR_WINDOWTEXT;
    std::string label, accel;
    // Stays -1 when the split finds no access letter, and then nothing is underlined.
    int access = -1;
    SplitMenuText(items[i].text, label, accel, access);
    const int textTop = r.top + (PopupMenu::kItemHeight - 12) / 2;
    const int x = r.left + PopupMenu::kLeftMargin;
    DrawText(dc, x, textTop, label, ink);
    if (!accel.empty()) DrawText(dc, r.left + menu.AccelColumn(), textTop, accel, ink);
    if (access >= 0) {
      // In code page 936 a byte from 0x81 up leads a two-byte character, and the underline must
      // span both bytes. The cast matters because a plain char may be negative.
      const int len = static_cast<unsigned char>(label[access]) >= 0x81 ? 2 : 1;
      // The underline starts where the text before the access letter ends: with letters 6 pixels
      // wide, access = 2 puts it at x + 12.
      const int ux = x + TextWidth(label.substr(0, access));
      const int uw = TextWidth(label.substr(access, len));
      // Row 11 is the last one of the font's 12-pixel cell.
      dc.FillSolidRect(ux, textTop + 11, uw, 1, ink);
    }
  }
}

}  // namespace winlayer

using namespace winlayer;

// The controls of the template, drawn by the layer on the dialog face.
void CDialog::PaintControls() {
  const DLGTEMPLATE_RES* t = AfxFindDialog(m_nIDTemplate);
  // A template without controls is left alone, because the fill below would cover whatever the
  // window has painted for itself.
  if (!t || t->itemCount == 0 || !m_state) return;
  SurfaceDC dc(ClientSurface());
  dc.FillSolidRect(0, 0, m_state->width, m_state->height, CLR_3DFACE);
  for (int i = 0; i < t->itemCount; ++i) {
    const DLGITEM& item = t->items[i];
    // ButtonAt computes the same rectangle, so a button reacts exactly where it is drawn. A change
    // to the layout here has to be made there as well.
    const RECT r = DialogRectToPixels(item.x, item.y, item.cx, item.cy);
    switch (item.kind) {
      case DlgControlKind::StaticIcon:
        DrawIcon(&dc, r.left, r.top, LoadIconResource(item.iconId));
        break;
      case DlgControlKind::StaticText:
        if (item.text) DrawText(dc, r.left, r.top, item.text, CLR_WINDOWTEXT);
        break;
      case DlgControlKind::PushButton: {
        // m_pressedButton is an index into the template's items, not a command id; -1 means that
        // no button is down.
        const bool pressed = i == m_pressedButton;
        // The low four bits of a button's style hold its type; the rest are flags.
        const bool isDefault = (item.style & 0x0F) == BS_DEFPUSHBUTTON;
        RECT face = r;
        dc.FillSolidRect(&r, CLR_3DFACE);
        if (isDefault) {
          DrawFlatFrame(dc, r, CLR_3DDKSHADOW);
          // The default button's dark outline takes the outermost pixel, so its face shrinks by
          // one on each side.
          face = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        }
        if (pressed) {
          DrawFlatFrame(dc, face, CLR_3DSHADOW);
        } else {
          DrawRaisedFrame(dc, face, CLR_3DHILIGHT, CLR_3DDKSHADOW, CLR_3DLIGHT, CLR_3DSHADOW);
        }
        if (item.text) {
          const std::string text = item.text;
          const int tw = TextWidth(text);
          const int shift = pressed ? 1 : 0;
          // Centres the text in the whole button, outline included. A 75 x 21 button with text 24
          // wide puts it at offset 25, 4; pressed, at 26, 5, so the label seems to sink.
          DrawText(dc, r.left + (r.right - r.left - tw) / 2 + shift,
                   r.top + (r.bottom - r.top - 12) / 2 + shift, text, CLR_WINDOWTEXT);
        }
        break;
      }
    }
  }
  MarkDrawn();
}
