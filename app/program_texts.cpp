// The characters of the whole program's texts.
#include <algorithm>

#include "app/texts.h"
#include "platform/gdi/cstring.h"
#include "platform/win/dialog_template.h"
#include "platform/win/menu.h"
#include "res/dialogs.h"
#include "res/embedded.h"

// Gathers the frame's characters, the string resources, the dialogs' captions and items, and the
// system menu; a text kept anywhere else has to be added here to be covered.
std::u32string DrovaneProgramCharacters() {
  std::u32string set = DrovaneFrameCharacters();
  const RESOURCE_SET& resources = DrovaneResourceSet();
  for (int i = 0; i < resources.stringCount; ++i) AddTextCharacters(set, resources.strings[i].text);
  for (const DLGTEMPLATE_RES& dialog : DrovaneDialogTemplates()) {
    AddTextCharacters(set, dialog.caption);
    for (int i = 0; i < dialog.itemCount; ++i) AddTextCharacters(set, dialog.items[i].text);
  }
  for (const SystemMenuItem& item : SYSTEM_MENU_ITEMS) AddTextCharacters(set, item.text);
  // The frame's set arrives sorted, but the characters added since then stand at its end, so the
  // whole is sorted again.
  std::sort(set.begin(), set.end());
  return set;
}

std::string DrovaneProgramCharactersUtf8() { return Utf32ToUtf8(DrovaneProgramCharacters()); }
