#pragma once

#include <string>

namespace tomeliq {

// The family the system draws Japanese text with (fontconfig's best match for `:lang=ja`
// on Linux), asked once and kept; empty where the page's own font lists stand (Windows, or
// no font that covers Japanese). It goes first in the page's font lists, so that text finds
// its glyphs in the first font tried instead of falling through the list for each one.
[[nodiscard]] const std::string& japaneseFontFamily();

}  // namespace tomeliq
