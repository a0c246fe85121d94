// The event loop of the window half: the backend's events turned into
// messages on the queue, the queue's messages dispatched to the windows
// (past a modal dialog, a Move or an open menu), and the loop that runs
// while a modal dialog is open.
#pragma once

#include "platform/win/backend.h"
#include "platform/win/message_queue.h"
#include "platform/win/wnd.h"

namespace winlayer {

class Loop {
 public:
  // The window of a backend id; null for none.
  static CWnd* FindWindow(std::uint32_t nativeId);
  // The innermost modal dialog running now; null for none.
  static CWnd* TopModal();
  // The main window: the first one without an owner.
  static CWnd* MainWindow();
  // A closing dialog that holds the keyboard hands it back to its owner
  // (with no window manager nothing else would, and keys would go nowhere).
  static void ReturnFocus(CDialog* from, CWnd* to);
  // Centres the window's frame over its owner's, or on the screen.
  static void PlaceFrame(CWnd* w);
  // Runs until `dlg` ends.
  static void Run(CDialog* dlg);

 private:
  static void DisplayKeyPressed(DisplayKey key, bool repeat);
  static void Translate(const backend::Event& e);
  static void WindowChanged(CWnd* w, const backend::Event& e);
  static void PostPadKey(const backend::Event& e);
  static void Popup(CWnd* w, const Message& m);
  static void Dispatch(Message m);
  static void PlacePending();
  static bool AnyWork();
  static void PresentAll();
};

}  // namespace winlayer
