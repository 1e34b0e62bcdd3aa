#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "util/error.h"

namespace tomeliq {

class App;

// Runs one bound method for a shell: `method` by name and `argsJson`, the JSON text of the
// argument array. Answers the JSON text of the result, or an Error whose message is the text
// the page's promise rejects with. Safe to call from several threads at once.
[[nodiscard]] Result<std::string> dispatchCall(App& app, std::string_view method, std::string_view argsJson);

// The same, for a shell that hands over the argument text: it is freed once parsed, and a
// string argument is moved out of the parsed value, so a large call holds its text once.
[[nodiscard]] Result<std::string> dispatchCallTakingArguments(App& app, std::string_view method, std::string argsJson);

// The names of the bound methods, in the order the bridge script defines them.
[[nodiscard]] const std::vector<std::string>& boundMethodNames();

}  // namespace tomeliq
