// Message maps, the dialog commands and the modal loop.  The loop tests run
// real SDL windows on SDL's dummy video driver, driven by scripted events.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/resources.h"
#include "platform/win/app.h"
#include "platform/win/sdl/native_window.h"
#include "platform/win/window_state.h"
#include "platform/win/wnd.h"
#include "tests/support/sdl_events.h"

namespace {

// Exercises the window layer by running small dialogs and comparing the strings they log with the
// expected sequence. ScriptDlg is the common base: its 10 ms timer counts ticks and calls a
// per-test script, which pushes SDL events or calls the dialog and ends it. Events pushed on one
// tick are handled by the loop after the script returns, so scripts act on one tick and look at
// the outcome on a later one. Dialog templates and SDL video are set up once for the suite, and
// the global theTestApp is shared, so tests clear what they leave in it.
constexpr UINT IDD_TEST = 900;
constexpr UINT IDD_CHILD = 901;
constexpr UINT ID_TEST_COMMAND = 42;
constexpr UINT ID_APP_COMMAND = 43;

// The OK button is the only item with WS_TABSTOP, so it is the one that starts with the focus. The
// mouse and Space tests depend on its place and on that focus.
const DLGITEM kChildItems[] = {
    {DlgControlKind::StaticText, -1, "text", 0, 10, 10, 60, 8, SS_LEFT},
    {DlgControlKind::PushButton, IDOK, "OK", 0, 10, 25, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
};
// Only these two ids have templates; tests use ids such as 12345 to make a dialog fail to open.
// The last two fields are the item array and its length, so the 2 must follow kChildItems.
// IDD_TEST has no controls at all.
const DLGTEMPLATE_RES kDialogs[] = {
    {IDD_TEST, true, "Test", 0, 0, 100, 50, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 9,
     "\xCB\xCE\xCC\xE5" /* 宋体 */, FW_NORMAL, false, DEFAULT_CHARSET, nullptr, 0},
    {IDD_CHILD, false, "Child", 0, 0, 80, 45, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 9,
     "\xCB\xCE\xCC\xE5" /* 宋体 */, FW_NORMAL, false, DEFAULT_CHARSET, kChildItems, 2},
};

class TestApp : public CWinApp {
 public:
  // Outlives each test because theTestApp is global; a test that causes an entry has to clear it
  // again.
  std::vector<std::string> log;
  std::function<void()> init;  // what InitInstance runs, for AfxWinMain
  void OnAppCommand() { log.push_back("app command"); }
  // FALSE means there is no main message loop to enter afterwards, as in MFC: whatever init does,
  // including a whole DoModal, is the entire run of AfxWinMain.
  BOOL InitInstance() override {
    if (init) init();
    return FALSE;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TestApp, CWinApp)
  ON_COMMAND(ID_APP_COMMAND, &TestApp::OnAppCommand)
END_MESSAGE_MAP()
TestApp theTestApp;

// A dialog that logs what reaches it and runs a script on its timer.
class ScriptDlg : public CDialog {
 public:
  explicit ScriptDlg(UINT id = IDD_TEST) : CDialog(id) {}
  std::vector<std::string> log;
  // Called on each tick of timer 7 with the count so far. It has to end the dialog itself or push
  // something that does, otherwise DoModal keeps running.
  std::function<void(ScriptDlg&, int tick)> script;
  int ticks = 0;
  int paints = 0;
  // Taken inside OnInitDialog, so it shows the size the template gave the window before any event
  // could change it.
  RECT clientAtInit{};

 protected:
  // The base class goes first, then the log entry, so "init" comes ahead of anything the loop
  // delivers. Timer 7 starts here, which means the first tick cannot come before initialisation.
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    GetClientRect(&clientAtInit);
    log.push_back("init");
    SetTimer(7, 10);
    return TRUE;
  }
  // CDialog::OnOK is not called, so Enter or the OK button can be logged several times in one run;
  // EndDialog or OnCancel has to finish it.
  void OnOK() override { log.push_back("ok"); }  // stays open, as the game's main window
  void OnCancel() override {
    log.push_back("cancel");
    CDialog::OnCancel();
  }
  // The count goes up before the script runs. A script that opens a nested dialog is still on the
  // stack when the next tick arrives, so it is entered again with the next number; such scripts
  // return at once on other ticks. Timers with another id are passed on without being counted.
  void OnTimer(UINT_PTR id) {
    if (id == 7) {
      ++ticks;
      if (script) script(*this, ticks);
    }
    CDialog::OnTimer(id);
  }
  void OnPaint() {
    // Constructed even though nothing is drawn: in the MFC model this is what marks the window as
    // painted, and without it the paint request would stay pending.
    CPaintDC dc(this);
    ++paints;
  }
  void OnTestCommand() { log.push_back("test command"); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ScriptDlg, CDialog)
  ON_WM_TIMER()
  ON_WM_PAINT()
  ON_COMMAND(ID_TEST_COMMAND, &ScriptDlg::OnTestCommand)
END_MESSAGE_MAP()

// A dialog whose map handles WM_TIMER once more, ahead of its base's entry.
class DerivedDlg : public ScriptDlg {
 public:
  std::vector<UINT_PTR> timers;

 protected:
  // Does not forward to ScriptDlg::OnTimer, so a message that lands here leaves the base's count
  // and script untouched.
  void OnTimer(UINT_PTR id) { timers.push_back(id); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(DerivedDlg, ScriptDlg)
  ON_WM_TIMER()
END_MESSAGE_MAP()

class DialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Must come before StartVideo, since SDL reads the variable when video starts. The 1 replaces
    // a driver already chosen in the environment, so the tests need no display.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    AfxSetDialogTemplates(kDialogs, 2);
    std::string error;
    ASSERT_TRUE(winlayer::StartVideo(error)) << error;
  }
  static void TearDownTestSuite() { winlayer::StopVideo(); }
};

// --- The message map and the default handling, on windowless objects.

TEST_F(DialogTest, MessageMapsFindTheMostDerivedEntryAndFallBackToDefaults) {
  DerivedDlg d;
  d.SendMessage(WM_TIMER, 3);
  EXPECT_EQ(d.timers, std::vector<UINT_PTR>{3});
  EXPECT_EQ(d.ticks, 0);  // the base class's entry was not used

  ScriptDlg s;
  s.SendMessage(WM_COMMAND, ID_TEST_COMMAND);
  s.SendMessage(WM_COMMAND, IDOK);
  s.SendMessage(WM_COMMAND, ID_APP_COMMAND);  // no entry in the dialog: the application's
  s.SendMessage(WM_COMMAND, 999);             // nobody's: ignored
  s.SendMessage(WM_USER + 5);
  EXPECT_EQ(s.log, (std::vector<std::string>{"test command", "ok"}));
  EXPECT_EQ(theTestApp.log, std::vector<std::string>{"app command"});
  theTestApp.log.clear();
}

// The low four bits of a WM_SYSCOMMAND parameter are reserved for the system, so SC_CLOSE with 0x3
// added must still count as a close. The dialogs here have no window, so OnCancel also has to cope
// with there being no loop to end.
TEST_F(DialogTest, CloseCommandsReachOnCancelWhateverTheirLowBits) {
  for (WPARAM cmd : {WPARAM{SC_CLOSE}, WPARAM{SC_CLOSE | 0x3}}) {
    ScriptDlg d;
    d.SendMessage(WM_SYSCOMMAND, cmd);
    EXPECT_EQ(d.log, std::vector<std::string>{"cancel"}) << cmd;
  }
  ScriptDlg d;
  d.SendMessage(WM_COMMAND, IDCANCEL);
  d.SendMessage(WM_CLOSE);
  EXPECT_EQ(d.log, (std::vector<std::string>{"cancel", "cancel"}));
}

// --- The modal loop.

TEST_F(DialogTest, EnterIsOkEscIsCancelAndEndsTheLoop) {
  ScriptDlg d;
  d.script = [](ScriptDlg& dlg, int tick) {
    if (tick == 1) {
      // This key carries window id 0 and the next one the dialog's own id; both must arrive as OK,
      // hence two "ok" entries in the log.
      PushKey(SDLK_RETURN);
      PushKey(SDLK_KP_ENTER, dlg.LayerWindowId());
    }
    if (tick == 3) PushKey(SDLK_ESCAPE);
  };
  EXPECT_EQ(d.DoModal(), IDCANCEL);
  EXPECT_EQ(d.log, (std::vector<std::string>{"init", "ok", "ok", "cancel"}));
  // The template's 100 x 50 dialog units become pixels at 6/4 across and 12/8 down: 100 * 6 / 4 =
  // 150 and 50 * 12 / 8 = 75.
  EXPECT_EQ(d.clientAtInit.right, 150);
  EXPECT_EQ(d.clientAtInit.bottom, 75);
  EXPECT_GE(d.paints, 1);  // shown: painted once at least
  EXPECT_FALSE(d.HasWindow());
}

TEST_F(DialogTest, TheCloseButtonAndAltF4CloseTheDialog) {
  for (int how = 0; how < 2; ++how) {
    ScriptDlg d;
    d.script = [how](ScriptDlg& dlg, int tick) {
      if (tick != 1) return;
      if (how == 0)
        PushWindowEvent(SDL_WINDOWEVENT_CLOSE, dlg.LayerWindowId());
      else
        PushKey(SDLK_F4, dlg.LayerWindowId(), KMOD_LALT);
    };
    EXPECT_EQ(d.DoModal(), IDCANCEL) << how;
    EXPECT_EQ(d.log, (std::vector<std::string>{"init", "cancel"})) << how;
  }
}

TEST_F(DialogTest, OnePaintAnswersManyRequestsAndMinimisedMeansAnEmptyClient) {
  ScriptDlg d;
  int paintsBefore = 0;
  RECT whileMinimised{1, 1, 1, 1};
  bool iconic = false;
  d.script = [&](ScriptDlg& dlg, int tick) {
    if (tick == 1) {
      paintsBefore = dlg.paints;
      // Five requests made within one tick are merged into one pending paint, so by tick 2 the
      // count has risen by exactly one.
      for (int i = 0; i < 5; ++i) dlg.InvalidateRect(nullptr, FALSE);
    }
    if (tick == 2) {
      EXPECT_EQ(dlg.paints, paintsBefore + 1);
      PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED, dlg.LayerWindowId());
    }
    if (tick == 3) {
      iconic = dlg.IsIconic();
      dlg.GetClientRect(&whileMinimised);
      PushWindowEvent(SDL_WINDOWEVENT_RESTORED, dlg.LayerWindowId());
    }
    // 5 is neither IDOK nor IDCANCEL, so the result shows that the script ended the dialog and not
    // a stray close.
    if (tick == 4) dlg.EndDialog(5);
  };
  EXPECT_EQ(d.DoModal(), 5);
  EXPECT_TRUE(iconic);
  EXPECT_TRUE(CRect(whileMinimised).IsRectEmpty());
}

TEST_F(DialogTest, ANestedDialogTakesTheKeysWhileTheOwnersTimersGoOn) {
  ScriptDlg main;
  ScriptDlg child(IDD_CHILD);
  int mainTicksDuringChild = -1;
  main.script = [&](ScriptDlg& dlg, int tick) {
    // While child.DoModal runs below, its loop still delivers this dialog's timer and re-enters
    // this script with ticks 3, 4 and so on. Without the guard each of them would open the child
    // again.
    if (tick != 2) return;
    child.script = [&](ScriptDlg& c, int t) {
      if (t == 1) {
        EXPECT_FALSE(dlg.IsWindowEnabled());
        PushKey(SDLK_RETURN, dlg.LayerWindowId());               // sent to the disabled owner
        PushClick(SDL_BUTTON_RIGHT, dlg.LayerWindowId(), 5, 5);  // dropped
      }
      // Addressed to the owner's window like the Return above, yet it must cancel the child.
      // Waiting until tick 8 leaves time for the owner's own timer to fire.
      if (t == 8) PushKey(SDLK_ESCAPE, dlg.LayerWindowId());
      (void)c;
    };
    const int before = dlg.ticks;
    EXPECT_EQ(child.DoModal(), IDCANCEL);
    // Counts the owner's ticks that came in from the nested loop. With equal 10 ms timers about as
    // many as the child's eight are likely; the test asks for three to allow for a slow machine.
    mainTicksDuringChild = dlg.ticks - before;
    EXPECT_TRUE(dlg.IsWindowEnabled());
    EXPECT_FALSE(dlg.IsSystemMenuOpen());
    // Pushed after the child has gone and the owner is enabled again, so this one cancels the
    // owner. It accounts for the single "cancel" in main.log.
    PushKey(SDLK_ESCAPE, dlg.LayerWindowId());
  };
  EXPECT_EQ(main.DoModal(), IDCANCEL);
  EXPECT_EQ(child.log, (std::vector<std::string>{"init", "ok", "cancel"}));
  EXPECT_EQ(main.log, (std::vector<std::string>{"init", "cancel"}));
  EXPECT_GE(mainTicksDuringChild, 3);
}

TEST_F(DialogTest, AButtonSendsItsCommandOnlyWhenReleasedOnIt) {
  ScriptDlg child(IDD_CHILD);
  child.script = [](ScriptDlg& c, int tick) {
    // The OK button covers (15, 37)-(90, 58) in pixels.
    if (tick == 1) {
      // Pressed inside the button but released at x = 100, beyond its right edge of 90, so no
      // command is sent.
      PushMouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, c.LayerWindowId(), 20, 40);
      PushMouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, c.LayerWindowId(), 100, 40);
    }
    // (89, 57) is the last pixel inside, as the right and bottom edges are exclusive, and gives
    // the one "ok". The later click at x = 14 is one pixel left of the button and gives none.
    if (tick == 3) PushClick(SDL_BUTTON_LEFT, c.LayerWindowId(), 89, 57);
    if (tick == 5) PushClick(SDL_BUTTON_LEFT, c.LayerWindowId(), 14, 40);
    if (tick == 7) c.EndDialog(4);
  };
  EXPECT_EQ(child.DoModal(), 4);
  EXPECT_EQ(child.log, (std::vector<std::string>{"init", "ok"}));
}

// Space presses the focused button (the first tab stop) down and its release
// clicks it; a dialog whose focus is on no button ignores Space, and the
// focus going away lets the button up without a click.
TEST_F(DialogTest, SpacePressesTheFocusedButton) {
  struct Case {
    const char* what;
    UINT dialog;
    bool loseFocus;
    std::vector<std::string> log;
  } const cases[] = {
      {"button", IDD_CHILD, false, {"init", "ok"}},
      {"focus lost while held", IDD_CHILD, true, {"init"}},
      {"no controls", IDD_TEST, false, {"init"}},
  };
  for (const Case& c : cases) {
    ScriptDlg d(c.dialog);
    std::vector<std::string> logWhileHeld;
    d.script = [&](ScriptDlg& dlg, int tick) {
      if (tick == 1) PushKeyEvent(SDL_KEYDOWN, SDLK_SPACE, dlg.LayerWindowId());
      if (tick == 3) {
        // Copied before the release is pushed, to show that holding Space down sends nothing by
        // itself.
        logWhileHeld = dlg.log;
        // Queued ahead of the key release, so the button is already up when the release arrives
        // and no click follows.
        if (c.loseFocus) PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST, dlg.LayerWindowId());
        PushKeyEvent(SDL_KEYUP, SDLK_SPACE, dlg.LayerWindowId());
      }
      if (tick == 5) dlg.EndDialog(7);
    };
    EXPECT_EQ(d.DoModal(), 7) << c.what;
    EXPECT_EQ(logWhileHeld, std::vector<std::string>{"init"}) << c.what;
    EXPECT_EQ(d.log, c.log) << c.what;
  }
}

TEST_F(DialogTest, TheSystemMenuOpensWithAltSpaceOrARightClickAndSendsItsCommand) {
  struct Case {
    const char* what;
    std::function<void(ScriptDlg&)> open;
    std::vector<SDL_Keycode> keys;
    std::vector<std::string> log;
  };
  // In the second case one Down and Enter must reach Close, the second item, so a menu opened from
  // the keyboard starts on the first. In the last, Esc closes only the menu, so no "cancel" is
  // logged.
  const std::vector<Case> cases = {
      {"alt+space, c",
       [](ScriptDlg& d) { PushKey(SDLK_SPACE, d.LayerWindowId(), KMOD_LALT); },
       {SDLK_c},
       {"init", "cancel"}},
      {"alt+space, down, enter",
       [](ScriptDlg& d) { PushKey(SDLK_SPACE, d.LayerWindowId(), KMOD_LALT); },
       {SDLK_DOWN, SDLK_RETURN},
       {"init", "cancel"}},
      {"right click, esc",
       [](ScriptDlg& d) { PushClick(SDL_BUTTON_RIGHT, d.LayerWindowId(), 30, 30); },
       {SDLK_ESCAPE},
       {"init"}},
  };
  for (const Case& c : cases) {
    ScriptDlg d;
    // closedAfter starts true because a case that cancels the dialog can end its loop before tick
    // 5, leaving the flag unset. DoModal's result goes unchecked for the same reason: it differs
    // between cases.
    bool opened = false, closedAfter = true;
    d.script = [&](ScriptDlg& dlg, int tick) {
      if (tick == 1) c.open(dlg);
      if (tick == 3) {
        opened = dlg.IsSystemMenuOpen();
        for (SDL_Keycode k : c.keys) PushKey(k, dlg.LayerWindowId());
      }
      if (tick == 5) {
        closedAfter = !dlg.IsSystemMenuOpen();
        dlg.EndDialog(99);
      }
    };
    d.DoModal();
    EXPECT_TRUE(opened) << c.what;
    EXPECT_TRUE(closedAfter) << c.what;
    EXPECT_EQ(d.log, c.log) << c.what;
  }
}

TEST_F(DialogTest, TheStandardSystemMenuIsMoveThenClose) {
  ScriptDlg d;
  EXPECT_EQ(d.GetSystemMenu(FALSE), nullptr);  // no window yet
  std::vector<std::string> texts;
  std::vector<UINT> ids;
  d.script = [&](ScriptDlg& dlg, int) {
    for (const MenuItem& item : dlg.GetSystemMenu(FALSE)->Items()) {
      texts.push_back(item.text);
      ids.push_back(static_cast<UINT>(item.id));
    }
    // Ends the dialog on the first tick; a second one would append the same items again and break
    // the comparison.
    dlg.EndDialog(1);
  };
  d.DoModal();
  EXPECT_EQ(texts,
            (std::vector<std::string>{"\xD2\xC6\xB6\xAF(&M)" /* 移动(&M) */,
                                      "\xB9\xD8\xB1\xD5(&C)\tAlt+F4" /* 关闭(&C)\tAlt+F4 */}));
  EXPECT_EQ(ids, (std::vector<UINT>{SC_MOVE, SC_CLOSE}));
}

// The system menu's Move: arrows step the window 8 pixels, Enter or a click
// keeps it there, Esc puts it back; the key or click that ends the move does
// nothing else, and the keys after it reach the dialog again.
TEST_F(DialogTest, MoveFollowsTheArrowsUntilEnterAClickOrEsc) {
  struct Case {
    const char* what;
    std::vector<SDL_Keycode> keys;
    std::function<void(ScriptDlg&)> end;
    int dx, dy;
  };
  // Builds an ending from a key code. The code is captured by value because the returned function
  // is called long after this lambda has returned.
  auto key = [](SDL_Keycode k) { return [k](ScriptDlg& d) { PushKey(k, d.LayerWindowId()); }; };
  // Offsets are 8 pixels per arrow: three Rights and two Downs give (24, 16). In the Esc case the
  // window has gone to (8, -16) before it is put back, so 0, 0 is a real return. SDLK_a in the
  // third case must neither move the window nor end the move.
  const std::vector<Case> cases = {
      {"enter keeps",
       {SDLK_RIGHT, SDLK_RIGHT, SDLK_RIGHT, SDLK_DOWN, SDLK_DOWN},
       key(SDLK_RETURN),
       24,
       16},
      {"esc puts back", {SDLK_RIGHT, SDLK_UP, SDLK_UP}, key(SDLK_ESCAPE), 0, 0},
      {"a right click keeps",
       {SDLK_LEFT, SDLK_a},
       [](ScriptDlg& d) { PushClick(SDL_BUTTON_RIGHT, d.LayerWindowId(), 30, 30); },
       -8,
       0},
      {"a left click keeps",
       {SDLK_UP},
       [](ScriptDlg& d) { PushClick(SDL_BUTTON_LEFT, d.LayerWindowId(), 30, 30); },
       0,
       -8},
  };
  for (const Case& c : cases) {
    ScriptDlg d;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Each flag starts at the opposite of what is expected, so a script that never reaches its
    // tick fails the test.
    bool movingBefore = false, movingAfter = true, menuAfter = true;
    d.script = [&](ScriptDlg& dlg, int tick) {
      SDL_Window* w = SDL_GetWindowFromID(dlg.LayerWindowId());
      if (tick == 1) {
        SDL_GetWindowPosition(w, &x0, &y0);
        PushKey(SDLK_SPACE, dlg.LayerWindowId(), KMOD_LALT);
        PushKey(SDLK_m, dlg.LayerWindowId());
      }
      if (tick == 3) {
        movingBefore = dlg.IsMoving();
        for (SDL_Keycode k : c.keys) PushKey(k, dlg.LayerWindowId());
        c.end(dlg);
      }
      if (tick == 5) {
        movingAfter = dlg.IsMoving();
        menuAfter = dlg.IsSystemMenuOpen();
        SDL_GetWindowPosition(w, &x1, &y1);
        // Return follows the Left so that the log proves the keys reach the dialog again. It
        // supplies the only "ok": the Return that ended the move in the first case must not add
        // another.
        PushKey(SDLK_LEFT, dlg.LayerWindowId());  // the move is over: moves nothing
        PushKey(SDLK_RETURN, dlg.LayerWindowId());
      }
      if (tick == 7) {
        int x, y;
        SDL_GetWindowPosition(w, &x, &y);
        EXPECT_EQ(x, x1) << c.what;
        dlg.EndDialog(1);
      }
    };
    d.DoModal();
    EXPECT_TRUE(movingBefore) << c.what;
    EXPECT_FALSE(movingAfter) << c.what;
    EXPECT_FALSE(menuAfter) << c.what;
    EXPECT_EQ(x1 - x0, c.dx) << c.what;
    EXPECT_EQ(y1 - y0, c.dy) << c.what;
    EXPECT_EQ(d.log, (std::vector<std::string>{"init", "ok"})) << c.what;
  }
}

// The close button during a move ends the move and closes the dialog.
TEST_F(DialogTest, TheCloseButtonEndsAMove) {
  ScriptDlg d;
  d.script = [](ScriptDlg& dlg, int tick) {
    if (tick == 1) dlg.SendMessage(WM_SYSCOMMAND, SC_MOVE);
    if (tick == 2) {
      EXPECT_TRUE(dlg.IsMoving());
      PushWindowEvent(SDL_WINDOWEVENT_CLOSE, dlg.LayerWindowId());
    }
    // A fallback: if the close event were swallowed by the move, the test would fail with 5
    // instead of running on for ever.
    if (tick == 10) dlg.EndDialog(5);
  };
  EXPECT_EQ(d.DoModal(), IDCANCEL);
  EXPECT_EQ(d.log, (std::vector<std::string>{"init", "cancel"}));
}

TEST_F(DialogTest, AQuitRequestEndsTheNestedDialogThenClosesTheOuterOne) {
  ScriptDlg main;
  ScriptDlg child(IDD_CHILD);
  main.script = [&](ScriptDlg&, int tick) {
    if (tick != 1) return;
    child.script = [](ScriptDlg&, int t) {
      if (t == 1) {
        SDL_Event e{};
        // One quit event has to end both loops. The script pushes nothing more once the child has
        // returned, so the outer dialog's "cancel" can only come from the same request.
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
      }
    };
    EXPECT_EQ(child.DoModal(), IDCANCEL);
  };
  EXPECT_EQ(main.DoModal(), IDCANCEL);
  EXPECT_EQ(main.log, (std::vector<std::string>{"init", "cancel"}));
}

TEST_F(DialogTest, TimersKilledOrUnknownAreHarmless) {
  ScriptDlg d;
  d.script = [](ScriptDlg& dlg, int tick) {
    EXPECT_FALSE(dlg.KillTimer(12345));
    // Set again on every tick under the same id. Its messages do reach OnTimer but are not
    // counted, which is why ticks is still exactly 3 at the end.
    dlg.SetTimer(8, 10);  // no handler for it in the script: passes through
    if (tick == 3) {
      EXPECT_TRUE(dlg.KillTimer(7));
      dlg.EndDialog(3);
    }
  };
  EXPECT_EQ(d.DoModal(), 3);
  EXPECT_EQ(d.ticks, 3);
}

TEST_F(DialogTest, ADialogWithoutTemplateFailsWithAReason) {
  CDialog d(12345);
  EXPECT_EQ(d.DoModal(), -1);
  // The reason has to name the template id that was asked for, so the message tells which dialog
  // is missing.
  EXPECT_NE(winlayer::LastWindowError().find("12345"), std::string::npos);
}

// The program fails only when its own window cannot open: a box that could
// not open while the main window ran leaves a later normal exit alone.
TEST_F(DialogTest, AWindowErrorBelongsToTheDialogThatFailed) {
  struct Case {
    const char* what;
    UINT mainTemplate;
    bool childFails;
    int exitCode;
  } const cases[] = {
      {"main window, failed box inside", IDD_TEST, true, 0},
      {"main window alone", IDD_TEST, false, 0},
      {"no main window", 12345, false, 1},
  };
  for (const Case& c : cases) {
    // Holds a reference to the loop's case, so it is reset after each run; theTestApp outlives
    // both.
    theTestApp.init = [&c] {
      ScriptDlg main(c.mainTemplate);
      main.script = [&c](ScriptDlg& dlg, int tick) {
        if (tick != 1) return;
        if (c.childFails) {
          CDialog broken(12346);
          EXPECT_EQ(broken.DoModal(), -1);
          // The failed box does leave an error behind at this point. The exit code of 0 expected
          // for this case shows that the main window's normal end is not judged by it.
          EXPECT_FALSE(winlayer::LastWindowError().empty());
        }
        dlg.EndDialog(IDOK);
      };
      main.DoModal();
    };
    char name[] = "drovane";
    char* argv[] = {name, nullptr};
    testing::internal::CaptureStderr();
    const int code = AfxWinMain(1, argv);
    const std::string err = testing::internal::GetCapturedStderr();
    theTestApp.init = nullptr;
    EXPECT_EQ(code, c.exitCode) << c.what;
    // Checks both directions: the message is on stderr when the exit code is 1 and absent when it
    // is 0.
    EXPECT_EQ(err.find("cannot open a window") != std::string::npos, c.exitCode != 0)
        << c.what << ": " << err;
  }
}

// A dialog whose window can no longer present: before its first picture, or
// once it has shown some.
class BrokenPresentDlg : public ScriptDlg {
 public:
  bool breakAtInit = true;
  // Closes the presenter under a window that otherwise stays open. Public so that a script can
  // call it in mid-run, as m_state is out of a script's reach.
  void Break() { m_state->native->presenter.Close(); }

 protected:
  BOOL OnInitDialog() override {
    ScriptDlg::OnInitDialog();
    // Comes after the base has set up its timer but before the loop has shown anything, so the
    // dialog never gets a first picture.
    if (breakAtInit) Break();
    return TRUE;
  }
};

TEST_F(DialogTest, AWindowThatCannotPresentEndsAsOneThatCannotOpenOrIsReportedOnce) {
  // Never a picture: the run ends as "cannot open a window" does.
  INT_PTR result = 0;
  theTestApp.init = [&result] {
    BrokenPresentDlg d;
    d.script = [](ScriptDlg& dlg, int tick) {
      if (tick == 50) dlg.EndDialog(IDOK);  // not reached: the run has ended
    };
    result = d.DoModal();
  };
  char name[] = "drovane";
  char* argv[] = {name, nullptr};
  testing::internal::CaptureStderr();
  EXPECT_EQ(AfxWinMain(1, argv), 1);
  std::string err = testing::internal::GetCapturedStderr();
  theTestApp.init = nullptr;
  EXPECT_EQ(result, -1);
  EXPECT_NE(err.find("drovane: cannot open a window: the window cannot show a picture"),
            std::string::npos)
      << err;
  // The second half calls DoModal directly and not through AfxWinMain, so it needs video running
  // on its own account.
  ASSERT_TRUE(winlayer::StartVideo(err));

  // Pictures first, then none: said once, and the window goes on.
  BrokenPresentDlg d;
  d.breakAtInit = false;
  // Captures d because the script's parameter is a ScriptDlg, which has no Break.
  d.script = [&d](ScriptDlg& dlg, int tick) {
    if (tick == 3) d.Break();
    // Requests a new picture on every tick from the break until tick 10, so presenting fails
    // repeatedly and a message printed per failure would show up more than once.
    if (tick >= 3) dlg.Invalidate();
    if (tick == 10) dlg.EndDialog(IDOK);
  };
  testing::internal::CaptureStderr();
  EXPECT_EQ(d.DoModal(), IDOK);
  err = testing::internal::GetCapturedStderr();
  const std::string said = "the window's picture cannot be shown";
  const auto first = err.find(said);
  EXPECT_NE(first, std::string::npos) << err;
  // Searching on from just past the first hit proves there is no second one. The empty
  // LastWindowError below shows that losing the picture later is not recorded as a failure to
  // open.
  EXPECT_EQ(err.find(said, first + 1), std::string::npos) << err;
  EXPECT_TRUE(winlayer::LastWindowError().empty());
}

}  // namespace
