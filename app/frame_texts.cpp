// The characters of the frame's texts.
#include <algorithm>

#include "app/texts.h"
#include "game/game.h"
#include "game/rank.h"
#include "platform/gdi/cstring.h"
#include "render/renderer.h"

// Appends the characters set does not hold yet, in order of first appearance; a null text adds
// nothing, so optional texts can be passed unchecked.
void AddTextCharacters(std::u32string& set, const char* gbk) {
  if (gbk == nullptr) return;
  for (char32_t c : GbkToUtf32(gbk)) {
    if (c < 0x20 || c == 0x7F) continue;
    if (set.find(c) == std::u32string::npos) set += c;
  }
}

std::u32string DrovaneFrameCharacters() {
  std::u32string set;
  for (const char* text : FRAME_TEXTS) AddTextCharacters(set, text);
  AddTextCharacters(set, "0123456789.-");  // what the value lines' numbers add
  for (const char* text : STATUS_TEXTS) AddTextCharacters(set, text);
  for (const char* text : RANK_NAMES) AddTextCharacters(set, text);
  // Each append went to the end, so the order by code point is made only here, once all the texts
  // are in.
  std::sort(set.begin(), set.end());
  return set;
}
