// The system menu's Move: the window follows the arrow keys, 8 pixels a
// press, until Enter or a click leaves it where it is or Esc puts it back.
// While it lasts the window's keys and clicks go here; its timers and paints
// go on.
#pragma once

#include "platform/win/backend.h"
#include "platform/win/messages.h"

namespace winlayer {

class WindowMove {
 public:
  static constexpr int kStep = 8;

  explicit WindowMove(backend::NativeWindow* window);
  ~WindowMove();
  WindowMove(const WindowMove&) = delete;
  WindowMove& operator=(const WindowMove&) = delete;

  // One key or mouse message of the window; false once it has ended the move.
  bool OnInput(UINT message, WPARAM wParam);

 private:
  void MoveTo(int x, int y);

  backend::NativeWindow* m_window;
  backend::Cursor* m_cursor = nullptr;
  int m_originX = 0, m_originY = 0;  // where the move began
  int m_x = 0, m_y = 0;              // where the window was last asked to be
};

}  // namespace winlayer
