// The program's font check and its advice.
#include "app/fonts.h"

#include <cstdio>

#include "platform/gdi/gdi.h"
#include "platform/quote/shown.h"

namespace {

std::string g_name = "drovane";
void (*g_show)(const std::string&) = nullptr;

// The finding in the program's voice on standard error and, where the
// program shows notices, in a few plain words (the title's font may lack
// Chinese characters too).
void ReportFonts(const FontFinding& finding) {
  if (finding.noFont) {
    std::fprintf(stderr,
                 "%s: no font found for the program's texts; text will not be drawn "
                 "(install fonts-wqy-zenhei)\n",
                 g_name.c_str());
  } else {
    std::fprintf(stderr,
                 "%s: the font %s lacks %d characters of the program's texts (first U+%04X), "
                 "which show as squares; install fonts-wqy-zenhei\n",
                 g_name.c_str(), quote::Escaped(finding.path).c_str(), finding.missing,
                 static_cast<unsigned>(finding.first));
  }
  std::fflush(stderr);
  if (g_show)
    g_show(finding.noFont ? "no font for its texts: install fonts-wqy-zenhei"
                          : "no font for its Chinese texts: install fonts-wqy-zenhei");
}

}  // namespace

void DrovaneInstallFontCheck(const std::u32string& characters, const std::string& programName,
                             void (*show)(const std::string& notice)) {
  if (!programName.empty()) g_name = programName;
  g_show = show;
  AfxSetFontCheck(characters.c_str(), ReportFonts);
}
