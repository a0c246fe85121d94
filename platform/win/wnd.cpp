// The window: the message maps and their dispatch, CWnd (its native window,
// timers, icons, system menu and default handling) and the device contexts
// of its client area.
#include "platform/win/wnd.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/win/backend.h"
#include "platform/win/controls.h"
#include "platform/win/event_loop.h"
#include "platform/win/trace.h"
#include "platform/win/window_state.h"

using namespace winlayer;

// The message maps

const MessageMap* CCmdTarget::GetThisMessageMap() {
  // The entry with message 0 ends the table, as DispatchToMap stops there, and the null base ends
  // its walk from map to map.
  static const MessageMapEntry entries[] = {{0, 0, nullptr}};
  static const MessageMap map = {nullptr, entries};
  return &map;
}

const MessageMap* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

// Searches the map GetMessageMap returns, then each base map in turn. The first matching entry
// wins, so a class's own entry hides one in its base for the same message. When nothing matches,
// result is left as the caller set it.
bool CCmdTarget::DispatchToMap(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  for (const MessageMap* map = GetMessageMap(); map != nullptr;
       map = map->base ? map->base() : nullptr) {
    for (const MessageMapEntry* e = map->entries; e->message != 0; ++e) {
      if (e->message != message) continue;
      // Only WM_COMMAND compares the id, and only with the low 16 bits of wParam: 0x00010064
      // matches an entry with id 100, whatever the high word holds.
      if (message == WM_COMMAND && e->id != static_cast<UINT>(wParam & 0xFFFF)) continue;
      result = e->handler(*this, wParam, lParam);
      return true;
    }
  }
  return false;
}

// The window

namespace {
CCmdTarget* g_appCommands = nullptr;
// The address of the application's own pointer, not a copy of it, so ~CWnd can clear that pointer
// and AfxGetMainWnd reads its present value.
CWnd** g_mainWnd = nullptr;
}  // namespace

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

// The native window is made before m_state, so a failure leaves the object without a window, and
// creation may be tried again.
bool CWnd::CreateLayerWindow(int width, int height, const char* caption, DWORD style, CWnd* owner,
                             std::string& error) {
  if (m_state) {
    error = "the window exists already";
    return false;
  }
  // The window shows its client area at the display's scale; its client
  // rectangle stays width x height.
  const bool owned = owner && owner->m_state && owner->m_state->native;
  // An owner that has no native window counts as no owner at all, both for the backend and in the
  // state.
  backend::NativeWindow* ownerNative = owned ? owner->m_state->native : nullptr;
  const std::string title = GbkToUtf8(caption ? caption : "");
  backend::NativeWindow* native = backend::CreateWindow(title, width, height, ownerNative, error);
  if (!native) return false;
  m_state = std::make_unique<WindowState>();
  m_state->native = native;
  m_state->nativeId = backend::WindowId(native);
  m_state->width = width;
  m_state->height = height;
  m_state->style = style;
  m_state->caption = caption ? caption : "";
  // One COLORREF for each client pixel: 640 x 480 gives 307200. The cast comes before the product,
  // so the multiplication is done in size_t rather than int.
  m_state->store.assign(static_cast<std::size_t>(width) * height, CLR_3DFACE);
  m_state->owner = owned ? owner : nullptr;
  if (owned) {
    // Until it sets one of its own, an owned window shows its owner's icon.
    const WindowState& o = *owner->m_state;
    backend::SetIcon(native, o.bigIcon ? o.bigIcon : o.smallIcon);
  }
  g_windows.push_back(this);
  return true;
}

// The queue and the window list forget the window first, the move ends before the native window it
// was built on goes, and the state holding that handle is freed last. A second call returns at
// once, so the destructor may follow an explicit destroy.
void CWnd::DestroyLayerWindow() {
  if (!m_state) return;
  g_queue.RemoveWindow(this);
  std::erase(g_windows, this);
  m_state->move.reset();
  backend::DestroyWindow(m_state->native);
  m_state.reset();
}

void CWnd::ShowLayerWindow() {
  if (!m_state) return;
  backend::ShowWindow(m_state->native);
  Loop::PlaceFrame(this);
  // 1000 times the nanoseconds in a millisecond: the frame may still be centred for one second
  // from now.
  m_state->placeUntil = MonotonicNow() + 1000 * kNanosPerMs;
  // Only a window without an owner goes full screen; dialogs owned by another window keep their
  // size.
  if (!m_state->owner && backend::Fullscreen()) {
    backend::SetWindowFullscreen(m_state->native, true);
  }
  backend::Raise(m_state->native);
  m_state->drawn = true;
  g_queue.Invalidate(this);
}

void CWnd::MarkDrawn() {
  if (m_state) m_state->drawn = true;
}

void CWnd::GetClientRect(RECT* lpRect) const {
  if (!lpRect) return;
  *lpRect = RECT{};
  // The rectangle is already zeroed here, so a minimised or missing window reports an empty one.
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
  // 0 means failure to the caller, so a timer set with id 0 is reported as 1.
  return nIDEvent ? nIDEvent : 1;
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) {
  if (Tracing())
    std::fprintf(stderr, "drovane-trace killtimer %lu %lld\n", static_cast<unsigned long>(nIDEvent),
                 WallMicros());
  return g_queue.Timers().Kill(this, nIDEvent);
}

// The rectangle and the erase flag are ignored: the whole window is queued for painting.
void CWnd::InvalidateRect(const RECT*, BOOL) {
  if (m_state) g_queue.Invalidate(this);
}

BOOL CWnd::IsIconic() const {
  if (!m_state) return FALSE;
  return m_state->minimised || backend::IsMinimised(m_state->native);
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) {
  if (!m_state) return nullptr;
  // A reference, so the assignment below changes the state itself. The big icon takes precedence
  // in the backend: setting a small one while a big one exists only stores it.
  HICON& slot = bBigIcon ? m_state->bigIcon : m_state->smallIcon;
  HICON previous = slot;
  slot = hIcon;
  backend::SetIcon(m_state->native, m_state->bigIcon ? m_state->bigIcon : m_state->smallIcon);
  return previous;
}

HICON CWnd::GetIcon(BOOL bBigIcon) const {
  if (!m_state) return nullptr;
  return bBigIcon ? m_state->bigIcon : m_state->smallIcon;
}

// The menu is built on first use and kept, so the program's changes to it last. A revert builds a
// fresh one and returns null; pointers from earlier calls die with the old menu.
CMenu* CWnd::GetSystemMenu(BOOL bRevert) {
  if (!m_state || !(m_state->style & WS_SYSMENU)) return nullptr;
  if (bRevert || !m_state->sysMenu) {
    m_state->sysMenu = std::make_unique<CMenu>();
    // Where the desktop keeps windows in place (a web page), Move shows greyed.
    for (const SystemMenuItem& item : SYSTEM_MENU_ITEMS) {
      const bool greyed = item.id == SC_MOVE && !backend::CanMoveWindows();
      m_state->sysMenu->AppendMenu(greyed ? MF_STRING | MF_GRAYED : MF_STRING, item.id, item.text);
    }
    if (bRevert) return nullptr;
  }
  return m_state->sysMenu.get();
}

void CWnd::OpenSystemMenu(bool highlightFirst) {
  CMenu* menu = GetSystemMenu(FALSE);
  if (!menu || menu->GetMenuItemCount() == 0) return;
  m_state->popup = std::make_unique<PopupMenu>(*menu, 0, 0, TextWidth);
  // Feeding the popup a Down key makes it select an item, as the keyboard route needs; a right
  // click opens it without this.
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

std::uint32_t CWnd::LayerWindowId() const { return m_state ? m_state->nativeId : 0; }

// Runs the handler at once and returns its result; the message does not pass through g_queue.
LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return WindowProc(message, wParam, lParam);
}

// Returns whether the window was disabled before: disabling an enabled window gives FALSE,
// disabling it again gives TRUE. Disabling also closes an open system menu and ends a running
// move.
BOOL CWnd::EnableWindow(BOOL bEnable) {
  if (!m_state) return FALSE;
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

void CWnd::SetWindowText(LPCTSTR lpszString) {
  if (!m_state) return;
  m_state->caption = lpszString ? lpszString : "";
  backend::SetTitle(m_state->native, GbkToUtf8(m_state->caption.c_str()));
}

// The surface points into the state's own pixels, so it must not be used after DestroyLayerWindow.
GdiSurface CWnd::ClientSurface() const {
  if (!m_state) return GdiSurface{};
  return GdiSurface{m_state->store.data(), m_state->width, m_state->height, m_state->width};
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Handlers may send further messages to the same window. The outer message is saved here and put
  // back below, so a Default() called after a nested SendMessage still acts on the outer one. The
  // object must therefore outlive its handlers.
  const UINT savedMessage = m_currentMessage;
  const WPARAM savedW = m_currentWParam;
  const LPARAM savedL = m_currentLParam;
  m_currentMessage = message;
  m_currentWParam = wParam;
  m_currentLParam = lParam;
  LRESULT result = 0;
  if (!DispatchToMap(message, wParam, lParam, result)) {
    // A command tries the window's map, then OnCommand, then the application's map. It does not
    // reach DefWindowProc, and result stays 0 if nobody takes it.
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
      // The low four bits are masked off before comparing: 0xF012 becomes 0xF010, which is
      // SC_MOVE.
      switch (wParam & 0xFFF0) {
        // Sent as a message so that the window's own WM_CLOSE handler decides; without one, the
        // default below returns 0 and the window stays.
        case SC_CLOSE: SendMessage(WM_CLOSE); break;
        case SC_MOVE:
          if (m_state && m_state->native && !m_state->move)
            m_state->move = std::make_unique<WindowMove>(m_state->native);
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
      if (m_state) g_queue.Validate(this);
      return 0;
    default: return 0;
  }
}

BOOL CWnd::OnCommand(WPARAM, LPARAM) { return FALSE; }

// Passes on its own arguments, so an override can hand down a changed nID. The handlers below use
// Default(), which repeats the current message and ignores what they were given.
void CWnd::OnSysCommand(UINT nID, LPARAM lParam) { DefWindowProc(WM_SYSCOMMAND, nID, lParam); }
void CWnd::OnPaint() { Default(); }
HCURSOR CWnd::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }

CWnd* AfxGetMainWnd() { return g_mainWnd ? *g_mainWnd : nullptr; }

BOOL AfxDesktopReportsMinimize() { return backend::ReportsMinimising(); }

// Device contexts of the client area

CClientDC::CClientDC(CWnd* pWnd) : m_pWnd(pWnd) {
  if (pWnd) AttachSurface(pWnd->ClientSurface());
}

// The window is marked drawn when the context ends, after the drawing is done, so the window must
// outlive the context.
CClientDC::~CClientDC() {
  if (m_pWnd) m_pWnd->MarkDrawn();
}

// Validates before any drawing, so an InvalidateRect made while painting is not wiped out when the
// context ends.
CPaintDC::CPaintDC(CWnd* pWnd) : CClientDC(pWnd) {
  if (pWnd && pWnd->HasWindow()) g_queue.Validate(pWnd);
}
