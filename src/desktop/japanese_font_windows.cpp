#include "desktop/japanese_font.h"

namespace tomeliq {

// Windows has the fonts the page's lists name first.
const std::string& japaneseFontFamily() {
  static const std::string none;
  return none;
}

}  // namespace tomeliq
