// The window half's desktop in a web page (backend.h): the page's canvas is
// the main window, a dialog is a canvas of its own under a caption bar that
// the page draws, centred over the game; the page's keys, clicks, touches
// and controllers arrive as the backend's events, and the modal loop sleeps
// in an asynchronous wait that hands the browser its turn until an event
// or the next timer ends it.  Every call goes to the page's script
// (page.h); the scales, fullscreen and the remembered settings are the
// page's.
#include "platform/win/backend.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/app.h"
#include "platform/win/web/page.h"

namespace winlayer {

namespace {
bool g_started = false;
}  // namespace

bool StartVideo(std::string&) {
  g_started = true;
  return true;
}

// The program's end, with or without a window opened before: the page says
// so and offers to start it again.
void StopVideo() {
  g_started = false;
  page::Ended();
}

}  // namespace winlayer

namespace winlayer::backend {

struct NativeWindow {
  int id = 0;
  int lw = 0;
  int lh = 0;
  bool owned = false;
};

bool VideoStarted() { return g_started; }

void WatchConnection(const char*) {}

NativeWindow* CreateWindow(const std::string& utf8Title, int lw, int lh, NativeWindow* owner,
                           std::string& error) {
  const int id = page::CreateWindow(utf8Title.c_str(), lw, lh, owner ? owner->id : 0);
  if (id <= 0) {
    error = "the page has no canvas for the window";
    return nullptr;
  }
  return new NativeWindow{id, lw, lh, owner != nullptr};
}

void DestroyWindow(NativeWindow* window) {
  if (!window) return;
  page::DestroyWindow(window->id);
  delete window;
}

std::uint32_t WindowId(const NativeWindow* window) {
  return window ? static_cast<std::uint32_t>(window->id) : 0;
}

void SetIcon(NativeWindow* window, HICON icon) {
  const IconImage* img = icon ? icon->Best(32, 32) : nullptr;
  if (!window || !img) return;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(img->width) * img->height * 4);
  for (std::size_t i = 0; i < static_cast<std::size_t>(img->width) * img->height; ++i) {
    const COLORREF c = img->colour[i];
    const bool clear = img->mask[i] && c == 0;
    rgba[i * 4 + 0] = static_cast<std::uint8_t>(c & 0xFF);
    rgba[i * 4 + 1] = static_cast<std::uint8_t>((c >> 8) & 0xFF);
    rgba[i * 4 + 2] = static_cast<std::uint8_t>((c >> 16) & 0xFF);
    rgba[i * 4 + 3] = clear ? 0 : 0xFF;
  }
  page::SetIcon(window->id, rgba.data(), img->width, img->height);
}

void SetTitle(NativeWindow* window, const std::string& utf8Title) {
  page::SetTitle(window->id, utf8Title.c_str());
}

void ShowWindow(NativeWindow* window) { page::ShowWindow(window->id); }

void Raise(NativeWindow*) {}

// A hidden page is the page's minimised window.
bool IsMinimised(const NativeWindow* window) { return !window->owned && page::PageHidden(); }
// The page says when it is hidden, which is what minimising is here.
bool ReportsMinimising() { return true; }

bool IsViewable(const NativeWindow* window) { return !page::PageHidden() || window->owned; }

bool HasKeyboardFocus(const NativeWindow* window) { return page::FocusedWindow() == window->id; }

void Focus(NativeWindow* window) { page::Focus(window->id); }

// A page's windows stay where the page puts them: the system menu shows
// Move disabled (CanMoveWindows), so these are never asked for.
void GetPosition(const NativeWindow*, int& x, int& y) { x = y = 0; }
void SetPosition(NativeWindow*, int, int) {}
bool CanMoveWindows() { return false; }

struct Cursor {};
Cursor* ShowMoveCursor() { return nullptr; }
void RestoreCursor(Cursor*) {}

bool ScreenSize(int& width, int& height) {
  if (!g_started) return false;
  page::ScreenSize(width, height);
  return true;
}

bool Present(NativeWindow* window, const COLORREF* pixels, int stride, std::string&) {
  if (!window) return false;
  page::Present(window->id, pixels, stride);
  return true;
}

bool FrameKnown(const NativeWindow*) { return true; }

void PlaceFrame(NativeWindow* window, int, int, NativeWindow*) { page::Place(window->id); }

bool Fullscreen() { return page::Fullscreen(); }

void SetWindowFullscreen(NativeWindow* window, bool on) {
  if (!window->owned) page::SetFullscreen(on);
}

void ToggleFullscreen(NativeWindow*) { page::SetFullscreen(!page::Fullscreen()); }

std::optional<int> ScaleAfterKey(DisplayKey key, NativeWindow*, int, int) {
  if (key != DisplayKey::ScaleUp && key != DisplayKey::ScaleDown && key != DisplayKey::ScaleReset)
    return std::nullopt;
  // The page knows the display keys by the same numbers (constants.js).
  const int k = page::ScaleAfterKey(static_cast<int>(key));
  if (k <= 0) return std::nullopt;
  return k;
}

void ChooseScale(int scale, bool isDefault) { page::ChooseScale(isDefault ? 0 : scale); }

void Rescale(NativeWindow* window, int, int, int k) { page::Rescale(window->id, k); }

std::optional<bool> KeyHeld(int vk) {
  const int held = page::KeyHeld(vk);
  if (held < 0) return std::nullopt;
  return held != 0;
}

bool PadHolds(int vk) { return page::PadHolds(vk); }

void ReleaseHeldInput() { page::ReleaseHeld(); }

namespace {

using namespace page;  // the fields' order

Event Decode(const std::int32_t* f) {
  Event e;
  e.kind = static_cast<Event::Kind>(f[kKind]);
  e.window = static_cast<std::uint32_t>(f[kWindow]);
  e.vk = f[kVk];
  e.down = f[kDown] != 0;
  e.alt = f[kAlt] != 0;
  e.repeat = f[kRepeat] != 0;
  e.right = f[kRight] != 0;
  e.closesOnly = f[kClosesOnly] != 0;
  e.x = f[kX];
  e.y = f[kY];
  e.change = static_cast<Event::Change>(f[kChange]);
  e.displayKey = static_cast<DisplayKey>(f[kDisplayKey]);
  return e;
}

}  // namespace

void PollEvents(EventSink sink) {
  std::int32_t fields[kFieldCount] = {};
  while (page::NextEvent(fields)) sink(Decode(fields));
}

void WaitForEvents(NativeWindow*, std::optional<Duration> wait, TimePoint, EventSink) {
  // Whole milliseconds, rounded up: a timer never wakes the loop before it
  // falls due.
  const double ms = wait ? std::ceil(static_cast<double>(*wait) / kNanosPerMs) : -1.0;
  page::Wait(ms);
}

}  // namespace winlayer::backend
