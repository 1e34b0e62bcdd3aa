#pragma once

#include <span>

#include "shell/embedded_page.h"

namespace tomeliq {

// Every file of the built page, in ascending order of path; generated at build time.
[[nodiscard]] std::span<const EmbeddedFile> embeddedPageFiles();

}  // namespace tomeliq
