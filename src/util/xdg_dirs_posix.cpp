/*
 * Finds per-user base folders from the environment, treating an unset variable and an empty one
 * alike.
 */
#include "util/xdg_dirs.h"

#include <cstdlib>

#include "util/paths.h"

namespace tomeliq {

namespace {

std::string_view environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string_view() : std::string_view(value);
}

}  // namespace

std::string_view homeDir() { return environment("HOME"); }

Result<std::string> xdgBaseDir(const char* variable, std::string_view underHome) {
  const std::string_view xdg = environment(variable);
  // A relative value counts as not set and falls through to $HOME, so the result never depends on
  // it.
  if (xdg.starts_with('/')) return std::string(xdg);
  const std::string_view home = homeDir();
  if (home.empty()) return fail("neither $" + std::string(variable) + " nor $HOME is set");
  return joinPath(home, underHome);
}

}  // namespace tomeliq
