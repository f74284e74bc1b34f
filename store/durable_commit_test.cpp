// Durable commits: a store held by OpenDurableStore and committed after each
// command, killed at any write of any command (its files copied at the moment
// of the write), opens again without repair, passes the tree checker and
// holds every completed command and the interrupted one either whole or not at
// all.  A plain store is consistent and openable after CommitStore, and still
// refused when changed after it.  A failing write fails its command only.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "store/chained.h"
#include "store/durable_commit.h"
#include "store/fault_injection.h"
#include "store/store.h"
#include "store/tree_check.h"
#include "store/write_test_support.h"

namespace store {
namespace {

namespace fs = std::filesystem;
using testing::Fault;
using testing::FileOp;
using Contents = std::map<std::string, std::string>;  // key -> record bytes

constexpr int32_t kSlotLength = 128;
const KeySpec kUserKey{3, false};

// One command of a user: a record stored under a key (made or rewritten) or
// dropped (entry removed, then its slots freed), then the durable commit.
struct Command {
  std::string key;
  std::optional<std::string> record;  // nullopt: drop
};

// What the command leaves in contents.
void Perform(const Command& command, Contents& contents) {
  if (command.record) {
    contents[command.key] = *command.record;
  } else {
    contents.erase(command.key);
  }
}

std::string RecordFor(std::mt19937& random, const std::string& key) {
  // Lengths from one slot to several, as marks alone or with a memo.
  const size_t length = std::uniform_int_distribution<size_t>(3, 741)(random);
  std::string record = key;
  while (record.size() < length) record += char('a' + random() % 26);
  return record;
}

std::vector<Command> MakeCommands(unsigned seed, int count) {
  std::mt19937 random(seed);
  std::vector<Command> commands;
  Contents model;
  for (int i = 0; i < count; ++i) {
    // Enough distinct keys for splits, and drops to make merges and reuse.
    std::string key = "K" + std::to_string(10 + random() % 85);
    if (model.count(key) != 0 && random() % 3 == 0) {
      commands.push_back({key, std::nullopt});
    } else {
      commands.push_back({key, RecordFor(random, key)});
    }
    Perform(commands.back(), model);
  }
  return commands;
}

bool Apply(StoreHandle store, const Command& command) {
  RecordRef ref = 0;
  const bool present = FindEntry(store, 1, ref, command.key);
  if (!present && Status().code != code::kNoSuchKey) return false;
  if (!command.record) {
    if (!present) return true;
    if (!RemoveEntry(store, 1, ref, command.key)) return false;
    if (!DeleteChainedRecord(store, ref)) return false;
  } else if (present) {
    if (!RewriteChainedRecord(store, ref, command.record->data(),
                              uint16_t(command.record->size()))) {
      return false;
    }
  } else {
    if (!AddChainedRecord(store, ref, command.record->data(), uint16_t(command.record->size())) ||
        !InsertEntry(store, 1, ref, command.key)) {
      return false;
    }
  }
  return CommitStore(store);
}

// Every record reached through the index, or nullopt when any read fails.
std::optional<Contents> ReadAll(StoreHandle store) {
  Contents contents;
  if (!ResetCursor(store, 1)) return std::nullopt;
  std::vector<char> buffer(kWholeRecordCapacity);
  for (;;) {
    RecordRef ref = 0;
    std::string key;
    if (!NextEntry(store, 1, ref, key)) {
      if (Status().code == code::kEndOfIndex) return contents;
      return std::nullopt;
    }
    uint16_t length = 0;
    if (!ReadChainedRecordWhole(store, ref, buffer.data(), length)) return std::nullopt;
    contents[key] = std::string(buffer.data(), length);
  }
}

// Each test in its own directory on the RAM disk when there is one: what is
// tested is the order of the writes, and the flushes would only make the
// tests slow.
class DurableCommitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path parent = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (parent / "qorv-durable-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    old_dir_ = fs::current_path();
    fs::current_path(dir_);
    SetHeapBudget(kDefaultHeapBudget);
    StartStoreEngine(false, 15000, 0);
    ASSERT_TRUE(Status().success) << Status().code;
    ASSERT_TRUE(CreateStore("user", kSlotLength, 1, &kUserKey));
  }
  void TearDown() override {
    testing::SetFaultHook(nullptr);
    CloseEveryStore();
    ReleaseChainBuffer();
    StopStoreEngine();
    fs::current_path(old_dir_);
    fs::remove_all(dir_);
  }

  std::string Bytes(const std::string& file) const { return write_test::ReadBytes(dir_ / file); }

  // Copies the store's files (those present) into a fresh directory.
  fs::path Snapshot(const std::string& name) {
    fs::path to = dir_ / name;
    fs::create_directories(to);
    for (const char* ext : {".DAT", ".IX", ".DIA"}) {
      fs::path from = dir_ / (std::string("user") + ext);
      if (fs::exists(from)) fs::copy_file(from, to / from.filename());
    }
    return to;
  }

  // Opens a copy as the program would, reads it, closes it and runs the tree
  // checker; the contents, or a test failure.
  std::optional<Contents> Reopen(const fs::path& copy) {
    StoreHandle store = nullptr;
    const std::string base = (copy / "user").string();
    if (!OpenDurableStore(store, base)) {
      ADD_FAILURE() << copy << ": open fails with " << Status().code;
      return std::nullopt;
    }
    std::optional<Contents> contents = ReadAll(store);
    EXPECT_TRUE(contents.has_value()) << copy << ": read fails with " << Status().code;
    EXPECT_TRUE(CloseStore(store)) << Status().code;
    const std::vector<std::string> problems = CheckStoreFiles(base + ".DAT", base + ".IX");
    EXPECT_TRUE(problems.empty()) << copy << ": " << problems.front();
    return contents;
  }

  // Reopens a copy made while command `running` ran (after[i]: the contents
  // once i commands are done): it holds every command before, and the running
  // one whole or not at all.  False when the copy does not open.
  bool HoldsTheCompletedCommands(const fs::path& copy, const std::vector<Contents>& after, size_t running) {
    const std::optional<Contents> found = Reopen(copy);
    if (!found) return false;
    EXPECT_TRUE(*found == after[running] || *found == after[running + 1])
        << copy << " during command " << running << ": " << found->size() << " records, expected "
        << after[running].size() << " or " << after[running + 1].size();
    return true;
  }

  // Applies the commands in turn, `running` naming the one in progress (the
  // fault hook reads it); after[i + 1] gets the contents once i + 1 are done.
  void ApplyAll(StoreHandle store, const std::vector<Command>& commands, std::vector<Contents>& after,
                size_t& running) {
    for (size_t i = 0; i < commands.size(); ++i) {
      running = i;
      ASSERT_TRUE(Apply(store, commands[i])) << i << ": " << Status().code;
      after[i + 1] = after[i];
      Perform(commands[i], after[i + 1]);
    }
  }

  fs::path dir_;
  fs::path old_dir_;
};

TEST_F(DurableCommitTest, AKillAtAnyWriteLosesNoCompletedCommand) {
  const std::vector<Command> commands = MakeCommands(20261220, 180);
  std::vector<Contents> after(commands.size() + 1);  // after[i]: i commands done

  struct Kill {
    size_t command;  // the command running
    fs::path copy;
  };
  std::vector<Kill> kills;
  size_t running = 0;
  testing::SetFaultHook([&](FileOp op, std::string_view, int64_t) {
    if (op == FileOp::kWrite || op == FileOp::kTruncate) {
      kills.push_back({running, Snapshot("kill" + std::to_string(kills.size()))});
    }
    return Fault::kNone;
  });

  StoreHandle store = nullptr;
  ASSERT_TRUE(OpenDurableStore(store, "user")) << Status().code;
  ASSERT_NO_FATAL_FAILURE(ApplyAll(store, commands, after, running));
  testing::SetFaultHook(nullptr);
  // Between commands the data header on disk has the marker clear.
  EXPECT_EQ(Bytes("user.DAT")[20], 0);
  ASSERT_TRUE(CloseStore(store));
  ASSERT_GT(kills.size(), commands.size() * 4);

  for (const Kill& kill : kills) {
    if (!HoldsTheCompletedCommands(kill.copy, after, kill.command)) continue;
    fs::remove_all(kill.copy);
  }
}

// A power loss keeps of each file what its last flush made durable and any
// part of what was written since (here: its writes in order, cut anywhere,
// each file on its own).  Copies so made at every write and flush of every
// command open without repair, pass the checker and hold every completed
// command, the running one whole or not at all.
TEST_F(DurableCommitTest, APowerLossLosesNoCompletedCommand) {
  const std::vector<Command> commands = MakeCommands(20261221, 120);
  std::vector<Contents> after(commands.size() + 1);
  const std::vector<std::string> files = {"user.DAT", "user.IX", "user.DIA"};

  StoreHandle store = nullptr;
  ASSERT_TRUE(OpenDurableStore(store, "user")) << Status().code;
  // For each file the contents it went through since its last flush, the
  // first of them durable.
  std::map<std::string, std::vector<std::string>> since_flush;
  for (const std::string& file : files) since_flush[file] = {Bytes(file)};
  std::mt19937 random(5);
  struct Loss {
    size_t command;  // the command running
    fs::path copy;
  };
  std::vector<Loss> losses;
  size_t running = 0;
  testing::SetFaultHook([&](FileOp op, std::string_view name, int64_t) {
    const auto states = since_flush.find(std::string(name));
    if (states == since_flush.end()) return Fault::kNone;
    if (op != FileOp::kWrite && op != FileOp::kTruncate && op != FileOp::kCommit) {
      return Fault::kNone;
    }
    for (auto& [file, went_through] : since_flush) {
      std::string now = Bytes(file);
      if (now != went_through.back()) went_through.push_back(std::move(now));
    }
    const fs::path copy = dir_ / ("loss" + std::to_string(losses.size()));
    fs::create_directories(copy);
    for (const auto& [file, kept] : since_flush) {
      std::ofstream(copy / file, std::ios::binary) << kept[random() % kept.size()];
    }
    losses.push_back({running, copy});
    // The flush about to be made: from now on only its contents are durable.
    if (op == FileOp::kCommit) states->second.erase(states->second.begin(), states->second.end() - 1);
    return Fault::kNone;
  });
  ASSERT_NO_FATAL_FAILURE(ApplyAll(store, commands, after, running));
  testing::SetFaultHook(nullptr);
  ASSERT_TRUE(CloseStore(store));
  ASSERT_GT(losses.size(), commands.size() * 4);

  for (const Loss& loss : losses) {
    HoldsTheCompletedCommands(loss.copy, after, loss.command);
    fs::remove_all(loss.copy);
  }
}

TEST_F(DurableCommitTest, APlainStoreIsConsistentOnDiskAfterTheCommit) {
  StoreHandle store = nullptr;
  ASSERT_TRUE(OpenStore(store, "user"));
  const std::vector<Command> commands = MakeCommands(7, 120);
  Contents model;
  for (const Command& command : commands) {
    ASSERT_TRUE(Apply(store, command)) << Status().code;
    Perform(command, model);
  }
  EXPECT_EQ(Bytes("user.DAT")[20], 0);
  std::optional<Contents> found = Reopen(Snapshot("committed"));
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(*found, model);

  // The next change sets the marker again: a store changed and neither
  // committed nor closed is refused, as before.
  ASSERT_TRUE(InsertEntry(store, 1, 1, "ZZZ"));
  EXPECT_EQ(Bytes("user.DAT")[20], 1);
  StoreHandle copy = nullptr;
  EXPECT_FALSE(OpenStore(copy, (Snapshot("changed") / "user").string()));
  EXPECT_EQ(Status().code, code::kIndexFileUnusable);
}

// The order that a power loss needs: no page or header is overwritten while
// the diary holds an image not yet flushed, and the diary is not cut back
// while a page, header or slot written is not yet flushed.  The commit after the
// command then finds nothing left to flush.
TEST_F(DurableCommitTest, EachChangeFlushesItsImagesBeforeItsPagesAndThoseBeforeTheCut) {
  StoreHandle store = nullptr;
  ASSERT_TRUE(OpenDurableStore(store, "user"));
  std::map<std::string, bool> unflushed;  // by extension
  int flushes = 0;
  int cuts = 0;
  testing::SetFaultHook([&](FileOp op, std::string_view name, int64_t offset) {
    const std::string ext = fs::path(std::string(name)).extension().string();
    if (op == FileOp::kCommit) {
      unflushed[ext] = false;
      ++flushes;
    } else if (op == FileOp::kTruncate && ext == ".DIA") {
      EXPECT_FALSE(unflushed[".IX"] || unflushed[".DAT"]) << "cut " << cuts;
      ++cuts;
    } else if (op == FileOp::kWrite) {
      // An index page or header overwritten, or the data header (a row
      // appended past the end holds nothing yet; slots: the power-loss test).
      const bool overwrites = ext == ".IX" ? offset < int64_t(fs::file_size(std::string(name)))
                                           : ext == ".DAT" && offset == 0;
      if (overwrites) {
        EXPECT_FALSE(unflushed[".DIA"]) << name << " at " << offset;
      }
      unflushed[ext] = true;
    }
    return Fault::kNone;
  });
  const std::vector<Command> commands = MakeCommands(3, 150);
  for (size_t i = 0; i < commands.size(); ++i) {
    ASSERT_TRUE(Apply(store, commands[i])) << i;
    flushes = 0;
    ASSERT_TRUE(CommitStore(store));
    EXPECT_EQ(flushes, 0) << i;
  }
  EXPECT_GT(cuts, 150);
}

// A write that fails (a full disk, a failing device) at each position of one
// command fails that command with a store code and loses none of the earlier
// ones; after a reopen the store holds them and passes the checker.
TEST_F(DurableCommitTest, AFailingWriteFailsItsCommandOnly) {
  const std::vector<Command> before = MakeCommands(11, 80);
  const Command failing{"K50", std::string(500, 'f')};
  for (Fault fault : {Fault::kDiskFull, Fault::kDriveNotReady}) {
    for (int position = 0;; ++position) {
      ASSERT_TRUE(CreateStore("user", kSlotLength, 1, &kUserKey));
      StoreHandle store = nullptr;
      ASSERT_TRUE(OpenDurableStore(store, "user"));
      Contents model;
      for (const Command& command : before) {
        ASSERT_TRUE(Apply(store, command));
        if (command.record) {
          model[command.key] = *command.record;
        } else {
          model.erase(command.key);
        }
      }
      int writes = 0;
      testing::SetFaultHook([&](FileOp op, std::string_view, int64_t) {
        const bool write = op == FileOp::kWrite || op == FileOp::kTruncate || op == FileOp::kCommit;
        return write && writes++ == position ? fault : Fault::kNone;
      });
      const bool ok = Apply(store, failing);
      testing::SetFaultHook(nullptr);
      if (ok) {
        EXPECT_GT(position, 0);
        CloseStore(store);
        break;  // past the last write of the command
      }
      EXPECT_NE(Status().code, 0);
      CloseStore(store);
      std::optional<Contents> found = Reopen(Snapshot("failed" + std::to_string(position)));
      ASSERT_TRUE(found.has_value()) << "write " << position;
      Contents with = model;
      with[failing.key] = *failing.record;
      EXPECT_TRUE(*found == model || *found == with) << "write " << position;
      fs::remove_all(dir_ / ("failed" + std::to_string(position)));
    }
  }
}

}  // namespace
}  // namespace store
