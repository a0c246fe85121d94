// The desktop's faces: fontconfig's best match for the face name among the
// installed fonts.
#include <fontconfig/fontconfig.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/gdi/font_source.h"

#if defined(__SANITIZE_ADDRESS__)
// fontconfig's configuration parser loses a few hundred bytes once per
// process inside FcInit; that is not ours to fix, so leak checking skips it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

bool FontSourceInit() { return true; }

// Each match loads a configuration of its own and lets it go afterwards: a
// program matches three names in its life (font.cpp keeps the results), and
// the configuration, the rules parsed from its files and the mapped caches
// of every font folder would otherwise stay resident for good, about 0.4 MiB.
// Loading it takes a few milliseconds.  The process's current configuration,
// which a library drawing window decorations may be using, is not touched.
bool FontSourceMatch(const std::string& familyUtf8, bool bold, FontSource* out) {
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (config == nullptr) return false;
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
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  bool found = false;
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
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
  FcConfigDestroy(config);
#if defined(__GLIBC__)
  // What the configuration held lies below later allocations: give its pages
  // back rather than keep them for the next one.
  malloc_trim(0);
#endif
  return found;
}
