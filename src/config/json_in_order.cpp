#include "config/json_in_order.h"

#include <string>
#include <utility>
#include <vector>

namespace tomeliq {

namespace {

using Json = nlohmann::ordered_json;

// Builds the value from the parser's events. The library's own builder merges a repeated key
// into its first occurrence, which would reorder the members.
class InOrderBuilder final : public nlohmann::json_sax<Json> {
 public:
  bool null() override { return place(Json(nullptr)); }
  bool boolean(bool v) override { return place(Json(v)); }
  bool number_integer(number_integer_t v) override { return place(Json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return place(Json(v)); }
  bool number_float(number_float_t v, const string_t&) override { return place(Json(v)); }
  bool string(string_t& v) override { return place(Json(std::move(v))); }
  bool binary(binary_t&) override { return false; }

  bool start_object(std::size_t) override { return open(Json::object()); }
  bool key(string_t& k) override {
    auto& members = open_.back()->get_ref<Json::object_t&>();
    members.emplace_back(std::move(k), nullptr);  // the vector's own append: keeps repeats
    slot_ = &members.back().second;
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Json::array()); }
  bool end_array() override { return close(); }

  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
    position_ = position;
    reason_ = ex.what();
    return false;
  }

  Json& root() { return root_; }
  std::size_t errorPosition() const { return position_; }
  const std::string& errorReason() const { return reason_; }

 private:
  Json* placeValue(Json v) {
    if (open_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Json& parent = *open_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(v));
      return &parent.back();
    }
    *slot_ = std::move(v);
    return slot_;
  }
  bool place(Json v) {
    placeValue(std::move(v));
    return true;
  }
  // Only the innermost open container grows, so the pointers to the open ones stay valid.
  bool open(Json container) {
    open_.push_back(placeValue(std::move(container)));
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }

  Json root_;
  std::vector<Json*> open_;
  Json* slot_ = nullptr;
  std::size_t position_ = 0;
  std::string reason_;
};

// "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ..." without
// the library's tag.
std::string withoutLibraryTag(const std::string& what) {
  if (!what.starts_with("[json.exception.")) return what;
  const auto end = what.find("] ");
  return end == std::string::npos ? what : what.substr(end + 2);
}

}  // namespace

Result<nlohmann::ordered_json> parseJsonInOrder(std::string_view text) {
  // The parser would skip a byte-order mark silently; JSON text has none.
  if (text.starts_with("\xEF\xBB\xBF")) return fail(ErrorKind::invalidInput, "invalid JSON: a byte-order mark before the value");
  InOrderBuilder builder;
  bool parsed = false;
  try {
    parsed = Json::sax_parse(text, &builder, nlohmann::json::input_format_t::json, true, false);
  } catch (const std::exception& ex) {
    return fail(ErrorKind::invalidInput, std::string("invalid JSON: ") + ex.what());
  }
  if (!parsed) return fail(ErrorKind::invalidInput, "invalid JSON: " + withoutLibraryTag(builder.errorReason()));
  return std::move(builder.root());
}

}  // namespace tomeliq
