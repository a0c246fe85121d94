// Game controllers: the stick's threshold and hysteresis on their own, then
// SDL virtual controllers driving real dialogs on SDL's dummy video driver.
#include "platform/win/sdl/gamepad.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/resources.h"
#include "platform/win/app.h"
#include "platform/win/sdl/scripted_pad.h"
#include "platform/win/wnd.h"
#include "tests/support/sdl_events.h"

namespace {

using winlayer::PadDirections;

// --- The rules of one controller's directions.

TEST(PadDirections, TheStickHoldsFromHalfItsTravelAndLetsGoBelow45Percent) {
  struct Step {
    char axis;  // 'x' or 'y'
    int value;
    const char* held;  // of "LRUD"
  };
  // One controller moved through the steps in order: each row's result
  // depends on the rows before it (the hysteresis).
  const Step steps[] = {
      {'x', 0, ""},        {'x', 16383, ""},   {'x', 16384, "R"}, {'x', 14746, "R"},
      {'x', 14745, ""},    {'x', 16000, ""},   {'x', 32767, "R"}, {'x', -32768, "L"},
      {'x', -14746, "L"},  {'x', -14745, ""},  {'x', -16383, ""}, {'x', -16384, "L"},
      {'y', -16384, "LU"}, {'y', 32767, "LD"}, {'x', 0, "D"},     {'y', 15000, "D"},
      {'y', 100, ""},
  };
  PadDirections pad;
  int row = 0;
  for (const Step& s : steps) {
    if (s.axis == 'x')
      pad.SetStickX(s.value);
    else
      pad.SetStickY(s.value);
    std::string held;
    for (auto [d, c] : {std::pair{PadDirections::kLeft, 'L'},
                        {PadDirections::kRight, 'R'},
                        {PadDirections::kUp, 'U'},
                        {PadDirections::kDown, 'D'}})
      if (pad.Held(d)) held += c;
    EXPECT_EQ(held, s.held) << "row " << row << ": " << s.axis << " = " << s.value;
    ++row;
  }
}

TEST(PadDirections, DpadAndStickCombineAndReleaseLetsGoOfBoth) {
  PadDirections pad;
  pad.SetDpad(PadDirections::kLeft, true);
  pad.SetStickX(-30000);
  pad.SetDpad(PadDirections::kLeft, false);
  EXPECT_TRUE(pad.Held(PadDirections::kLeft));  // the stick still holds it
  pad.SetDpad(PadDirections::kLeft, true);
  pad.SetStickX(0);
  EXPECT_TRUE(pad.Held(PadDirections::kLeft));  // and now the D-pad
  pad.SetDpad(PadDirections::kUp, true);
  pad.SetStickX(-30000);
  pad.Release();
  for (auto d :
       {PadDirections::kLeft, PadDirections::kRight, PadDirections::kUp, PadDirections::kDown})
    EXPECT_FALSE(pad.Held(d)) << d;
  pad.SetStickX(-29000);  // still pushed: the next movement holds again
  EXPECT_TRUE(pad.Held(PadDirections::kLeft));
}

// --- Virtual controllers in the modal loop.

constexpr UINT IDD_MAIN = 910;
constexpr UINT IDD_CHILD = 911;
constexpr UINT IDM_EXTRA = 0x0020;

const DLGTEMPLATE_RES kDialogs[] = {
    {IDD_MAIN, true, "Main", 0, 0, 100, 50, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 9,
     "\xCB\xCE\xCC\xE5" /* 宋体 */, FW_NORMAL, false, DEFAULT_CHARSET, nullptr, 0},
    {IDD_CHILD, false, "Child", 0, 0, 80, 45, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 9,
     "\xCB\xCE\xCC\xE5" /* 宋体 */, FW_NORMAL, false, DEFAULT_CHARSET, nullptr, 0},
};

// A virtual controller, numbered as SDL's controller buttons and axes.
class VirtualPad {
 public:
  VirtualPad() {
    const int index = SDL_JoystickAttachVirtual(
        SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    EXPECT_GE(index, 0) << SDL_GetError();
    m_joystick = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    EXPECT_NE(m_joystick, nullptr) << SDL_GetError();
  }
  ~VirtualPad() { Unplug(); }
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  // SDL reports a virtual controller's state at its next update: one update
  // after each change makes every change its own event.
  void Button(SDL_GameControllerButton b, bool down) {
    SDL_JoystickSetVirtualButton(m_joystick, b, down ? SDL_PRESSED : SDL_RELEASED);
    SDL_JoystickUpdate();
  }
  void Press(SDL_GameControllerButton b) {
    Button(b, true);
    Button(b, false);
  }
  void Axis(SDL_GameControllerAxis a, int value) {
    SDL_JoystickSetVirtualAxis(m_joystick, a, static_cast<Sint16>(value));
    SDL_JoystickUpdate();
  }
  void Unplug() {
    if (!m_joystick) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(m_joystick);
    SDL_JoystickClose(m_joystick);
    m_joystick = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    SDL_JoystickUpdate();
  }

 private:
  SDL_Joystick* m_joystick = nullptr;
};

// The arrows GetKeyState reports held, as "LRUD" letters.
std::string HeldArrows() {
  std::string s;
  for (auto [vk, c] : {std::pair{VK_LEFT, 'L'}, {VK_RIGHT, 'R'}, {VK_UP, 'U'}, {VK_DOWN, 'D'}}) {
    const SHORT k = GetKeyState(vk);
    if (k & 0x80) {
      s += c;
      EXPECT_LT(k, 0) << c;  // the sign bit too, as the ship step expects
    }
  }
  return s;
}

// A dialog that logs its commands and runs a script on a 10 ms timer.
class PadDlg : public CDialog {
 public:
  explicit PadDlg(UINT id = IDD_MAIN) : CDialog(id) {}
  std::vector<std::string> log;
  std::function<void(PadDlg&, int tick)> script;
  int ticks = 0;

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    if (CMenu* m = GetSystemMenu(FALSE)) m->AppendMenu(MF_STRING, IDM_EXTRA, "Extra(&E)");
    SetTimer(1, 10);
    return TRUE;
  }
  void OnOK() override { log.push_back("ok"); }  // stays open, as the game's main window
  void OnCancel() override {
    log.push_back("cancel");
    CDialog::OnCancel();
  }
  void OnSysCommand(UINT nID, LPARAM lParam) {
    if (nID == IDM_EXTRA)
      log.push_back("extra");
    else
      CDialog::OnSysCommand(nID, lParam);
  }
  void OnTimer(UINT_PTR id) {
    if (id == 1 && script) script(*this, ++ticks);
    if (ticks > 500) EndDialog(-2);  // a script that never ends its dialog
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(PadDlg, CDialog)
  ON_WM_SYSCOMMAND()
  ON_WM_TIMER()
END_MESSAGE_MAP()

class GamepadTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // The dummy driver gives no window the keyboard focus, and SDL drops
    // controller presses while none has it.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    AfxSetDialogTemplates(kDialogs, 2);
    std::string error;
    ASSERT_TRUE(winlayer::StartVideo(error)) << error;
    winlayer::StartGamepads();
    ASSERT_TRUE(SDL_WasInit(SDL_INIT_GAMECONTROLLER));
  }
  static void TearDownTestSuite() { winlayer::StopVideo(); }
};

TEST_F(GamepadTest, DpadAndStickHoldTheArrowsUntilReleased) {
  VirtualPad pad;
  struct Step {
    std::function<void()> act;
    const char* held;  // GetKeyState's arrows one tick later
  };
  const std::vector<Step> steps = {
      {[] {}, ""},
      {[&] { pad.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true); }, "L"},
      {[&] { pad.Button(SDL_CONTROLLER_BUTTON_DPAD_UP, true); }, "LU"},
      {[&] { pad.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false); }, "U"},
      {[&] { pad.Button(SDL_CONTROLLER_BUTTON_DPAD_UP, false); }, ""},
      {[&] { pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 16383); }, ""},
      {[&] { pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 16384); }, "R"},
      {[&] { pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 15000); }, "R"},
      {[&] { pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 0); }, ""},
      {[&] { pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, 32767); }, "D"},
      {[&] { pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, -32768); }, "LD"},
      {[&] { pad.Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true); }, "LD"},
      {[&] { pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, 0); }, "LD"},  // the D-pad still holds it
      {[&] { pad.Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false); }, "L"},
      {[&] { pad.Axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767); }, "L"},  // the right stick is no arrow
      {[&] { pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, -1000); }, ""},
  };
  std::vector<std::string> held;
  PadDlg d;
  d.script = [&](PadDlg& dlg, int tick) {
    if (tick > 1) held.push_back(HeldArrows());
    if (tick > static_cast<int>(steps.size())) return dlg.EndDialog(1);
    steps[tick - 1].act();
  };
  EXPECT_EQ(d.DoModal(), 1);
  ASSERT_EQ(held.size(), steps.size());
  for (std::size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(held[i], steps[i].held) << "step " << i;
  EXPECT_TRUE(d.log.empty());  // directions alone command nothing
}

TEST_F(GamepadTest, AAndStartAreOneOkPerPressBAloneDoesNothingBackIsCancel) {
  VirtualPad pad;
  PadDlg d;
  d.script = [&](PadDlg&, int tick) {
    if (tick == 1) pad.Button(SDL_CONTROLLER_BUTTON_A, true);  // held for five ticks
    if (tick == 6) pad.Button(SDL_CONTROLLER_BUTTON_A, false);
    if (tick == 7) pad.Press(SDL_CONTROLLER_BUTTON_START);
    if (tick == 8) {
      pad.Press(SDL_CONTROLLER_BUTTON_B);  // nothing to close on the main window
      pad.Press(SDL_CONTROLLER_BUTTON_X);
      pad.Press(SDL_CONTROLLER_BUTTON_GUIDE);
    }
    if (tick == 10) pad.Press(SDL_CONTROLLER_BUTTON_BACK);
  };
  EXPECT_EQ(d.DoModal(), IDCANCEL);
  EXPECT_EQ(d.log, (std::vector<std::string>{"ok", "ok", "cancel"}));
  EXPECT_EQ(d.ticks, 10);
}

TEST_F(GamepadTest, BClosesTheDialogOverTheMainWindowAndTheMenu) {
  VirtualPad pad;
  PadDlg main;
  PadDlg child(IDD_CHILD);
  bool menuOpen = false, menuClosed = false;
  int after = -1;  // the main window's tick when the child had closed
  main.script = [&](PadDlg& dlg, int tick) {
    if (tick == 1) {
      child.script = [&](PadDlg&, int t) {
        if (t == 1) pad.Press(SDL_CONTROLLER_BUTTON_A);  // OK: the child logs it
        if (t == 3) pad.Press(SDL_CONTROLLER_BUTTON_B);
      };
      EXPECT_EQ(child.DoModal(), IDCANCEL);
      after = dlg.ticks;
      PushKey(SDLK_SPACE, dlg.LayerWindowId(), KMOD_LALT);
    }
    if (after < 0) return;  // the main window's timer goes on while the child runs
    if (tick == after + 2) {
      menuOpen = dlg.IsSystemMenuOpen();
      pad.Press(SDL_CONTROLLER_BUTTON_B);
    }
    if (tick == after + 4) {
      menuClosed = !dlg.IsSystemMenuOpen();
      dlg.EndDialog(7);
    }
  };
  EXPECT_EQ(main.DoModal(), 7);
  EXPECT_EQ(child.log, (std::vector<std::string>{"ok", "cancel"}));
  EXPECT_TRUE(main.log.empty());
  EXPECT_TRUE(menuOpen);
  EXPECT_TRUE(menuClosed);
}

TEST_F(GamepadTest, TheDpadAndTheStickMoveTheMenuHighlightAndAChooses) {
  // The menu: 移动 (lit when Alt+Space opens it), 关闭, then Extra.
  struct Case {
    const char* what;
    std::function<void(VirtualPad&)> keys;
    std::vector<std::string> log;
  };
  const std::vector<Case> cases = {
      {"D-pad down, A: close",
       [](VirtualPad& p) {
         p.Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
         p.Press(SDL_CONTROLLER_BUTTON_A);
       },
       {"cancel"}},
      {"D-pad down twice, A",
       [](VirtualPad& p) {
         p.Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
         p.Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
         p.Press(SDL_CONTROLLER_BUTTON_A);
       },
       {"extra"}},
      {"stick down and back, Start",
       [](VirtualPad& p) {
         p.Axis(SDL_CONTROLLER_AXIS_LEFTY, 30000);
         p.Axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
         p.Press(SDL_CONTROLLER_BUTTON_START);
       },
       {"cancel"}},
      {"D-pad down twice, up, A",
       [](VirtualPad& p) {
         p.Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
         p.Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
         p.Press(SDL_CONTROLLER_BUTTON_DPAD_UP);
         p.Press(SDL_CONTROLLER_BUTTON_A);
       },
       {"cancel"}},
  };
  VirtualPad pad;
  for (const Case& c : cases) {
    PadDlg d;
    d.script = [&](PadDlg& dlg, int tick) {
      if (tick == 1) PushKey(SDLK_SPACE, dlg.LayerWindowId(), KMOD_LALT);
      if (tick == 3) c.keys(pad);
      if (tick == 6) dlg.EndDialog(9);
    };
    d.DoModal();
    EXPECT_EQ(d.log, c.log) << c.what;
  }
}

TEST_F(GamepadTest, ControllersComeAndGoAndAPulledOneLetsGoOfItsDirections) {
  PadDlg d;
  VirtualPad first;
  std::unique_ptr<VirtualPad> second, third;
  std::vector<std::string> held;
  std::vector<int> counts;
  d.script = [&](PadDlg& dlg, int tick) {
    held.push_back(HeldArrows());
    counts.push_back(winlayer::GamepadCount());
    switch (tick) {
      case 1:
        second = std::make_unique<VirtualPad>();  // plugged in while the loop runs
        break;
      case 3:
        first.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
        second->Axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
        second->Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
        break;
      case 5:
        first.Unplug();  // its right goes; the second still holds left and up
        break;
      case 7: second->Unplug(); break;
      case 9: third = std::make_unique<VirtualPad>(); break;
      case 11: third->Press(SDL_CONTROLLER_BUTTON_A); break;
      case 13: dlg.EndDialog(3); break;
      default: break;
    }
  };
  EXPECT_EQ(d.DoModal(), 3);
  // Sampled at each tick, before that tick's action.
  const std::vector<std::string> wantHeld = {"", "", "", "LRU", "LRU", "LU", "LU",
                                             "", "", "", "",    "",    ""};
  const std::vector<int> wantCounts = {1, 2, 2, 2, 2, 1, 1, 0, 0, 1, 1, 1, 1};
  EXPECT_EQ(held, wantHeld);
  EXPECT_EQ(counts, wantCounts);
  EXPECT_EQ(d.log, std::vector<std::string>{"ok"});
}

TEST_F(GamepadTest, LosingTheFocusLetsGoOfTheDirections) {
  VirtualPad pad;
  std::vector<std::string> held;
  PadDlg d;
  d.script = [&](PadDlg& dlg, int tick) {
    held.push_back(HeldArrows());
    if (tick == 1) {
      pad.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
      pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, 30000);
    }
    if (tick == 2) PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST, dlg.LayerWindowId());
    if (tick == 3) {
      // Still pressed and pushed: they hold again once they move.
      pad.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
      pad.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
      pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, 31000);
    }
    if (tick == 4) dlg.EndDialog(0);
  };
  d.DoModal();
  EXPECT_EQ(held, (std::vector<std::string>{"", "RD", "", "RD"}));
}

// --- The user's mapping file and the scripted controller's commands.

// A file that maps very many controllers: SDL's insert takes time quadratic
// in their count, so only the first 2000 of this platform are added (one
// line each, the last for a controller named twice), with one warning; other
// platforms' lines do not count.
TEST_F(GamepadTest, AMappingFileOfVeryManyControllersIsCutToTheFirst2000) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("drovane-pads-test-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "drovane");
  const auto guid = [](unsigned n, const char* tail) {
    char text[40];
    std::snprintf(text, sizeof text, "05000000%08x%s", n, tail);
    return std::string(text);
  };
  const auto path = dir / "drovane" / "gamecontrollerdb.txt";
  {
    std::ofstream f(path);
    for (unsigned n = 0; n < 3000; ++n) {
      f << guid(n, "dead0000beef0000") << ",Pad " << n << ",a:b0,b:b1,platform:Linux,\n";
      f << guid(n, "feed0000cafe0000") << ",Elsewhere " << n << ",a:b0,platform:Windows,\n";
    }
    f << guid(7, "dead0000beef0000") << ",Pad Seven Again,a:b0,b:b1,platform:Linux,\r\n";
  }
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  const std::string savedXdg = oldXdg ? oldXdg : "";
  setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  winlayer::StopGamepads();
  testing::internal::CaptureStderr();
  winlayer::StartGamepads();
  const std::string warning = testing::internal::GetCapturedStderr();
  EXPECT_EQ(warning, "controllers: " + path.string() +
                         " maps more than 2000 controllers; only the first 2000 are used\n");
  const auto name = [&](const std::string& g) {
    char* mapping = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(g.c_str()));
    const std::string text = mapping ? mapping : "";
    SDL_free(mapping);
    return text.empty() ? text : text.substr(33, text.find(',', 33) - 33);
  };
  EXPECT_EQ(name(guid(0, "dead0000beef0000")), "Pad 0");
  EXPECT_EQ(name(guid(7, "dead0000beef0000")), "Pad Seven Again");
  EXPECT_EQ(name(guid(1999, "dead0000beef0000")), "Pad 1999");
  EXPECT_EQ(name(guid(2000, "dead0000beef0000")), "");
  EXPECT_EQ(name(guid(2999, "dead0000beef0000")), "");
  EXPECT_EQ(name(guid(0, "feed0000cafe0000")), "");

  winlayer::StopGamepads();
  if (oldXdg)
    setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
  std::filesystem::remove_all(dir);
}

TEST_F(GamepadTest, TheUsersMappingFileIsReadAndABadOneIsHarmless) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("drovane-pad-test-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "drovane");
  const char* guidText = "03000000aaaa0000bbbb000000000000";
  {
    std::ofstream f(dir / "drovane" / "gamecontrollerdb.txt");
    f << "# a controller of the user's own\n"
      << guidText << ",Test Pad,a:b0,b:b1,back:b6,start:b7,leftx:a0,lefty:a1,platform:Linux,\n"
      << "03000000cccc0000dddd000000000000,Other Pad,a:b0,platform:Windows,\n";
  }
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  const std::string savedXdg = oldXdg ? oldXdg : "";
  setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  winlayer::StopGamepads();
  winlayer::StartGamepads();
  char* mapping = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(guidText));
  ASSERT_NE(mapping, nullptr);
  EXPECT_NE(std::string(mapping).find("Test Pad"), std::string::npos);
  SDL_free(mapping);
  EXPECT_EQ(SDL_GameControllerMappingForGUID(
                SDL_JoystickGetGUIDFromString("03000000cccc0000dddd000000000000")),
            nullptr);  // another platform's line

  // A file of 3 GiB (sparse: it takes no room) is read to its first 4 MiB
  // only, with one warning: the mapping in its first line still counts.
  {
    std::ofstream f(dir / "drovane" / "gamecontrollerdb.txt");
    f << "03000000eeee0000ffff000000000000,Huge Pad,a:b0,b:b1,platform:Linux,\n";
  }
  std::filesystem::resize_file(dir / "drovane" / "gamecontrollerdb.txt", std::uintmax_t{3} << 30);
  winlayer::StopGamepads();
  testing::internal::CaptureStderr();
  winlayer::StartGamepads();
  std::string warning = testing::internal::GetCapturedStderr();
  EXPECT_EQ(warning, "controllers: " + (dir / "drovane" / "gamecontrollerdb.txt").string() +
                         " is larger than 4 MiB; only the mappings in its first 4 MiB are used\n");
  mapping = SDL_GameControllerMappingForGUID(
      SDL_JoystickGetGUIDFromString("03000000eeee0000ffff000000000000"));
  ASSERT_NE(mapping, nullptr);
  EXPECT_NE(std::string(mapping).find("Huge Pad"), std::string::npos);
  SDL_free(mapping);

  // A directory where the file should be: a warning, and controllers still work.
  std::filesystem::remove(dir / "drovane" / "gamecontrollerdb.txt");
  std::filesystem::create_directory(dir / "drovane" / "gamecontrollerdb.txt");
  winlayer::StopGamepads();
  testing::internal::CaptureStderr();
  winlayer::StartGamepads();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("not a regular file"), std::string::npos) << err;
  EXPECT_TRUE(SDL_WasInit(SDL_INIT_GAMECONTROLLER));

  if (oldXdg)
    setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
  std::filesystem::remove_all(dir);
  winlayer::StopGamepads();
  winlayer::StartGamepads();
}

TEST_F(GamepadTest, ScriptedPadCommandsAreCheckedWithAReason) {
  struct Case {
    const char* line;
    bool ok;
    const char* reason;  // part of the error
  };
  const Case cases[] = {
      {"", true, ""},
      {"# a comment", true, ""},
      {"press a", false, "no virtual controller"},
      {"unplug", false, "no virtual controller"},
      {"plug", true, ""},
      {"plug", false, "already"},
      {"plug now", false, "takes nothing"},
      {"press a", true, ""},
      {"release a", true, ""},
      {"press", false, "one button name"},
      {"press a b", false, "one button name"},
      {"press trigger", false, "no button called 'trigger'"},
      {"axis leftx 32767", true, ""},
      {"axis leftx -32768", true, ""},
      {"axis leftx 32768", false, "-32768 to 32767"},
      {"axis leftx 12abc", false, "-32768 to 32767"},
      {"axis leftx 99999999999999999999", false, "-32768 to 32767"},
      {"axis +leftx 5", false, "no axis called '+leftx'"},
      {"axis leftx", false, "an axis name and a value"},
      {"jump", false, "unknown command 'jump'"},
      {"unplug", true, ""},
  };
  const int before = SDL_NumJoysticks();
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(winlayer::RunPadCommand(c.line, error), c.ok) << c.line;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.line << ": " << error;
  }
  SDL_JoystickUpdate();
  EXPECT_EQ(SDL_NumJoysticks(), before);
}

TEST_F(GamepadTest, ScriptedPadCommandsAfterAPlugReachTheControllerItPlugsIn) {
  // The commands after each plug must wait until the program has opened the
  // new controller, or their presses are lost: whether they come in the
  // plug's read or in a later one (the program reads 512 bytes at a time;
  // the padding ends the first read right after the plug).
  const std::string commands =
      "press a\nrelease a\nunplug\nplug\npress start\nrelease start\n"
      "press back\nrelease back\n";
  const std::string comment = "#" + std::string(248, 'x') + "\n";
  const std::string padding = comment + comment + "#xxxxx\n";
  ASSERT_EQ((padding + "plug\n").size(), 512u);
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"one read", "plug\n" + commands},
      {"the plug ends a read", padding + "plug\n" + commands},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = ::testing::TempDir() + "drovane_scripted_pad.txt";
    std::ofstream(path) << c.text;
    winlayer::StopGamepads();
    setenv("DROVANE_TEST_PAD", path.c_str(), 1);
    winlayer::StartGamepads();
    PadDlg d;
    d.script = [](PadDlg&, int) {};  // ends the dialog after 500 ticks, should Back be lost
    const INT_PTR result = d.DoModal();
    winlayer::StopGamepads();
    unsetenv("DROVANE_TEST_PAD");
    winlayer::StartGamepads();
    std::remove(path.c_str());
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(d.log, (std::vector<std::string>{"ok", "ok", "cancel"}));
  }
}

}  // namespace
