#include <fontconfig/fontconfig.h>

#include <memory>

#include "desktop/font_source.h"

namespace tomeliq {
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

}  // namespace

std::vector<std::string> systemFontNames() {
  std::vector<std::string> names;
  // Picks up fonts installed since the last call; the list is never cached.
  if (!FcInit()) return names;
  FcInitBringUptoDate();

  std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
  std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(FcObjectSetBuild(FC_FAMILY, nullptr));
  if (!pattern || !objects) return names;
  std::unique_ptr<FcFontSet, FontSetDeleter> fonts(FcFontList(nullptr, pattern.get(), objects.get()));
  if (!fonts) return names;

  for (int i = 0; i < fonts->nfont; ++i) {
    // A font may carry several family names (a localised one beside the English one).
    FcChar8* family = nullptr;
    for (int id = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, id, &family) == FcResultMatch; ++id) {
      names.emplace_back(reinterpret_cast<const char*>(family));
    }
  }
  return names;
}

}  // namespace tomeliq
