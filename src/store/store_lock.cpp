#include "store/store_lock.h"

namespace tomeliq {

std::unique_lock<std::recursive_mutex> lockStore() {
  static std::recursive_mutex mutex;
  return std::unique_lock(mutex);
}

}  // namespace tomeliq
