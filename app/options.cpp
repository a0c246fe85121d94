// drovane's table of options, --help's text, and what main() does with a
// parsed command line.
#include "app/options.h"

#include <charconv>
#include <cstdio>

#include "platform/quote/program_name.h"
#include "platform/quote/shown.h"
#include "platform/scale/scale_number.h"
#include "res/embedded.h"

namespace {

using Row = cmdline::Option<DrovaneOptions>;

// --scale: the rule every scale's text follows.
std::string ScaleValue(int& field, std::string_view value) {
  // The text returned on refusal ends the parser's message, as in "bad value 'x' for option
  // '--scale': a whole number from 1 to 8". The field is written only once the value has passed.
  const auto k = scale_number::Parse(value);
  if (!k) return "a whole number from 1 to 8";
  field = *k;
  return "";
}

// --game: a game's number in its session, 1 and up.
std::string GameValue(int& field, std::string_view value) {
  int k = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), k);
  // from_chars stops at the first character it cannot use, so end must reach the end of the text:
  // "12x" is refused. An empty text or a number too large for an int sets ec, and "0" or "-3"
  // fails k < 1.
  if (ec != std::errc() || end != value.data() + value.size() || k < 1)
    return "a whole number, 1 or more";
  field = k;
  return "";
}

// The rows' order is their order in --help. A row only stores its own value; which options go
// together is checked after the whole line is parsed, since they may come in any order. Only help
// and version have short forms, so "-hV" sets both.
const Row kOptions[] = {
    {'\0', "scale", "N", "show the game N times as large (1 to 8; default: the desktop's scale)",
     [](DrovaneOptions& o, std::string_view v) { return ScaleValue(o.scale, v); }},
    {'\0', "fullscreen", nullptr, "start in fullscreen (F11 or Alt+Enter toggles it)",
     cmdline::Switch<DrovaneOptions, &DrovaneOptions::fullscreen>},
    {'\0', "record", "FILE", "play as usual, and record the session in FILE",
     cmdline::FileName<DrovaneOptions, &DrovaneOptions::record>},
    {'\0', "replay", "FILE", "replay the session recorded in FILE (Space pauses, Esc quits)",
     cmdline::FileName<DrovaneOptions, &DrovaneOptions::replay>},
    {'\0', "game", "K", "with --replay: game K of the session alone, at its pace",
     [](DrovaneOptions& o, std::string_view v) { return GameValue(o.game, v); }},
    {'\0', "records", nullptr, "print the best games kept and the last sessions, and exit",
     cmdline::Switch<DrovaneOptions, &DrovaneOptions::records>},
    {'\0', "json", nullptr, "with --records: print them as one JSON object",
     cmdline::Switch<DrovaneOptions, &DrovaneOptions::json>},
    {'\0', "open", nullptr, "with --records: also open them with xdg-open",
     cmdline::Switch<DrovaneOptions, &DrovaneOptions::open>},
    {'\0', "watch", "N", "watch game N of the records again (best: the best one)",
     [](DrovaneOptions& o, std::string_view v) -> std::string {
       // n is there only to check the number; the text itself is stored, so "best" and "3" share
       // one field and an empty one means --watch was not given.
       int n = 0;
       if (v != "best" && !GameValue(n, v).empty()) return "a number from the records, or best";
       o.watch = v;
       return "";
     }},
    {'\0', "no-keep", nullptr, "keep nothing of this session in the records",
     cmdline::Switch<DrovaneOptions, &DrovaneOptions::noKeep>},
    {'h', "help", nullptr, "print this help and exit",
     cmdline::Switch<DrovaneOptions, &DrovaneOptions::help>},
    {'V', "version", nullptr, "print the version and exit",
     cmdline::Switch<DrovaneOptions, &DrovaneOptions::version>},
};

// The name messages go under: the program's file name, as the no-display
// message uses it.
std::string ProgramName(int argc, const char* const* argv) {
  return quote::ProgramName(argc, argv, "drovane");
}

}  // namespace

// The span points into a static array, so it stays valid after the return.
std::span<const Row> DrovaneOptionTable() { return kOptions; }

// The option lines come from the table and follow it by themselves; the keys and the settings are
// fixed text that has to be changed by hand.
std::string DrovaneHelp(const std::string& name) {
  std::string text = "Usage: " + name + " [OPTION]...\n";
  text +=
      "A pilot grade examination: fly a small ship with the arrow keys and dodge\n"
      "the sixty missiles launched at it; the results screen awards one of 25 ranks.\n"
      "\n"
      "Options:\n";
  text += cmdline::Help(DrovaneOptionTable());
  text +=
      "\n"
      "Keys:\n"
      "  Enter               start the examination; pause and resume; back to the title\n"
      "  arrow keys          thrust (the ship drifts and slows down slowly)\n"
      "  Esc                 quit (so do the window's close button and Alt+F4)\n"
      "  Space               pause and resume a replay (--replay)\n"
      "  Ctrl+= Ctrl+- Ctrl+0\n"
      "                      a larger, a smaller, the desktop's scale\n"
      "  F11, Alt+Enter      fullscreen and back\n"
      "  Alt+Space, a right click\n"
      "                      the system menu: Move, Close and About\n"
      "\n"
      "Settings are kept in $XDG_CONFIG_HOME/drovane/drovane.conf\n"
      "(by default ~/.config/drovane/drovane.conf); options override them.\n"
      "Every session played is kept for --records and --watch, 200 sessions and\n"
      "20 MB at most, in $XDG_DATA_HOME/drovane/runs (by default\n"
      "~/.local/share/drovane/runs); --no-keep, or keep=0 in drovane.conf, keeps\n"
      "nothing.\n"
      "The game needs a graphical display; without one it says so and exits 1.\n"
      "The manual: man drovane.\n";
  return text;
}

// Parses the line, then checks the combinations, then acts on help or version. run becomes true
// only when none of these ended the program; otherwise exitCode is 0 for help or version, 1 when
// their output could not be written, and 2 for a mistake on the line.
DrovaneStart ParseDrovaneCommandLine(int argc, const char* const* argv, std::FILE* out,
                                     std::FILE* err) {
  DrovaneStart start;
  const std::string name = ProgramName(argc, argv);
  start.name = name;
  // Options are stored as they are met, so after an error start.options may be partly filled; run
  // stays false then.
  cmdline::Parsed parsed = cmdline::Parse(DrovaneOptionTable(), argc, argv, start.options);
  // Each check from here on first asks for parsed.ok, so the first complaint found is the one
  // reported and later ones cannot overwrite it.
  if (parsed.ok && !parsed.operands.empty()) {
    parsed.ok = false;
    parsed.error = "unexpected argument '" + parsed.operands.front() + "'";
  }
  if (parsed.ok && !start.options.record.empty() && !start.options.replay.empty()) {
    parsed.ok = false;
    parsed.error = "options '--record' and '--replay' do not go together";
  }
  const DrovaneOptions& o = start.options;
  // GameValue refuses anything below 1, so a game above 0 means the option was given. "--watch 3
  // --game 2" is refused here as well, because --watch fills in the replay only later, in
  // ResolveWatch.
  if (parsed.ok && o.game > 0 && o.replay.empty()) {
    parsed.ok = false;
    parsed.error = "option '--game' goes with '--replay'";
  }
  if (parsed.ok && (o.json || o.open) && !o.records) {
    parsed.ok = false;
    // When both are given without --records, the message names --json.
    parsed.error =
        std::string("option '--") + (o.json ? "json" : "open") + "' goes with '--records'";
  }
  // --watch ends up as a replay itself, so a second file to replay, or one to record, would
  // conflict with it.
  if (parsed.ok && !o.watch.empty() && (!o.replay.empty() || !o.record.empty())) {
    parsed.ok = false;
    parsed.error = "option '--watch' goes with neither '--replay' nor '--record'";
  }
  if (parsed.ok && o.records &&
      (!o.watch.empty() || !o.replay.empty() || !o.record.empty() || o.fullscreen || o.scale > 0)) {
    parsed.ok = false;
    parsed.error = "option '--records' only prints: it goes with '--json' or '--open' alone";
  }
  // Mistakes come before help: "--help --game 2" prints the error and exits 2. With both --help
  // and --version, help wins.
  if (!parsed.ok) {
    // The words in the message are the command line's own: a control byte
    // among them is shown as an escape, never sent to the terminal.
    std::fprintf(err, "%s: %s\nTry '%s --help'.\n", name.c_str(),
                 quote::Escaped(parsed.error).c_str(), name.c_str());
    start.exitCode = 2;
  } else if (start.options.help) {
    std::fputs(DrovaneHelp(name).c_str(), out);
  } else if (start.options.version) {
    std::fprintf(out, "%s\n", DrovaneVersionLine().c_str());
  } else {
    start.run = true;
  }
  // Reached with exit code 0 only after help or version was printed. The text may still sit in the
  // buffer, so a failed write to a full disk or a closed pipe may show only at this flush.
  if (!start.run && start.exitCode == 0 && std::fflush(out) != 0) {
    std::fprintf(err, "%s: cannot write to standard output\n", name.c_str());
    start.exitCode = 1;
  }
  return start;
}
