#include <fontconfig/fontconfig.h>

#include <memory>

#include "desktop/font_family_name.h"
#include "desktop/font_source.h"

namespace tomeliq {

const PreferredFonts kSystemPreferredFonts = PreferredFonts::WhenInstalled;

namespace {

struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct ObjectSetDeleter {
  void operator()(FcObjectSet* s) const { FcObjectSetDestroy(s); }
};
struct FontSetDeleter {
  void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
struct StrListDeleter {
  void operator()(FcStrList* l) const { FcStrListDone(l); }
};

// The user's languages as fontconfig reads them from FC_LANG, LC_ALL, LC_CTYPE and LANG.
std::vector<std::string> userLanguages() {
  std::vector<std::string> langs;
  // The set is fontconfig's own cached one: listed, never destroyed here.
  FcStrSet* set = FcGetDefaultLangs();
  if (set == nullptr) return langs;
  std::unique_ptr<FcStrList, StrListDeleter> list(FcStrListCreate(set));
  if (!list) return langs;
  while (FcChar8* lang = FcStrListNext(list.get())) langs.emplace_back(reinterpret_cast<const char*>(lang));
  return langs;
}

}  // namespace

std::vector<std::string> systemFontNames() {
  std::vector<std::string> names;
  // Picks up fonts installed since the last call; the list is never cached.
  if (!FcInit()) return names;
  FcInitBringUptoDate();

  std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
  std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, nullptr));
  if (!pattern || !objects) return names;
  std::unique_ptr<FcFontSet, FontSetDeleter> fonts(FcFontList(nullptr, pattern.get(), objects.get()));
  if (!fonts) return names;

  const std::vector<std::string> langs = userLanguages();
  for (int i = 0; i < fonts->nfont; ++i) {
    // A font carries its family name in several languages (IPAGothic beside IPAゴシック):
    // it is listed under one of them.
    std::vector<LocalizedFamily> families;
    FcChar8* family = nullptr;
    for (int id = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, id, &family) == FcResultMatch; ++id) {
      FcChar8* lang = nullptr;
      const bool hasLang = FcPatternGetString(fonts->fonts[i], FC_FAMILYLANG, id, &lang) == FcResultMatch;
      families.push_back({reinterpret_cast<const char*>(family), hasLang ? reinterpret_cast<const char*>(lang) : ""});
    }
    std::string name = familyNameFor(families, langs);
    if (!name.empty()) names.push_back(std::move(name));
  }
  return names;
}

}  // namespace tomeliq
