// What the program reads of the desktop's state: the keys held (on the
// keyboard or a game controller) and the screen's metrics.
#include "platform/gdi/windef.h"
#include "platform/win/backend.h"
#include "platform/win/wnd.h"

using namespace winlayer;

SHORT GetKeyState(int nVirtKey) {
  const std::optional<bool> held = backend::KeyHeld(nVirtKey);
  if (!held) {
    GDI_UNSUPPORTED("GetKeyState of key 0x%x", nVirtKey);
    return 0;
  }
  const bool down = *held || backend::PadHolds(nVirtKey);
  return down ? static_cast<SHORT>(0xFF80) : 0;
}

int GetSystemMetrics(int nIndex) {
  switch (nIndex) {
    case SM_CXICON:
    case SM_CYICON: return 32;
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
      int width = 0, height = 0;
      if (!backend::ScreenSize(width, height)) return 0;
      return nIndex == SM_CXSCREEN ? width : height;
    }
    default: GDI_UNSUPPORTED("GetSystemMetrics of index %d", nIndex); return 0;
  }
}
