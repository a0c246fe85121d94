// The characters of the whole program's texts.
#include <algorithm>

#include "app/texts.h"
#include "platform/win/dialog_template.h"
#include "platform/win/menu.h"
#include "res/dialogs.h"
#include "res/embedded.h"

std::u32string DrovaneProgramCharacters() {
  std::u32string set = DrovaneFrameCharacters();
  const RESOURCE_SET& resources = DrovaneResourceSet();
  for (int i = 0; i < resources.stringCount; ++i) AddTextCharacters(set, resources.strings[i].text);
  for (const DLGTEMPLATE_RES& dialog : DrovaneDialogTemplates()) {
    AddTextCharacters(set, dialog.caption);
    for (int i = 0; i < dialog.itemCount; ++i) AddTextCharacters(set, dialog.items[i].text);
  }
  for (const SystemMenuItem& item : SYSTEM_MENU_ITEMS) AddTextCharacters(set, item.text);
  std::sort(set.begin(), set.end());
  return set;
}

std::string DrovaneProgramCharactersUtf8() {
  std::string out;
  for (char32_t c : DrovaneProgramCharacters()) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}
