// The page under the web backend: the calls that the backend makes into the
// page's script (app/page/page.js, reached as Module.page), each a thin
// bridge with no policy of its own.  Windows are named by the page's ids
// (1 and up); pixels and texts are passed as addresses in the module's
// memory.
#pragma once

#include <cstdint>

namespace winlayer::page {

// Creates a hidden window for an lw x lh picture titled `utf8Title`, a
// dialog of `owner` (0: the main window, the page's canvas); its id, or 0
// when the page has no canvas for it.
int CreateWindow(const char* utf8Title, int lw, int lh, int owner);
void DestroyWindow(int id);
// A 32-bit RGBA image (w x h, rows from the top) as the page's icon.
void SetIcon(int id, const std::uint8_t* rgba, int w, int h);
// The window's title: the page's for the main window, the caption bar's
// for a dialog.
void SetTitle(int id, const char* utf8Title);
void ShowWindow(int id);
// 1 when the page is hidden (another tab, a locked screen).
bool PageHidden();
// The window that the page's keys go to.
int FocusedWindow();
void Focus(int id);
// Shows `pixels` (lw x lh of 0x00BBGGRR, `stride` pixels a row).
void Present(int id, const std::uint32_t* pixels, int stride);
// Centres a dialog over the main window again (the main window is centred
// by the page's layout).
void Place(int id);
// The screen in device pixels.
void ScreenSize(int& width, int& height);

bool Fullscreen();
void SetFullscreen(bool on);
// The scale that a display key (DisplayKey's ScaleUp, ScaleDown or
// ScaleReset, back to the largest that fits) asks for; 0 when it changes
// nothing.
int ScaleAfterKey(int key);
// The scale chosen by a key, remembered in the browser's storage (0: the
// largest that fits, the default).
void ChooseScale(int scale);
void Rescale(int id, int k);

// Whether the key `vk` is held: 1 or 0, -1 for a key the page does not read.
int KeyHeld(int vk);
// Whether a controller or the touch D-pad holds the arrow `vk`.
bool PadHolds(int vk);
void ReleaseHeld();

// An event as the page writes it: kFieldCount numbers in this order, each
// a field of backend::Event (a bool as 0 or 1).  The page's script reads
// this order, the event kinds, changes and display keys and the virtual
// keys from constants.js, which page_constants.cpp writes from these
// headers when the page is built.
enum Field {
  kKind,
  kWindow,
  kVk,
  kDown,
  kAlt,
  kRepeat,
  kRight,
  kClosesOnly,
  kX,
  kY,
  kChange,
  kDisplayKey,
  kFieldCount
};

// The next event waiting, written into `fields` (kFieldCount of them);
// false when there is none.
bool NextEvent(std::int32_t* fields);
// Sleeps until an event arrives or `ms` milliseconds have passed (< 0: no
// limit), giving the browser its turn.
void Wait(double ms);

// The program has ended (every window is gone).
void Ended();

}  // namespace winlayer::page
