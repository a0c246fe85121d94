// The command-line parser against a table of its own, and drovane's table as
// main() uses it.
#include "app/cmdline.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/options.h"
#include "platform/quote/program_name.h"
#include "res/embedded.h"

namespace {

// A table with every kind of row: switches with and without a short form,
// and a value that is checked.
struct TestOptions {
  bool fast = false;
  bool quiet = false;
  // 0 means not given: the table's check lets only 1 to 8 through, so no argument can set it.
  int scale = 0;
  std::string file;
};

// Each row holds the short letter ('\0' for none), the long name, the name of the value (null for
// a switch), the help text and the function that stores the value. That function returns an empty
// string when it accepts, or else the words that end the error message.
const cmdline::Option<TestOptions> kTable[] = {
    {'f', "fast", nullptr, "go fast", cmdline::Switch<TestOptions, &TestOptions::fast>},
    {'\0', "quiet", nullptr, "say nothing", cmdline::Switch<TestOptions, &TestOptions::quiet>},
    {'s', "scale", "N", "enlarge N times",
     [](TestOptions& o, std::string_view v) {
       // The length is tested first, so an empty value never reaches v[0], and "10" is refused for
       // its two characters.
       if (v.size() != 1 || v[0] < '1' || v[0] > '8') return std::string("must be 1 to 8");
       o.scale = v[0] - '0';
       return std::string();
     }},
    {'o', "output", "FILE", "write to FILE",
     [](TestOptions& o, std::string_view v) {
       // Takes any text, the empty one included, which the "--output=" row below relies on.
       o.file = v;
       return std::string();
     }},
};

// The parser's verdict and operands beside the options it filled in, so that a test can check both
// after one call.
struct Outcome {
  cmdline::Parsed parsed;
  TestOptions options;
};

// Puts a program name in front, as argv[0]; the expected operands below show that it must not be
// taken for an argument. The array has no null pointer at its end, so the parser has to go by the
// count.
Outcome ParseArgs(std::vector<const char*> args) {
  args.insert(args.begin(), "prog");
  Outcome r;
  r.parsed =
      cmdline::Parse(std::span(kTable), static_cast<int>(args.size()), args.data(), r.options);
  return r;
}

// Each row states every option and all operands, so it also shows that the options not named keep
// their defaults. Options may stand between operands, a lone "-" is an operand, and after "--"
// even "--fast" is one, while the "--" itself is dropped.
TEST(CmdlineParse, AcceptedForms) {
  struct Case {
    std::vector<const char*> args;
    bool fast, quiet;
    int scale;
    const char* file;
    std::vector<std::string> operands;
  };
  const Case cases[] = {
      {{}, false, false, 0, "", {}},
      {{"--fast", "--quiet"}, true, true, 0, "", {}},
      {{"-f"}, true, false, 0, "", {}},
      {{"--scale", "3"}, false, false, 3, "", {}},
      {{"--scale=4"}, false, false, 4, "", {}},
      {{"-s", "5"}, false, false, 5, "", {}},
      {{"-s6"}, false, false, 6, "", {}},
      {{"-fs7"}, true, false, 7, "", {}},                      // a switch, then a value in one word
      {{"--scale", "2", "-s", "8"}, false, false, 8, "", {}},  // the last one counts
      {{"-o", "-f"}, false, false, 0, "-f", {}},               // a value may look like an option
      {{"--output="}, false, false, 0, "", {}},
      {{"a", "-", "--fast", "b"}, true, false, 0, "", {"a", "-", "b"}},
      {{"--", "--fast", "-s"}, false, false, 0, "", {"--fast", "-s"}},
  };
  for (const Case& c : cases) {
    // The words are copied into strings so that a failure prints them alone, without the addresses
    // gtest shows for char pointers.
    SCOPED_TRACE(testing::PrintToString(std::vector<std::string>(c.args.begin(), c.args.end())));
    const Outcome r = ParseArgs(c.args);
    // ASSERT leaves the whole test at the first row refused, as its options would say nothing.
    ASSERT_TRUE(r.parsed.ok) << r.parsed.error;
    EXPECT_EQ(r.options.fast, c.fast);
    EXPECT_EQ(r.options.quiet, c.quiet);
    EXPECT_EQ(r.options.scale, c.scale);
    EXPECT_EQ(r.options.file, c.file);
    EXPECT_EQ(r.parsed.operands, c.operands);
  }
}

// The messages are compared whole. They name the option in the form it was typed, '-s' or
// '--scale', without a value joined to it: "--x=1" is reported as '--x'. In a word of several
// letters only the unknown one is named, so "-fx" gives '-x'. The options stored before a mistake
// are not checked.
TEST(CmdlineParse, Mistakes) {
  struct Case {
    std::vector<const char*> args;
    const char* error;
  };
  const Case cases[] = {
      {{"--x"}, "unknown option '--x'"},
      {{"--x=1"}, "unknown option '--x'"},
      {{"-x"}, "unknown option '-x'"},
      {{"-fx"}, "unknown option '-x'"},
      {{"--fas"}, "unknown option '--fas'"},  // no abbreviations
      {{"-q"}, "unknown option '-q'"},        // --quiet has no short form
      {{"--fast=yes"}, "option '--fast' takes no value"},
      {{"--scale"}, "option '--scale' needs a value (N)"},
      {{"-s"}, "option '-s' needs a value (N)"},
      {{"--scale", "9"}, "bad value '9' for option '--scale': must be 1 to 8"},
      {{"--scale="}, "bad value '' for option '--scale': must be 1 to 8"},
      {{"-s0"}, "bad value '0' for option '-s': must be 1 to 8"},
      // The whole line is checked: a mistake after a good option still fails.
      {{"--fast", "--bogus", "--quiet"}, "unknown option '--bogus'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    const Outcome r = ParseArgs(c.args);
    EXPECT_FALSE(r.parsed.ok);
    EXPECT_EQ(r.parsed.error, c.error);
  }
}

// The help texts start in one column, set by the longest left part: "-o, --output FILE" is 17
// characters, and with two spaces before and two after it the text begins after 21. A row without
// a short form has blanks in its place, so the long names line up as well.
TEST(CmdlineHelp, OneAlignedLinePerRow) {
  EXPECT_EQ(cmdline::Help(std::span(kTable)),
            "  -f, --fast         go fast\n"
            "      --quiet        say nothing\n"
            "  -s, --scale N      enlarge N times\n"
            "  -o, --output FILE  write to FILE\n");
}

// drovane's own start: what main() is told to do, and what it printed.
struct Start {
  DrovaneStart start;
  // Everything written to the two streams, whole.
  std::string out, err;
};

// The stream was just written to, so its position is at the end; rewind flushes it, goes back to
// the start and allows the change from writing to reading. The loop ends when fread returns 0.
std::string ReadAll(std::FILE* f) {
  std::rewind(f);
  std::string text;
  char buf[512];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
  return text;
}

// Runs the real parser with temporary files in place of standard output and standard error, and
// reads them back before closing them, since closing a tmpfile deletes it. The program name is a
// full path on purpose: the expected messages begin with "drovane:" only.
Start Drovane(std::vector<const char*> args) {
  args.insert(args.begin(), "/usr/bin/drovane");
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  Start s;
  s.start = ParseDrovaneCommandLine(static_cast<int>(args.size()), args.data(), out, err);
  s.out = ReadAll(out);
  s.err = ReadAll(err);
  std::fclose(out);
  std::fclose(err);
  return s;
}

// The name messages go under, for drovane, drovane-sim and the window half
// alike: argv[0]'s file name, the fallback when it names none.
TEST(ProgramName, TheFileNameOfArgvZero) {
  struct Case {
    int argc;
    const char* argv0;
    const char* want;
  };
  // "build/" ends in a slash and so leaves no file name after it. In the last row argv[0] is there
  // but argc is 0, and the count decides.
  const Case cases[] = {
      {1, "/usr/games/drovane", "drovane"},
      {1, "./drovane-sim", "drovane-sim"},
      {1, "dro", "dro"},
      {1, "", "fallback"},
      {1, "build/", "fallback"},
      {1, nullptr, "fallback"},
      {0, "ignored", "fallback"},
  };
  for (const Case& c : cases) {
    // A null pointer gets a text of its own here, as one row has no argv[0].
    SCOPED_TRACE(c.argv0 ? c.argv0 : "(null)");
    const char* argv[] = {c.argv0, nullptr};
    EXPECT_EQ(quote::ProgramName(c.argc, argv, "fallback"), c.want);
  }
}

// Covers the three outcomes: run the game, print something and exit with 0, or report a mistake
// and exit with 2. A mistake wins over a request that came before it: "--help --x" prints no help.
// With "-h -V" only the usage is expected at the start of the output.
TEST(DrovaneCommandLine, WhatMainDoes) {
  DrovaneInstallResources();
  struct Case {
    std::vector<const char*> args;
    bool run;
    int exitCode;
    const char* out;  // the start of standard output
    const char* err;
  };
  // clang-format off
  const Case cases[] = {
      {{}, true, 0, "", ""},
      {{"--version"}, false, 0, "Drovane 1.0.0.1\n", ""},
      {{"-V"}, false, 0, "Drovane 1.0.0.1\n", ""},
      {{"--help"}, false, 0, "Usage: drovane [OPTION]...\n", ""},
      {{"-h", "-V"}, false, 0, "Usage: drovane [OPTION]...\n", ""},
      {{"--x"}, false, 2, "", "drovane: unknown option '--x'\nTry 'drovane --help'.\n"},
      {{"--help", "--x"}, false, 2, "", "drovane: unknown option '--x'\nTry 'drovane --help'.\n"},
      {{"--version=2"}, false, 2, "",
       "drovane: option '--version' takes no value\nTry 'drovane --help'.\n"},
      {{"game.txt"}, false, 2, "",
       "drovane: unexpected argument 'game.txt'\nTry 'drovane --help'.\n"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::vector<std::string>(c.args.begin(), c.args.end())));
    const Start s = Drovane(c.args);
    EXPECT_EQ(s.start.run, c.run);
    EXPECT_EQ(s.start.exitCode, c.exitCode);
    // Only the beginning is compared, so that the help can grow without changing this table.
    EXPECT_EQ(s.out.substr(0, std::string(c.out).size()), c.out);
    // An empty beginning matches any output, so the rows that must print nothing need this check
    // of their own.
    if (*c.out == '\0') {
      EXPECT_EQ(s.out, "");
    }
    EXPECT_EQ(s.err, c.err);
  }
}

// "--scale -2" shows that the word after an option is its value even with a dash in front: the
// complaint is about the value '-2', not about an unknown option.
TEST(DrovaneCommandLine, ScaleAndFullscreen) {
  DrovaneInstallResources();
  struct Case {
    std::vector<const char*> args;
    int scale;  // 0: not given
    bool fullscreen;
    const char* err;
  };
  // clang-format off
  const Case cases[] = {
      {{}, 0, false, ""},
      {{"--scale", "2"}, 2, false, ""},
      {{"--scale=8"}, 8, false, ""},
      {{"--fullscreen"}, 0, true, ""},
      {{"--fullscreen", "--scale", "1"}, 1, true, ""},
      {{"--scale", "2", "--scale", "3"}, 3, false, ""},  // the last one counts
      {{"--scale"}, 0, false, "drovane: option '--scale' needs a value (N)\nTry 'drovane --help'.\n"},
      {{"--scale", "0"}, 0, false,
       "drovane: bad value '0' for option '--scale': a whole number from 1 to 8\nTry 'drovane --help'.\n"},
      {{"--scale", "9"}, 0, false,
       "drovane: bad value '9' for option '--scale': a whole number from 1 to 8\nTry 'drovane --help'.\n"},
      {{"--scale=1.5"}, 0, false,
       "drovane: bad value '1.5' for option '--scale': a whole number from 1 to 8\nTry 'drovane --help'.\n"},
      {{"--scale", "-2"}, 0, false,
       "drovane: bad value '-2' for option '--scale': a whole number from 1 to 8\nTry 'drovane --help'.\n"},
      {{"--fullscreen=1"}, 0, false,
       "drovane: option '--fullscreen' takes no value\nTry 'drovane --help'.\n"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::vector<std::string>(c.args.begin(), c.args.end())));
    const Start s = Drovane(c.args);
    EXPECT_EQ(s.err, c.err);
    // No column is needed for this: a row runs exactly when it expects no error message.
    EXPECT_EQ(s.start.run, *c.err == '\0');
    // After a mistake the options are not compared, so the 0 and false in those rows are mere
    // fillers.
    if (s.start.run) {
      EXPECT_EQ(s.start.options.scale, c.scale);
      EXPECT_EQ(s.start.options.fullscreen, c.fullscreen);
    }
  }
}

TEST(DrovaneCommandLine, HelpListsEveryOption) {
  const std::string help = DrovaneHelp("drovane");
  // Goes through the program's own table, so an option added there is checked here without a
  // change. Its help text must appear unbroken, as a line break put inside it would make the
  // search fail.
  for (const auto& row : DrovaneOptionTable()) {
    EXPECT_NE(help.find(std::string("--") + row.longName), std::string::npos) << row.longName;
    EXPECT_NE(help.find(row.help), std::string::npos) << row.longName;
  }
  // The terminal shows it as it is: plain ASCII, whatever the build's
  // character set for the game's texts.
  for (unsigned char c : help) EXPECT_LT(c, 0x80);
}

// Opening /dev/full works but writing to it fails for lack of space. Output this short stays in
// the stream's buffer at first, so the error shows only once the stream is flushed, and the parser
// must notice it then.
TEST(DrovaneCommandLine, UnwritableOutputIsAFailure) {
  DrovaneInstallResources();
  std::FILE* full = std::fopen("/dev/full", "w");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full";
  std::FILE* err = std::tmpfile();
  const char* args[] = {"drovane", "--version"};
  const DrovaneStart s = ParseDrovaneCommandLine(2, args, full, err);
  EXPECT_FALSE(s.run);
  // 1 marks a failed write, apart from the 2 used for mistakes on the command line.
  EXPECT_EQ(s.exitCode, 1);
  EXPECT_EQ(ReadAll(err), "drovane: cannot write to standard output\n");
  std::fclose(full);
  std::fclose(err);
}

}  // namespace
