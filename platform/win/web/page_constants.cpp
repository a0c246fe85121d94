// page_constants FILE: writes the numbers that the page's script shares with
// the web backend (the order of an event's fields, the event kinds, window
// changes and display keys, the virtual keys) as constants.js, from the
// headers that define them, so that the two sides cannot drift.  Built for
// WebAssembly and run under Node when the page is built.
#include <cstdio>
#include <iterator>

#include "platform/win/backend.h"
#include "platform/win/messages.h"
#include "platform/win/web/page.h"

namespace {

using winlayer::DisplayKey;
using winlayer::backend::Event;

// One row of a table: the property name as the script will see it, and its number. Object writes
// `js` unquoted, so it must be a valid JavaScript property name; a reserved word such as `return`
// is allowed there.
struct Name {
  const char* js;
  int value;
};

// The explicit cast lets one helper take enumerators of different enum types, scoped ones
// included. It is constexpr so that the tables can be compile-time constants.
template <typename E>
constexpr Name N(const char* js, E value) {
  return {js, static_cast<int>(value)};
}

constexpr Name kKinds[] = {
    N("quit", Event::Kind::Quit),
    N("key", Event::Kind::Key),
    N("mouseButton", Event::Kind::MouseButton),
    N("mouseMotion", Event::Kind::MouseMotion),
    N("window", Event::Kind::Window),
    N("padKey", Event::Kind::PadKey),
    N("displayKey", Event::Kind::DisplayKey),
};
// The last enumerator plus one equals the row count while the values run from 0 without gaps: 7
// rows need DisplayKey to be 6. A kind added after DisplayKey must take its place in this check.
static_assert(std::size(kKinds) == static_cast<int>(Event::Kind::DisplayKey) + 1,
              "every event kind has its name");

constexpr Name kChanges[] = {
    N("close", Event::Change::Close),
    N("exposed", Event::Change::Exposed),
    N("sizeChanged", Event::Change::SizeChanged),
    N("minimised", Event::Change::Minimised),
    N("restored", Event::Change::Restored),
    N("shown", Event::Change::Shown),
    N("focusLost", Event::Change::FocusLost),
    N("other", Event::Change::Other),
};
static_assert(std::size(kChanges) == static_cast<int>(Event::Change::Other) + 1,
              "every window change has its name");

constexpr Name kDisplayKeys[] = {
    N("scaleUp", DisplayKey::ScaleUp),
    N("scaleDown", DisplayKey::ScaleDown),
    N("scaleReset", DisplayKey::ScaleReset),
    N("fullscreen", DisplayKey::ToggleFullscreen),
};
// No + 1 here, since None takes a value but has no row: 4 rows, and ToggleFullscreen must be 4.
static_assert(std::size(kDisplayKeys) == static_cast<int>(DisplayKey::ToggleFullscreen),
              "every display key but None has its name");

// Virtual keys are sparse numbers, so no count can be checked against them; a key that the script
// needs has to be added by hand.
constexpr Name kKeys[] = {
    {"return", VK_RETURN},   {"escape", VK_ESCAPE}, {"space", VK_SPACE}, {"left", VK_LEFT},
    {"up", VK_UP},           {"right", VK_RIGHT},   {"down", VK_DOWN},   {"shift", VK_SHIFT},
    {"control", VK_CONTROL}, {"alt", VK_MENU},      {"f4", VK_F4},
};

// The fields by their Event member names, in page::Field's order.
constexpr Name kFields[] = {
    {"kind", winlayer::page::kKind},     {"window", winlayer::page::kWindow},
    {"vk", winlayer::page::kVk},         {"down", winlayer::page::kDown},
    {"alt", winlayer::page::kAlt},       {"repeat", winlayer::page::kRepeat},
    {"right", winlayer::page::kRight},   {"closesOnly", winlayer::page::kClosesOnly},
    {"x", winlayer::page::kX},           {"y", winlayer::page::kY},
    {"change", winlayer::page::kChange}, {"displayKey", winlayer::page::kDisplayKey},
};
static_assert(std::size(kFields) == winlayer::page::kFieldCount, "every field has its name");

// N is the array's length, deduced from the argument; inside this function it hides the helper N.
template <std::size_t N>
void Object(std::FILE* out, const char* name, const Name (&names)[N]) {
  // Object.freeze is shallow, so each inner object is frozen as well as the outer one. For the
  // keys the line begins `VK: Object.freeze({ return: 13, escape: 27`.
  std::fprintf(out, "  %s: Object.freeze({", name);
  for (std::size_t i = 0; i < N; ++i)
    std::fprintf(out, "%s%s: %d", i ? ", " : " ", names[i].js, names[i].value);
  std::fprintf(out, " }),\n");
}

}  // namespace

int main(int argc, char** argv) {
  // Checked before the file is opened, as mode "w" empties an existing one.
  if (argc != 2) {
    std::fprintf(stderr, "usage: page_constants FILE\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out,
               "// What the page's script shares with the web backend, written from its C++\n"
               "// headers by platform/win/web/page_constants.cpp when the page is built.\n"
               "'use strict';\n"
               "const DROVANE_PAGE = Object.freeze({\n");
  Object(out, "KIND", kKinds);
  Object(out, "CHANGE", kChanges);
  Object(out, "DISPLAY", kDisplayKeys);
  Object(out, "VK", kKeys);
  // The fields as names, in their order.
  std::fprintf(out, "  FIELDS: Object.freeze([");
  // Searching by value puts each name at its field's index whatever the order of the rows: i = 2
  // matches kVk and writes `, 'vk'`. Each value therefore needs exactly one row.
  for (std::size_t i = 0; i < std::size(kFields); ++i) {
    for (const Name& f : kFields)
      if (f.value == static_cast<int>(i)) std::fprintf(out, "%s'%s'", i ? ", " : "", f.js);
  }
  std::fprintf(out, "]),\n});\n");
  // Closing flushes what is still buffered, so a write that fails at this point also gives exit
  // status 1.
  return std::fclose(out) == 0 ? 0 : 1;
}
