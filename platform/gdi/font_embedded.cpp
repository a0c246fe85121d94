// The browser's face: the one compiled into the program (embedded_font.ttf,
// made at build time from WenQuanYi Zen Hei, face 0, keeping the program's
// characters), for every face name and weight, as fontconfig chooses that
// face for each of them on the desktop.  Bold is then synthesised, as there.
#include <cstddef>

#include "platform/gdi/font_source.h"

extern const unsigned char drovane_gdi_embedded_font[];
extern const std::size_t drovane_gdi_embedded_font_size;

bool FontSourceInit() { return drovane_gdi_embedded_font_size > 0; }

bool FontSourceMatch(const std::string& /*familyUtf8*/, bool /*bold*/, FontSource* out) {
  *out = FontSource{"(embedded WenQuanYi Zen Hei)", 0, drovane_gdi_embedded_font,
                    drovane_gdi_embedded_font_size};
  return true;
}
