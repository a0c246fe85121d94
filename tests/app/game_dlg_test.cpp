// The main window's own behaviour: its system menu, the About command, the
// minimised paint and minimising a running game.  Real SDL windows on SDL's
// dummy video driver, driven by a script on a timer of the dialog's own.
#include "app/game_dlg.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/session.h"
#include "app/texts.h"
#include "platform/gdi/cstring.h"
#include "platform/gdi/resources.h"
#include "platform/win/app.h"
#include "platform/win/icon.h"
#include "replay/script.h"
#include "res/dialogs.h"
#include "res/embedded.h"
#include "res/resource.h"
#include "tests/support/sdl_events.h"

namespace {

constexpr UINT_PTR kScriptTimer = 77;
constexpr int kMaxTicks = 500;  // a script that never ends its dialog fails, not hangs
constexpr COLORREF kMarker = RGB(1, 2, 3);

// CGameDlg with a script run every 10 ms, and a look at its back buffer.
class ScriptedGameDlg : public CGameDlg {
 public:
  std::function<void(ScriptedGameDlg&, int tick)> script;
  GdiSurface Buffer() { return m_dcBuffer.Surface(); }
  HICON Icon() const { return m_hIcon; }

 protected:
  BOOL OnInitDialog() override {
    const BOOL result = CGameDlg::OnInitDialog();
    SetTimer(kScriptTimer, 10);
    return result;
  }
  void OnTimer(UINT_PTR id) {
    if (id != kScriptTimer) {
      CGameDlg::OnTimer(id);
      return;
    }
    const int tick = ++m_ticks;
    if (tick > kMaxTicks) {
      ADD_FAILURE() << "the script did not end the dialog";
      EndDialog(-2);
      return;
    }
    if (script) script(*this, tick);
  }
  DECLARE_MESSAGE_MAP()

 private:
  int m_ticks = 0;
};
BEGIN_MESSAGE_MAP(ScriptedGameDlg, CGameDlg)
  ON_WM_TIMER()
END_MESSAGE_MAP()

// The SDL window with this (UTF-8) title, if one is open.
SDL_Window* WindowTitled(const char8_t* title) {
  for (Uint32 id = 1; id < 1000; ++id) {
    SDL_Window* w = SDL_GetWindowFromID(id);
    if (w && std::string(SDL_GetWindowTitle(w)) == reinterpret_cast<const char*>(title)) return w;
  }
  return nullptr;
}

std::vector<COLORREF> Pixels(const GdiSurface& s) {
  std::vector<COLORREF> out;
  for (int y = 0; y < s.height; ++y)
    out.insert(out.end(), s.pixels + y * s.stride, s.pixels + y * s.stride + s.width);
  return out;
}

class GameDlgTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    DrovaneInstallResources();
    DrovaneInstallDialogs();
    std::string error;
    ASSERT_TRUE(winlayer::StartVideo(error)) << error;
  }
  static void TearDownTestSuite() { winlayer::StopVideo(); }
};

TEST_F(GameDlgTest, TheSystemMenuEndsWithASeparatorAndTheAboutItem) {
  ScriptedGameDlg dlg;
  std::vector<MenuItem> items;
  dlg.script = [&](ScriptedGameDlg& d, int) {
    items = d.GetSystemMenu(FALSE)->Items();
    d.EndDialog(IDOK);
  };
  dlg.DoModal();
  struct Expected {
    UINT flags;
    UINT_PTR id;
    std::string text;
  } const expected[] = {
      {MF_STRING, SC_MOVE, "\xD2\xC6\xB6\xAF(&M)" /* 移动(&M) */},
      {MF_STRING, SC_CLOSE, "\xB9\xD8\xB1\xD5(&C)\tAlt+F4" /* 关闭(&C)\tAlt+F4 */},
      {MF_SEPARATOR, 0, ""},
      {MF_STRING, IDM_ABOUTBOX, "\xB9\xD8\xD3\xDA Drovane(&A)..." /* 关于 Drovane(&A)... */},
  };
  ASSERT_EQ(items.size(), std::size(expected));
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].flags, expected[i].flags) << i;
    EXPECT_EQ(items[i].id, expected[i].id) << i;
    EXPECT_EQ(items[i].text, expected[i].text) << i;
  }
}

// Every character the window shows, taken where the window takes it (its
// system menu as the main dialog leaves it, the templates the dialogs are
// made from), is one the font check asks for.
TEST_F(GameDlgTest, EveryTextOfTheWindowIsAmongTheProgramCharacters) {
  ScriptedGameDlg dlg;
  std::vector<std::string> texts;
  dlg.script = [&](ScriptedGameDlg& d, int) {
    for (const MenuItem& item : d.GetSystemMenu(FALSE)->Items()) texts.push_back(item.text);
    d.EndDialog(IDOK);
  };
  dlg.DoModal();
  ASSERT_EQ(texts.size(), 4u);
  for (UINT id : {IDD_MAIN_DIALOG, IDD_ABOUTBOX}) {
    const DLGTEMPLATE_RES* t = AfxFindDialog(id);
    ASSERT_NE(t, nullptr) << id;
    texts.push_back(t->caption);
    for (int i = 0; i < t->itemCount; ++i)
      if (t->items[i].text) texts.push_back(t->items[i].text);
  }
  const std::u32string characters = DrovaneProgramCharacters();
  for (const std::string& text : texts) {
    for (char32_t c : GbkToUtf32(text)) {
      if (c == U'\t') continue;  // a menu item's accelerator follows it
      EXPECT_NE(characters.find(c), std::u32string::npos)
          << "U+" << std::hex << static_cast<unsigned>(c) << " of " << GbkToUtf8(text);
    }
  }
}

// The About box opens for every command that is IDM_ABOUTBOX but for its low
// four bits, and the game goes on behind it.
TEST_F(GameDlgTest, AboutCommandsOpenTheAboutBoxWhateverTheirLowFourBits) {
  struct Case {
    UINT command;
    bool opens;
  } const cases[] = {
      {IDM_ABOUTBOX, true},
      {IDM_ABOUTBOX | 0x3, true},
      {IDM_ABOUTBOX | 0xF, true},
      {IDM_ABOUTBOX + 0x10, false},
  };
  for (const Case& c : cases) {
    ScriptedGameDlg dlg;
    bool aboutSeen = false, disabledBehind = false;
    double liveBefore = 0, liveBehind = 0;
    dlg.script = [&](ScriptedGameDlg& d, int tick) {
      if (tick == 1) d.SendMessage(WM_COMMAND, IDOK);  // start a game
      if (tick == 3) {
        liveBefore = d.m_dLiveTime;
        d.SendMessage(WM_SYSCOMMAND, c.command);  // runs the About box's loop, if any
      }
      if (tick == 12) {  // with the box open, these ticks come from its loop
        SDL_Window* about = WindowTitled(u8"关于 Drovane");
        aboutSeen = about != nullptr;
        disabledBehind = !d.IsWindowEnabled();
        liveBehind = d.m_dLiveTime;
        if (about) PushKey(SDLK_ESCAPE, SDL_GetWindowID(about));
      }
      if (tick == 16) d.EndDialog(IDOK);
    };
    dlg.DoModal();
    EXPECT_EQ(aboutSeen, c.opens) << std::hex << c.command;
    EXPECT_EQ(disabledBehind, c.opens) << std::hex << c.command;
    EXPECT_GT(liveBehind, liveBefore) << std::hex << c.command;
    EXPECT_EQ(WindowTitled(u8"关于 Drovane"), nullptr);
  }
}

// Minimised, the paint draws the icon centred on the empty client (so its
// lower right part lands at the top-left of the pixels), then renders the
// frame into the back buffer all the same.
TEST_F(GameDlgTest, AMinimisedPaintDrawsTheIconAndStillRendersTheFrame) {
  ScriptedGameDlg dlg;
  std::vector<COLORREF> expectedClient, client;
  int bufferPixelsRendered = -1;
  bool iconic = false;
  dlg.script = [&](ScriptedGameDlg& d, int tick) {
    if (tick == 1) {
      const GdiSurface s = d.ClientSurface();
      expectedClient = Pixels(s);
      const int x = (0 - GetSystemMetrics(SM_CXICON) + 1) / 2;
      const int y = (0 - GetSystemMetrics(SM_CYICON) + 1) / 2;
      winlayer::DrawIconImage(*d.Icon()->Best(32, 32), expectedClient.data(), s.width, s.height,
                              s.width, x, y);
      const GdiSurface b = d.Buffer();
      for (int row = 0; row < b.height; ++row)
        std::fill_n(b.pixels + row * b.stride, b.width, kMarker);
      PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED, d.LayerWindowId());
    }
    if (tick == 3) {
      iconic = d.IsIconic();
      d.InvalidateRect(nullptr, FALSE);
    }
    if (tick == 5) {
      client = Pixels(d.ClientSurface());
      const std::vector<COLORREF> buffer = Pixels(d.Buffer());
      bufferPixelsRendered = static_cast<int>(
          std::count_if(buffer.begin(), buffer.end(), [](COLORREF p) { return p != kMarker; }));
      d.EndDialog(IDOK);
    }
  };
  dlg.DoModal();
  EXPECT_TRUE(iconic);
  EXPECT_TRUE(client == expectedClient) << "the icon is not where a minimised paint puts it";
  // The title screen's stars and texts over the marker (the empty client
  // clears nothing).
  EXPECT_GT(bufferPixelsRendered, 50);
}

// Minimising pauses a running game exactly as Enter would, and leaves every
// other state alone; restoring does not resume it, Enter does.
TEST_F(GameDlgTest, MinimisingPausesARunningGameAsEnterWould) {
  struct Case {
    const char* what;
    int enters;  // Enter commands from the title before minimising
    int stateAfter;
  } const cases[] = {
      {"title", 0, STATE_TITLE},
      {"running", 1, STATE_PAUSED},
      {"paused", 2, STATE_PAUSED},
  };
  for (const Case& c : cases) {
    ScriptedGameDlg dlg;
    int stateMinimised = 99, stateRestored = 99, stateResumed = 99;
    double liveMinimised = -1, liveLater = -1, liveResumed = -1;
    dlg.script = [&](ScriptedGameDlg& d, int tick) {
      if (tick == 1)
        for (int i = 0; i < c.enters; ++i) d.SendMessage(WM_COMMAND, IDOK);
      if (tick == 6) PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED, d.LayerWindowId());
      if (tick == 7) {
        stateMinimised = d.m_nState;
        liveMinimised = d.m_dLiveTime;
      }
      if (tick == 15) {  // 80 ms minimised: no tick ran
        liveLater = d.m_dLiveTime;
        PushWindowEvent(SDL_WINDOWEVENT_RESTORED, d.LayerWindowId());
      }
      if (tick == 17) {
        stateRestored = d.m_nState;
        PushKey(SDLK_RETURN, d.LayerWindowId());
      }
      if (tick == 30) {
        stateResumed = d.m_nState;
        liveResumed = d.m_dLiveTime;
        d.EndDialog(IDOK);
      }
    };
    dlg.DoModal();
    EXPECT_EQ(stateMinimised, c.stateAfter) << c.what;
    EXPECT_EQ(stateRestored, c.stateAfter) << c.what;
    EXPECT_EQ(liveLater, liveMinimised) << c.what;
    if (c.stateAfter == STATE_PAUSED) {
      EXPECT_EQ(stateResumed, STATE_RUNNING) << c.what;
      EXPECT_GT(liveResumed, liveLater) << c.what;
    }
  }
}

}  // namespace

// A replay: the script alone drives the game, whatever the keys, a minimised
// window or the window's timers do; Space holds it and lets it go on; its end
// is the headless run's end, to the last bit.
TEST_F(GameDlgTest, AReplayIsDrivenByItsScriptAloneAndSpaceHoldsIt) {
  const std::vector<std::string> lines = {"seed 7",   "init",   "enter",   "keys RU",
                                          "wait 400", "keys -", "wait 200"};
  char path[] = "/tmp/drovane-dlg-replay-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(fd);

  script::ScriptHost host;
  CGame headless(host);
  script::Runner runner(headless, host, nullptr, false);
  for (const std::string& l : lines) runner.Run(script::SplitLine(l));

  DrovaneOptions options;
  options.replay = path;
  int code = -1;
  std::unique_ptr<CGameSession> session = OpenSession(options, "drovane", stderr, code);
  ASSERT_TRUE(session) << code;
  ScriptedGameDlg dlg;
  dlg.SetSession(session.get());
  double livePaused = -1, liveHeld = -1;
  dlg.script = [&](ScriptedGameDlg& d, int tick) {
    if (tick == 1) {
      PushKey(SDLK_SPACE, d.LayerWindowId());
      PushKey(SDLK_RETURN, d.LayerWindowId());
      PushKey(SDLK_LEFT, d.LayerWindowId());
      PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED, d.LayerWindowId());
    }
    if (tick == 3) {
      PushWindowEvent(SDL_WINDOWEVENT_RESTORED, d.LayerWindowId());
      livePaused = d.m_dLiveTime;
    }
    if (tick == 40) {  // 400 ms held
      liveHeld = d.m_dLiveTime;
      PushKey(SDLK_SPACE, d.LayerWindowId());
    }
    if (tick == 140) d.EndDialog(IDOK);  // 1 s later: the replay is over
  };
  dlg.DoModal();
  std::remove(path);
  EXPECT_EQ(session->Finish(), 0);
  EXPECT_EQ(liveHeld, livePaused);
  EXPECT_EQ(dlg.m_nState, STATE_RUNNING);
  EXPECT_EQ(dlg.m_dLiveTime, headless.m_dLiveTime);
  EXPECT_EQ(dlg.m_dActiveTime, headless.m_dActiveTime);
  EXPECT_EQ(dlg.m_ship.x, headless.m_ship.x);
  EXPECT_EQ(dlg.m_ship.y, headless.m_ship.y);
  for (int i = 0; i < MISSILE_COUNT; ++i) {
    EXPECT_EQ(dlg.m_missiles[i].x, headless.m_missiles[i].x) << i;
    EXPECT_EQ(dlg.m_missiles[i].y, headless.m_missiles[i].y) << i;
  }
}
