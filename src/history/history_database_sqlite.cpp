// The snapshot file in SQLite.
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "history/content_hash.h"
#include "history/history_database.h"

namespace tomeliq {

namespace {

// Each step of the schema, applied in order; PRAGMA user_version counts the steps done.
constexpr const char* kMigrations[] = {
    R"sql(
CREATE TABLE contents(
  id INTEGER PRIMARY KEY,
  hash TEXT NOT NULL,
  size INTEGER NOT NULL,
  body BLOB NOT NULL);
CREATE INDEX contents_by_hash ON contents(hash);
CREATE TABLE snapshots(
  id INTEGER PRIMARY KEY,
  data_dir TEXT NOT NULL,
  report_key TEXT NOT NULL,
  rel_path TEXT NOT NULL,
  taken_ms INTEGER NOT NULL,
  size INTEGER NOT NULL,
  hash TEXT NOT NULL,
  content_id INTEGER NOT NULL REFERENCES contents(id));
CREATE INDEX snapshots_by_report ON snapshots(data_dir, report_key, taken_ms);
CREATE INDEX snapshots_by_content ON snapshots(content_id);
)sql",
};
// open() indexes kMigrations with every version below kSchemaVersion, so a step added without
// raising the constant, or the reverse, must not compile.
static_assert(std::size(kMigrations) == HistoryDatabase::kSchemaVersion);

// Owns one prepared statement. The first failed prepare or bind stays in rc_, later binds then do
// nothing and step() returns that code, so callers chain the binds and check only step(). Values
// are bound as SQLITE_STATIC: SQLite keeps the pointer, so the bound bytes must outlive the
// stepping.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  // A failed prepare leaves stmt_ null, which sqlite3_finalize accepts.
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  [[nodiscard]] bool ok() const { return rc_ == SQLITE_OK; }
  Statement& text(int i, std::string_view s) {
    if (rc_ == SQLITE_OK) rc_ = sqlite3_bind_text(stmt_, i, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    return *this;
  }
  Statement& blob(int i, std::string_view s) {
    if (rc_ == SQLITE_OK) rc_ = sqlite3_bind_blob64(stmt_, i, s.data(), s.size(), SQLITE_STATIC);
    return *this;
  }
  Statement& integer(int i, std::int64_t v) {
    if (rc_ == SQLITE_OK) rc_ = sqlite3_bind_int64(stmt_, i, v);
    return *this;
  }
  // SQLITE_ROW, SQLITE_DONE, or an error code.
  int step() { return rc_ == SQLITE_OK ? sqlite3_step(stmt_) : rc_; }
  // Columns count from 0, while the parameters bound above count from 1.
  [[nodiscard]] std::int64_t integerAt(int col) const { return sqlite3_column_int64(stmt_, col); }
  [[nodiscard]] std::string textAt(int col) const {
    // SQLite gives a null pointer for a zero-length blob, so an empty body reads back as an empty
    // string. The length comes from the byte count, so NUL bytes inside a value survive.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_blob(stmt_, col));
    return p == nullptr ? std::string() : std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col)));
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_OK;
};

// Large contents go to and from SQLite's blobs this much at a time.
constexpr std::size_t kPiece = 1u << 20;

// rowAt reads these by position, so both must change together; read() spells out the same order
// and puts the body after it as column 7.
constexpr const char* kRowColumns = "id, data_dir, report_key, rel_path, taken_ms, size, hash";

SnapshotRow rowAt(const Statement& s) {
  return SnapshotRow{s.integerAt(0), s.textAt(1), s.textAt(2), s.textAt(3), s.integerAt(4), s.integerAt(5), s.textAt(6)};
}

}  // namespace

// The kind of failure an SQLite result code means.
ErrorKind kindOf(int rc) {
  // Extended codes keep the primary code in the low byte: SQLITE_BUSY_SNAPSHOT is 517 (0x205), and
  // 0x205 & 0xff is 5, SQLITE_BUSY.
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return ErrorKind::busy;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return ErrorKind::corrupt;
    default:
      return ErrorKind::io;
  }
}

struct HistoryDatabase::Impl {
  std::string path;
  sqlite3* db = nullptr;

  // SQLite may hand out a connection even when opening failed, and it must be closed too; a null
  // one is accepted.
  ~Impl() { sqlite3_close_v2(db); }

  // Reads the connection's last error, so call it straight after the failing call, before another
  // SQLite call on `db` can replace that error.
  std::unexpected<Error> failure(std::string_view operation) const {
    return fail(kindOf(sqlite3_extended_errcode(db)), std::string(operation) + " " + path + ": " + sqlite3_errmsg(db));
  }
  // sqlite3_exec runs all statements in the string and stops at the first that fails, which lets
  // one call carry a whole schema step.
  Status exec(const char* sql, std::string_view operation) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) return failure(operation);
    return {};
  }
  // Runs `body` in one write transaction, rolled back when it fails.
  template <class F>
  auto inTransaction(F body) -> decltype(body()) {
    // IMMEDIATE takes the write lock at the start, so waiting for another writer happens here. A
    // transaction that began by reading could fail as busy when it first wrote, and what it had
    // read might be outdated by then.
    TRY(exec("BEGIN IMMEDIATE", "write"));
    auto result = body();
    // Tests whether `body` succeeded, not the value it gave: a Result<bool> holding false is
    // committed. The error was built before the rollback, so the rollback cannot overwrite its
    // text.
    if (!result) {
      (void)exec("ROLLBACK", "write");
      return result;
    }
    // A COMMIT that fails, for instance as busy, can leave the transaction open, and the next
    // BEGIN would then fail.
    if (auto done = exec("COMMIT", "write"); !done) {
      (void)exec("ROLLBACK", "write");
      return std::unexpected(done.error());
    }
    return result;
  }
  Result<std::int64_t> count(const char* sql) {
    Statement s(db, sql);
    if (s.step() != SQLITE_ROW) return failure("read");
    return s.integerAt(0);
  }
  // The id of the stored content equal to `content`, whose hash is `hash`, and whether it was
  // there already; a new one is written in pieces into a blob made to its size, so SQLite never
  // holds a second copy of a large text. Call inside a transaction.
  Result<std::pair<std::int64_t, bool>> storedContent(const std::string& hash, const PreviousText& content) {
    {
      // Hash and size only pick candidates. When holds() finds other bytes, the loop goes on to
      // the next row, so two contents with colliding hashes end up as two rows.
      Statement same(db, "SELECT id FROM contents WHERE hash = ?1 AND size = ?2");
      same.text(1, hash).integer(2, static_cast<std::int64_t>(content.size()));
      int rc;
      while ((rc = same.step()) == SQLITE_ROW) {
        const std::int64_t id = same.integerAt(0);
        if (TRY(holds(id, content))) return std::make_pair(id, true);
      }
      if (rc != SQLITE_DONE) return failure("write");
    }
    // A blob handle cannot change a blob's size, so the row gets a zero-filled body of full length
    // first and the pieces overwrite it in place.
    Statement insert(db, "INSERT INTO contents(hash, size, body) VALUES (?1, ?2, zeroblob(?2))");
    insert.text(1, hash).integer(2, static_cast<std::int64_t>(content.size()));
    if (insert.step() != SQLITE_DONE) return failure("write");
    const std::int64_t id = sqlite3_last_insert_rowid(db);
    // An empty text is complete already: zeroblob(0) has no bytes to fill.
    if (content.size() == 0) return std::make_pair(id, false);
    sqlite3_blob* blob = nullptr;
    if (sqlite3_blob_open(db, "main", "contents", "body", id, 1, &blob) != SQLITE_OK) {
      // The error is taken before the handle is closed, since closing may change the connection's
      // last error.
      auto failed = failure("write");
      sqlite3_blob_close(blob);
      return failed;
    }
    // The hash again, of the bytes written: a text read twice must give the same bytes.
    ContentHasher written;
    std::size_t at = 0;
    std::optional<std::unexpected<Error>> failed;
    const bool read = content.eachPiece([&](std::string_view piece) {
      // A text that grew since it was hashed must not be written past the blob's end. With size
      // 10, `at` 8 and a piece of 5, nothing is written and `at` becomes 13, which the size check
      // after the reading turns into an error.
      if (failed || at + piece.size() > content.size()) {
        at += piece.size();
        return;
      }
      written.feed(piece);
      // `at` counts the bytes of earlier pieces and `done` those of this one, so their sum is the
      // offset in the blob. A piece of 2.5 MiB goes out as 1, 1 and 0.5 MiB.
      for (std::size_t done = 0; done < piece.size(); done += kPiece) {
        const std::size_t n = std::min(kPiece, piece.size() - done);
        if (sqlite3_blob_write(blob, piece.data() + done, static_cast<int>(n), static_cast<int>(at + done)) != SQLITE_OK) {
          failed = failure("write");
          return;
        }
      }
      at += piece.size();
    });
    // The handle is gone even when closing reports an error. That error counts only if no write
    // failed before, so the first cause is reported.
    if (sqlite3_blob_close(blob) != SQLITE_OK && !failed) failed = failure("write");
    if (failed) return *failed;
    // Catches a reading that broke off, a text of another length, and one of the same length with
    // other bytes. The error makes inTransaction roll back, which also removes the row inserted
    // above.
    if (!read || at != content.size() || written.text() != hash) return changedWhileKept();
    return std::make_pair(id, false);
  }
  // Whether the stored content `id` holds the bytes of `content`, read a piece at a time.
  Result<bool> holds(std::int64_t id, const PreviousText& content) {
    sqlite3_blob* blob = nullptr;
    if (sqlite3_blob_open(db, "main", "contents", "body", id, 0, &blob) != SQLITE_OK) {
      auto failed = failure("read");
      sqlite3_blob_close(blob);
      return failed;
    }
    const auto stored = static_cast<std::size_t>(sqlite3_blob_bytes(blob));
    std::string buffer;
    std::size_t at = 0;
    // With unequal sizes no blob byte is read; the pieces are still run through and counted.
    bool same = stored == content.size();
    std::optional<std::unexpected<Error>> failed;
    const bool read = content.eachPiece([&](std::string_view piece) {
      // The callback returns nothing and so cannot end the reading; after a difference or an error
      // this loop is merely skipped for the remaining pieces.
      for (std::size_t done = 0; same && !failed && done < piece.size(); done += kPiece) {
        const std::size_t n = std::min(kPiece, piece.size() - done);
        // The size matched at the start, but the text may have grown since; reading past the
        // blob's end would be an SQLite error instead of a plain "not equal".
        if (at + done + n > stored) {
          same = false;
          break;
        }
        buffer.resize(n);
        if (sqlite3_blob_read(blob, buffer.data(), static_cast<int>(n), static_cast<int>(at + done)) != SQLITE_OK) {
          failed = failure("read");
          break;
        }
        same = std::memcmp(buffer.data(), piece.data() + done, n) == 0;
      }
      at += piece.size();
    });
    sqlite3_blob_close(blob);
    if (failed) return *failed;
    // An error, not false: false would send storedContent on to insert a text that cannot be read.
    if (!read) return changedWhileKept();
    // A text that shrank can match as far as it goes: 6 equal bytes against 10 stored leave `same`
    // true and `at` 6, which is not equality.
    return same && at == stored;
  }
  // Names the path but not SQLite's last error, because the fault lies in the text being read and
  // not in the database.
  std::unexpected<Error> changedWhileKept() const {
    return fail(ErrorKind::io, "履歴に保存する変更前の内容を読み直せませんでした: " + path);
  }
  // The statement must be bound already and select kRowColumns first. An error midway drops the
  // rows gathered so far, so a caller does not get a shortened list as if it were whole.
  Result<std::vector<SnapshotRow>> rows(Statement& s) {
    std::vector<SnapshotRow> out;
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) out.push_back(rowAt(s));
    if (rc != SQLITE_DONE) return failure("read");
    return out;
  }
};

HistoryDatabase::HistoryDatabase(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because destroying the unique_ptr needs the complete Impl, which the header only
// declares.
HistoryDatabase::~HistoryDatabase() = default;

Result<std::unique_ptr<HistoryDatabase>> HistoryDatabase::open(const std::string& path,
                                                               std::chrono::milliseconds busyWait) {
  auto impl = std::make_unique<Impl>();
  impl->path = path;
  const int rc = sqlite3_open_v2(path.c_str(), &impl->db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // Without a connection there is nothing to ask for an error text, so the text comes from the
    // result code alone.
    if (impl->db == nullptr) return fail(kindOf(rc), "open " + path + ": " + sqlite3_errstr(rc));
    return impl->failure("open");
  }
  // Set before the first statement, so that switching to WAL and the schema steps already wait for
  // locks.
  sqlite3_busy_timeout(impl->db, static_cast<int>(busyWait.count()));
  // WAL with NORMAL sync: a commit is atomic and survives a killed process; only a power
  // loss may drop the last snapshots, never the report, which the store writes durably.
  TRY(impl->exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON", "open"));
  const std::int64_t version = TRY(impl->count("PRAGMA user_version"));
  // Steps only lead upwards, so a file with a higher version is refused before its tables are
  // used.
  if (version > kSchemaVersion) {
    return fail("open " + path + ": written by a newer version of the program (schema " +
                std::to_string(version) + ")");
  }
  // The version is also the index of the next step: a new file has 0, runs kMigrations[0] and ends
  // at 1; a file at 1 skips the loop.
  for (std::int64_t step = version; step < kSchemaVersion; ++step) {
    TRY(impl->inTransaction([&]() -> Status {
      // Another program opening the file at the same moment may have taken the step already.
      if (TRY(impl->count("PRAGMA user_version")) > step) return {};
      TRY(impl->exec(kMigrations[step], "open"));
      return impl->exec(("PRAGMA user_version=" + std::to_string(step + 1)).c_str(), "open");
    }));
  }
  return std::unique_ptr<HistoryDatabase>(new HistoryDatabase(std::move(impl)));
}

Result<std::int64_t> HistoryDatabase::add(std::string_view dataDir, std::string_view reportKey,
                                          std::string_view relPath, std::int64_t takenMs, std::string_view content,
                                          Repeat repeat) {
  return add(dataDir, reportKey, relPath, takenMs, HeldText(content), repeat);
}

Result<std::int64_t> HistoryDatabase::add(std::string_view dataDir, std::string_view reportKey,
                                          std::string_view relPath, std::int64_t takenMs, const PreviousText& content,
                                          Repeat repeat) {
  Impl& d = *impl_;
  ContentHasher hasher;
  // The first reading happens before the transaction, so hashing a large text does not hold the
  // write lock.
  if (!content.eachPiece([&](std::string_view piece) { hasher.feed(piece); })) return d.changedWhileKept();
  const std::string hash = hasher.text();
  return d.inTransaction([&]() -> Result<std::int64_t> {
    auto stored = d.storedContent(hash, content);
    if (!stored) return std::unexpected(stored.error());
    // A content stored just now cannot belong to an earlier snapshot, so only one that was there
    // already needs the check. Equal ids mean equal bytes. For texts A, B, A the third A is found
    // stored, but the latest snapshot holds B, so a new one is added.
    if (stored->second && repeat == Repeat::skip) {
      Statement latest(d.db,
                       "SELECT id, content_id FROM snapshots WHERE data_dir = ?1 AND report_key = ?2 "
                       "ORDER BY taken_ms DESC, id DESC LIMIT 1");
      latest.text(1, dataDir).text(2, reportKey);
      const int rc = latest.step();
      // The existing row stays as it is: the path and time passed in are dropped.
      if (rc == SQLITE_ROW && latest.integerAt(1) == stored->first) return latest.integerAt(0);
      // SQLITE_DONE is no failure here: the report has no snapshot yet and its content came from
      // another one.
      if (rc != SQLITE_ROW && rc != SQLITE_DONE) return d.failure("write");
    }
    Statement insert(d.db,
                     "INSERT INTO snapshots(data_dir, report_key, rel_path, taken_ms, size, hash, content_id) "
                     "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    insert.text(1, dataDir).text(2, reportKey).text(3, relPath).integer(4, takenMs);
    insert.integer(5, static_cast<std::int64_t>(content.size())).text(6, hash).integer(7, stored->first);
    if (insert.step() != SQLITE_DONE) return d.failure("write");
    return sqlite3_last_insert_rowid(d.db);
  });
}

Result<bool> HistoryDatabase::replace(std::int64_t id, std::string_view relPath, std::int64_t takenMs,
                                      std::string_view content) {
  Impl& d = *impl_;
  const std::string hash = contentHash(content);
  return d.inTransaction([&]() -> Result<bool> {
    // Kept aside because the UPDATE overwrites the only link from this snapshot to its old
    // content.
    std::int64_t oldContent = 0;
    {
      Statement row(d.db, "SELECT content_id FROM snapshots WHERE id = ?1");
      row.integer(1, id);
      const int rc = row.step();
      // Leaves before anything is stored, so an unknown id adds no content.
      if (rc == SQLITE_DONE) return false;
      if (rc != SQLITE_ROW) return d.failure("write");
      oldContent = row.integerAt(0);
    }
    auto stored = d.storedContent(hash, HeldText(content));
    if (!stored) return std::unexpected(stored.error());
    Statement update(d.db,
                     "UPDATE snapshots SET rel_path = ?2, taken_ms = ?3, size = ?4, hash = ?5, content_id = ?6 "
                     "WHERE id = ?1");
    update.integer(1, id).text(2, relPath).integer(3, takenMs).integer(4, static_cast<std::int64_t>(content.size()));
    update.text(5, hash).integer(6, stored->first);
    if (update.step() != SQLITE_DONE) return d.failure("write");
    // Must follow the UPDATE: until then the snapshot still refers to the old content, and the NOT
    // EXISTS test would keep it. If the new text equals the old one, both ids are the same and the
    // row stays because the snapshot uses it.
    Statement unused(d.db,
                     "DELETE FROM contents WHERE id = ?1 AND NOT EXISTS "
                     "(SELECT 1 FROM snapshots WHERE content_id = ?1)");
    unused.integer(1, oldContent);
    if (unused.step() != SQLITE_DONE) return d.failure("write");
    return true;
  });
}

void HistoryDatabase::setBusyWait(std::chrono::milliseconds wait) {
  sqlite3_busy_timeout(impl_->db, static_cast<int>(wait.count()));
}

Result<std::vector<SnapshotRow>> HistoryDatabase::listReport(std::string_view dataDir, std::string_view reportKey) {
  // The joined SQL text is a temporary; it may go after this line because SQLite copies it while
  // preparing.
  Statement s(impl_->db, (std::string("SELECT ") + kRowColumns +
                          " FROM snapshots WHERE data_dir = ?1 AND report_key = ?2 ORDER BY taken_ms DESC, id DESC")
                             .c_str());
  s.text(1, dataDir).text(2, reportKey);
  return impl_->rows(s);
}

Result<std::vector<SnapshotRow>> HistoryDatabase::latestPerReport(std::string_view dataDir) {
  // Of two snapshots taken in the same millisecond, the later written is the newer.
  Statement s(impl_->db,
              (std::string("SELECT ") + kRowColumns +
               " FROM snapshots s WHERE data_dir = ?1 AND id = (SELECT id FROM snapshots t WHERE t.data_dir = "
               "s.data_dir AND t.report_key = s.report_key ORDER BY taken_ms DESC, id DESC LIMIT 1) "
               "ORDER BY taken_ms DESC, id DESC")
                  .c_str());
  // The subquery gives exactly one id for each report, so a report is listed once even when
  // several of its snapshots share a time.
  s.text(1, dataDir);
  return impl_->rows(s);
}

Result<std::optional<std::pair<SnapshotRow, std::string>>> HistoryDatabase::read(std::int64_t id) {
  Statement s(impl_->db,
              "SELECT s.id, s.data_dir, s.report_key, s.rel_path, s.taken_ms, s.size, s.hash, c.body "
              "FROM snapshots s JOIN contents c ON c.id = s.content_id WHERE s.id = ?1");
  s.integer(1, id);
  const int rc = s.step();
  if (rc == SQLITE_DONE) return std::nullopt;
  if (rc != SQLITE_ROW) return impl_->failure("read");
  // rowAt takes columns 0 to 6; column 7 is the body.
  return std::make_pair(rowAt(s), s.textAt(7));
}

Result<std::vector<SnapshotAge>> HistoryDatabase::ages(std::int64_t (*localDay)(std::int64_t ms)) {
  Statement s(impl_->db, "SELECT id, data_dir, report_key, taken_ms FROM snapshots");
  std::vector<SnapshotAge> out;
  int rc;
  while ((rc = s.step()) == SQLITE_ROW) {
    const std::int64_t taken = s.integerAt(3);
    std::string report = s.textAt(1);
    // The NUL keeps folder and key apart: without it "a" with "bc" and "ab" with "c" would both
    // become "abc" and be treated as one report.
    report.push_back('\0');
    report += s.textAt(2);
    out.push_back(SnapshotAge{s.integerAt(0), std::move(report), taken, localDay(taken)});
  }
  if (rc != SQLITE_DONE) return impl_->failure("read");
  return out;
}

Status HistoryDatabase::remove(const std::vector<std::int64_t>& ids) {
  Impl& d = *impl_;
  return d.inTransaction([&]() -> Status {
    // An id that does not exist deletes nothing and is no error. One failed delete rolls back the
    // earlier ones too.
    for (std::int64_t id : ids) {
      Statement one(d.db, "DELETE FROM snapshots WHERE id = ?1");
      one.integer(1, id);
      if (one.step() != SQLITE_DONE) return d.failure("write");
    }
    // Runs after the snapshots are gone, since the foreign key forbids deleting a content still in
    // use. It sweeps the whole table, so it runs even for an empty `ids`.
    return d.exec("DELETE FROM contents WHERE NOT EXISTS (SELECT 1 FROM snapshots WHERE content_id = contents.id)",
                  "write");
  });
}

Result<std::int64_t> HistoryDatabase::snapshotCount() { return impl_->count("SELECT count(*) FROM snapshots"); }
Result<std::int64_t> HistoryDatabase::contentCount() { return impl_->count("SELECT count(*) FROM contents"); }


Result<std::string> HistoryDatabase::integrityCheck() {
  // SQLite answers with one row "ok" or one row for each finding; the findings are joined by line
  // breaks.
  Statement s(impl_->db, "PRAGMA integrity_check");
  std::string out;
  int rc;
  while ((rc = s.step()) == SQLITE_ROW) out += (out.empty() ? "" : "\n") + s.textAt(0);
  if (rc != SQLITE_DONE) return impl_->failure("read");
  return out;
}

}  // namespace tomeliq
