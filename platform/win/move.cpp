// The system menu's Move: the window steps with the arrow keys until Enter,
// a click or Esc ends it.
#include "platform/win/move.h"

namespace winlayer {

WindowMove::WindowMove(backend::NativeWindow* window) : m_window(window) {
  backend::GetPosition(m_window, m_originX, m_originY);
  m_x = m_originX;
  m_y = m_originY;
  // The four-headed arrow while the move lasts, where the desktop has one.
  m_cursor = backend::ShowMoveCursor();
}

WindowMove::~WindowMove() { backend::RestoreCursor(m_cursor); }

// The steps are counted from where the window was last asked to be, not
// read back: a window manager that refuses a move (or makes it later) leaves
// the window where it is, and Esc asks for the start again.
void WindowMove::MoveTo(int x, int y) {
  m_x = x;
  m_y = y;
  backend::SetPosition(m_window, x, y);
}

bool WindowMove::OnInput(UINT message, WPARAM wParam) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      switch (static_cast<int>(wParam)) {
        case VK_LEFT: MoveTo(m_x - kStep, m_y); return true;
        case VK_RIGHT: MoveTo(m_x + kStep, m_y); return true;
        case VK_UP: MoveTo(m_x, m_y - kStep); return true;
        case VK_DOWN: MoveTo(m_x, m_y + kStep); return true;
        case VK_RETURN: return false;
        case VK_ESCAPE:
          if (m_x != m_originX || m_y != m_originY) MoveTo(m_originX, m_originY);
          return false;
        default: return true;
      }
    // A click ends the move on its release, which it takes with it.
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: return false;
    default: return true;
  }
}

}  // namespace winlayer
