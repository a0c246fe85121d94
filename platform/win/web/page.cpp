// The bridges into the page's script (page.h).  Every one of them calls the
// page object that the page hands the module as Module.page.
#include "platform/win/web/page.h"

#include <emscripten.h>

namespace {

// clang-format off
EM_JS(int, drovane_create_window, (const char* title, int lw, int lh, int owner), {
  return Module.page.createWindow(UTF8ToString(title), lw, lh, owner);
});
// Takes effect in the page at once. The backend deletes its own record only after this call, so
// the id is still known while the page clears up.
EM_JS(void, drovane_destroy_window, (int id), { Module.page.destroyWindow(id); });
// slice copies the w * h * 4 bytes out of the module's memory, 4096 for a 32 x 32 icon, so the
// page's array stays whole when the caller frees its buffer right after the call.
EM_JS(void, drovane_set_icon, (int id, const void* rgba, int w, int h), {
  Module.page.setIcon(id, HEAPU8.slice(rgba, rgba + w * h * 4), w, h);
});
EM_JS(void, drovane_set_title, (int id, const char* title), {
  Module.page.setTitle(id, UTF8ToString(title));
});
EM_JS(void, drovane_show_window, (int id), { Module.page.showWindow(id); });
EM_JS(int, drovane_page_hidden, (), { return Module.page.hidden() ? 1 : 0; });
EM_JS(int, drovane_focused_window, (), { return Module.page.focusedWindow(); });
EM_JS(void, drovane_focus, (int id), { Module.page.focus(id); });
// HEAPU32 counts in 32-bit words, so the byte address is divided by 4: address 4096 is index 1024.
// The page gets the live heap and no copy, so it has to read the pixels before this call returns.
EM_JS(void, drovane_present, (int id, const void* pixels, int stride), {
  Module.page.present(id, HEAPU32, pixels >> 2, stride);
});
EM_JS(void, drovane_place, (int id), { Module.page.place(id); });
EM_JS(int, drovane_screen_width, (), { return Module.page.screenSize()[0]; });
EM_JS(int, drovane_screen_height, (), { return Module.page.screenSize()[1]; });
EM_JS(int, drovane_fullscreen, (), { return Module.page.isFullscreen() ? 1 : 0; });
EM_JS(void, drovane_set_fullscreen, (int on), { Module.page.setFullscreen(on != 0); });
EM_JS(int, drovane_scale_after_key, (int key), { return Module.page.scaleAfterKey(key); });
EM_JS(void, drovane_choose_scale, (int scale), { Module.page.chooseScale(scale); });
EM_JS(void, drovane_rescale, (int id, int k), { Module.page.rescale(id, k); });
EM_JS(int, drovane_key_held, (int vk), { return Module.page.keyHeld(vk); });
EM_JS(int, drovane_pad_holds, (int vk), { return Module.page.padHolds(vk) ? 1 : 0; });
EM_JS(void, drovane_release_held, (), { Module.page.releaseHeld(); });
// Copies the whole array that the page returns, however long it is, so `fields` needs room for all
// of it; the backend passes twelve. With no event waiting the buffer is left as it was.
EM_JS(int, drovane_next_event, (void* fields), {
  const e = Module.page.nextEvent();
  if (!e) return 0;
  HEAP32.set(e, fields >> 2);
  return 1;
});
// The C++ stack is suspended until the page's promise settles, which needs a build with
// asynchronous support. A plain EM_JS call would return at once and the modal loop would spin.
EM_ASYNC_JS(void, drovane_wait, (double ms), { await Module.page.wait(ms); });
EM_JS(void, drovane_ended, (), { Module.page.ended(); });
// clang-format on

}  // namespace

namespace winlayer::page {

int CreateWindow(const char* utf8Title, int lw, int lh, int owner) {
  return drovane_create_window(utf8Title, lw, lh, owner);
}
void DestroyWindow(int id) { drovane_destroy_window(id); }
void SetIcon(int id, const std::uint8_t* rgba, int w, int h) { drovane_set_icon(id, rgba, w, h); }
void SetTitle(int id, const char* utf8Title) { drovane_set_title(id, utf8Title); }
void ShowWindow(int id) { drovane_show_window(id); }
bool PageHidden() { return drovane_page_hidden() != 0; }
int FocusedWindow() { return drovane_focused_window(); }
void Focus(int id) { drovane_focus(id); }
void Present(int id, const std::uint32_t* pixels, int stride) {
  drovane_present(id, pixels, stride);
}
void Place(int id) { drovane_place(id); }
void ScreenSize(int& width, int& height) {
  width = drovane_screen_width();
  height = drovane_screen_height();
}
bool Fullscreen() { return drovane_fullscreen() != 0; }
void SetFullscreen(bool on) { drovane_set_fullscreen(on ? 1 : 0); }
int ScaleAfterKey(int key) { return drovane_scale_after_key(key); }
void ChooseScale(int scale) { drovane_choose_scale(scale); }
void Rescale(int id, int k) { drovane_rescale(id, k); }
// Stays an int all the way, unlike PadHolds: as a bool the -1 for an unread key would become true,
// and the backend tests for it before it looks at held or not.
int KeyHeld(int vk) { return drovane_key_held(vk); }
bool PadHolds(int vk) { return drovane_pad_holds(vk) != 0; }
void ReleaseHeld() { drovane_release_held(); }
bool NextEvent(std::int32_t* fields) { return drovane_next_event(fields) != 0; }
void Wait(double ms) { drovane_wait(ms); }
void Ended() { drovane_ended(); }

}  // namespace winlayer::page
