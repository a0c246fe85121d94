// The command line's display options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/display_options.h"

namespace {

// An empty error means the arguments were accepted.
struct Parsed {
  std::string error;
  winlayer::DisplayOptions options;
};

// Builds an argv like main's: writable strings, with a null pointer after the last one that argc
// does not count. The pointers are taken after the program name is inserted, since the insertion
// can move the strings, and they stay valid until args goes out of scope at the return.
Parsed Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "drovane");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  Parsed p;
  p.error = ParseDisplayOptions(static_cast<int>(args.size()), argv.data(), p.options);
  return p;
}

// The scale is optional, so "not given" is std::nullopt and not a number.
TEST(DisplayOptions, ScaleAndFullscreenInEitherForm) {
  const struct {
    std::vector<std::string> args;
    std::optional<int> scale;
    bool fullscreen;
  } cases[] = {
      {{}, std::nullopt, false},
      {{"--scale", "2"}, 2, false},
      {{"--scale=8"}, 8, false},
      {{"--fullscreen"}, std::nullopt, true},
      {{"--fullscreen", "--scale", "1"}, 1, true},
      {{"--scale", "2", "--scale", "3"}, 3, false},  // the last one counts
  };
  for (const auto& c : cases) {
    const Parsed p = Parse(c.args);
    EXPECT_EQ(p.error, "");
    EXPECT_EQ(p.options.scale, c.scale);
    EXPECT_EQ(p.options.fullscreen, c.fullscreen);
  }
}

// Bytes that are not printable appear as \x and two hex digits, and a long argument is cut: 100
// letters come back as the first 40 and "...". The word after --scale is taken as its value even
// with a leading dash, so "-2" is a bad number, not an unknown argument.
TEST(DisplayOptions, BadArgumentsAreNamedShortAndPrintable) {
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--scale"}, "--scale needs a number from 1 to 8"},
      {{"--scale", "0"}, "--scale needs a whole number from 1 to 8, not '0'"},
      {{"--scale", "9"}, "--scale needs a whole number from 1 to 8, not '9'"},
      {{"--scale=1.5"}, "--scale needs a whole number from 1 to 8, not '1.5'"},
      {{"--scale="}, "--scale needs a whole number from 1 to 8, not ''"},
      {{"--scale", "-2"}, "--scale needs a whole number from 1 to 8, not '-2'"},
      {{"--fullscreen=1"}, "unknown argument '--fullscreen=1'"},
      {{"-s"}, "unknown argument '-s'"},
      {{"--scale", "2", "extra"}, "unknown argument 'extra'"},
      {{"\xef\xbb\xbf--scale"}, "unknown argument '\\xef\\xbb\\xbf--scale'"},
      {{std::string(100, 'x')}, "unknown argument '" + std::string(40, 'x') + "...'"},
  };
  for (const auto& c : cases) EXPECT_EQ(Parse(c.args).error, c.error);
}

}  // namespace
