// The desktop under the window half: the few things that the windows, the
// dialogs and the modal loop need from a desktop, in the layer's own terms.
// One implementation per folder (sdl/: SDL2, with Xlib where SDL says too
// little; web/: a web page); nothing outside that folder sees the desktop's
// own types.  The backend also implements StartVideo and StopVideo (app.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/gdi/windef.h"
#include "platform/win/icon.h"
#include "platform/win/message_queue.h"
#include "platform/win/scale_policy.h"

namespace winlayer::backend {

// A window of the desktop's, with what it needs to present a picture.
struct NativeWindow;

// True once the video has started (StartVideo).
bool VideoStarted();
// Watches the connection to the display: a program whose display goes away
// ends with a message naming `program` instead of the desktop library's own.
void WatchConnection(const char* program);

// --- Windows.  Sizes and positions are of client areas; lw x lh is a
// window's client size before scaling.

// Creates a hidden window for an lw x lh picture, at the display's scale,
// centred over `owner` (which it is then a modal dialog of) or on the screen,
// titled `utf8Title`.  Null with a reason when it cannot be made or cannot
// present.
NativeWindow* CreateWindow(const std::string& utf8Title, int lw, int lh, NativeWindow* owner,
                           std::string& error);
void DestroyWindow(NativeWindow* window);
// The window's id in the events; never 0.
std::uint32_t WindowId(const NativeWindow* window);
// Gives the window the 32 x 32 image of `icon` (or its largest one).
void SetIcon(NativeWindow* window, HICON icon);
// Titles the window `utf8Title`.
void SetTitle(NativeWindow* window, const std::string& utf8Title);
void ShowWindow(NativeWindow* window);
void Raise(NativeWindow* window);
// True when the desktop shows the window minimised.
bool IsMinimised(const NativeWindow* window);
// Whether the desktop tells when a window is minimised (not on Wayland).
bool ReportsMinimising();
// True when the window is shown and not minimised.
bool IsViewable(const NativeWindow* window);
bool HasKeyboardFocus(const NativeWindow* window);
void Focus(NativeWindow* window);
// Where the window's client area is on the screen, and moving it there.
void GetPosition(const NativeWindow* window, int& x, int& y);
void SetPosition(NativeWindow* window, int x, int y);
// False where the desktop keeps windows where it put them (a web page): the
// system menu then shows Move greyed.
bool CanMoveWindows();
// The four-headed arrow while a move lasts, where the desktop has one (null
// where it has none); restoring puts the usual cursor back.
struct Cursor;
Cursor* ShowMoveCursor();
void RestoreCursor(Cursor* cursor);
// The screen's size in pixels; false before the video has started.
bool ScreenSize(int& width, int& height);

// --- Presenting and scaling.

// Shows `pixels` (lw x lh, `stride` pixels a row) at the window's scale.
// False with a reason when the desktop refused.
bool Present(NativeWindow* window, const COLORREF* pixels, int stride, std::string& error);
// True once the window manager has told the size of the window's frame.
bool FrameKnown(const NativeWindow* window);
// Centres a shown window's frame over its owner's frame, or on the screen's
// usable area, at the largest scale up to its own that fits with the frame.
void PlaceFrame(NativeWindow* window, int lw, int lh, NativeWindow* owner);
// Whether the main window shows fullscreen (the option, the remembered
// setting, the player's key).
bool Fullscreen();
// Fullscreen on or off for one window, the setting left as it is.
void SetWindowFullscreen(NativeWindow* window, bool on);
// The player's key: the main window's fullscreen turned round, and
// remembered.
void ToggleFullscreen(NativeWindow* mainWindow);
// The scale that a display key asks for, for the lw x lh main window;
// nothing when it changes nothing.
std::optional<int> ScaleAfterKey(DisplayKey key, NativeWindow* mainWindow, int lw, int lh);
// The scale stepped to by a key, kept and remembered.
void ChooseScale(int scale, bool isDefault);
// Gives the window its size at scale k around its centre.
void Rescale(NativeWindow* window, int lw, int lh, int k);

// --- Input state.

// Whether the key `vk` is held on the keyboard; nothing for a key that is
// not read.
std::optional<bool> KeyHeld(int vk);
// True while some game controller holds the arrow `vk` (VK_LEFT .. VK_DOWN).
bool PadHolds(int vk);
// Lets go of every key and controller direction held (the focus went).
void ReleaseHeldInput();

// --- Events, in the layer's own form.

struct Event {
  enum class Kind {
    Quit,         // the program was asked to end (SIGINT, SIGTERM)
    Key,          // vk, down, alt, repeat
    MouseButton,  // right (else left), down, x, y
    MouseMotion,  // x, y
    Window,       // change
    PadKey,       // a controller's key: vk, down, closesOnly
    DisplayKey,   // displayKey, repeat
  };
  enum class Change { Close, Exposed, SizeChanged, Minimised, Restored, Shown, FocusLost, Other };

  Kind kind = Kind::Quit;
  std::uint32_t window = 0;  // WindowId of the window it happened to; 0: none
  int vk = 0;
  bool down = false;
  bool alt = false;
  bool repeat = false;
  bool right = false;
  bool closesOnly = false;
  int x = 0, y = 0;  // in the client's logical pixels
  Change change = Change::Other;
  DisplayKey displayKey = DisplayKey::None;
};
using EventSink = void (*)(const Event&);

// Translates every event waiting now, in order, into `sink`.
void PollEvents(EventSink sink);
// Sleeps until an event arrives or `wait` has passed (nothing: no limit;
// cut short while controllers need reading or the cursor is to hide), and
// translates what woke it.  `focus` is the window whose events the loop
// waits for.
void WaitForEvents(NativeWindow* focus, std::optional<Duration> wait, TimePoint now,
                   EventSink sink);

}  // namespace winlayer::backend
