// Windows, dialogs and the modal loop over SDL.
#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "platform/gdi/resources.h"
#include "platform/win/app.h"
#include "platform/win/dialog_units.h"
#include "platform/win/display.h"
#include "platform/win/gamepad.h"
#include "platform/win/icon.h"
#include "platform/win/message_queue.h"
#include "platform/win/move.h"
#include "platform/win/present.h"
#include "platform/win/wnd.h"
#include "platform/win/x11_hints.h"
#include "platform/win/x11_wait.h"

namespace winlayer {

// Opens windows through SDL, keeps each client area as pixels in memory and runs the dialogs'
// modal loops. DoModal creates the window, disables its owner, stacks the dialog on g_modal and
// enters Loop::Run. Run turns SDL events into messages in g_queue, passes them through Dispatch to
// WindowProc and presents the windows marked drawn. Painting changes only the store and sets that
// mark; Present shows it later. The queue, g_windows and g_modal are shared by every nested loop,
// so a window has to leave the queue and the list before its SDL window and state go.
struct WindowState {
  SDL_Window* sdl = nullptr;
  Uint32 sdlId = 0;
  int width = 0;
  int height = 0;
  DWORD style = 0;
  std::string caption;  // code page 936
  // The client area, width x height pixels with no padding between rows, so the stride is the
  // width. Its size is fixed at creation and does not follow the display's scale.
  std::vector<COLORREF> store;
  // The store or the menu has changed since the last Present. While it is set the loop does not
  // sleep.
  bool drawn = false;
  bool presented = false;
  bool minimised = false;
  bool enabled = true;
  HICON bigIcon = nullptr;
  HICON smallIcon = nullptr;
  std::unique_ptr<CMenu> sysMenu;
  // The open system menu, null when closed. While it is set, Dispatch gives the window's input to
  // the menu.
  std::unique_ptr<PopupMenu> popup;
  std::unique_ptr<WindowMove> move;  // the system menu's Move, while it lasts
  Presenter presenter;
  // Null for a window without an owner, which is how MainWindow finds the main one.
  CWnd* owner = nullptr;
  TimePoint presentOnEventsUntil = 0;  // until then, present again on every window event
  TimePoint placeUntil = 0;            // until then, centre the frame once its size is known
};

namespace {

// DROVANE_TRACE=1 (off by default) logs every timer start, stop and firing and each window's
// first presented frame to standard error, in wall-clock microseconds, for
// measuring the tick period and the start-up time from outside.
bool Tracing() {
  // Set on the first call and kept, so a later change of the environment has no effect. Only an
  // empty value and exactly "0" mean off; "00" or "no" turns the trace on.
  static const bool on = [] {
    const char* v = std::getenv("DROVANE_TRACE");
    return v && *v && std::strcmp(v, "0") != 0;
  }();
  return on;
}

long long WallMicros() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  // The seconds are widened before the multiplication, since today's count times 1000000 does not
  // fit in 32 bits. Nanoseconds are cut, not rounded: 1999 ns gives 1 microsecond.
  return static_cast<long long>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

MessageQueue g_queue;
std::vector<CWnd*> g_windows;   // windows that exist, in creation order
std::vector<CDialog*> g_modal;  // running modal dialogs, outermost first
bool g_quit = false;            // SIGINT / SIGTERM arrived
// Why the last DoModal returned -1. A dialog that did open clears it when it ends.
std::string g_windowError;
// Made on first use and dropped when the last modal dialog ends, so a pointer from DialogFont is
// not to be kept beyond that.
std::unique_ptr<CFont> g_dialogFont;

// Compares addresses and never reads through `w`, so it can be asked about a window that has
// already been destroyed.
bool IsAlive(CWnd* w) {
  return std::find(g_windows.begin(), g_windows.end(), w) != g_windows.end();
}

// The dialog font: "宋体" with a 12-pixel cell, for menus and dialog controls.
CFont* DialogFont() {
  if (!g_dialogFont) {
    g_dialogFont = std::make_unique<CFont>();
    g_dialogFont->CreateFont(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, "宋体");
  }
  return g_dialogFont.get();
}

// A device context over pixels of the layer's own.
class SurfaceDC : public CDC {
 public:
  // The surface only points at the pixels, so their buffer has to outlive this object.
  explicit SurfaceDC(const GdiSurface& s) { AttachSurface(s); }
};

// Measures in the same font that DrawText selects, so centred labels and underlines line up with
// the drawn text. OpenSystemMenu also hands it to the popup menu as its measuring function.
int TextWidth(const std::string& gbk) {
  CDC dc;
  dc.SelectObject(DialogFont());
  return dc.GetTextExtent(CString(gbk)).cx;
}

void DrawText(CDC& dc, int x, int y, const std::string& gbk, COLORREF colour) {
  dc.SelectObject(DialogFont());
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(colour);
  dc.SetTextAlign(TA_LEFT | TA_TOP);
  // The length is in bytes, not characters: two Chinese characters in code page 936 count as 4.
  dc.TextOut(x, y, gbk.data(), static_cast<int>(gbk.size()));
}

// A classic raised frame: light top-left, dark bottom-right, two pixels deep.
// A one-pixel frame of one colour just inside r.
void DrawFlatFrame(CDC& dc, const RECT& r, COLORREF colour) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  dc.FillSolidRect(r.left, r.top, w, 1, colour);
  // The right and bottom edges of a RECT lie just outside it, hence the - 1: for left 10 and right
  // 20 the frame's columns are 10 and 19.
  dc.FillSolidRect(r.left, r.bottom - 1, w, 1, colour);
  dc.FillSolidRect(r.left, r.top, 1, h, colour);
  dc.FillSolidRect(r.right - 1, r.top, 1, h, colour);
}

void DrawRaisedFrame(CDC& dc, const RECT& r, COLORREF outerLight, COLORREF outerDark,
                     COLORREF innerLight, COLORREF innerDark) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  // Two pixels on each side need at least four; below that the strip lengths would reach zero or
  // less.
  if (w < 4 || h < 4) return;
  // The light strips stop one pixel short so that the dark ones own the top-right and bottom-left
  // corners. In a frame 10 wide the light top covers columns 0 to 8 and the dark right side is
  // column 9; the inner pair does the same with columns 1 to 7 and 8.
  dc.FillSolidRect(r.left, r.top, w - 1, 1, outerLight);
  dc.FillSolidRect(r.left, r.top, 1, h - 1, outerLight);
  dc.FillSolidRect(r.left, r.bottom - 1, w, 1, outerDark);
  dc.FillSolidRect(r.right - 1, r.top, 1, h, outerDark);
  dc.FillSolidRect(r.left + 1, r.top + 1, w - 3, 1, innerLight);
  dc.FillSolidRect(r.left + 1, r.top + 1, 1, h - 3, innerLight);
  dc.FillSolidRect(r.left + 1, r.bottom - 2, w - 2, 1, innerDark);
  dc.FillSolidRect(r.right - 2, r.top + 1, 1, h - 2, innerDark);
}

void DrawPopup(CDC& dc, const PopupMenu& menu) {
  const RECT b = menu.Bounds();
  dc.FillSolidRect(&b, CLR_3DFACE);
  DrawRaisedFrame(dc, b, CLR_3DLIGHT, CLR_3DDKSHADOW, CLR_3DHILIGHT, CLR_3DSHADOW);
  const auto& items = menu.Items();
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    const RECT r = menu.ItemRect(i);
    if (items[i].IsSeparator()) {
      // The groove is a dark row with a light one under it, about the middle: for top 20 and
      // bottom 28 they are rows 23 and 24.
      const int mid = (r.top + r.bottom) / 2 - 1;
      dc.FillSolidRect(r.left + 1, mid, r.right - r.left - 2, 1, CLR_3DSHADOW);
      dc.FillSolidRect(r.left + 1, mid + 1, r.right - r.left - 2, 1, CLR_3DHILIGHT);
      continue;
    }
    const bool lit = i == menu.Highlight();
    if (lit) dc.FillSolidRect(&r, CLR_HIGHLIGHT);
    const COLORREF ink = lit ? CLR_HIGHLIGHTTEXT : CLR_WINDOWTEXT;
    std::string label, accel;
    int access = -1;
    SplitMenuText(items[i].text, label, accel, access);
    const int textTop = r.top + (PopupMenu::kItemHeight - 12) / 2;
    const int x = r.left + PopupMenu::kLeftMargin;
    DrawText(dc, x, textTop, label, ink);
    if (!accel.empty()) DrawText(dc, r.left + menu.AccelColumn(), textTop, accel, ink);
    if (access >= 0) {
      // `access` is a byte offset into the label. A byte from 0x81 up starts a two-byte character,
      // so both bytes are measured; half a character would give a wrong underline.
      const int len = static_cast<unsigned char>(label[access]) >= 0x81 ? 2 : 1;
      const int ux = x + TextWidth(label.substr(0, access));
      const int uw = TextWidth(label.substr(access, len));
      // Row 11 is the last of the 12-pixel text cell, so the underline stays within the item's
      // text height.
      dc.FillSolidRect(ux, textTop + 11, uw, 1, ink);
    }
  }
}

// Shows the client pixels, with an open menu on top, in the SDL window.
void Present(WindowState& s) {
  // Cleared before the tests that may return early. If a window that cannot be shown kept its
  // mark, AnyWork would stay true and Run would never get to its messages or its sleep.
  s.drawn = false;
  if (!s.sdl || s.store.empty() || !s.presenter.IsOpen()) return;
  const COLORREF* src = s.store.data();
  std::vector<COLORREF> composite;
  if (s.popup) {
    // The menu is drawn on a copy and never enters the store, so closing it takes only another
    // Present and no repaint by the window.
    composite = s.store;
    SurfaceDC dc(GdiSurface{composite.data(), s.width, s.height, s.width});
    DrawPopup(dc, *s.popup);
    src = composite.data();
  }
  std::string error;
  if (!s.presenter.Present(src, s.width, error)) return;
  if (!s.presented) {
    if (Tracing()) std::fprintf(stderr, "drovane-trace first-frame %lld\n", WallMicros());
    // A compositor that decorates the window on the client's side (libdecor
    // on Wayland) draws the frame only for a picture that follows the
    // window's configuration: show the picture again on the window events
    // of its first second, among which the configuration comes.
    s.presentOnEventsUntil = MonotonicNow() + 1000 * kNanosPerMs;
  }
  s.presented = true;
}

// Gives 0 for a key that has no counterpart here, and Translate drops such a key.
int VirtualKey(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_F4: return VK_F4;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    default: break;
  }
  // SDL names letter keys by their lower-case codes while virtual keys use capitals: SDLK_c is 2
  // past SDLK_a and becomes 'C'.
  if (sym >= SDLK_a && sym <= SDLK_z) return 'A' + (sym - SDLK_a);
  if (sym >= SDLK_0 && sym <= SDLK_9) return '0' + (sym - SDLK_0);
  return 0;
}

bool IsKeyMessage(UINT m) {
  return m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP;
}
bool IsMouseMessage(UINT m) { return m >= WM_MOUSEMOVE && m <= WM_RBUTTONUP; }
// Packs x into the low 16 bits and y into the high 16. The masks keep a negative x from spilling
// into y: (-3, 20) becomes 0x0014FFFD.
LPARAM PointParam(int x, int y) {
  return static_cast<LPARAM>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) |
                             static_cast<std::uint32_t>(x & 0xFFFF));
}
// The cast to a signed 16-bit value brings negatives back: 0xFFFD reads as -3, not 65533. A drag
// that leaves the window on the left or at the top needs this.
int ParamX(LPARAM lp) { return static_cast<std::int16_t>(lp & 0xFFFF); }
int ParamY(LPARAM lp) { return static_cast<std::int16_t>((lp >> 16) & 0xFFFF); }

// Gives the SDL window the 32 x 32 image of `icon` (or its largest one).
void ShowIcon(SDL_Window* window, HICON icon) {
  const IconImage* img = icon ? icon->Best(32, 32) : nullptr;
  if (!window || !img) return;
  SDL_Surface* s =
      SDL_CreateRGBSurfaceWithFormat(0, img->width, img->height, 32, SDL_PIXELFORMAT_ABGR8888);
  if (!s) return;
  for (int y = 0; y < img->height; ++y) {
    // Rows are stepped by the surface's pitch, which is in bytes and may be larger than width * 4.
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < img->width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * img->width + x;
      // A pixel is transparent only where the mask is set and the colour is black; a masked pixel
      // of another colour stays opaque.
      const bool clear = img->mask[i] && img->colour[i] == 0;
      // COLORREF has red in its lowest byte, as ABGR8888 does, so the colour goes over unchanged
      // and only the alpha byte is added.
      row[x] = (img->colour[i] & 0x00FFFFFF) | (clear ? 0u : 0xFF000000u);
    }
  }
  SDL_SetWindowIcon(window, s);
  SDL_FreeSurface(s);
}

}  // namespace

const std::string& LastWindowError() { return g_windowError; }

HICON LoadIconResource(UINT id) {
  // Decoded sets stay here until the program ends, so a returned handle remains valid and the same
  // id gives the same handle again. Failures are not kept: the next call looks the icon up anew.
  static std::map<UINT, std::unique_ptr<IconImageSet>> cache;
  auto it = cache.find(id);
  if (it != cache.end()) return it->second.get();
  const RESOURCE_BLOB* blob = AfxFindResource(RT_GROUP_ICON, id);
  if (!blob) return nullptr;
  auto set = std::make_unique<IconImageSet>();
  std::string error;
  if (!DecodeIcon(blob->data, blob->size, *set, error)) {
    std::fprintf(stderr, "icon %u: %s\n", id, error.c_str());
    return nullptr;
  }
  // Taken before the move, which leaves `set` empty. The image set itself stays at the same
  // address inside the map.
  HICON h = set.get();
  cache.emplace(id, std::move(set));
  return h;
}

// The modal loop and the routing of SDL events to windows.
class Loop {
 public:
  // Returns null for an id that no open window has, as for an event that was still queued when its
  // window went. Any window it returns has a state, which Translate relies on.
  static CWnd* FindWindow(Uint32 sdlId) {
    for (CWnd* w : g_windows)
      if (w->m_state && w->m_state->sdlId == sdlId) return w;
    return nullptr;
  }
  // A closing dialog that holds the keyboard hands it back to its owner
  // (with no window manager nothing else would, and keys would go nowhere).
  static void ReturnFocus(CDialog* from, CWnd* to) {
    if (!from->m_state || !to->m_state) return;
    SDL_Window* owner = to->m_state->sdl;
    const Uint32 flags = SDL_GetWindowFlags(owner);
    // Both SDL's flags and the layer's own record are asked, because an X server refuses the
    // keyboard focus for a window that is not viewable.
    const bool viewable =
        (flags & SDL_WINDOW_SHOWN) && !(flags & SDL_WINDOW_MINIMIZED) && !to->m_state->minimised;
    // Focus moves only if the closing dialog had it, so a dialog that ends while the user works in
    // another program takes no keys from there. `from` must still have its SDL window for this
    // comparison.
    if (SDL_GetKeyboardFocus() == from->m_state->sdl && viewable) SDL_SetWindowInputFocus(owner);
    SDL_RaiseWindow(owner);
  }
  static CWnd* TopModal() { return g_modal.empty() ? nullptr : g_modal.back(); }

  // The main window: the first one without an owner.
  static CWnd* MainWindow() {
    for (CWnd* w : g_windows)
      if (w->m_state && !w->m_state->owner) return w;
    return nullptr;
  }

  // The display keys act on every window; they reach no window's keys.
  static void DisplayKeyPressed(DisplayKey key, bool repeat) {
    CWnd* main = MainWindow();
    // Repeats are ignored, or holding the key would flip fullscreen on and off.
    if (!main || repeat) return;
    WindowState& ms = *main->m_state;
    if (key == DisplayKey::ToggleFullscreen) {
      const bool on = !display::Fullscreen();
      display::SetWindowFullscreen(ms.sdl, on);
      display::SetFullscreen(on, true);
      display::Remember();
      ms.drawn = true;
      g_queue.Invalidate(main);
      // The dialogs stay above the main window.
      for (CWnd* w : g_windows)
        if (w->m_state && w->m_state->owner) SDL_RaiseWindow(w->m_state->sdl);
      return;
    }
    // The new scale is worked out from the main window's size and display alone, then given to
    // every window, so dialogs keep the same scale as the main window.
    const auto k = display::ScaleAfterKey(key, ms.width, ms.height, display::DisplayOf(ms.sdl));
    if (!k) return;
    display::SetChosenScale(*k, key == DisplayKey::ScaleReset);
    display::Remember();
    for (CWnd* w : g_windows) {
      if (!w->m_state) continue;
      display::Rescale(w->m_state->sdl, w->m_state->width, w->m_state->height, *k);
      w->m_state->drawn = true;
      g_queue.Invalidate(w);
    }
  }

  static void Translate(const SDL_Event& e) {
    // The display keys, and the release of each, reach no window.
    DisplayKey dk = DisplayKey::None;
    if (display::TakeKey(e, dk)) {
      if (dk != DisplayKey::None) DisplayKeyPressed(dk, e.key.repeat != 0);
      return;
    }
    switch (e.type) {
      // Only noted here. Run acts on it once SDL's waiting events are used up and nothing is left
      // to present.
      case SDL_QUIT: g_quit = true; break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        CWnd* w = FindWindow(e.key.windowID);
        // A key event may name no window of ours, for instance when none has the focus; it then
        // goes to the innermost dialog.
        if (!w) w = TopModal();
        if (!w) break;
        const int vk = VirtualKey(e.key.keysym.sym);
        if (!vk) break;
        const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        const bool down = e.type == SDL_KEYDOWN;
        // A key with Alt held becomes a system key message, so Alt+F4 reaches Dispatch as
        // WM_SYSKEYDOWN with VK_F4 and closes the window, while F4 alone does not.
        const UINT msg = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
        // Bit 30 says that the key was down already and the low bits count one press, as Windows
        // lays it out: a repeat is 0x40000001 and a first press is 1.
        const LPARAM lp = (e.key.repeat ? (LPARAM{1} << 30) : 0) | 1;
        g_queue.PostInput(Message{w, msg, static_cast<WPARAM>(vk), lp});
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        CWnd* w = FindWindow(e.button.windowID);
        if (!w) break;
        UINT msg;
        if (e.button.button == SDL_BUTTON_LEFT)
          msg = e.type == SDL_MOUSEBUTTONDOWN ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        else if (e.button.button == SDL_BUTTON_RIGHT)
          msg = e.type == SDL_MOUSEBUTTONDOWN ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        else
          break;
        g_queue.PostInput(Message{w, msg, 0, PointParam(e.button.x, e.button.y)});
        break;
      }
      case SDL_MOUSEMOTION: {
        display::NoteMouseMotion(MonotonicNow());
        CWnd* w = FindWindow(e.motion.windowID);
        if (w && w->m_state->popup)
          g_queue.PostInput(Message{w, WM_MOUSEMOVE, 0, PointParam(e.motion.x, e.motion.y)});
        break;
      }
      case SDL_WINDOWEVENT: {
        CWnd* w = FindWindow(e.window.windowID);
        if (!w) break;
        WindowState& s = *w->m_state;
        // Zero means switched off. With a first frame at 5 s, each event before 6 s marks the
        // window drawn again, and the first one after that sets the field to 0.
        if (s.presentOnEventsUntil && s.presented) {
          if (MonotonicNow() < s.presentOnEventsUntil)
            s.drawn = true;
          else
            s.presentOnEventsUntil = 0;
        }
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            // Posted rather than carried out here, so that Dispatch can drop it for a window
            // disabled by a modal dialog.
            g_queue.PostInput(Message{w, WM_SYSCOMMAND, SC_CLOSE, 0});
            break;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            // A window manager may give the window any size (maximised,
            // fullscreen): the picture shows at the largest whole scale that
            // fits, centred.
            s.drawn = true;
            // The mark above shows the present store again at once; this asks the window to paint
            // itself anew as well.
            g_queue.Invalidate(w);
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
            // Tested before the flag is set, so a second minimise event sends no second WM_SIZE.
            if (!s.minimised) g_queue.PostInput(Message{w, WM_SIZE, SIZE_MINIMIZED, 0});
            s.minimised = true;
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN:
            // SDL also sends SHOWN when a window first appears. Without this test the window would
            // be told that it was restored from a state it was never in.
            if (s.minimised)
              g_queue.PostInput(Message{w, WM_SIZE, SIZE_RESTORED, PointParam(s.width, s.height)});
            s.minimised = false;
            s.drawn = true;
            g_queue.Invalidate(w);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            // Keys held while the focus goes are released, and an open menu closes;
            // a button held down by Space comes up without a click.
            SDL_ResetKeyboard();
            ReleaseGamepadDirections();
            if (s.popup) w->CloseSystemMenu();
            s.move.reset();
            if (auto* d = dynamic_cast<CDialog*>(w); d && d->m_spacePressed) {
              d->m_spacePressed = false;
              d->m_pressedButton = -1;
              d->Invalidate(FALSE);
            }
            break;
          default: break;
        }
        break;
      }
      case SDL_CONTROLLERAXISMOTION:
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
      case SDL_CONTROLLERDEVICEADDED:
      case SDL_CONTROLLERDEVICEREMOVED:
      case SDL_CONTROLLERDEVICEREMAPPED: HandleGamepadEvent(e, PostPadKey); break;
      default: break;
    }
  }

  // A controller's key goes to the window that takes input: the innermost
  // modal dialog.
  static void PostPadKey(const PadKey& k) {
    CWnd* w = TopModal();
    if (!w || !w->m_state) return;
    // A pad key marked closesOnly closes a menu or an inner dialog, but does nothing in the
    // outermost dialog when no menu is open, so it cannot end the program by itself.
    if (k.closesOnly && !w->m_state->popup && w == g_modal.front()) return;
    g_queue.PostInput(Message{w, k.down ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(k.vk), 1});
  }

  static void Popup(CWnd* w, const Message& m) {
    PopupMenu& menu = *w->m_state->popup;
    PopupMenu::Action a;
    switch (m.message) {
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN: {
        const int vk = static_cast<int>(m.wParam);
        // The menu compares access letters in lower case: 'M' is passed as 'm', and a key that is
        // no letter as 0.
        const char letter = vk >= 'A' && vk <= 'Z' ? static_cast<char>(vk - 'A' + 'a') : 0;
        // Alt on its own is ignored, so pressing it to type an access key neither closes nor
        // redraws the menu.
        if (vk == VK_MENU) return;
        a = menu.OnKey(vk, letter);
        break;
      }
      case WM_MOUSEMOVE: a = menu.OnMouseMove(ParamX(m.lParam), ParamY(m.lParam)); break;
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN: {
        // A press outside the menu dismisses it. A press inside chooses nothing yet; the release
        // does that through OnClick.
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
      // Closed before the command runs, so its handler finds no menu in the way. This destroys the
      // object that `menu` refers to; the id is read from `a`, which is a separate copy.
      w->CloseSystemMenu();
      w->SendMessage(WM_SYSCOMMAND, a.id, 0);
    }
  }

  static void Dispatch(Message m) {
    CWnd* w = m.wnd;
    // An earlier message may have closed this window, so it is looked up before its state is read.
    if (!IsAlive(w)) return;
    const bool input =
        IsKeyMessage(m.message) || IsMouseMessage(m.message) || m.message == WM_SYSCOMMAND;
    if (input && !w->m_state->enabled) {
      // A window under a modal dialog takes no input; its keys belong to the dialog.
      CWnd* top = TopModal();
      // Keys move on to the innermost dialog, while clicks and system commands for the disabled
      // window are dropped. If the innermost dialog is this same window, or is disabled too, there
      // is nowhere to send the key.
      if (!IsKeyMessage(m.message) || !top || top == w || !top->m_state || !top->m_state->enabled)
        return;
      m.wnd = w = top;
    }
    if (input && w->m_state->move) {
      if (m.message != WM_SYSCOMMAND) {
        // A false result from OnInput means that the move is over. Either way the input is used
        // up, so the key that ends a move does not press a button as well.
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
      // A system command closes the menu and then carries on below, so the close button works
      // while the menu is open.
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
    // Enter and Escape become commands before the window's own key handler could see them. With
    // Alt held they come as WM_SYSKEYDOWN and pass this by.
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
    // Logged before the handler runs, so the time is that of the firing and leaves out the
    // handler's work.
    if (m.message == WM_TIMER && Tracing())
      std::fprintf(stderr, "drovane-trace timer %lu %lld\n", static_cast<unsigned long>(m.wParam),
                   WallMicros());
    w->WindowProc(m.message, m.wParam, m.lParam);
  }

  // A window manager tells the frame's size a little after the window shows:
  // centre the frame once it is known (a window without a frame stays where
  // it was centred).
  static void PlaceFrame(CWnd* w) {
    const WindowState& s = *w->m_state;
    display::PlaceFrame(s.sdl, s.width, s.height,
                        s.owner && s.owner->m_state ? s.owner->m_state->sdl : nullptr);
  }

  // A window shown at 2 s is centred again as soon as its frame is known; if that has not happened
  // by just after 3 s, the attempt is given up. The field is cleared either way, so this is done
  // once for each showing.
  static void PlacePending() {
    const TimePoint now = MonotonicNow();
    for (CWnd* w : g_windows) {
      WindowState* s = w->m_state.get();
      if (!s || s->placeUntil == 0) continue;
      if (display::FrameKnown(s->sdl)) {
        s->placeUntil = 0;
        PlaceFrame(w);
      } else if (now > s->placeUntil) {
        s->placeUntil = 0;
      }
    }
  }

  // A window still waiting for its frame does not count as work until the frame is known. Counting
  // it earlier would keep the loop spinning for up to a second.
  static bool AnyWork() {
    for (CWnd* w : g_windows) {
      const WindowState* s = w->m_state.get();
      if (!s) continue;
      if (s->drawn) return true;
      if (s->placeUntil && display::FrameKnown(s->sdl)) return true;
    }
    return false;
  }

  static void PresentAll() {
    for (CWnd* w : g_windows)
      if (w->m_state && w->m_state->drawn) Present(*w->m_state);
  }

  // Runs until the dialog's m_bEnded is set. It presents and dispatches for all windows, so the
  // owner's timers and painting go on while an inner dialog's loop is the one running.
  static void Run(CDialog* dlg) {
    SDL_Event e;
    while (!dlg->m_bEnded) {
      // Placing and presenting talk to the display, which may read events
      // into its queue: look at them again before sleeping.
      PlacePending();
      PresentAll();
      while (SDL_PollEvent(&e)) Translate(e);
      if (AnyWork()) continue;
      if (g_quit) {
        // The outermost dialog is closed as by its close button, so its own handlers run. An inner
        // one is cancelled and g_quit stays set: with an about box over the main dialog, the box's
        // loop ends first, then the main loop finds the flag, clears it and posts SC_CLOSE.
        if (g_modal.front() == dlg) {
          g_quit = false;
          g_queue.PostInput(Message{dlg, WM_SYSCOMMAND, SC_CLOSE, 0});
        } else {
          dlg->EndDialog(IDCANCEL);
          break;
        }
      }
      // One reading serves the queue and both waits. With separate readings a timer could fall due
      // between them and be missed by the first check.
      const TimePoint now = MonotonicNow();
      // One message a turn: new SDL events are taken in and windows are presented before the next
      // message is handled.
      if (auto m = g_queue.Next(now)) {
        Dispatch(*m);
        PresentAll();
        continue;
      }
      // An empty wait means no limit. The sleep is the shorter of the queue's wait, as the
      // gamepads leave it, and the cursor's timeout.
      auto wait = GamepadsBeforeSleep(g_queue.WaitTime(now));
      if (const auto cursor = display::CursorTimeout(now))
        wait = wait ? std::min(*wait, *cursor) : *cursor;
      if (X11PrepareWait(dlg->m_state ? dlg->m_state->sdl : nullptr)) {
        X11Wait(wait ? *wait : -1);
        continue;
      }
      int got;
      if (!wait) {
        got = SDL_WaitEvent(&e);
      } else {
        // Rounded up, so 2300000 ns waits 3 ms. Rounding down would turn the last part of a
        // millisecond into a wait of 0 and spin until the timer is due.
        const Duration ms = (*wait + kNanosPerMs - 1) / kNanosPerMs;
        got = SDL_WaitEventTimeout(&e, static_cast<int>(std::min<Duration>(ms, INT_MAX)));
      }
      // The waiting call has taken this event out of SDL's queue, so it is handled here or lost.
      if (got) Translate(e);
    }
  }
};

}  // namespace winlayer

using namespace winlayer;

// ---------------------------------------------------------------------------
// CCmdTarget

const MessageMap* CCmdTarget::GetThisMessageMap() {
  // A zero message number ends an entry list, and a map without a base ends the chain;
  // DispatchToMap stops on both.
  static const MessageMapEntry entries[] = {{0, 0, nullptr}};
  static const MessageMap map = {nullptr, entries};
  return &map;
}

const MessageMap* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

bool CCmdTarget::DispatchToMap(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  // Searches the object's own map first and then each base's, and the first match wins. That is
  // how a derived class overrides a handler of its base.
  for (const MessageMap* map = GetMessageMap(); map != nullptr;
       map = map->base ? map->base() : nullptr) {
    for (const MessageMapEntry* e = map->entries; e->message != 0; ++e) {
      if (e->message != message) continue;
      // A command is matched by the low 16 bits of wParam alone: 0x00010002 matches an entry with
      // id 2.
      if (message == WM_COMMAND && e->id != static_cast<UINT>(wParam & 0xFFFF)) continue;
      result = e->handler(*this, wParam, lParam);
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------
// CWnd

namespace {
CCmdTarget* g_appCommands = nullptr;
CWnd** g_mainWnd = nullptr;
}  // namespace

// Keeps the address of the application's pointer, not its value, so a main window assigned later
// is seen too. Both objects have to outlive their use here.
void winlayer::SetApplication(CCmdTarget* commands, CWnd** mainWnd) {
  g_appCommands = commands;
  g_mainWnd = mainWnd;
}

CWnd::CWnd() = default;

CWnd::~CWnd() {
  DestroyLayerWindow();
  // No dangling main window once the dialog object is gone.
  if (g_mainWnd && *g_mainWnd == this) *g_mainWnd = nullptr;
}

// On failure the window is left without a state, as if never tried, and `error` says why; the call
// can then be repeated.
bool CWnd::CreateLayerWindow(int width, int height, const char* caption, DWORD style, CWnd* owner,
                             std::string& error) {
  if (m_state) {
    error = "the window exists already";
    return false;
  }
  // The window shows its client area at the display's scale; its client
  // rectangle stays width x height.
  display::Start();
  // An owner whose own window is not open counts as none, and the new window then stands alone.
  const bool owned = owner && owner->m_state && owner->m_state->sdl;
  SDL_Window* ownerSdl = owned ? owner->m_state->sdl : nullptr;
  const int k = display::ScaleFor(width, height, ownerSdl ? display::DisplayOf(ownerSdl) : 0);
  int x, y;
  display::InitialPosition(width * k, height * k, ownerSdl, x, y);
  const std::string title = GbkToUtf8(caption ? caption : "");
  // The SDL window is scaled while the store is not: 400 x 300 at scale 2 opens as 800 x 600. It
  // stays hidden until ShowLayerWindow, so a dialog can set itself up unseen.
  SDL_Window* sdl = SDL_CreateWindow(title.c_str(), x, y, width * k, height * k, SDL_WINDOW_HIDDEN);
  if (!sdl) {
    error = SDL_GetError();
    return false;
  }
  X11SetWindowName(sdl, title.c_str());
  // A window that cannot present shows nothing: it does not count as open.
  auto state = std::make_unique<WindowState>();
  if (!state->presenter.Open(sdl, width, height, error)) {
    // The presenter was opened on this SDL window, so it goes first.
    state.reset();
    SDL_DestroyWindow(sdl);
    return false;
  }
  m_state = std::move(state);
  m_state->sdl = sdl;
  m_state->sdlId = SDL_GetWindowID(sdl);
  m_state->width = width;
  m_state->height = height;
  m_state->style = style;
  m_state->caption = caption ? caption : "";
  m_state->store.assign(static_cast<std::size_t>(width) * height, CLR_3DFACE);
  m_state->owner = owned ? owner : nullptr;
  if (owned) {
    SDL_SetWindowModalFor(sdl, ownerSdl);
    X11MarkModalDialog(sdl, ownerSdl);
    // Until it sets one of its own, an owned window shows its owner's icon.
    const WindowState& o = *owner->m_state;
    ShowIcon(sdl, o.bigIcon ? o.bigIcon : o.smallIcon);
  }
  g_windows.push_back(this);
  return true;
}

void CWnd::DestroyLayerWindow() {
  if (!m_state) return;
  // The queue and the list come first so that nothing refers to the window any more; the move and
  // the presenter end while the SDL window still exists. A second call finds no state and does
  // nothing, which lets both DoModal and the destructor call this.
  g_queue.RemoveWindow(this);
  std::erase(g_windows, this);
  m_state->move.reset();
  m_state->presenter.Close();
  display::ForgetWindow(m_state->sdl);
  if (m_state->sdl) SDL_DestroyWindow(m_state->sdl);
  m_state.reset();
}

void CWnd::ShowLayerWindow() {
  if (!m_state) return;
  SDL_ShowWindow(m_state->sdl);
  // Centred now with what is known of the frame, and again by PlacePending when its size has
  // arrived.
  Loop::PlaceFrame(this);
  m_state->placeUntil = MonotonicNow() + 1000 * kNanosPerMs;
  // Only a window without an owner goes fullscreen; dialogs stay ordinary windows above it.
  if (!m_state->owner && display::Fullscreen()) {
    display::SetWindowFullscreen(m_state->sdl, true);
  }
  SDL_RaiseWindow(m_state->sdl);
  m_state->drawn = true;
  g_queue.Invalidate(this);
}

void CWnd::MarkDrawn() {
  if (m_state) m_state->drawn = true;
}

void CWnd::GetClientRect(RECT* lpRect) const {
  if (!lpRect) return;
  *lpRect = RECT{};
  // A minimised window has an empty client rectangle, all zeros, though its store keeps its full
  // size.
  if (!m_state || IsIconic()) return;
  lpRect->right = m_state->width;
  lpRect->bottom = m_state->height;
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, void (*lpfnTimer)(void*)) {
  if (lpfnTimer) {
    GDI_UNSUPPORTED("CWnd::SetTimer with a timer callback");
    return 0;
  }
  if (!m_state) return 0;
  if (Tracing())
    std::fprintf(stderr, "drovane-trace settimer %lu %lld\n", static_cast<unsigned long>(nIDEvent),
                 WallMicros());
  g_queue.Timers().Set(this, nIDEvent, nElapse, MonotonicNow());
  // Zero is the failure result, so a timer with id 0 reports 1.
  return nIDEvent ? nIDEvent : 1;
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) {
  if (Tracing())
    std::fprintf(stderr, "drovane-trace killtimer %lu %lld\n", static_cast<unsigned long>(nIDEvent),
                 WallMicros());
  return g_queue.Timers().Kill(this, nIDEvent);
}

// The rectangle and the erase flag are ignored: the whole client area is due for painting, and the
// store keeps its old pixels until then.
void CWnd::InvalidateRect(const RECT*, BOOL) {
  if (m_state) g_queue.Invalidate(this);
}

BOOL CWnd::IsIconic() const {
  if (!m_state) return FALSE;
  // The layer's flag follows SDL's events and can lag behind, so SDL is asked as well.
  return m_state->minimised || (SDL_GetWindowFlags(m_state->sdl) & SDL_WINDOW_MINIMIZED) != 0;
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) {
  if (!m_state) return nullptr;
  HICON& slot = bBigIcon ? m_state->bigIcon : m_state->smallIcon;
  HICON previous = slot;
  slot = hIcon;
  // The big icon is shown if there is one, whichever of the two was just set. A small icon set
  // next to a big one changes nothing on the screen.
  ShowIcon(m_state->sdl, m_state->bigIcon ? m_state->bigIcon : m_state->smallIcon);
  return previous;
}

HICON CWnd::GetIcon(BOOL bBigIcon) const {
  if (!m_state) return nullptr;
  return bBigIcon ? m_state->bigIcon : m_state->smallIcon;
}

CMenu* CWnd::GetSystemMenu(BOOL bRevert) {
  if (!m_state || !(m_state->style & WS_SYSMENU)) return nullptr;
  // The menu is built on the first request and then kept, with whatever the caller adds to it.
  // Asking for a revert replaces it by the standard one and returns null.
  if (bRevert || !m_state->sysMenu) {
    m_state->sysMenu = std::make_unique<CMenu>();
    m_state->sysMenu->AppendMenu(MF_STRING, SC_MOVE, "移动(&M)");
    m_state->sysMenu->AppendMenu(MF_STRING, SC_CLOSE, "关闭(&C)\tAlt+F4");
    if (bRevert) return nullptr;
  }
  return m_state->sysMenu.get();
}

void CWnd::OpenSystemMenu(bool highlightFirst) {
  CMenu* menu = GetSystemMenu(FALSE);
  if (!menu || menu->GetMenuItemCount() == 0) return;
  m_state->popup = std::make_unique<PopupMenu>(*menu, 0, 0, TextWidth);
  // A menu opened from the keyboard starts with an item lit, by feeding it a Down key; one opened
  // by a right click starts with none.
  if (highlightFirst) m_state->popup->OnKey(VK_DOWN, 0);
  m_state->drawn = true;
}

void CWnd::CloseSystemMenu() {
  if (!m_state) return;
  m_state->popup.reset();
  m_state->drawn = true;
}

bool CWnd::IsSystemMenuOpen() const { return m_state && m_state->popup; }

bool CWnd::IsMoving() const { return m_state && m_state->move; }

std::uint32_t CWnd::LayerWindowId() const { return m_state ? m_state->sdlId : 0; }

// Runs the handler at once, past the queue and past Dispatch's tests, so it works on a disabled
// window too.
LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return WindowProc(message, wParam, lParam);
}

BOOL CWnd::EnableWindow(BOOL bEnable) {
  if (!m_state) return FALSE;
  // Returns whether the window was disabled before, not whether the call succeeded.
  const BOOL wasDisabled = !m_state->enabled;
  m_state->enabled = bEnable != FALSE;
  if (!m_state->enabled && m_state->popup) CloseSystemMenu();
  if (!m_state->enabled) m_state->move.reset();
  return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const { return m_state && m_state->enabled; }

void CWnd::GetWindowText(CString& rString) const {
  rString = m_state ? CString(m_state->caption) : CString();
}

// Points straight into the store, so drawing there changes the window's pixels at once. The
// surface is good only as long as the window is open.
GdiSurface CWnd::ClientSurface() const {
  if (!m_state) return GdiSurface{};
  return GdiSurface{m_state->store.data(), m_state->width, m_state->height, m_state->width};
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Handlers can send further messages from within, so the outer one is put back afterwards.
  // Without that, a key handler that sends WM_COMMAND and then calls Default would have the
  // command handled a second time.
  const UINT savedMessage = m_currentMessage;
  const WPARAM savedW = m_currentWParam;
  const LPARAM savedL = m_currentLParam;
  m_currentMessage = message;
  m_currentWParam = wParam;
  m_currentLParam = lParam;
  LRESULT result = 0;
  // The class's message maps come first. A command that they leave goes to OnCommand and then to
  // the application's map; any other message goes to the default handling.
  if (!DispatchToMap(message, wParam, lParam, result)) {
    if (message == WM_COMMAND) {
      if (!OnCommand(wParam, lParam))
        if (g_appCommands) g_appCommands->DispatchToMap(message, wParam, lParam, result);
    } else {
      result = DefWindowProc(message, wParam, lParam);
    }
  }
  m_currentMessage = savedMessage;
  m_currentWParam = savedW;
  m_currentLParam = savedL;
  return result;
}

LRESULT CWnd::Default() {
  return DefWindowProc(m_currentMessage, m_currentWParam, m_currentLParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_SYSCOMMAND:
      // The low four bits of a system command are not part of its code: 0xF012 counts as SC_MOVE,
      // 0xF010.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessage(WM_CLOSE); break;
        case SC_MOVE:
          if (m_state && m_state->sdl && !m_state->move)
            m_state->move = std::make_unique<WindowMove>(m_state->sdl);
          break;
        case SC_KEYMENU: OpenSystemMenu(true); break;
        default: break;
      }
      return 0;
    case WM_RBUTTONUP:
      // No title bar of ours: a right click in the client area opens the system menu.
      OpenSystemMenu(false);
      return 0;
    case WM_PAINT:
      // Clears the paint request even though nothing was drawn, so that an unhandled WM_PAINT
      // counts as done.
      if (m_state) g_queue.Validate(this);
      return 0;
    default: return 0;
  }
}

BOOL CWnd::OnCommand(WPARAM, LPARAM) { return FALSE; }

// Passes on its own arguments, so an override may hand it another command. The handlers below
// replay the current message instead, and a changed argument has no effect on them.
void CWnd::OnSysCommand(UINT nID, LPARAM lParam) { DefWindowProc(WM_SYSCOMMAND, nID, lParam); }
void CWnd::OnPaint() { Default(); }
HCURSOR CWnd::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }

CWnd* AfxGetMainWnd() { return g_mainWnd ? *g_mainWnd : nullptr; }

// ---------------------------------------------------------------------------
// CDialog

BEGIN_MESSAGE_MAP(CDialog, CWnd)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() = default;

INT_PTR CDialog::DoModal() {
  const DLGTEMPLATE_RES* t = AfxFindDialog(m_nIDTemplate);
  if (!t) {
    g_windowError = "no dialog template " + std::to_string(m_nIDTemplate);
    return -1;
  }
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    std::string error;
    if (!StartVideo(error)) {
      g_windowError = error;
      return -1;
    }
  }
  // The owner: the given parent, else the application's main window, else
  // the innermost dialog running now.
  CWnd* owner = m_pParentWnd;
  // The main window pointer may already name this very dialog, which cannot own itself, so each
  // candidate is tested for that as well as for an open window.
  if (!owner || !owner->HasWindow()) owner = AfxGetMainWnd();
  if (!owner || owner == this || !owner->HasWindow()) owner = Loop::TopModal();
  if (owner == this || (owner && !owner->HasWindow())) owner = nullptr;

  const RECT px = DialogRectToPixels(0, 0, t->cx, t->cy);
  std::string error;
  if (!CreateLayerWindow(px.right, px.bottom, t->caption, t->style, owner, error)) {
    g_windowError = error;
    return -1;
  }
  // Stays -1 unless EndDialog sets another result.
  m_nModalResult = -1;
  m_bEnded = false;
  m_bInModal = true;
  m_pressedButton = -1;
  m_spacePressed = false;
  // Remembered so that an owner which was disabled before stays disabled afterwards.
  const BOOL ownerWasEnabled = owner ? owner->IsWindowEnabled() : FALSE;
  if (owner) owner->EnableWindow(FALSE);
  // Stacked before OnInitDialog, so a dialog opened from there can find this one as its owner.
  g_modal.push_back(this);

  m_currentMessage = WM_INITDIALOG;
  OnInitDialog();
  m_currentMessage = WM_NULL;
  // EndDialog may have been called during OnInitDialog; the window is then never shown and its
  // loop never runs.
  if (!m_bEnded) {
    ShowLayerWindow();
    Loop::Run(this);
  }

  g_modal.pop_back();
  if (owner && ownerWasEnabled) {
    // The owner is enabled and given the focus while this window still exists. Destroying it first
    // would leave the focus to the window manager and ReturnFocus with no state to compare.
    owner->EnableWindow(TRUE);
    Loop::ReturnFocus(this, owner);
  }
  DestroyLayerWindow();
  m_bInModal = false;
  if (g_modal.empty()) g_dialogFont.reset();
  // This call opened its window: a failure of a dialog it ran (an About box
  // that could not open) was that dialog's, not this one's.
  g_windowError.clear();
  return m_nModalResult;
}

// Only sets the result and the flag. The window lives until Run looks at the flag again, so the
// calling handler can go on using the dialog.
void CDialog::EndDialog(int nResult) {
  m_nModalResult = nResult;
  m_bEnded = true;
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
  CDataExchange dx;
  dx.m_bSaveAndValidate = bSaveAndValidate;
  dx.m_pDlgWnd = this;
  DoDataExchange(&dx);
  return TRUE;
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM) {
  switch (wParam & 0xFFFF) {
    case IDOK: OnOK(); return TRUE;
    case IDCANCEL: OnCancel(); return TRUE;
    default: return FALSE;
  }
}

// Returns the button's index in the template, not its id, or -1. The template is in dialog units,
// so each rectangle is converted before the pixel position is compared.
int CDialog::ButtonAt(int x, int y) const {
  const DLGTEMPLATE_RES* t = AfxFindDialog(m_nIDTemplate);
  if (!t) return -1;
  for (int i = 0; i < t->itemCount; ++i) {
    const DLGITEM& item = t->items[i];
    if (item.kind != DlgControlKind::PushButton) continue;
    const RECT r = DialogRectToPixels(item.x, item.y, item.cx, item.cy);
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return i;
  }
  return -1;
}

// The first item with WS_TABSTOP decides. If it is not a push button the answer is -1, even when a
// button follows.
int CDialog::FocusedButton() const {
  const DLGTEMPLATE_RES* t = AfxFindDialog(m_nIDTemplate);
  if (!t) return -1;
  for (int i = 0; i < t->itemCount; ++i) {
    if (!(t->items[i].style & WS_TABSTOP)) continue;
    return t->items[i].kind == DlgControlKind::PushButton ? i : -1;
  }
  return -1;
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
      // Space presses the focused button down; its release clicks it.
      if (wParam == VK_SPACE && m_pressedButton < 0) {
        // Reached only when no button is down, so the repeats of a held Space do nothing, nor does
        // Space while the mouse holds a button.
        const int i = FocusedButton();
        if (i >= 0) {
          m_pressedButton = i;
          m_spacePressed = true;
          Invalidate(FALSE);
        }
      }
      return 0;
    case WM_KEYUP:
      if (wParam == VK_SPACE && m_spacePressed) {
        const int pressed = m_pressedButton;
        // The pressed state is cleared before the command is sent, because the command may run
        // another dialog or end this one, and the button should be up by then.
        m_pressedButton = -1;
        m_spacePressed = false;
        Invalidate(FALSE);
        const DLGTEMPLATE_RES* t = AfxFindDialog(m_nIDTemplate);
        SendMessage(WM_COMMAND, static_cast<WPARAM>(t->items[pressed].id & 0xFFFF), 0);
      }
      return 0;
    case WM_CLOSE:
      // A dialog closes as its Cancel command does.
      SendMessage(WM_COMMAND, IDCANCEL, 0);
      return 0;
    case WM_PAINT:
      CWnd::DefWindowProc(message, wParam, lParam);
      PaintControls();
      return 0;
    case WM_LBUTTONDOWN: {
      const int i = ButtonAt(ParamX(lParam), ParamY(lParam));
      // While Space holds a button down the mouse cannot take it over, so one press gives one
      // click.
      if (i >= 0 && !m_spacePressed) {
        m_pressedButton = i;
        Invalidate(FALSE);
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      const int pressed = m_pressedButton;
      if (pressed < 0 || m_spacePressed) return 0;
      m_pressedButton = -1;
      Invalidate(FALSE);
      // The release has to be on the button that was pressed. Sliding off before letting go brings
      // the button up without a command.
      if (ButtonAt(ParamX(lParam), ParamY(lParam)) == pressed) {
        const DLGTEMPLATE_RES* t = AfxFindDialog(m_nIDTemplate);
        SendMessage(WM_COMMAND, static_cast<WPARAM>(t->items[pressed].id & 0xFFFF), 0);
      }
      return 0;
    }
    default: return CWnd::DefWindowProc(message, wParam, lParam);
  }
}

// The controls of the template, drawn by the layer on the dialog face.
void CDialog::PaintControls() {
  const DLGTEMPLATE_RES* t = AfxFindDialog(m_nIDTemplate);
  // A template without controls leaves the store alone, so what the dialog drew itself stays.
  if (!t || t->itemCount == 0 || !m_state) return;
  SurfaceDC dc(ClientSurface());
  // The whole face is filled first, so anything painted before this default handling is covered.
  dc.FillSolidRect(0, 0, m_state->width, m_state->height, CLR_3DFACE);
  for (int i = 0; i < t->itemCount; ++i) {
    const DLGITEM& item = t->items[i];
    const RECT r = DialogRectToPixels(item.x, item.y, item.cx, item.cy);
    switch (item.kind) {
      case DlgControlKind::StaticIcon:
        DrawIcon(&dc, r.left, r.top, LoadIconResource(item.iconId));
        break;
      case DlgControlKind::StaticText:
        if (item.text) DrawText(dc, r.left, r.top, item.text, CLR_WINDOWTEXT);
        break;
      case DlgControlKind::PushButton: {
        const bool pressed = i == m_pressedButton;
        // The low four bits of the style hold the button's type and the rest are flags, so they
        // are masked before the comparison.
        const bool isDefault = (item.style & 0x0F) == BS_DEFPUSHBUTTON;
        RECT face = r;
        dc.FillSolidRect(&r, CLR_3DFACE);
        if (isDefault) {
          DrawFlatFrame(dc, r, CLR_3DDKSHADOW);
          // The default button's black outline takes one pixel on each side, and the raised or
          // pressed frame is drawn inside it.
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
          // A pressed label moves one pixel right and down: in a button 75 wide, a text of 24
          // starts at 25 when up and at 26 when down.
          const int shift = pressed ? 1 : 0;
          DrawText(dc, r.left + (r.right - r.left - tw) / 2 + shift,
                   r.top + (r.bottom - r.top - 12) / 2 + shift, text, CLR_WINDOWTEXT);
        }
        break;
      }
    }
  }
  MarkDrawn();
}

// ---------------------------------------------------------------------------
// Device contexts of the client area

CClientDC::CClientDC(CWnd* pWnd) : m_pWnd(pWnd) {
  // Without a window there is no surface to attach, and the destructor has nothing to mark.
  if (pWnd) AttachSurface(pWnd->ClientSurface());
}

// The window is marked only when the drawing is over, so the loop presents the finished picture.
// The window object has to outlive this one.
CClientDC::~CClientDC() {
  if (m_pWnd) m_pWnd->MarkDrawn();
}

CPaintDC::CPaintDC(CWnd* pWnd) : CClientDC(pWnd) {
  // Creating the paint context settles the paint request, so a handler that makes one need not
  // call the default handling.
  if (pWnd && pWnd->HasWindow()) g_queue.Validate(pWnd);
}

// ---------------------------------------------------------------------------
// Keys, metrics, icons

SHORT GetKeyState(int nVirtKey) {
  // SDL's own table, indexed by the key's place on the keyboard. It shows the state after the last
  // events that SDL read, not the keys at this instant.
  const Uint8* keys = SDL_GetKeyboardState(nullptr);
  auto held = [&](SDL_Scancode a, SDL_Scancode b = SDL_SCANCODE_UNKNOWN) {
    return keys[a] || (b != SDL_SCANCODE_UNKNOWN && keys[b]);
  };
  // With NumLock off the keypad's 4, 6, 8 and 2 are arrow keys too.
  const bool keypadArrows = (SDL_GetModState() & KMOD_NUM) == 0;
  auto arrow = [&](SDL_Scancode key, SDL_Scancode keypad) {
    return keys[key] || (keypadArrows && keys[keypad]);
  };
  bool down;
  switch (nVirtKey) {
    case VK_LEFT: down = arrow(SDL_SCANCODE_LEFT, SDL_SCANCODE_KP_4); break;
    case VK_RIGHT: down = arrow(SDL_SCANCODE_RIGHT, SDL_SCANCODE_KP_6); break;
    case VK_UP: down = arrow(SDL_SCANCODE_UP, SDL_SCANCODE_KP_8); break;
    case VK_DOWN: down = arrow(SDL_SCANCODE_DOWN, SDL_SCANCODE_KP_2); break;
    case VK_RETURN: down = held(SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER); break;
    case VK_ESCAPE: down = held(SDL_SCANCODE_ESCAPE); break;
    case VK_SPACE: down = held(SDL_SCANCODE_SPACE); break;
    case VK_SHIFT: down = held(SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT); break;
    case VK_CONTROL: down = held(SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL); break;
    case VK_MENU: down = held(SDL_SCANCODE_LALT, SDL_SCANCODE_RALT); break;
    default: GDI_UNSUPPORTED("GetKeyState of key 0x%x", nVirtKey); return 0;
  }
  // The keyboard is asked first; a controller counts only when no key holds the direction or
  // button.
  if (!down) down = GamepadHolds(nVirtKey);
  // The high bit makes the value negative, which is how Windows callers test for a held key. The
  // low bit, the toggle state, stays 0.
  return down ? static_cast<SHORT>(0xFF80) : 0;
}

int GetSystemMetrics(int nIndex) {
  switch (nIndex) {
    case SM_CXICON:
    case SM_CYICON: return 32;
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
      SDL_DisplayMode mode;
      // Gives 0 before video has started or when SDL cannot tell, so a caller has to expect a
      // screen size of 0.
      if (!SDL_WasInit(SDL_INIT_VIDEO) || SDL_GetDesktopDisplayMode(0, &mode) != 0) return 0;
      return nIndex == SM_CXSCREEN ? mode.w : mode.h;
    }
    default: GDI_UNSUPPORTED("GetSystemMetrics of index %d", nIndex); return 0;
  }
}

BOOL DrawIcon(HDC hDC, int x, int y, HICON hIcon) {
  if (!hDC || !hIcon) return FALSE;
  const IconImage* img = hIcon->Best(32, 32);
  if (!img) return FALSE;
  const GdiSurface s = hDC->Surface();
  // Having no pixels to draw on is not a failure: only a missing context, icon or image returns
  // FALSE.
  if (s.empty()) return TRUE;
  DrawIconImage(*img, s.pixels, s.width, s.height, s.stride, x, y);
  return TRUE;
}
