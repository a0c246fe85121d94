// The settings file's parser and its update on any text: an update of a
// file that parses changes only what it must, and its result parses to the
// new values.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/win/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first two bytes choose the settings before and after the change.
  const auto settings = [](std::uint8_t b) {
    winlayer::DisplaySettings s;
    if (b % 9 != 0) s.scale = b % 9;
    s.fullscreen = (b & 0x80) != 0;
    return s;
  };
  const winlayer::DisplaySettings before = settings(data[0]), after = settings(data[1]);
  const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
  winlayer::DisplaySettings parsed;
  std::string reason;
  const bool ok = winlayer::ParseSettings(text, parsed, reason);
  if (!ok && reason.empty()) __builtin_trap();
  const std::string updated = winlayer::UpdateSettingsText(text, before, after);
  winlayer::DisplaySettings back;
  if (!winlayer::ParseSettings(updated, back, reason)) __builtin_trap();
  // What changed has the new value; what did not keeps the file's.
  const winlayer::DisplaySettings from = ok ? parsed : winlayer::DisplaySettings{};
  const auto want_scale = before.scale != after.scale || !ok ? after.scale : from.scale;
  const bool want_full =
      before.fullscreen != after.fullscreen || !ok ? after.fullscreen : from.fullscreen;
  if (back.scale != want_scale || back.fullscreen != want_full) __builtin_trap();
  if (ok && !text.empty() && before == after && updated != text) __builtin_trap();
  return 0;
}
