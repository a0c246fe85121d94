// The scale the desktop asks for, fitting and centring, and the settings
// file (no SDL).
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win/scale.h"
#include "platform/win/scale_policy.h"
#include "platform/win/settings.h"
#include "tests/support/temp_dir.h"

using namespace winlayer;

namespace {

TEST(Scale, EveryScaleTextFollowsOneRule) {
  const struct {
    const char* text;
    std::optional<int> want;
  } cases[] = {{"1", 1},
               {"8", 8},
               {"3", 3},
               {"0", std::nullopt},
               {"9", std::nullopt},
               {"", std::nullopt},
               {"2.0", std::nullopt},
               {" 2", std::nullopt},
               {"+2", std::nullopt},
               {"-1", std::nullopt},
               {"02", std::nullopt},
               {"08", std::nullopt},
               {"10", std::nullopt},
               {"2x", std::nullopt},
               {"999999999999", std::nullopt}};
  for (const auto& c : cases) {
    // The command line, GDK_SCALE and the settings file, each by its own way in.
    EXPECT_EQ(scale_number::Parse(c.text), c.want) << c.text;
    EXPECT_EQ(DesktopScale(c.text, "Xft.dpi:\t480\n"), c.want ? *c.want : 5) << c.text;
    if (c.text[0] == ' ') continue;  // the settings file trims its values
    DisplaySettings s;
    std::string reason;
    EXPECT_EQ(ParseSettings(std::string("scale=") + c.text + "\n", s, reason), c.want.has_value())
        << c.text;
    EXPECT_EQ(s.scale, c.want) << c.text;
  }
}

TEST(Scale, DpiRoundsToTheNearestWholeScaleWithHalvesDown) {
  const struct {
    double dpi;
    int want;
  } cases[] = {{96, 1},  {120, 1}, {144, 1}, {144.5, 2}, {192, 2}, {240, 2},
               {241, 3}, {288, 3}, {1, 1},   {0, 1},     {-96, 1}, {100000, 8}};
  for (const auto& c : cases) EXPECT_EQ(ScaleFromDpi(c.dpi), c.want) << c.dpi;
}

TEST(Scale, XftDpiIsReadFromTheResourceText) {
  EXPECT_EQ(XftDpi("Xft.dpi:\t192\n"), 192.0);
  EXPECT_EQ(XftDpi("*background:\tblack\nXft.dpi:\t144.0\nXft.antialias:\t1\n"), 144.0);
  EXPECT_EQ(XftDpi("Xft.dpi:\t96\nXft.dpi:\t192\n"), 192.0);  // the last one wins
  EXPECT_EQ(XftDpi(""), std::nullopt);
  EXPECT_EQ(XftDpi("Xft.dpi:\tlarge\n"), std::nullopt);
  EXPECT_EQ(XftDpi("Xft.dpi:\t-5\n"), std::nullopt);
  EXPECT_EQ(XftDpi("Xft.dpi:\t192 dots\n"), std::nullopt);
  EXPECT_EQ(XftDpi("NotXft.dpi:\t192\n"), std::nullopt);
  // The last line without its newline, and lines ending CR LF.
  EXPECT_EQ(XftDpi("Xft.dpi:\t96\nXft.dpi:\t120"), 120.0);
  EXPECT_EQ(XftDpi("Xft.dpi:\t144\r\n\r\n"), 144.0);
  EXPECT_EQ(XftDpi("\n\nXft.dpi:\t120\n\n"), 120.0);
}

TEST(Scale, GdkScaleComesFirstThenXftDpiThenOne) {
  const std::string dpi192 = "Xft.dpi:\t192\n";
  EXPECT_EQ(DesktopScale("3", dpi192), 3);
  EXPECT_EQ(DesktopScale(nullptr, dpi192), 2);
  EXPECT_EQ(DesktopScale("1.5", dpi192), 2);  // not a whole number: ignored
  EXPECT_EQ(DesktopScale("", ""), 1);
  EXPECT_EQ(DesktopScale(nullptr, ""), 1);
}

TEST(Scale, FitScaleIsTheLargestThatFitsWithTheFrame) {
  const ScreenRect hd{0, 0, 1920, 1080};
  EXPECT_EQ(FitScale(3, 327, 277, {}, hd), 3);  // 981 x 831
  EXPECT_EQ(FitScale(4, 327, 277, {}, hd), 3);  // 1308 x 1108 is too high
  EXPECT_EQ(FitScale(8, 327, 277, {}, {0, 0, 3840, 2160}), 7);
  EXPECT_EQ(FitScale(3, 327, 277, {}, {0, 0, 800, 600}), 2);
  EXPECT_EQ(FitScale(3, 327, 277, {}, {0, 0, 981, 831}), 3);  // exactly
  // A 20-pixel title bar: 831 + 21 > 850.
  EXPECT_EQ(FitScale(3, 327, 277, {20, 1, 1, 1}, {0, 0, 1920, 850}), 2);
  EXPECT_EQ(FitScale(5, 327, 277, {}, {0, 0, 100, 100}), 1);  // nothing fits: 1
  EXPECT_EQ(FitScale(5, 327, 277, {}, {}), 5);                // no screen known
}

// A Wayland output's sizes are in logical pixels; the policy's scales are in
// device pixels, and a window's size goes back to logical pixels rounded up.
TEST(Scale, WaylandOutputsAreMeasuredInDevicePixels) {
  EXPECT_EQ(WaylandScale(2048, 1024), 2);
  EXPECT_EQ(WaylandScale(1024, 1024), 1);
  EXPECT_EQ(WaylandScale(1536, 1024), 2);  // 1.5: the nearest whole number, halves up
  EXPECT_EQ(WaylandScale(1280, 1024), 1);
  EXPECT_EQ(WaylandScale(1920, 0), 1);  // nothing known
  const WaylandOutput one{1024, 768, 1}, two{1024, 768, 2}, hd3{640, 360, 3};
  EXPECT_EQ(WaylandDeviceArea(two), (ScreenRect{0, 0, 2048, 1536}));
  EXPECT_EQ(WaylandFrame(two).top, 48);
  EXPECT_EQ(WaylandLogicalSize(654, two), 327);
  EXPECT_EQ(WaylandLogicalSize(981, two), 491);  // 3x at scale 2: one device pixel spare
  EXPECT_EQ(WaylandLogicalSize(981, one), 981);
  // What fits, with a title bar kept: 2x on 1024 x 768, not 3x (831 high).
  EXPECT_EQ(FitScale(3, 327, 277, WaylandFrame(one), WaylandDeviceArea(one)), 2);
  EXPECT_EQ(FitScale(8, 327, 277, WaylandFrame(two), WaylandDeviceArea(two)), 5);
  // 1920 x 1080 device pixels at scale 3: 3 x 277 + 72 = 903 fits, 4x does not.
  EXPECT_EQ(FitScale(8, 327, 277, WaylandFrame(hd3), WaylandDeviceArea(hd3)), 3);
}

TEST(Scale, FramesAreCentredAndKeptOnTheScreen) {
  const FrameBorders b{20, 1, 1, 1};
  // A 983 x 852 frame centred on (960, 540): its corner at (469, 114).
  EXPECT_EQ(CentredClient(960, 540, 981, 831, b), (ScreenRect{470, 134, 981, 831}));
  EXPECT_EQ(CentredClient(50, 50, 100, 100, {}), (ScreenRect{0, 0, 100, 100}));
  const ScreenRect area{0, 0, 1920, 1080};
  EXPECT_EQ(KeepInside({1800, 1000, 300, 200}, b, area), (ScreenRect{1619, 879, 300, 200}));
  EXPECT_EQ(KeepInside({-50, -50, 300, 200}, b, area), (ScreenRect{1, 20, 300, 200}));
  EXPECT_EQ(KeepInside({-50, -50, 3000, 2000}, b, area), (ScreenRect{1, 20, 3000, 2000}));
}

// --- The scale policy: which scale a run starts at, what fits, the keys.

// The game's client area, and openbox's frame (a 20-pixel title bar and
// 1-pixel edges, as its default theme draws them in Xvfb).
constexpr int kW = 327, kH = 277;
const FrameBorders kFrame{20, 1, 1, 1};

struct PolicyRun {
  ScalePolicy policy;
  std::vector<std::string> said;
  PolicyRun(DisplayOptions options, int desktop, const std::string& settings = "") {
    policy.SetWarn([this](const std::string& s) { said.push_back(s); });
    policy.Configure(options, "drovane");
    policy.Start(desktop, settings);
  }
};

// Two copies of the game on one settings file: each writes only what its
// player changed, so F11 in one does not undo the scale chosen in the other.
TEST(ScalePolicy, TwoCopiesKeepEachOthersChoices) {
  const test_support::TempDir folder("policy");
  const std::string conf = folder.path() + "/drovane.conf";
  PolicyRun one({}, 1, conf), other({}, 1, conf);
  one.policy.Choose(2, false);
  one.policy.Remember();
  other.policy.SetFullscreen(true, true);
  other.policy.Remember();
  DisplaySettings s;
  std::string reason;
  EXPECT_EQ(LoadSettings(conf, s, reason), LoadResult::Loaded) << reason;
  EXPECT_EQ(s, (DisplaySettings{2, true}));
  EXPECT_TRUE(one.said.empty() && other.said.empty());
}

TEST(ScalePolicy, TheOptionComesFirstThenTheRememberedScaleThenTheDesktops) {
  const test_support::TempDir folder("policy");
  const std::string conf = folder.path() + "/drovane.conf";
  std::string reason;
  ASSERT_TRUE(SaveSettings(conf, {}, DisplaySettings{3, true}, reason)) << reason;
  const ScreenRect hd{0, 0, 3840, 2160};
  const struct {
    const char* name;
    DisplayOptions options;
    const char* settings;
    int want;
    bool fullscreen;
  } cases[] = {
      {"option", {4, false}, "", 4, false},
      {"option over remembered", {2, false}, conf.c_str(), 2, true},
      {"remembered", {}, conf.c_str(), 3, true},
      {"desktop", {}, "", 2, false},
      {"fullscreen option", {std::nullopt, true}, "", 2, true},
  };
  for (const auto& c : cases) {
    PolicyRun run(c.options, 2, c.settings);
    EXPECT_EQ(run.policy.OpenScale(kW, kH, kFrame, hd, true), c.want) << c.name;
    EXPECT_EQ(run.policy.InForce(), c.want) << c.name;
    EXPECT_EQ(run.policy.Fullscreen(), c.fullscreen) << c.name;
    EXPECT_TRUE(run.said.empty()) << c.name;
  }

  ScalePolicy unconfigured;  // the layer's own tests: 1x, no keys, no file
  unconfigured.Start(3, conf);
  EXPECT_EQ(unconfigured.OpenScale(kW, kH, {}, hd, true), 1);
  EXPECT_EQ(unconfigured.AfterKey(DisplayKey::ScaleUp, kW, kH, {}, hd), std::nullopt);
  EXPECT_FALSE(unconfigured.Fullscreen());
}

TEST(ScalePolicy, TheFitCountsTheFrameAndTheDialogsFollowTheMainWindow) {
  // 1024 x 845 and --scale 3: 981 x 831 fits without the frame, not with it.
  PolicyRun small({3, false}, 1);
  const ScreenRect screen{0, 0, 1024, 845};
  EXPECT_EQ(small.policy.OpenScale(kW, kH, kFrame, screen, true), 2);
  EXPECT_EQ(small.policy.InForce(), 2);
  // The About box (a smaller window) would fit at 3x, but opens at the
  // scale the game shows.
  EXPECT_EQ(small.policy.OpenScale(200, 100, kFrame, screen, false), 2);
  EXPECT_EQ(small.policy.InForce(), 2);

  // A manager that tells the frame only once the window shows: the window
  // opened at 3x and the placing took it down to 2x.
  PolicyRun late({3, false}, 1);
  EXPECT_EQ(late.policy.OpenScale(kW, kH, {}, screen, true), 3);
  late.policy.Shown(2, screen);
  EXPECT_EQ(late.policy.InForce(), 2);
  EXPECT_EQ(late.policy.OpenScale(200, 100, kFrame, screen, false), 2);
}

TEST(ScalePolicy, KeysStepFromTheScaleShownWithinWhatFits) {
  const ScreenRect screen{0, 0, 1024, 845};
  PolicyRun run({3, false}, 1);
  ASSERT_EQ(run.policy.OpenScale(kW, kH, kFrame, screen, true), 2);
  // Ctrl+= from 2x: 3x does not fit with the frame, nothing changes.
  EXPECT_EQ(run.policy.AfterKey(DisplayKey::ScaleUp, kW, kH, kFrame, screen), std::nullopt);
  // Ctrl+- from 2x: 1x (not 2x, which it already shows).
  EXPECT_EQ(run.policy.AfterKey(DisplayKey::ScaleDown, kW, kH, kFrame, screen), 1);
  run.policy.Choose(1, false);
  EXPECT_EQ(run.policy.InForce(), 1);
  EXPECT_EQ(run.policy.Remembered().scale, 1);
  EXPECT_EQ(run.policy.AfterKey(DisplayKey::ScaleDown, kW, kH, kFrame, screen), std::nullopt);
  EXPECT_EQ(run.policy.AfterKey(DisplayKey::ScaleUp, kW, kH, kFrame, screen), 2);
  // Ctrl+0: the desktop's scale, remembered as "auto".
  EXPECT_EQ(run.policy.AfterKey(DisplayKey::ScaleReset, kW, kH, kFrame, screen), 1);
  run.policy.Choose(1, true);
  EXPECT_EQ(run.policy.Remembered().scale, std::nullopt);

  PolicyRun big({}, 3);  // a desktop scale of 3 on a screen too small for it
  ASSERT_EQ(big.policy.OpenScale(kW, kH, kFrame, {0, 0, 800, 600}, true), 2);
  EXPECT_EQ(big.policy.AfterKey(DisplayKey::ScaleReset, kW, kH, kFrame, {0, 0, 800, 600}), 2);
  EXPECT_EQ(big.policy.AfterKey(DisplayKey::ScaleUp, kW, kH, kFrame, {0, 0, 3840, 2160}), 3);
  EXPECT_EQ(big.policy.AfterKey(DisplayKey::ToggleFullscreen, kW, kH, kFrame, {}), std::nullopt);

  PolicyRun top({8, false}, 1);
  ASSERT_EQ(top.policy.OpenScale(10, 10, {}, {0, 0, 3840, 2160}, true), 8);
  EXPECT_EQ(top.policy.AfterKey(DisplayKey::ScaleUp, 10, 10, {}, {0, 0, 3840, 2160}), std::nullopt);
}

TEST(ScalePolicy, AnOptionThatDoesNotFitIsSaidOnce) {
  PolicyRun run({4, false}, 1);
  const ScreenRect screen{0, 0, 800, 600};
  EXPECT_EQ(run.policy.OpenScale(kW, kH, kFrame, screen, true), 2);
  run.policy.OpenScale(kW, kH, kFrame, screen, true);
  ASSERT_EQ(run.said.size(), 1u);
  EXPECT_EQ(run.said[0],
            "drovane: --scale 4 does not fit this screen (800 \xc3\x97 600); showing 2\xc3\x97");

  PolicyRun late({4, false}, 1);  // found only once the frame is known
  EXPECT_EQ(late.policy.OpenScale(kW, kH, {}, {0, 0, 1400, 1120}, true), 4);
  EXPECT_TRUE(late.said.empty());
  late.policy.Shown(3, {0, 0, 1400, 1120});
  ASSERT_EQ(late.said.size(), 1u);
  EXPECT_EQ(late.said[0],
            "drovane: --scale 4 does not fit this screen (1400 \xc3\x97 1120); showing 3\xc3\x97");

  // A remembered or desktop scale is reduced without a word.
  PolicyRun desktop({}, 4);
  EXPECT_EQ(desktop.policy.OpenScale(kW, kH, kFrame, screen, true), 2);
  EXPECT_TRUE(desktop.said.empty());
}

TEST(ScalePolicy, FullscreenIsRememberedOnlyWhenThePlayerAsks) {
  PolicyRun run({std::nullopt, true}, 1);
  EXPECT_TRUE(run.policy.Fullscreen());
  run.policy.SetFullscreen(false, false);
  EXPECT_FALSE(run.policy.Fullscreen());
  EXPECT_FALSE(run.policy.Remembered().fullscreen);
  run.policy.SetFullscreen(true, true);
  EXPECT_TRUE(run.policy.Remembered().fullscreen);
}

// --- The settings file.

TEST(Settings, PathFollowsXdgConfigHomeThenHome) {
  EXPECT_EQ(SettingsPath("/x/cfg", "/home/u"), "/x/cfg/drovane/drovane.conf");
  EXPECT_EQ(SettingsPath("/x/cfg/", "/home/u"), "/x/cfg/drovane/drovane.conf");
  EXPECT_EQ(SettingsPath(nullptr, "/home/u"), "/home/u/.config/drovane/drovane.conf");
  EXPECT_EQ(SettingsPath("", "/home/u"), "/home/u/.config/drovane/drovane.conf");
  EXPECT_EQ(SettingsPath("relative", "/home/u"), "/home/u/.config/drovane/drovane.conf");
  EXPECT_EQ(SettingsPath(nullptr, nullptr), "");
  EXPECT_EQ(SettingsPath(nullptr, "relative"), "");
}

TEST(Settings, ParseAcceptsWhatItWritesAndRejectsNonsense) {
  for (const DisplaySettings& s :
       {DisplaySettings{}, DisplaySettings{3, true}, DisplaySettings{8, false}}) {
    DisplaySettings back{5, true};
    std::string reason;
    ASSERT_TRUE(ParseSettings(FormatSettings(s), back, reason)) << reason;
    EXPECT_EQ(back, s);
  }
  const struct {
    const char* text;
    bool ok;
    DisplaySettings want;
  } cases[] = {
      {"", true, {}},
      {"# nothing\n\n", true, {}},
      {"scale=2\n", true, {2, false}},
      {"  scale = 4 \r\nfullscreen=1\r\n", true, {4, true}},
      {"scale=auto\nfullscreen=0", true, {}},
      {"colour=blue\nscale=2\n", true, {2, false}},  // another version's key
      {"scale=9\n", false, {}},
      {"scale=\n", false, {}},
      {"fullscreen=yes\n", false, {}},
      {"scale 2\n", false, {}},
      {"=2\n", false, {}},
      {"\x89PNG\r\n\x1a\n", false, {}},
  };
  for (const auto& c : cases) {
    DisplaySettings got{7, true};
    std::string reason;
    EXPECT_EQ(ParseSettings(c.text, got, reason), c.ok) << c.text;
    EXPECT_EQ(got, c.want) << c.text;
    if (!c.ok) {
      EXPECT_FALSE(reason.empty());
    }
  }
  DisplaySettings got;
  std::string reason;
  EXPECT_FALSE(ParseSettings(std::string("scale=2\n\0garbage", 16), got, reason));
  EXPECT_NE(reason.find("NUL"), std::string::npos);
}

TEST(Settings, ReasonsQuoteShortPrintableForms) {
  DisplaySettings got;
  std::string reason;
  ASSERT_FALSE(ParseSettings("scale=" + std::string(1000, '7') + "\n", got, reason));
  EXPECT_LT(reason.size(), 120u) << reason;
  ASSERT_FALSE(ParseSettings("line\x01\xff\n", got, reason));
  EXPECT_NE(reason.find("\\x01\\xff"), std::string::npos) << reason;
  EXPECT_NE(reason.find("line 1"), std::string::npos) << reason;
}

class SettingsFile : public ::testing::Test {
 protected:
  static std::string Read(const std::string& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  test_support::TempDir m_folder{"settings"};
  const std::string dir = m_folder.path();
  const std::string path = dir + "/a/b/drovane.conf";
};

TEST_F(SettingsFile, SaveCreatesTheDirectoriesAndLoadReadsItBack) {
  DisplaySettings s;
  std::string reason;
  EXPECT_EQ(LoadSettings(path, s, reason), LoadResult::Missing);
  ASSERT_TRUE(SaveSettings(path, {}, DisplaySettings{4, true}, reason)) << reason;
  EXPECT_EQ(LoadSettings(path, s, reason), LoadResult::Loaded);
  EXPECT_EQ(s, (DisplaySettings{4, true}));
  ASSERT_TRUE(SaveSettings(path, DisplaySettings{4, true}, {}, reason)) << reason;
  EXPECT_EQ(LoadSettings(path, s, reason), LoadResult::Loaded);
  EXPECT_EQ(s, DisplaySettings{});
  // Nothing but the file and the lock beside it is left in its directory
  // (no temporary).
  EXPECT_EQ(std::system(("test \"$(ls -A '" + dir +
                         "/a/b' | tr '\\n' ' ')\" = "
                         "'drovane.conf drovane.conf.lock '")
                            .c_str()),
            0);
}

TEST_F(SettingsFile, BadFilesGiveAReasonAndTheDefaults) {
  std::string reason;
  ASSERT_TRUE(SaveSettings(path, {}, DisplaySettings{2, false}, reason));
  std::ofstream(path) << "scale=two\n";
  DisplaySettings s{5, true};
  EXPECT_EQ(LoadSettings(path, s, reason), LoadResult::Invalid);
  EXPECT_EQ(s, DisplaySettings{});
  EXPECT_NE(reason.find("line 1"), std::string::npos) << reason;

  std::ofstream(path) << std::string(100 * 1024, '#');  // too large to be ours
  EXPECT_EQ(LoadSettings(path, s, reason), LoadResult::Invalid);

  unlink(path.c_str());
  ASSERT_EQ(mkdir(path.c_str(), 0700), 0);  // a directory in its place
  EXPECT_EQ(LoadSettings(path, s, reason), LoadResult::Invalid);
  EXPECT_FALSE(SaveSettings(path, {}, DisplaySettings{2, false}, reason));
  EXPECT_FALSE(reason.empty());
}

// Runs `body` where a file's permissions hold: for root (as CI runs), in a
// child process that has given up the capabilities to override them.
// Returns body's result; false when the child could not run it.
static bool WherePermissionsHold(const std::function<bool()>& body) {
  if (geteuid() != 0) return body();
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0) _exit(2);
    for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
      data[cap / 32].effective &= ~(1u << (cap % 32));
    if (syscall(SYS_capset, &header, data) != 0) _exit(2);
    _exit(body() ? 0 : 1);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(SettingsFile, AnUnwritableDirectoryFailsAndKeepsTheOldFile) {
  std::string reason;
  ASSERT_TRUE(SaveSettings(path, {}, DisplaySettings{2, false}, reason));
  ASSERT_EQ(chmod((dir + "/a/b").c_str(), 0500), 0);
  EXPECT_TRUE(WherePermissionsHold([&] {
    const bool saved =
        SaveSettings(path, DisplaySettings{2, false}, DisplaySettings{3, true}, reason);
    if (saved || reason.find("cannot") == std::string::npos) {
      std::fprintf(stderr, "saved: %d, reason: %s\n", saved, reason.c_str());
      return false;
    }
    return true;
  })) << "a save into a directory it cannot write succeeded, or gave no reason";
  DisplaySettings s;
  EXPECT_EQ(LoadSettings(path, s, reason), LoadResult::Loaded);
  EXPECT_EQ(s, (DisplaySettings{2, false}));
}

TEST_F(SettingsFile, ADirectoryThatCannotBeMadeIsReported) {
  std::ofstream(dir + "/a") << "a file where a directory should be";
  std::string reason;
  EXPECT_FALSE(SaveSettings(path, {}, DisplaySettings{2, false}, reason));
  EXPECT_NE(reason.find(dir + "/a"), std::string::npos) << reason;
}

// A save changes the lines of the keys that changed and nothing else: other
// versions' keys, comments and the user's spacing stay; a key that is not
// there is added; one given twice changes where it counts, the last time.
TEST(Settings, UpdateChangesOnlyTheChangedKeys) {
  const DisplaySettings two{2, false}, twoFull{2, true}, autoWindow{std::nullopt, false};
  // clang-format off
  const struct { const char* text; DisplaySettings before, after; const char* want; } cases[] = {
      {"# mine\nvolume=7\nscale = 2   \nfullscreen=0\n# the end", two, twoFull,
       "# mine\nvolume=7\nscale = 2   \nfullscreen=1\n# the end"},
      {"volume=7\r\nscale=2\r\n", two, autoWindow, "volume=7\r\nscale=auto\r\n"},
      {"volume=7", two, twoFull, "volume=7\nfullscreen=1\n"},
      {"scale=3\nscale=2\n", two, DisplaySettings{5, false}, "scale=3\nscale=5\n"},
      // Nothing changed: the text stays as it is.
      {"scale=2\n# x\n", two, two, "scale=2\n# x\n"},
      // What another copy wrote stays: this one changed fullscreen only.
      {"scale=2\n", autoWindow, DisplaySettings{std::nullopt, true}, "scale=2\nfullscreen=1\n"},
  };
  // clang-format on
  for (const auto& c : cases) {
    EXPECT_EQ(UpdateSettingsText(c.text, c.before, c.after), c.want) << c.text;
  }
  // A new file gets a heading and what changed; one that makes no sense is
  // written whole.
  EXPECT_EQ(UpdateSettingsText("", {}, twoFull), FormatSettings(twoFull));
  EXPECT_EQ(UpdateSettingsText("", {}, DisplaySettings{std::nullopt, true}),
            FormatSettings({}).substr(0, FormatSettings({}).find('\n') + 1) + "fullscreen=1\n");
  EXPECT_EQ(UpdateSettingsText("scale=two\nvolume=7\n", {}, twoFull), FormatSettings(twoFull));
}

// The calls a save makes to put the file on the disk, in order.
std::vector<std::string> g_calls;

std::string FdPath(int fd) {
  char buf[4096];
  const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buf, sizeof buf);
  return n < 0 ? "?" : std::string(buf, static_cast<std::size_t>(n));
}
int WatchedFsync(int fd) {
  g_calls.push_back("fsync " + FdPath(fd));
  return fsync(fd);
}
int WatchedRename(const char* from, const char* to) {
  g_calls.push_back(std::string("rename ") + from + " " + to);
  return rename(from, to);
}

TEST_F(SettingsFile, ASaveKeepsWhatAnotherCopySavedAndTheUsersLines) {
  std::string reason;
  ASSERT_TRUE(SaveSettings(path, {}, DisplaySettings{2, false}, reason)) << reason;
  std::ofstream(path, std::ios::app) << "# my note\nvolume=7\n";
  // Another copy, started before, toggles fullscreen: the scale stays 2.
  ASSERT_TRUE(SaveSettings(path, {}, DisplaySettings{std::nullopt, true}, reason)) << reason;
  const std::string text = Read(path);
  EXPECT_NE(text.find("scale=2\n"), std::string::npos) << text;
  EXPECT_NE(text.find("fullscreen=1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("# my note\nvolume=7\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("auto"), std::string::npos) << text;
}

// The file is replaced whole: a temporary file in its folder, flushed, then
// renamed over it, then the folder flushed; the old file is never written
// in place (a second name of it keeps the old text).
TEST_F(SettingsFile, TheSaveIsATemporaryFileFlushedRenamedAndItsFolderFlushed) {
  std::string reason;
  ASSERT_TRUE(SaveSettings(path, {}, DisplaySettings{2, false}, reason)) << reason;
  const std::string old = Read(path);
  ASSERT_EQ(link(path.c_str(), (dir + "/old").c_str()), 0);
  const SaveCalls watched{WatchedFsync, WatchedRename};
  g_calls.clear();
  SetSaveCalls(&watched);
  const bool saved =
      SaveSettings(path, DisplaySettings{2, false}, DisplaySettings{3, true}, reason);
  SetSaveCalls(nullptr);
  ASSERT_TRUE(saved) << reason;
  const std::string folder = dir + "/a/b";
  const std::string temp = path + ".tmp" + std::to_string(getpid());
  EXPECT_EQ(g_calls, (std::vector<std::string>{"fsync " + temp, "rename " + temp + " " + path,
                                               "fsync " + folder}));
  EXPECT_EQ(Read(dir + "/old"), old);
  DisplaySettings s;
  EXPECT_EQ(LoadSettings(path, s, reason), LoadResult::Loaded);
  EXPECT_EQ(s, (DisplaySettings{3, true}));
}

// A settings file that is a symbolic link (a dotfile manager's) stays one:
// the file it leads to is replaced, in its own folder.
TEST_F(SettingsFile, ASymbolicLinkIsKeptAndItsTargetReplaced) {
  ASSERT_EQ(mkdir((dir + "/dotfiles").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((dir + "/a").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((dir + "/a/b").c_str(), 0700), 0);
  std::ofstream(dir + "/dotfiles/drovane.conf") << "# kept in git\nscale=2\n";
  ASSERT_EQ(symlink("../../dotfiles/drovane.conf", path.c_str()), 0);
  const SaveCalls watched{WatchedFsync, WatchedRename};
  g_calls.clear();
  SetSaveCalls(&watched);
  std::string reason;
  const bool saved =
      SaveSettings(path, DisplaySettings{2, false}, DisplaySettings{4, false}, reason);
  SetSaveCalls(nullptr);
  ASSERT_TRUE(saved) << reason;
  struct stat st {};
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(Read(dir + "/dotfiles/drovane.conf"), "# kept in git\nscale=4\n");
  ASSERT_EQ(g_calls.size(), 3u);
  EXPECT_EQ(g_calls[2], "fsync " + dir + "/dotfiles");
  EXPECT_EQ(std::system(("test \"$(ls -A '" + dir + "/dotfiles')\" = drovane.conf").c_str()), 0);
  // A link to a file not yet there: the file is made where it leads.
  unlink((dir + "/dotfiles/drovane.conf").c_str());
  ASSERT_TRUE(SaveSettings(path, {}, DisplaySettings{3, false}, reason)) << reason;
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  DisplaySettings s;
  EXPECT_EQ(LoadSettings(dir + "/dotfiles/drovane.conf", s, reason), LoadResult::Loaded);
  EXPECT_EQ(s, (DisplaySettings{3, false}));
}

// The file's limit is 64 KiB exactly: 65,536 bytes load, 65,537 do not.
TEST_F(SettingsFile, TheLimitIsExactly64KiB) {
  ASSERT_EQ(mkdir((dir + "/a").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((dir + "/a/b").c_str(), 0700), 0);
  for (const std::size_t size : {std::size_t{65536}, std::size_t{65537}}) {
    const std::string head = "scale=3\n#";
    std::ofstream(path) << head << std::string(size - head.size() - 1, 'x') << "\n";
    ASSERT_EQ(Read(path).size(), size);
    DisplaySettings s;
    std::string reason;
    if (size == 65536) {
      EXPECT_EQ(LoadSettings(path, s, reason), LoadResult::Loaded) << reason;
      EXPECT_EQ(s, (DisplaySettings{3, false}));
    } else {
      EXPECT_EQ(LoadSettings(path, s, reason), LoadResult::Invalid);
      EXPECT_NE(reason.find("64 KiB"), std::string::npos) << reason;
    }
  }
}

// A save never writes what the loader would refuse, and never replaces a
// file the loader refused: the player's file stays as it is, byte for byte,
// and the save fails with a reason (which the game says once).
TEST_F(SettingsFile, ASaveNeverWritesWhatTheLoaderRefusesNorReplacesARefusedFile) {
  ASSERT_EQ(mkdir((dir + "/a").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((dir + "/a/b").c_str(), 0700), 0);
  const auto padded = [](std::size_t size) {
    const std::string head = "scale=2\nvolume=7\n#";
    return head + std::string(size - head.size() - 1, 'x') + "\n";
  };
  const struct {
    std::string text;
    const char* why;
  } cases[] = {
      {padded(65530), "64 KiB"},              // loads; a fullscreen line would pass the limit
      {padded(65536), "64 KiB"},              // loads, at the limit itself
      {padded(65537), "larger than 64 KiB"},  // refused as too large
      {"scale=two\nvolume=7\n", "line 1"},    // refused as nonsense
  };
  for (const auto& c : cases) {
    std::ofstream(path, std::ios::trunc) << c.text;
    std::string reason;
    EXPECT_FALSE(SaveSettings(path, DisplaySettings{2, false}, DisplaySettings{2, true}, reason))
        << c.text.size();
    EXPECT_NE(reason.find(c.why), std::string::npos) << reason;
    EXPECT_NE(reason.find("kept as it is"), std::string::npos) << reason;
    EXPECT_TRUE(Read(path) == c.text) << c.text.size() << " bytes changed";
  }
  // Through the game's own path: one warning however often it saves, and
  // the file as it was.
  const std::string text = padded(65530);
  std::ofstream(path, std::ios::trunc) << text;
  PolicyRun run({}, 1, path);
  EXPECT_TRUE(run.said.empty());
  run.policy.SetFullscreen(true, true);
  run.policy.Remember();
  run.policy.Choose(3, false);
  run.policy.Remember();
  ASSERT_EQ(run.said.size(), 1u);
  EXPECT_EQ(run.said[0].rfind("drovane: warning: cannot save the settings: ", 0), 0u)
      << run.said[0];
  EXPECT_TRUE(Read(path) == text);
}

// The file's name in a warning comes from the environment: its control
// bytes show as escapes.
TEST_F(SettingsFile, AWarningEscapesTheFilesName) {
  const std::string odd = dir + "/\x1b[2J.conf";
  std::ofstream(odd) << "scale=two\n";
  PolicyRun run({}, 1, odd);
  ASSERT_EQ(run.said.size(), 1u);
  EXPECT_EQ(run.said[0].find('\x1b'), std::string::npos) << run.said[0];
  EXPECT_NE(run.said[0].find(dir + "/\\x1b[2J.conf"), std::string::npos) << run.said[0];
  run.policy.Choose(2, false);
  run.policy.Remember();
  ASSERT_EQ(run.said.size(), 2u);
  EXPECT_EQ(run.said[1].find('\x1b'), std::string::npos) << run.said[1];
}

// A folder that cannot be flushed after the rename fails the save: the new
// file may not survive a crash, so the game must not take it as saved.
TEST_F(SettingsFile, AFolderFlushThatFailsFailsTheSave) {
  std::string reason;
  ASSERT_TRUE(SaveSettings(path, {}, DisplaySettings{2, false}, reason)) << reason;
  const SaveCalls failing{[](int fd) {
                            struct stat st {};
                            if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
                              errno = EIO;
                              return -1;
                            }
                            return fsync(fd);
                          },
                          rename};
  SetSaveCalls(&failing);
  const bool saved =
      SaveSettings(path, DisplaySettings{2, false}, DisplaySettings{3, false}, reason);
  SetSaveCalls(nullptr);
  EXPECT_FALSE(saved);
  EXPECT_NE(reason.find("cannot flush " + dir + "/a/b"), std::string::npos) << reason;
}

// Two copies saving at the same moment, one its scale, the other its
// fullscreen: under the lock beside the file neither renames its merge over
// the other's change.  Each save's flush is slowed, so that without the lock
// both would read the file before either replaced it.
TEST_F(SettingsFile, ConcurrentSavesOfDifferentKeysKeepEveryOne) {
  std::string reason;
  constexpr int kRounds = 30;
  int lost = 0;
  for (int round = 0; round < kRounds; ++round) {
    ASSERT_TRUE(SaveSettings(path, DisplaySettings{std::nullopt, true}, DisplaySettings{}, reason));
    ASSERT_TRUE(SaveSettings(path, DisplaySettings{2, false}, DisplaySettings{}, reason));
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    pid_t pids[2];
    for (int w = 0; w < 2; ++w) {
      pids[w] = fork();
      ASSERT_GE(pids[w], 0);
      if (pids[w] == 0) {
        close(go[1]);
        char c;
        (void)!read(go[0], &c, 1);  // every writer starts when the pipe closes
        const SaveCalls slow{[](int fd) {
                               usleep(2000);
                               return fsync(fd);
                             },
                             rename};
        SetSaveCalls(&slow);
        std::string r;
        const DisplaySettings after =
            w == 0 ? DisplaySettings{4, false} : DisplaySettings{std::nullopt, true};
        _exit(SaveSettings(path, DisplaySettings{}, after, r) ? 0 : 1);
      }
    }
    close(go[0]);
    close(go[1]);
    for (const pid_t pid : pids) {
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    DisplaySettings s;
    ASSERT_EQ(LoadSettings(path, s, reason), LoadResult::Loaded) << reason;
    if (s != DisplaySettings{4, true}) ++lost;
  }
  EXPECT_EQ(lost, 0) << "rounds that lost a save, of " << kRounds;
}

// The keep key, which the program reads beside the display settings: the
// last keep line counts, a bad value counts as 1 with a reason, and the
// display settings' parser and a save leave the line alone.
TEST_F(SettingsFile, TheKeepKeyIsReadAndLeftInPlace) {
  std::string reason;
  EXPECT_TRUE(LoadKeepSetting(path, reason)) << "no file keeps";
  EXPECT_TRUE(reason.empty());
  ASSERT_TRUE(SaveSettings(path, {}, DisplaySettings{2, false}, reason)) << reason;
  struct Case {
    const char* text;
    bool keep;
    bool warns;
  };
  for (const Case& c : {Case{"keep=0\n", false, false}, Case{" keep = 0 \r\n", false, false},
                        Case{"keep=0\nkeep=1\n", true, false},
                        Case{"keep=1\nkeep=0\n", false, false}, Case{"# keep=0\n", true, false},
                        Case{"keep=no\n", true, true}, Case{"scale=2\n", true, false}}) {
    std::ofstream(path) << c.text;
    EXPECT_EQ(LoadKeepSetting(path, reason), c.keep) << c.text;
    EXPECT_EQ(!reason.empty(), c.warns) << c.text << reason;
  }
  std::ofstream(path) << "keep=0\nscale=3\n";
  DisplaySettings s;
  EXPECT_EQ(LoadSettings(path, s, reason), LoadResult::Loaded) << reason;
  ASSERT_TRUE(SaveSettings(path, s, DisplaySettings{4, false}, reason)) << reason;
  EXPECT_EQ(Read(path), "keep=0\nscale=4\n");
}

}  // namespace
