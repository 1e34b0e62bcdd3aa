/*
 * Asks fontconfig for its best font for Japanese and gives that font's family only if it declares
 * full Japanese coverage; a step that fails gives an empty name.
 */
#include <fontconfig/fontconfig.h>

#include "desktop/japanese_font.h"

namespace tomeliq {

namespace {

std::string matchJapaneseFamily() {
  if (!FcInit()) return {};
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(":lang=ja"));
  if (pattern == nullptr) return {};
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr) return {};
  std::string family;
  // The best match is only a guess when nothing covers Japanese: then none is named.
  FcLangSet* langs = nullptr;
  FcChar8* name = nullptr;
  if (FcPatternGetLangSet(match, FC_LANG, 0, &langs) == FcResultMatch &&
      FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual &&
      FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch) {
    // The string belongs to `match`, so it is copied before the pattern is destroyed.
    family = reinterpret_cast<const char*>(name);
  }
  FcPatternDestroy(match);
  return family;
}

}  // namespace

const std::string& japaneseFontFamily() {
  // The first call does the matching; later calls get the same answer, an empty one included.
  static const std::string family = matchJapaneseFamily();
  return family;
}

}  // namespace tomeliq
