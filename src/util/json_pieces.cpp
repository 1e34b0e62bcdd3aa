/*
 * Builds JSON text as a list of pieces in text order, where long string values stay unescaped
 * views until size(), joined() or a Reader writes them out. Short additions gather in the last
 * text piece until a long value follows it. A Reader takes over the pieces together with their
 * owners, so bytes held through keep() outlive the reading.
 */
#include "util/json_pieces.h"

#include <utility>

#include "util/json_text.h"

namespace tomeliq {

namespace {

// What size() writes a long value in, to count it.
constexpr std::size_t kCountingPart = 64 * 1024;

}  // namespace

JsonPieces::JsonPieces(std::string json) { pieces_.push_back({std::move(json), {}}); }

std::string& JsonPieces::ownText() {
  // A view piece cannot take text, so a new piece is begun after it.
  if (pieces_.empty() || pieces_.back().isValue()) pieces_.push_back({});
  return pieces_.back().json;
}

void JsonPieces::append(std::string_view json) { ownText().append(json); }

void JsonPieces::push_back(char c) { ownText().push_back(c); }

void JsonPieces::appendString(std::string_view value) {
  static_assert(kLongJsonValue > 0, "a piece tells a long value by its bytes");
  // 65535 bytes are escaped into the text at once, 65536 are kept as a view.
  if (value.size() < kLongJsonValue) {
    appendJsonString(ownText(), value);
    return;
  }
  pieces_.push_back({{}, value});
}

void JsonPieces::append(JsonPieces&& more) {
  // Moved whole, so that a long text of its own is not copied again.
  for (Piece& piece : more.pieces_) pieces_.push_back(std::move(piece));
  for (auto& owner : more.owners_) owners_.push_back(std::move(owner));
  // Otherwise `more` would still hold views whose owners it has given away.
  more.pieces_.clear();
  more.owners_.clear();
}

void JsonPieces::keep(std::shared_ptr<const void> owner) { owners_.push_back(std::move(owner)); }

std::size_t JsonPieces::size() const {
  std::size_t total = 0;
  std::string part;
  for (const Piece& piece : pieces_) {
    if (!piece.isValue()) {
      total += piece.json.size();
      continue;
    }
    for (std::size_t at = 0; at < piece.value.size();) {
      part.clear();
      at = appendJsonStringPart(part, piece.value, at, kCountingPart);
      // Counts escaped bytes, while `at` moves through the unescaped value.
      total += part.size();
    }
  }
  return total;
}

std::string JsonPieces::joined() const {
  std::string out;
  std::size_t expected = 0;
  // Allows an eighth extra for escapes: 80000 bytes reserve 90000, and a value needing more only
  // makes the string grow.
  for (const Piece& piece : pieces_) expected += piece.isValue() ? piece.value.size() + piece.value.size() / 8 : piece.json.size();
  out.reserve(expected);
  for (const Piece& piece : pieces_) {
    if (piece.isValue()) {
      appendJsonString(out, piece.value);
    } else {
      out.append(piece.json);
    }
  }
  return out;
}

JsonPieces::Reader::Reader(JsonPieces pieces, std::size_t partBytes)
    : pieces_(std::move(pieces)), partBytes_(partBytes > 0 ? partBytes : 1) {}

std::string_view JsonPieces::Reader::next() {
  while (piece_ < pieces_.pieces_.size()) {
    const Piece& piece = pieces_.pieces_[piece_];
    if (!piece.isValue()) {
      ++piece_;
      // An empty part tells the caller that all is read, so empty pieces are passed over.
      if (piece.json.empty()) continue;
      return piece.json;
    }
    part_.clear();
    written_ = appendJsonStringPart(part_, piece.value, written_, partBytes_);
    if (written_ == piece.value.size()) {
      ++piece_;
      written_ = 0;
    }
    if (!part_.empty()) return part_;
  }
  return {};
}

}  // namespace tomeliq
