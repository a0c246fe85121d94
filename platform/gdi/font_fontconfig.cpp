// The desktop's faces: fontconfig's best match for the face name among the
// installed fonts.
#include <fontconfig/fontconfig.h>

#include "platform/gdi/font_source.h"

#if defined(__SANITIZE_ADDRESS__)
// fontconfig's configuration parser loses a few hundred bytes once per
// process inside FcInit; that is not ours to fix, so leak checking skips it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

bool FontSourceInit() { return FcInit() == FcTrue; }

bool FontSourceMatch(const std::string& familyUtf8, bool bold, FontSource* out) {
  // The name together with the language: the bare name alone may resolve to
  // a Latin face with no Chinese glyphs.
  FcPattern* pattern = FcPatternCreate();
  if (!familyUtf8.empty())
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(familyUtf8.c_str()));
  FcLangSet* langs = FcLangSetCreate();
  FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("zh-cn"));
  FcPatternAddLangSet(pattern, FC_LANG, langs);
  FcLangSetDestroy(langs);
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  bool found = false;
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
    FcChar8* path = nullptr;
    int index = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      *out = FontSource{reinterpret_cast<const char*>(path), index, nullptr, 0};
      found = true;
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return found;
}
