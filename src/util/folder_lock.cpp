/*
 * Moves a lock between objects, leaving the source empty so that the handle is closed once.
 */
#include "util/folder_lock.h"

#include <utility>

namespace tomeliq {

FolderLock::FolderLock(FolderLock&& other) noexcept : handle_(std::exchange(other.handle_, kNone)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    // Overwriting handle_ unreleased would leak the old lock.
    release();
    handle_ = std::exchange(other.handle_, kNone);
  }
  return *this;
}

FolderLock::~FolderLock() { release(); }

}  // namespace tomeliq
