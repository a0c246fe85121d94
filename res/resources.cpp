// The program's resource set: the embedded sprite sheets and icon, the string
// table and the version data.  Its texts are code page 936, spelled as escaped
// bytes with the text in a comment.
#include "platform/gdi/resources.h"

#include "res/embedded.h"
#include "res/resource.h"
#include "res/version.h"

// Byte arrays generated from the files beside this one (embed.cmake).
extern const unsigned char drovane_res_ship_bmp[];
extern const std::size_t drovane_res_ship_bmp_size;
extern const unsigned char drovane_res_explosion_bmp[];
extern const std::size_t drovane_res_explosion_bmp_size;
extern const unsigned char drovane_res_icon_ico[];
extern const std::size_t drovane_res_icon_ico_size;

namespace {

const RESOURCE_BLOB kBlobs[] = {
    {RT_BITMAP, IDB_SHIP, drovane_res_ship_bmp, drovane_res_ship_bmp_size},
    {RT_BITMAP, IDB_EXPLOSION, drovane_res_explosion_bmp, drovane_res_explosion_bmp_size},
    {RT_GROUP_ICON, IDR_MAINFRAME, drovane_res_icon_ico, drovane_res_icon_ico_size},
};

const RESOURCE_STRING kStrings[] = {
    {IDS_ABOUTBOX, "\xB9\xD8\xD3\xDA Drovane(&A)..." /* 关于 Drovane(&A)... */},
};

#define DROVANE_TEXT(x) DROVANE_TEXT_(x)
#define DROVANE_TEXT_(x) #x
#define DROVANE_VERSION_WORDS \
  { DROVANE_VERSION_MAJOR, DROVANE_VERSION_MINOR, DROVANE_VERSION_PATCH, DROVANE_VERSION_BUILD }
#define DROVANE_VERSION_COMMAS                                \
  DROVANE_TEXT(DROVANE_VERSION_MAJOR)                         \
  ", " DROVANE_TEXT(DROVANE_VERSION_MINOR) ", " DROVANE_TEXT( \
      DROVANE_VERSION_PATCH) ", " DROVANE_TEXT(DROVANE_VERSION_BUILD)

const VERSION_RES kVersion = {
    DROVANE_VERSION_WORDS,
    DROVANE_VERSION_WORDS,
    DROVANE_VERSION_COMMAS,
    DROVANE_VERSION_COMMAS,
    "Drovane",
    "Drovane",
    "Drovane \xB6\xE3\xB1\xDC\xB5\xBC\xB5\xAF\xD3\xCE\xCF\xB7" /* Drovane 躲避导弹游戏 */,
    "Drovane \xBF\xAA\xB7\xA2\xD7\xE9" /* Drovane 开发组 */,
    "\xB0\xE6\xC8\xA8\xCB\xF9\xD3\xD0 (C) Drovane "
    "\xBF\xAA\xB7\xA2\xD7\xE9" /* 版权所有 (C) Drovane 开发组 */,
    "drovane",
};

const RESOURCE_SET kResources = {
    kBlobs,
    static_cast<int>(sizeof kBlobs / sizeof kBlobs[0]),
    kStrings,
    static_cast<int>(sizeof kStrings / sizeof kStrings[0]),
};

}  // namespace

void DrovaneInstallResources() { AfxSetResourceSet(&kResources); }

const RESOURCE_SET& DrovaneResourceSet() { return kResources; }

const VERSION_RES& DrovaneVersionResource() { return kVersion; }

std::string DrovaneVersionLine() {
  const VERSION_RES& v = kVersion;
  std::string line = v.productName;
  for (int i = 0; i < 4; ++i) {
    line += i == 0 ? ' ' : '.';
    line += std::to_string(v.productVersion[i]);
  }
  return line;
}
