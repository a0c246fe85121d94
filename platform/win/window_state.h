// Inside the window half: what the layer keeps of each window, the windows
// and modal dialogs that exist, the message queue they share, and the small
// helpers of message parameters that its files share.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/backend.h"
#include "platform/win/menu.h"
#include "platform/win/message_queue.h"
#include "platform/win/move.h"
#include "platform/win/wnd.h"

namespace winlayer {

struct WindowState {
  backend::NativeWindow* native = nullptr;
  std::uint32_t nativeId = 0;
  int width = 0;
  int height = 0;
  DWORD style = 0;
  std::string caption;  // code page 936
  std::vector<COLORREF> store;
  bool drawn = false;
  bool presented = false;
  bool painted = false;              // a WM_PAINT drew into the store since its last present
  bool firstFrameTraced = false;     // the trace's first-frame line was written
  std::string presentError;          // why its first picture could not be shown
  bool presentFailReported = false;  // a later failure has been said once
  bool minimised = false;
  bool enabled = true;
  HICON bigIcon = nullptr;
  HICON smallIcon = nullptr;
  std::unique_ptr<CMenu> sysMenu;
  std::unique_ptr<PopupMenu> popup;
  std::unique_ptr<WindowMove> move;  // the system menu's Move, while it lasts
  CWnd* owner = nullptr;
  TimePoint presentOnEventsUntil = 0;  // until then, present again on every window event
  TimePoint placeUntil = 0;            // until then, centre the frame once its size is known
};

extern MessageQueue g_queue;
extern std::vector<CWnd*> g_windows;   // windows that exist, in creation order
extern std::vector<CDialog*> g_modal;  // running modal dialogs, outermost first

bool IsAlive(CWnd* w);

inline bool IsKeyMessage(UINT m) {
  return m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP;
}
inline bool IsMouseMessage(UINT m) { return m >= WM_MOUSEMOVE && m <= WM_RBUTTONUP; }
inline LPARAM PointParam(int x, int y) {
  return static_cast<LPARAM>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) |
                             static_cast<std::uint32_t>(x & 0xFFFF));
}
inline int ParamX(LPARAM lp) { return static_cast<std::int16_t>(lp & 0xFFFF); }
inline int ParamY(LPARAM lp) { return static_cast<std::int16_t>((lp >> 16) & 0xFFFF); }

}  // namespace winlayer
