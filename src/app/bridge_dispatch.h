#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/call_arguments.h"
#include "util/error.h"
#include "util/json_pieces.h"

namespace tomeliq {

class App;

// Runs one bound method for a shell: `method` by name and `argsJson`, the JSON text of the
// argument array. Answers the JSON text of the result, or an Error whose message is the text
// the page's promise rejects with. Safe to call from several threads at once.
[[nodiscard]] Result<std::string> dispatchCall(App& app, std::string_view method, std::string_view argsJson);

// The same, for a shell that reads the argument text as it arrives and sends the answer as it
// is written out: `arguments` has taken the whole text, which is freed as it is parsed; a
// string argument is moved out of the parsed value, and a long text in the answer is written
// out only as the pieces are read. A large call so holds its text once.
[[nodiscard]] Result<JsonPieces> dispatchReadCall(App& app, std::string_view method, CallArgumentsReader arguments);

// The names of the bound methods, in the order the bridge script defines them.
[[nodiscard]] const std::vector<std::string>& boundMethodNames();

}  // namespace tomeliq
