// The event loop of the window half: the backend's events become messages,
// the messages go to their windows, and the loop runs while a modal dialog
// is open.
#include "platform/win/event_loop.h"

#include <algorithm>
#include <cstdio>

#include "platform/win/present.h"
#include "platform/win/trace.h"
#include "platform/win/window_state.h"

namespace winlayer {

MessageQueue g_queue;
std::vector<CWnd*> g_windows;
std::vector<CDialog*> g_modal;

namespace {
bool g_quit = false;  // SIGINT / SIGTERM arrived
}  // namespace

bool IsAlive(CWnd* w) {
  return std::find(g_windows.begin(), g_windows.end(), w) != g_windows.end();
}

CWnd* Loop::FindWindow(std::uint32_t nativeId) {
  for (CWnd* w : g_windows)
    if (w->m_state && w->m_state->nativeId == nativeId) return w;
  return nullptr;
}

void Loop::ReturnFocus(CDialog* from, CWnd* to) {
  if (!from->m_state || !to->m_state) return;
  backend::NativeWindow* owner = to->m_state->native;
  const bool viewable = backend::IsViewable(owner) && !to->m_state->minimised;
  if (backend::HasKeyboardFocus(from->m_state->native) && viewable) backend::Focus(owner);
  backend::Raise(owner);
}

CWnd* Loop::TopModal() { return g_modal.empty() ? nullptr : g_modal.back(); }

CWnd* Loop::MainWindow() {
  for (CWnd* w : g_windows)
    if (w->m_state && !w->m_state->owner) return w;
  return nullptr;
}

// The display keys act on every window; they reach no window's keys.
void Loop::DisplayKeyPressed(DisplayKey key, bool repeat) {
  CWnd* main = MainWindow();
  if (!main || repeat) return;
  WindowState& ms = *main->m_state;
  if (key == DisplayKey::ToggleFullscreen) {
    backend::ToggleFullscreen(ms.native);
    ms.drawn = true;
    g_queue.Invalidate(main);
    // The dialogs stay above the main window.
    for (CWnd* w : g_windows)
      if (w->m_state && w->m_state->owner) backend::Raise(w->m_state->native);
    return;
  }
  const auto k = backend::ScaleAfterKey(key, ms.native, ms.width, ms.height);
  if (!k) return;
  backend::ChooseScale(*k, key == DisplayKey::ScaleReset);
  for (CWnd* w : g_windows) {
    if (!w->m_state) continue;
    backend::Rescale(w->m_state->native, w->m_state->width, w->m_state->height, *k);
    w->m_state->drawn = true;
    g_queue.Invalidate(w);
  }
}

void Loop::Translate(const backend::Event& e) {
  using Kind = backend::Event::Kind;
  switch (e.kind) {
    case Kind::DisplayKey: DisplayKeyPressed(e.displayKey, e.repeat); break;
    case Kind::Quit: g_quit = true; break;
    case Kind::Key: {
      CWnd* w = FindWindow(e.window);
      if (!w) w = TopModal();
      if (!w) break;
      const UINT msg =
          e.down ? (e.alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (e.alt ? WM_SYSKEYUP : WM_KEYUP);
      const LPARAM lp = (e.repeat ? (LPARAM{1} << 30) : 0) | 1;
      g_queue.PostInput(Message{w, msg, static_cast<WPARAM>(e.vk), lp});
      break;
    }
    case Kind::MouseButton: {
      CWnd* w = FindWindow(e.window);
      if (!w) break;
      const UINT msg = e.right ? (e.down ? WM_RBUTTONDOWN : WM_RBUTTONUP)
                               : (e.down ? WM_LBUTTONDOWN : WM_LBUTTONUP);
      g_queue.PostInput(Message{w, msg, 0, PointParam(e.x, e.y)});
      break;
    }
    case Kind::MouseMotion: {
      CWnd* w = FindWindow(e.window);
      if (w && w->m_state->popup)
        g_queue.PostInput(Message{w, WM_MOUSEMOVE, 0, PointParam(e.x, e.y)});
      break;
    }
    case Kind::Window:
      if (CWnd* w = FindWindow(e.window)) WindowChanged(w, e);
      break;
    case Kind::PadKey: PostPadKey(e); break;
  }
}

void Loop::WindowChanged(CWnd* w, const backend::Event& e) {
  using Change = backend::Event::Change;
  WindowState& s = *w->m_state;
  if (s.presentOnEventsUntil && s.presented) {
    if (MonotonicNow() < s.presentOnEventsUntil)
      s.drawn = true;
    else
      s.presentOnEventsUntil = 0;
  }
  switch (e.change) {
    case Change::Close: g_queue.PostInput(Message{w, WM_SYSCOMMAND, SC_CLOSE, 0}); break;
    case Change::Exposed:
    case Change::SizeChanged:
      // A window manager may give the window any size (maximised,
      // fullscreen): the picture shows at the largest whole scale that
      // fits, centred.
      s.drawn = true;
      g_queue.Invalidate(w);
      break;
    case Change::Minimised:
      if (!s.minimised) g_queue.PostInput(Message{w, WM_SIZE, SIZE_MINIMIZED, 0});
      s.minimised = true;
      break;
    case Change::Restored:
    case Change::Shown:
      if (s.minimised)
        g_queue.PostInput(Message{w, WM_SIZE, SIZE_RESTORED, PointParam(s.width, s.height)});
      s.minimised = false;
      s.drawn = true;
      g_queue.Invalidate(w);
      break;
    case Change::FocusLost:
      // The keyboard may leave and come straight back (a Wayland compositor
      // does that when the seat's keyboard changes): nothing went.
      if (backend::HasKeyboardFocus(s.native)) break;
      // A window that takes input tells its handler when the keyboard went
      // to no window of the program.
      if (s.enabled && std::none_of(g_windows.begin(), g_windows.end(), [](CWnd* other) {
            return other->m_state && backend::HasKeyboardFocus(other->m_state->native);
          })) {
        const WPARAM minimised = s.minimised || backend::IsMinimised(s.native) ? 1 : 0;
        g_queue.PostInput(Message{w, WM_ACTIVATE, WA_INACTIVE | (minimised << 16), 0});
      }
      // Keys held while the focus goes are released, and an open menu closes;
      // a button held down by Space comes up without a click.
      backend::ReleaseHeldInput();
      if (s.popup) w->CloseSystemMenu();
      s.move.reset();
      if (auto* d = dynamic_cast<CDialog*>(w); d && d->m_spacePressed) {
        d->m_spacePressed = false;
        d->m_pressedButton = -1;
        d->Invalidate(FALSE);
      }
      break;
    case Change::Other: break;
  }
}

// A controller's key goes to the window that takes input: the innermost
// modal dialog.
void Loop::PostPadKey(const backend::Event& k) {
  CWnd* w = TopModal();
  if (!w || !w->m_state) return;
  if (k.closesOnly && !w->m_state->popup && w == g_modal.front()) return;
  g_queue.PostInput(Message{w, k.down ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(k.vk), 1});
}

void Loop::Popup(CWnd* w, const Message& m) {
  PopupMenu& menu = *w->m_state->popup;
  PopupMenu::Action a;
  switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      const int vk = static_cast<int>(m.wParam);
      const char letter = vk >= 'A' && vk <= 'Z' ? static_cast<char>(vk - 'A' + 'a') : 0;
      if (vk == VK_MENU) return;
      a = menu.OnKey(vk, letter);
      break;
    }
    case WM_MOUSEMOVE: a = menu.OnMouseMove(ParamX(m.lParam), ParamY(m.lParam)); break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
      const RECT b = menu.Bounds();
      const int x = ParamX(m.lParam), y = ParamY(m.lParam);
      if (x < b.left || x >= b.right || y < b.top || y >= b.bottom)
        a.result = PopupMenu::Result::Dismiss;
      break;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: a = menu.OnClick(ParamX(m.lParam), ParamY(m.lParam)); break;
    default: return;
  }
  w->MarkDrawn();
  if (a.result == PopupMenu::Result::Dismiss) {
    w->CloseSystemMenu();
  } else if (a.result == PopupMenu::Result::Choose) {
    w->CloseSystemMenu();
    w->SendMessage(WM_SYSCOMMAND, a.id, 0);
  }
}

void Loop::Dispatch(Message m) {
  CWnd* w = m.wnd;
  if (!IsAlive(w)) return;
  const bool input =
      IsKeyMessage(m.message) || IsMouseMessage(m.message) || m.message == WM_SYSCOMMAND;
  if (input && !w->m_state->enabled) {
    // A window under a modal dialog takes no input; its keys belong to the dialog.
    CWnd* top = TopModal();
    if (!IsKeyMessage(m.message) || !top || top == w || !top->m_state || !top->m_state->enabled)
      return;
    m.wnd = w = top;
  }
  if (input && w->m_state->move) {
    if (m.message != WM_SYSCOMMAND) {
      if (!w->m_state->move->OnInput(m.message, m.wParam)) w->m_state->move.reset();
      return;
    }
    w->m_state->move.reset();  // a system command (the close button) ends the move first
  }
  if (input && w->m_state->popup) {
    if (m.message != WM_SYSCOMMAND) {
      Popup(w, m);
      return;
    }
    w->CloseSystemMenu();
  }
  if (m.message == WM_SYSKEYDOWN && m.wParam == VK_F4) {
    w->WindowProc(WM_SYSCOMMAND, SC_CLOSE, 0);
    return;
  }
  if (m.message == WM_SYSKEYDOWN && m.wParam == VK_SPACE) {
    w->WindowProc(WM_SYSCOMMAND, SC_KEYMENU, ' ');
    return;
  }
  if (m.message == WM_KEYDOWN && dynamic_cast<CDialog*>(w)) {
    if (m.wParam == VK_RETURN) {
      w->WindowProc(WM_COMMAND, IDOK, 0);
      return;
    }
    if (m.wParam == VK_ESCAPE) {
      w->WindowProc(WM_COMMAND, IDCANCEL, 0);
      return;
    }
  }
  if (m.message == WM_TIMER && Tracing())
    std::fprintf(stderr, "drovane-trace timer %lu %lld\n", static_cast<unsigned long>(m.wParam),
                 WallMicros());
  w->WindowProc(m.message, m.wParam, m.lParam);
  if (m.message == WM_PAINT && IsAlive(w) && w->m_state) w->m_state->painted = true;
}

// A window manager tells the frame's size a little after the window shows:
// centre the frame once it is known (a window without a frame stays where
// it was centred).
void Loop::PlaceFrame(CWnd* w) {
  const WindowState& s = *w->m_state;
  backend::PlaceFrame(s.native, s.width, s.height,
                      s.owner && s.owner->m_state ? s.owner->m_state->native : nullptr);
}

void Loop::PlacePending() {
  const TimePoint now = MonotonicNow();
  for (CWnd* w : g_windows) {
    WindowState* s = w->m_state.get();
    if (!s || s->placeUntil == 0) continue;
    if (backend::FrameKnown(s->native)) {
      s->placeUntil = 0;
      PlaceFrame(w);
    } else if (now > s->placeUntil) {
      s->placeUntil = 0;
    }
  }
}

bool Loop::AnyWork() {
  for (CWnd* w : g_windows) {
    const WindowState* s = w->m_state.get();
    if (!s) continue;
    if (s->drawn) return true;
    if (s->placeUntil && backend::FrameKnown(s->native)) return true;
  }
  return false;
}

void Loop::PresentAll() {
  for (CWnd* w : g_windows)
    if (w->m_state && w->m_state->drawn) {
      Present(*w->m_state);
      if (!w->m_state->presentError.empty()) {
        for (CDialog* d : g_modal)
          if (d == w) d->EndDialog(-1);
      }
    }
}

void Loop::Run(CDialog* dlg) {
  while (!dlg->m_bEnded) {
    // Placing and presenting talk to the display, which may read events
    // into its queue: look at them again before sleeping.
    PlacePending();
    PresentAll();
    backend::PollEvents(Translate);
    if (AnyWork()) continue;
    if (g_quit) {
      if (g_modal.front() == dlg) {
        g_quit = false;
        g_queue.PostInput(Message{dlg, WM_SYSCOMMAND, SC_CLOSE, 0});
      } else {
        dlg->EndDialog(IDCANCEL);
        break;
      }
    }
    const TimePoint now = MonotonicNow();
    if (auto m = g_queue.Next(now)) {
      Dispatch(*m);
      PresentAll();
      continue;
    }
    backend::WaitForEvents(dlg->m_state ? dlg->m_state->native : nullptr, g_queue.WaitTime(now),
                           now, Translate);
  }
}

}  // namespace winlayer
