// Menus: CMenu holds the items; PopupMenu is the open menu on screen (its
// layout, the highlight, and what a key or a click does).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/cstring.h"
#include "platform/win/messages.h"

struct MenuItem {
  UINT flags = MF_STRING;
  UINT_PTR id = 0;
  std::string text;  // code page 936; "&" marks the access letter, "\t" the accelerator
  bool IsSeparator() const { return (flags & MF_SEPARATOR) != 0; }
};

class CMenu {
 public:
  // MF_STRING (with a text) or MF_SEPARATOR; other flags are not supported.
  BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
  int GetMenuItemCount() const { return static_cast<int>(m_items.size()); }
  // The item's command id; 0 for a separator, -1 (as UINT) for no such item.
  UINT GetMenuItemID(int nPos) const;
  const std::vector<MenuItem>& Items() const { return m_items; }

 private:
  std::vector<MenuItem> m_items;
};

// The items every window's system menu starts with: Move and Close (texts in
// code page 936).
struct SystemMenuItem {
  UINT id;
  const char* text;
};
constexpr int SYSTEM_MENU_ITEM_COUNT = 2;
extern const SystemMenuItem SYSTEM_MENU_ITEMS[SYSTEM_MENU_ITEM_COUNT];

namespace winlayer {

// The access letter of an item text ("关闭(&C)" gives 'c'), lower case; 0 if none.
char AccessLetter(const std::string& text);
// The text as shown: without the "&" markers ("&&" shows one "&"), split at
// the tab into label and accelerator.
void SplitMenuText(const std::string& text, std::string& label, std::string& accel,
                   int& accessIndex);

class PopupMenu {
 public:
  // Pixel sizes of the layout.
  static constexpr int kBorder = 3;
  static constexpr int kItemHeight = 18;
  static constexpr int kSeparatorHeight = 8;
  static constexpr int kLeftMargin = 18;
  static constexpr int kAccelGap = 20;
  static constexpr int kRightMargin = 18;

  enum class Result { Stay, Dismiss, Choose };
  struct Action {
    Result result = Result::Stay;
    UINT_PTR id = 0;
  };
  // Width in pixels of a text of the menu's font.
  using Measure = std::function<int(const std::string& gbk)>;

  PopupMenu(const CMenu& menu, int x, int y, const Measure& measure);

  const std::vector<MenuItem>& Items() const { return m_items; }
  int Highlight() const { return m_highlight; }
  void SetHighlight(int index);
  RECT Bounds() const { return m_bounds; }      // in the window's client pixels
  RECT ItemRect(int index) const;               // in the window's client pixels
  int AccelColumn() const { return m_accelX; }  // offset of the accelerators

  // Up/Down move the highlight over the strings (wrapping); Enter chooses
  // the highlighted item (or dismisses with none); Esc dismisses; a letter
  // chooses the one item it is the access letter of.
  Action OnKey(int vk, char letter);
  Action OnMouseMove(int x, int y);
  // A click: on a string item chooses it, elsewhere on the menu stays,
  // outside the menu dismisses.
  Action OnClick(int x, int y);

 private:
  int ItemAt(int x, int y) const;
  void Step(int delta);

  std::vector<MenuItem> m_items;
  std::vector<RECT> m_rects;
  RECT m_bounds{};
  int m_accelX = 0;
  int m_highlight = -1;
};

}  // namespace winlayer
