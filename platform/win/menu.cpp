// Menus: CMenu's items, the system menu's first items, and the popup that
// shows them, highlights one and answers keys and clicks.
#include "platform/win/menu.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

// The texts are spelled as bytes, so they do not depend on the encoding of this source. A hex
// escape takes in every hex digit that follows it; here the "(" ends the last one.
const SystemMenuItem SYSTEM_MENU_ITEMS[SYSTEM_MENU_ITEM_COUNT] = {
    {SC_MOVE, "\xD2\xC6\xB6\xAF(&M)" /* 移动(&M) */},
    {SC_CLOSE, "\xB9\xD8\xB1\xD5(&C)\tAlt+F4" /* 关闭(&C)\tAlt+F4 */},
};

// A separator drops any id and text passed with it, which is why GetMenuItemID gives 0 for it. A
// string item needs a non-null text, and a refused call adds nothing.
BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem) {
  if ((nFlags & ~MF_SEPARATOR) != 0) {
    GDI_UNSUPPORTED("CMenu::AppendMenu with flags 0x%x", nFlags);
    return FALSE;
  }
  MenuItem item;
  item.flags = nFlags;
  if (nFlags & MF_SEPARATOR) {
    item.id = 0;
  } else {
    if (!lpszNewItem) return FALSE;
    item.id = nIDNewItem;
    item.text = lpszNewItem;
  }
  m_items.push_back(std::move(item));
  return TRUE;
}

UINT CMenu::GetMenuItemID(int nPos) const {
  if (nPos < 0 || nPos >= GetMenuItemCount()) return static_cast<UINT>(-1);
  return static_cast<UINT>(m_items[nPos].id);
}

namespace winlayer {

// The access index is a byte offset into the label, or -1. "关闭(&C)\tAlt+F4" gives the label
// "关闭(C)", index 5 (two characters of two bytes, then the bracket) and the accelerator "Alt+F4".
// The first marker in the label wins. The text must not be one of the output strings, as these are
// cleared first.
void SplitMenuText(const std::string& text, std::string& label, std::string& accel,
                   int& accessIndex) {
  label.clear();
  accel.clear();
  accessIndex = -1;
  std::string* out = &label;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = text[i];
    if (c >= 0x81 && c <= 0xFE && i + 1 < text.size()) {  // a two-byte GBK character
      *out += text.substr(i, 2);
      // The second byte may itself lie in the lead range; stepping past it keeps it from being
      // paired with the byte after it.
      ++i;
    } else if (c == '\t' && out == &label) {
      out = &accel;
    } else if (c == '&' && i + 1 < text.size()) {
      ++i;
      if (text[i] != '&' && out == &label && accessIndex < 0)
        accessIndex = static_cast<int>(label.size());
      *out += text[i];
    } else {
      *out += static_cast<char>(c);
    }
  }
}

char AccessLetter(const std::string& text) {
  std::string label, accel;
  int index = -1;
  SplitMenuText(text, label, accel, index);
  if (index < 0) return 0;
  const unsigned char c = label[index];
  return c < 0x80 ? static_cast<char>(std::tolower(c)) : 0;
}

// The items are copied, so later changes to the menu do not reach the open popup. All rows share
// the width of the widest label plus, if there is any accelerator, the gap and the widest one.
// With y = 0, two string items take rows 3 to 21 and 21 to 39, and the bounds end at 42.
PopupMenu::PopupMenu(const CMenu& menu, int x, int y, const Measure& measure)
    : m_items(menu.Items()) {
  int labelWidth = 0, accelWidth = 0;
  for (const MenuItem& item : m_items) {
    if (item.IsSeparator()) continue;
    std::string label, accel;
    int index;
    SplitMenuText(item.text, label, accel, index);
    labelWidth = std::max(labelWidth, measure(label));
    if (!accel.empty()) accelWidth = std::max(accelWidth, measure(accel));
  }
  const int inner =
      kLeftMargin + labelWidth + (accelWidth ? kAccelGap + accelWidth : 0) + kRightMargin;
  m_accelX = kLeftMargin + labelWidth + kAccelGap;
  int top = y + kBorder;
  for (const MenuItem& item : m_items) {
    const int h = item.IsSeparator() ? kSeparatorHeight : kItemHeight;
    m_rects.push_back(RECT{x + kBorder, top, x + kBorder + inner, top + h});
    top += h;
  }
  m_bounds = RECT{x, y, x + inner + 2 * kBorder, top + kBorder};
}

// The highlight is either -1 or the index of a string item, which lets OnKey use it unchecked. Any
// other index clears it.
void PopupMenu::SetHighlight(int index) {
  if (index >= 0 && index < static_cast<int>(m_items.size()) && !m_items[index].IsSeparator())
    m_highlight = index;
  else
    m_highlight = -1;
}

RECT PopupMenu::ItemRect(int index) const { return m_rects.at(index); }

void PopupMenu::Step(int delta) {
  const int n = static_cast<int>(m_items.size());
  if (n == 0) return;
  int i = m_highlight;
  // With no highlight, Down starts before the first item and Up after the last one.
  if (i < 0) i = delta > 0 ? -1 : n;
  for (int tries = 0; tries < n; ++tries) {
    // The second + n keeps the result from being negative: from 0 with delta -1 and n = 3 it gives
    // 2. The loop tries each item once, so a menu of separators alone ends with the highlight
    // unchanged.
    i = ((i + delta) % n + n) % n;
    if (!m_items[i].IsSeparator()) {
      m_highlight = i;
      return;
    }
  }
}

PopupMenu::Action PopupMenu::OnKey(int vk, char letter) {
  switch (vk) {
    case VK_UP: Step(-1); return {};
    case VK_DOWN: Step(+1); return {};
    case VK_ESCAPE: return {Result::Dismiss, 0};
    case VK_RETURN:
      if (m_highlight < 0) return {Result::Dismiss, 0};
      return {Result::Choose, m_items[m_highlight].id};
    default: break;
  }
  if (letter == 0) return {};
  const char want = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  int found = -1, matches = 0;
  for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
    if (!m_items[i].IsSeparator() && AccessLetter(m_items[i].text) == want) {
      if (found < 0) found = i;
      ++matches;
    }
  }
  // A letter shared by several items chooses none of them and only highlights the first, leaving
  // Enter to confirm.
  if (matches == 1) return {Result::Choose, m_items[found].id};
  if (matches > 1) m_highlight = found;
  return {};
}

int PopupMenu::ItemAt(int x, int y) const {
  for (int i = 0; i < static_cast<int>(m_rects.size()); ++i) {
    const RECT& r = m_rects[i];
    // The right and bottom edges are excluded, so the line where two rows meet belongs to the
    // lower one.
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return i;
  }
  return -1;
}

PopupMenu::Action PopupMenu::OnMouseMove(int x, int y) {
  const int i = ItemAt(x, y);
  // Off the items the last highlight stays, while a separator clears it.
  if (i >= 0) SetHighlight(i);
  return {};
}

PopupMenu::Action PopupMenu::OnClick(int x, int y) {
  const bool inside =
      x >= m_bounds.left && x < m_bounds.right && y >= m_bounds.top && y < m_bounds.bottom;
  // This test comes first because ItemAt gives -1 both outside the menu and on its border, and
  // only the former dismisses.
  if (!inside) return {Result::Dismiss, 0};
  const int i = ItemAt(x, y);
  if (i < 0 || m_items[i].IsSeparator()) return {};
  return {Result::Choose, m_items[i].id};
}

}  // namespace winlayer
