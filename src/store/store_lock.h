#pragma once

#include <mutex>

namespace tomeliq {

// The one lock of the whole process over the store's lookups and writes. It is shared by every
// ReportStore, because a new store replaces the old one when the settings change while calls
// on the old one may still run. Recursive: a save holds it while it opens or creates.
[[nodiscard]] std::unique_lock<std::recursive_mutex> lockStore();

}  // namespace tomeliq
