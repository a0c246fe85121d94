// Presenting: the picture at scale k is the 1x picture with every pixel a
// k x k block, read back from the window; the display keys; and the window
// layer's scaling of a dialog (its client rectangle stays the template's).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/gdi/resources.h"
#include "platform/win/app.h"
#include "platform/win/sdl/display.h"
#include "platform/win/sdl/presenter.h"
#include "platform/win/wnd.h"
#include "tests/support/sdl_events.h"
#include "tests/support/temp_dir.h"

using namespace winlayer;

namespace {

constexpr UINT IDD_SCALED = 910;
// With this 9-point font, the 100 by 50 dialog units come out as a client area of 150 by 75
// pixels, the size the scale-key test expects throughout.
const DLGTEMPLATE_RES kDialogs[] = {
    {IDD_SCALED, true, "Scaled", 0, 0, 100, 50, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 9,
     "\xCB\xCE\xCC\xE5" /* 宋体 */, FW_NORMAL, false, DEFAULT_CHARSET, nullptr, 0},
};

// The video is started once for the suite, so the display settings carry over from one test to the
// next; a test that depends on them calls ConfigureDisplay first.
class PresentTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The driver must be chosen before StartVideo, as SDL reads this variable when its video
    // starts.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    AfxSetDialogTemplates(kDialogs, 1);
    std::string error;
    ASSERT_TRUE(StartVideo(error)) << error;
  }
  static void TearDownTestSuite() { StopVideo(); }
};

// Every pixel a different-looking colour, so that a shifted or blended
// block shows.
std::vector<COLORREF> Pattern(int w, int h) {
  // The fixed seed gives the same picture on every run, so a reported wrong pixel can be looked at
  // again.
  std::mt19937 rng(12345);
  std::vector<COLORREF> px(static_cast<std::size_t>(w) * h);
  // The top byte stays zero because ReadBack clears it too, and the two are compared as whole
  // values.
  for (auto& p : px) p = rng() & 0x00FFFFFF;
  return px;
}

// The window's pixels as 0x00BBGGRR.
std::vector<COLORREF> ReadBack(SDL_Renderer* r, int w, int h) {
  std::vector<COLORREF> out(static_cast<std::size_t>(w) * h);
  // With a logical size set, a null rectangle would read only the picture's viewport and miss the
  // black border. The setting is not put back, so anything that relies on SDL's mapping has to run
  // before this.
  SDL_RenderSetLogicalSize(r, 0, 0);  // read the whole window, unscaled
  EXPECT_EQ(SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_XBGR8888, out.data(), w * 4), 0)
      << SDL_GetError();
  // The format leaves the top byte undefined, so it is dropped before comparing.
  for (auto& p : out) p &= 0x00FFFFFF;
  return out;
}

TEST_F(PresentTest, EachScaleShowsEveryPixelAsAWholeBlockCentredOnBlack) {
  constexpr int W = 37, H = 23;
  const std::vector<COLORREF> picture = Pattern(W, H);
  // Window sizes: exact multiples, and larger ones where the picture sits
  // centred at the largest whole multiple that fits.
  const struct {
    // Window width, window height and the scale expected. In the fourth case, 121 by 76, the
    // picture takes 111 by 69 at scale 3. In the last, 75 by 200, the height has room for 8 but
    // the width only for 2, and the smaller one decides.
    int ww, wh, k;
  } cases[] = {{W, H, 1},       {2 * W, 2 * H, 2},  {3 * W, 3 * H, 3}, {3 * W + 10, 3 * H + 7, 3},
               {200, 3 * H, 3}, {2 * W + 1, 200, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.ww) + "x" + std::to_string(c.wh));
    SDL_Window* win = SDL_CreateWindow("t", 0, 0, c.ww, c.wh, SDL_WINDOW_HIDDEN);
    ASSERT_NE(win, nullptr);
    {
      // The enclosing block ends the presenter before SDL_DestroyWindow, so it never outlives the
      // window it was opened on.
      Presenter p;
      std::string error;
      ASSERT_TRUE(p.Open(win, W, H, error)) << error;
      ASSERT_TRUE(p.Present(picture.data(), W, error)) << error;
      EXPECT_EQ(p.CurrentScale(), c.k);
      // An odd remainder rounds down: for 121 by 76 at scale 3 the origin is 5,3, which leaves 3
      // black rows above and 4 below.
      const int x0 = (c.ww - W * c.k) / 2, y0 = (c.wh - H * c.k) / 2;
      // The mouse comes back through SDL's own mapping: it places the
      // picture where it was drawn.
      int wx = -1, wy = -1;
      SDL_RenderLogicalToWindow(p.Renderer(), 0, 0, &wx, &wy);
      EXPECT_EQ(wx, x0);
      EXPECT_EQ(wy, y0);
      float lx = 0, ly = 0;
      // The last column and first row of the block for picture pixel 5,3. At scale 3 with origin
      // 5,3 that is window pixel 22,12, which maps back to about 5.67,3 and truncates to 5,3.
      SDL_RenderWindowToLogical(p.Renderer(), x0 + c.k * 5 + c.k - 1, y0 + c.k * 3, &lx, &ly);
      EXPECT_EQ(static_cast<int>(lx), 5);
      EXPECT_EQ(static_cast<int>(ly), 3);
      const std::vector<COLORREF> got = ReadBack(p.Renderer(), c.ww, c.wh);
      int wrong = 0;
      for (int y = 0; y < c.wh; ++y) {
        for (int x = 0; x < c.ww; ++x) {
          const int px = x - x0, py = y - y0;
          // The sign is tested before dividing, because -1 / 3 is 0 in C++ and a border pixel
          // would pass for the picture's first column.
          const bool inside = px >= 0 && py >= 0 && px < W * c.k && py < H * c.k;
          const COLORREF want = inside ? picture[(py / c.k) * W + px / c.k] : 0;
          // The count goes up only on a mismatch, and only the first three are described, so a
          // badly wrong picture does not flood the log.
          if (got[static_cast<std::size_t>(y) * c.ww + x] != want && wrong++ < 3)
            ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex
                          << got[static_cast<std::size_t>(y) * c.ww + x] << " not " << want;
        }
      }
      EXPECT_EQ(wrong, 0);
    }
    SDL_DestroyWindow(win);
  }
}

TEST_F(PresentTest, DisplayKeysAreCtrlPlusMinusZeroF11AndAltEnter) {
  auto key = [](SDL_Keycode sym, Uint16 mod, Uint32 type = SDL_KEYDOWN) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return ClassifyDisplayKey(e);
  };
  // Shift and Num Lock do not spoil a Ctrl combination, but Alt held with Ctrl does.
  const struct {
    SDL_Keycode sym;
    Uint16 mod;
    DisplayKey want;
  } cases[] = {
      {SDLK_EQUALS, KMOD_LCTRL, DisplayKey::ScaleUp},
      {SDLK_PLUS, KMOD_RCTRL | KMOD_LSHIFT, DisplayKey::ScaleUp},
      {SDLK_KP_PLUS, KMOD_LCTRL | KMOD_NUM, DisplayKey::ScaleUp},
      {SDLK_MINUS, KMOD_LCTRL, DisplayKey::ScaleDown},
      {SDLK_KP_MINUS, KMOD_LCTRL, DisplayKey::ScaleDown},
      {SDLK_0, KMOD_LCTRL, DisplayKey::ScaleReset},
      {SDLK_F11, KMOD_NONE, DisplayKey::ToggleFullscreen},
      {SDLK_RETURN, KMOD_LALT, DisplayKey::ToggleFullscreen},
      {SDLK_KP_ENTER, KMOD_RALT, DisplayKey::ToggleFullscreen},
      // What stays the game's or the dialog's:
      {SDLK_RETURN, KMOD_NONE, DisplayKey::None},
      {SDLK_EQUALS, KMOD_NONE, DisplayKey::None},
      {SDLK_0, KMOD_NONE, DisplayKey::None},
      {SDLK_MINUS, KMOD_LALT | KMOD_LCTRL, DisplayKey::None},
      {SDLK_LEFT, KMOD_LCTRL, DisplayKey::None},
      {SDLK_ESCAPE, KMOD_LCTRL, DisplayKey::None},
      {SDLK_F4, KMOD_LALT, DisplayKey::None},
  };
  for (const auto& c : cases) EXPECT_EQ(key(c.sym, c.mod), c.want) << SDL_GetKeyName(c.sym);
  // If the release counted as well, one press of F11 would toggle twice and end where it began.
  EXPECT_EQ(key(SDLK_F11, KMOD_NONE, SDL_KEYUP), DisplayKey::None);
}

// A dialog that logs every key message reaching it and runs a script on
// its timer.
class KeyLogDlg : public CDialog {
 public:
  KeyLogDlg() : CDialog(IDD_SCALED) {}
  std::vector<UINT> keys;
  std::vector<std::string> sizes;  // "client WxH window WxH" at each check
  int ticks = 0;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The range also takes in releases and character messages. Escape is left out because the
    // script itself sends it to close the dialog; the base class still gets it.
    if (message >= WM_KEYDOWN && message <= WM_SYSKEYUP && wParam != VK_ESCAPE)
      keys.push_back(static_cast<UINT>(wParam));
    if (message == WM_TIMER) Tick();
    return CDialog::WindowProc(message, wParam, lParam);
  }

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    SetTimer(1, 10);
    // The first entry, taken before any key, is the size at the starting scale.
    Note();
    return TRUE;
  }

 private:
  // Puts the client size the dialog sees beside the real size of the SDL window, so that a scale
  // change shows in the second only.
  void Note() {
    RECT rc;
    GetClientRect(&rc);
    int w = 0, h = 0;
    SDL_GetWindowSize(SDL_GetWindowFromID(LayerWindowId()), &w, &h);
    sizes.push_back(std::to_string(rc.right) + "x" + std::to_string(rc.bottom) + " " +
                    std::to_string(w) + "x" + std::to_string(h));
  }
  void Push(SDL_Keycode sym, Uint16 mod) { PushKey(sym, LayerWindowId(), mod); }
  void Tick() {
    // Keys go out on odd ticks and their effect is noted two ticks later, which gives the message
    // loop time to handle them. The scale runs 1, 2, 3, 2, 1, and with the entry from OnInitDialog
    // that makes five sizes.
    switch (++ticks) {
      case 1: Push(SDLK_EQUALS, KMOD_LCTRL); break;
      case 3:
        Note();
        Push(SDLK_KP_PLUS, KMOD_LCTRL);
        break;
      case 5:
        Note();
        Push(SDLK_MINUS, KMOD_LCTRL);
        break;
      case 7:
        Note();
        Push(SDLK_0, KMOD_LCTRL);
        break;
      case 9:
        Note();
        Push(SDLK_ESCAPE, KMOD_NONE);
        break;
      default: break;
    }
  }
};

TEST_F(PresentTest, ScaleKeysResizeTheWindowNotItsClientAreaAndReachNoDialog) {
  const test_support::TempDir folder("present");
  const std::string& dir = folder.path();
  // Set before ConfigureDisplay, so that settings are read from and saved to the temporary folder
  // and not the user's own.
  setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  unsetenv("GDK_SCALE");
  ConfigureDisplay(DisplayOptions{}, "present_test");
  KeyLogDlg d;
  EXPECT_EQ(d.DoModal(), IDCANCEL);
  EXPECT_EQ(d.sizes, (std::vector<std::string>{"150x75 150x75", "150x75 300x150", "150x75 450x225",
                                               "150x75 300x150", "150x75 150x75"}));
  EXPECT_TRUE(d.keys.empty()) << d.keys.size() << " key messages reached the dialog";
  // The player's last choice (Ctrl+0: the desktop's scale) is remembered.
  std::FILE* f = std::fopen((dir + "/drovane/drovane.conf").c_str(), "r");
  ASSERT_NE(f, nullptr);
  char buf[256] = {};
  const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  // The newline in the search text makes sure that the whole value is "auto".
  EXPECT_NE(std::string(buf, n).find("scale=auto\n"), std::string::npos) << buf;
}

}  // namespace

namespace {

// The time is passed in as nanoseconds, so nothing here waits. CursorTimeout returns how long is
// left until hiding, and also hides the pointer itself once that time is up.
TEST_F(PresentTest, InFullscreenThePointerHidesAfterTwoSecondsWithoutMotion) {
  ConfigureDisplay(DisplayOptions{}, "present_test");
  constexpr std::int64_t s = 1'000'000'000;
  EXPECT_EQ(display::CursorTimeout(10 * s), std::nullopt);  // in a window: never hidden
  display::SetFullscreen(true, false);
  EXPECT_EQ(display::CursorTimeout(10 * s), 2 * s);
  display::NoteMouseMotion(11 * s);
  // The motion at 11 s moved the deadline to 13 s, so one second is left.
  EXPECT_EQ(display::CursorTimeout(12 * s), s);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  EXPECT_EQ(display::CursorTimeout(13 * s), std::nullopt);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  display::NoteMouseMotion(14 * s);
  // Motion shows the pointer at once, without waiting for the next CursorTimeout call.
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  EXPECT_EQ(display::CursorTimeout(15 * s), s);
  // The deadline was 16 s; a call that comes late hides the pointer just as one on time does.
  EXPECT_EQ(display::CursorTimeout(17 * s), std::nullopt);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  display::SetFullscreen(false, false);  // back in a window: shown again
  EXPECT_EQ(display::CursorTimeout(18 * s), std::nullopt);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

}  // namespace
