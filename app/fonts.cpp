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

void DrovaneInstallFontCheck() { AfxSetFontCheck(kProgramTexts, ReportFonts); }
