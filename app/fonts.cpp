// The program's font check and its advice.
#include "app/fonts.h"

#include <cstdio>

#include "platform/gdi/gdi.h"

namespace {

// Every character of the program's own texts (its screens, status texts,
// rank names, dialogs and menu item).
constexpr char32_t kProgramTexts[] =
    U"按Enter键开始飞行员等级考试您的级别是生存时间活动时间导弹数量绝妙躲避次秒枚"
    U"0123456789.- 绝妙！制导弹放下高速弹放下"
    U"三等兵二等兵一等兵下士中士上士三级军士长二级军士长一级军士长五级准尉四级准尉"
    U"三级准尉二级准尉一级准尉少尉中尉上尉少校中校上校准将少将中将上将五星上将"
    U"关于 Drovane(&A)...Drovane 1.0 版确定";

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
                 g_name.c_str(), finding.path, finding.missing,
                 static_cast<unsigned>(finding.first));
  }
  std::fflush(stderr);
  if (g_show)
    g_show(finding.noFont ? "no font for its texts: install fonts-wqy-zenhei"
                          : "no font for its Chinese texts: install fonts-wqy-zenhei");
}

}  // namespace

void DrovaneInstallFontCheck(const std::string& programName,
                             void (*show)(const std::string& notice)) {
  if (!programName.empty()) g_name = programName;
  g_show = show;
  AfxSetFontCheck(kProgramTexts, ReportFonts);
}
