// Side-by-side benchmark of the keyed record store and SQLite.
//
// One process, one machine, one run: N random 12-byte keys with distinct
// RecordRefs go into a duplicates index, then each is found (in another random
// order), all are walked in order, and all are removed (in a third order).  The
// same four workloads run on SQLite through its C API: a WITHOUT ROWID table
// keyed on (key, ref), prepared statements, one transaction per workload,
// journal_mode OFF, synchronous OFF, and a page cache of the same size in
// bytes as the store's page buffers.  A write workload ends with its changes
// written to the file on both sides (COMMIT; the store's write-back).
//
//   store_bench [N [cache MiB [directory]]]     defaults: 1000000, 64, a fresh /tmp dir
//
// Prints microseconds per operation for both and the store's time as a
// fraction of SQLite's (below 1: the store is faster).
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "store/engine.h"
#include "store/store.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kKeyLength = 12;

struct Timing {
  const char* workload;
  double store_us = 0, sqlite_us = 0;
};

double MicrosPerOp(Clock::time_point start, int64_t operations) {
  const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  return us / double(operations);
}

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "store_bench: %s\n", what.c_str());
  std::exit(1);
}

void CheckStore(bool ok, const char* what) {
  if (!ok) Die(std::string(what) + " failed with code " + std::to_string(store::Status().code));
}

// ---- The store -----------------------------------------------------------------

void RunStore(const std::vector<std::string>& keys, const std::vector<std::vector<int>>& orders,
              int64_t cache_bytes, std::vector<Timing>& timings) {
  using namespace store;
  const int64_t n = int64_t(keys.size());
  // The budget above keep_free goes to page buffers (buffer and node each).
  SetHeapBudget(15000 + cache_bytes + 64 * 1024);
  StartStoreEngine(false, 15000, 0);
  CheckStore(Status().success, "StartStoreEngine");
  const KeySpec layout{kKeyLength, true};
  CheckStore(CreateStore("bench", 21, 1, &layout), "CreateStore");
  StoreHandle handle = nullptr;
  CheckStore(OpenStore(handle, "bench"), "OpenStore");

  auto start = Clock::now();
  for (int i : orders[0]) {
    CheckStore(InsertEntry(handle, 1, RecordRef(i + 1), keys[size_t(i)]), "InsertEntry");
  }
  CheckStore(WriteBackStore(handle, false), "write-back");
  timings[0].store_us = MicrosPerOp(start, n);

  start = Clock::now();
  for (int i : orders[1]) {
    RecordRef ref = 0;
    CheckStore(FindEntry(handle, 1, ref, keys[size_t(i)]), "FindEntry");
    if (ref != i + 1) Die("FindEntry returned the wrong ref");
  }
  timings[1].store_us = MicrosPerOp(start, n);

  start = Clock::now();
  int64_t walked = 0;
  RecordRef ref = 0;
  std::string key;
  ResetCursor(handle, 1);
  while (NextEntry(handle, 1, ref, key)) ++walked;
  if (walked != n) Die("walk saw " + std::to_string(walked) + " entries");
  timings[2].store_us = MicrosPerOp(start, n);

  start = Clock::now();
  for (int i : orders[2]) {
    CheckStore(RemoveEntry(handle, 1, RecordRef(i + 1), keys[size_t(i)]), "RemoveEntry");
  }
  CheckStore(WriteBackStore(handle, false), "write-back");
  timings[3].store_us = MicrosPerOp(start, n);

  if (EntryCount(handle, 1) != 0) Die("entries left after removing all");
  CheckStore(CloseStore(handle), "CloseStore");
  StopStoreEngine();
}

// ---- SQLite ----------------------------------------------------------------------

void Exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    Die(std::string(sql) + ": " + (error ? error : "?"));
  }
}

sqlite3_stmt* Prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
    Die(std::string(sql) + ": " + sqlite3_errmsg(db));
  }
  return statement;
}

void RunSqlite(const std::vector<std::string>& keys, const std::vector<std::vector<int>>& orders,
               int64_t cache_bytes, std::vector<Timing>& timings) {
  const int64_t n = int64_t(keys.size());
  sqlite3* db = nullptr;
  if (sqlite3_open("bench.sqlite", &db) != SQLITE_OK) Die("sqlite3_open");
  Exec(db, "PRAGMA journal_mode=OFF");
  Exec(db, "PRAGMA synchronous=OFF");
  Exec(db, ("PRAGMA cache_size=-" + std::to_string(cache_bytes / 1024)).c_str());
  Exec(db, "CREATE TABLE entries(key BLOB NOT NULL, ref INTEGER NOT NULL, "
           "PRIMARY KEY(key, ref)) WITHOUT ROWID");
  sqlite3_stmt* insert = Prepare(db, "INSERT INTO entries VALUES(?, ?)");
  sqlite3_stmt* find = Prepare(db, "SELECT ref FROM entries WHERE key = ? ORDER BY ref LIMIT 1");
  sqlite3_stmt* walk = Prepare(db, "SELECT key, ref FROM entries ORDER BY key, ref");
  sqlite3_stmt* remove = Prepare(db, "DELETE FROM entries WHERE key = ? AND ref = ?");

  auto start = Clock::now();
  Exec(db, "BEGIN");
  for (int i : orders[0]) {
    sqlite3_bind_blob(insert, 1, keys[size_t(i)].data(), kKeyLength, SQLITE_STATIC);
    sqlite3_bind_int(insert, 2, i + 1);
    if (sqlite3_step(insert) != SQLITE_DONE) Die("insert");
    sqlite3_reset(insert);
  }
  Exec(db, "COMMIT");
  timings[0].sqlite_us = MicrosPerOp(start, n);

  start = Clock::now();
  Exec(db, "BEGIN");
  for (int i : orders[1]) {
    sqlite3_bind_blob(find, 1, keys[size_t(i)].data(), kKeyLength, SQLITE_STATIC);
    if (sqlite3_step(find) != SQLITE_ROW || sqlite3_column_int(find, 0) != i + 1) Die("find");
    sqlite3_reset(find);
  }
  Exec(db, "COMMIT");
  timings[1].sqlite_us = MicrosPerOp(start, n);

  start = Clock::now();
  Exec(db, "BEGIN");
  int64_t walked = 0;
  std::string key;
  while (sqlite3_step(walk) == SQLITE_ROW) {
    // Take the entry out as the store's caller gets it.
    key.assign(static_cast<const char*>(sqlite3_column_blob(walk, 0)),
               size_t(sqlite3_column_bytes(walk, 0)));
    walked += sqlite3_column_int(walk, 1) > 0 ? 1 : 0;
  }
  sqlite3_reset(walk);
  Exec(db, "COMMIT");
  if (walked != n) Die("sqlite walk");
  timings[2].sqlite_us = MicrosPerOp(start, n);

  start = Clock::now();
  Exec(db, "BEGIN");
  for (int i : orders[2]) {
    sqlite3_bind_blob(remove, 1, keys[size_t(i)].data(), kKeyLength, SQLITE_STATIC);
    sqlite3_bind_int(remove, 2, i + 1);
    if (sqlite3_step(remove) != SQLITE_DONE || sqlite3_changes(db) != 1) Die("remove");
    sqlite3_reset(remove);
  }
  Exec(db, "COMMIT");
  timings[3].sqlite_us = MicrosPerOp(start, n);

  for (sqlite3_stmt* s : {insert, find, walk, remove}) sqlite3_finalize(s);
  sqlite3_close(db);
}

}  // namespace

int main(int argc, char** argv) {
  const int64_t n = argc > 1 ? std::atoll(argv[1]) : 1000000;
  const int64_t cache_bytes = (argc > 2 ? std::atoll(argv[2]) : 64) * 1024 * 1024;
  if (n < 1 || n > 100000000 || cache_bytes < 1024 * 1024) Die("bad arguments");
  std::filesystem::path dir;
  if (argc > 3) {
    dir = argv[3];
  } else {
    char pattern[] = "/tmp/qorv_bench_XXXXXX";
    if (mkdtemp(pattern) == nullptr) Die("mkdtemp");
    dir = pattern;
  }
  std::filesystem::current_path(dir);

  std::mt19937_64 rng(20261220);
  std::vector<std::string> keys(static_cast<size_t>(n));
  for (std::string& key : keys) {
    key.resize(kKeyLength);
    for (char& c : key) c = char(rng() & 0xFF);
  }
  std::vector<std::vector<int>> orders(3, std::vector<int>(static_cast<size_t>(n)));
  for (auto& order : orders) {
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), rng);
  }

  std::vector<Timing> timings = {{"insert"}, {"find"}, {"walk"}, {"remove"}};
  RunStore(keys, orders, cache_bytes, timings);
  RunSqlite(keys, orders, cache_bytes, timings);

  std::printf("%lld random %d-byte keys, duplicates index, %lld MiB cache each\n",
              static_cast<long long>(n), kKeyLength,
              static_cast<long long>(cache_bytes / (1024 * 1024)));
  std::printf("%-8s %14s %14s %12s\n", "workload", "store us/op", "sqlite us/op", "store/sqlite");
  for (const Timing& t : timings) {
    std::printf("%-8s %14.3f %14.3f %12.2f\n", t.workload, t.store_us, t.sqlite_us,
                t.store_us / t.sqlite_us);
  }
  if (argc <= 3) std::filesystem::remove_all(dir);
  return 0;
}
