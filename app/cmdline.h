// A small command-line parser driven by a table of options.  Each program
// keeps one table: a row names the option (short and long), says whether it
// takes a value, gives its line of help, and stores it into the program's
// options struct.  Adding an option is adding a row.
//
// Accepted forms: -x, -xVALUE, -x VALUE, clusters of switches (-hV), --long,
// --long=VALUE, --long VALUE; "--" ends the options, and "-" alone is an
// operand.  Long names must be given whole (no abbreviations).  The whole
// line is checked before anything is acted on, so a mistake anywhere on it
// is reported even when --help comes first.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cmdline {

template <class Options>
struct Option {
  char shortName;         // '\0' when the option has no short form
  const char* longName;   // without the leading "--"
  const char* valueName;  // nullptr for a switch, else the value's name in the help ("N")
  const char* help;       // one line for --help
  // Stores the option; value is empty for a switch.  Returns what is wrong
  // with the value ("must be a whole number from 1 to 8"), or "" when it is
  // good.
  std::string (*apply)(Options& options, std::string_view value);
};

// Ready-made apply functions for the common rows.
// A switch: sets the bool member Field.
template <class Options, bool Options::*Field>
std::string Switch(Options& options, std::string_view) {
  options.*Field = true;
  return "";
}

// A file name: stores it in the string member Field; an empty one is refused.
template <class Options, std::string Options::*Field>
std::string FileName(Options& options, std::string_view value) {
  if (value.empty()) return "the file name is empty";
  options.*Field = value;
  return "";
}

struct Parsed {
  bool ok = true;
  std::string error;                  // when !ok: "unknown option '--x'", ...
  std::vector<std::string> operands;  // the arguments that are not options
};

namespace detail {

template <class Options>
std::string Name(const Option<Options>& o, bool asLong) {
  return asLong ? "--" + std::string(o.longName) : std::string("-") + o.shortName;
}

template <class Options>
bool Apply(const Option<Options>& o, bool asLong, std::string_view value, Options& options,
           Parsed& out) {
  std::string problem = o.apply(options, value);
  if (problem.empty()) return true;
  out.ok = false;
  out.error =
      "bad value '" + std::string(value) + "' for option '" + Name(o, asLong) + "': " + problem;
  return false;
}

inline Parsed Fail(std::string error) {
  Parsed p;
  p.ok = false;
  p.error = std::move(error);
  return p;
}

}  // namespace detail

// Parses argv[1..argc-1] into options.  Rows are applied in the order the
// options appear, so a later value overrides an earlier one.
template <class Options, std::size_t N>
Parsed Parse(std::span<const Option<Options>, N> table, int argc, const char* const* argv,
             Options& options) {
  Parsed out;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      out.operands.emplace_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg.starts_with("--")) {
      const std::string_view body = arg.substr(2);
      const std::size_t eq = body.find('=');
      const std::string_view name = body.substr(0, eq);
      const Option<Options>* row = nullptr;
      for (const auto& o : table)
        if (name == o.longName) row = &o;
      if (row == nullptr) return detail::Fail("unknown option '--" + std::string(name) + "'");
      std::string_view value;
      if (row->valueName == nullptr) {
        if (eq != std::string_view::npos)
          return detail::Fail("option '--" + std::string(name) + "' takes no value");
      } else if (eq != std::string_view::npos) {
        value = body.substr(eq + 1);
      } else if (i + 1 < argc) {
        value = argv[++i];
      } else {
        return detail::Fail("option '--" + std::string(name) + "' needs a value (" +
                            row->valueName + ")");
      }
      if (!detail::Apply(*row, true, value, options, out)) return out;
    } else {
      // One or more short options: switches may be grouped, and the first
      // one that takes a value takes the rest of the word, or the next word.
      for (std::size_t k = 1; k < arg.size(); ++k) {
        const Option<Options>* row = nullptr;
        for (const auto& o : table)
          if (o.shortName != '\0' && o.shortName == arg[k]) row = &o;
        if (row == nullptr) return detail::Fail("unknown option '-" + std::string(1, arg[k]) + "'");
        std::string_view value;
        if (row->valueName != nullptr) {
          if (k + 1 < arg.size()) {
            value = arg.substr(k + 1);
          } else if (i + 1 < argc) {
            value = argv[++i];
          } else {
            return detail::Fail(std::string("option '-") + arg[k] + "' needs a value (" +
                                row->valueName + ")");
          }
          k = arg.size();
        }
        if (!detail::Apply(*row, false, value, options, out)) return out;
      }
    }
  }
  return out;
}

// The options' part of --help: one line each, the descriptions aligned.
//   -h, --help            print this help and exit
//       --scale N         ...
template <class Options, std::size_t N>
std::string Help(std::span<const Option<Options>, N> table) {
  std::vector<std::string> left;
  std::size_t width = 0;
  for (const auto& o : table) {
    std::string l = o.shortName != '\0' ? std::string("  -") + o.shortName + ", " : "      ";
    l += "--";
    l += o.longName;
    if (o.valueName != nullptr) {
      l += ' ';
      l += o.valueName;
    }
    width = std::max(width, l.size());
    left.push_back(std::move(l));
  }
  std::string text;
  for (std::size_t r = 0; r < left.size(); ++r) {
    text += left[r];
    text.append(width + 2 - left[r].size(), ' ');
    text += table[r].help;
    text += '\n';
  }
  return text;
}

}  // namespace cmdline
