// Starting the video takes the character type from the environment, so that
// window titles are encoded for the desktop, and nothing else: numbers keep
// the C locale's decimal point under a locale that writes a decimal comma.
#include <gtest/gtest.h>
#include <langinfo.h>
#include <stdlib.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/gdi/cstring.h"
#include "platform/win/app.h"

namespace {

// A UTF-8 locale with a decimal comma: de_DE.UTF-8 when it is installed,
// else one made by localedef into a private directory named by LOCPATH.
// Empty when neither works.  `made` is the directory to remove afterwards.
std::string DecimalCommaLocale(std::string& why, std::string& made) {
  const char* name = "de_DE.UTF-8";
  if (std::setlocale(LC_ALL, name)) {
    std::setlocale(LC_ALL, "C");
    return name;
  }
  char dir[] = "/tmp/drovane-locale.XXXXXX";
  if (!mkdtemp(dir)) {
    why = "no temporary directory";
    return "";
  }
  made = dir;
  const std::string command =
      std::string("localedef -i de_DE -f UTF-8 ") + dir + "/" + name + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  setenv("LOCPATH", dir, 1);
  if (!std::setlocale(LC_ALL, name)) {
    why = "de_DE.UTF-8 is not installed and localedef could not make it (status " +
          std::to_string(status) + "; the Debian package 'locales' has its sources)";
    return "";
  }
  std::setlocale(LC_ALL, "C");
  return name;
}

TEST(Locale, StartingTheVideoTakesOnlyTheCharacterTypeFromTheEnvironment) {
  std::string why, made;
  const std::string name = DecimalCommaLocale(why, made);
  struct Remove {
    const std::string& dir;
    ~Remove() {
      if (!dir.empty()) std::filesystem::remove_all(dir);
    }
  } remove{made};
  ASSERT_FALSE(name.empty()) << why;
  setenv("LC_ALL", name.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);

  // The fault this guards against: the whole locale taken, numbers with a comma.
  ASSERT_NE(std::setlocale(LC_ALL, ""), nullptr);
  CString whole;
  whole.Format("%.3lf", 5.632);
  ASSERT_EQ(std::string(whole), "5,632")
      << "the locale has no decimal comma: the test shows nothing";
  std::setlocale(LC_ALL, "C");

  std::string error;
  ASSERT_TRUE(winlayer::StartVideo(error)) << error;
  EXPECT_STREQ(nl_langinfo(CODESET), "UTF-8");
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  CString line;
  line.Format("%.3lf s", 5.632);
  EXPECT_EQ(std::string(line), "5.632 s");
  char plain[16];
  std::snprintf(plain, sizeof plain, "%.3f", 5.632);
  EXPECT_STREQ(plain, "5.632");
  winlayer::StopVideo();
}

}  // namespace
