// The program's font check and its advice.
#include "app/fonts.h"

#include <cstdio>

#include "platform/gdi/gdi.h"

namespace {

void ReportFonts(const FontFinding& finding) {
  if (finding.noFont) {
    std::fprintf(stderr,
                 "gdi: no font found for the program's texts; text will not be drawn "
                 "(install fonts-wqy-zenhei)\n");
  } else {
    std::fprintf(stderr,
                 "gdi: the font %s lacks %d characters of the program's texts (first U+%04X); "
                 "install fonts-wqy-zenhei\n",
                 finding.path, finding.missing, static_cast<unsigned>(finding.first));
  }
}

}  // namespace

void DrovaneInstallFontCheck(const std::u32string& characters) {
  AfxSetFontCheck(characters.c_str(), ReportFonts);
}
