// The real qorv in a real 80x25 terminal (tmux on a private server), working
// on a copy of the compiled catalogue.

#include <signal.h>
#include <sys/types.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/tmux_session.h"

namespace {
namespace fs = std::filesystem;

class QorvTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!e2e::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    ASSERT_TRUE(fs::exists(fs::path(QORV_CATALOGUE_DIR) / "roriroru.DAT"))
        << "the compiled catalogue is missing: " << QORV_CATALOGUE_DIR;
    char pattern[] = "/tmp/qorv-e2e-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    for (const fs::directory_entry& entry : fs::directory_iterator(QORV_CATALOGUE_DIR)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("user.", 0) != 0) fs::copy_file(entry.path(), dir_ / name);
    }
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // Byte 20 of a data file: the update marker, set while changes are unsaved.
  int UpdateMarker(const std::string& store_name) const {
    std::ifstream in(dir_ / (store_name + ".DAT"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes.size() > 20 ? static_cast<unsigned char>(bytes[20]) : -1;
  }

  static bool Contains(const std::vector<std::string>& rows, const std::string& text) {
    for (const std::string& row : rows) {
      if (row.find(text) != std::string::npos) return true;
    }
    return false;
  }

  std::unique_ptr<e2e::TmuxSession> StartQorv() {
    auto session = std::make_unique<e2e::TmuxSession>(dir_.string(), QORV_PROGRAM);
    EXPECT_TRUE(session->Started());
    return session;
  }

  bool WaitForMainMenu(const e2e::TmuxSession& tmux) const {
    return e2e::TmuxSession::WaitFor([&] {
      const std::vector<std::string> rows = tmux.Screen();
      return rows[1].find("Video Qorv") != std::string::npos && rows[18].find("Esc) Exit") != std::string::npos;
    });
  }

  fs::path dir_;
};

TEST_F(QorvTerminalTest, MainMenuThenEscAndYes) {
  auto tmux = StartQorv();
  ASSERT_TRUE(WaitForMainMenu(*tmux)) << ::testing::PrintToString(tmux->Screen());

  const std::vector<std::string> rows = tmux->Screen();
  const std::vector<std::string> expected_top = {
      "                     ╔═══════════════════════════════════╗",
      "                     ║           Video Qorv              ║",
      "                     ║   A Catalogue of Feature Films    ║",
      "                     ║       Find, Browse and Mark       ║",
      "                     ╚═══════════════════════════════════╝",
      "                      ╔═════════════════════════════════╗",
      "                      ║ F1) Find Title                  ║",
  };
  for (size_t i = 0; i < expected_top.size(); ++i) EXPECT_EQ(rows[i], expected_top[i]) << i + 1;
  EXPECT_EQ(rows[16], "                      ║ ShF1) Oscar Winners             ║");
  EXPECT_EQ(rows[18], "                      ║ Esc) Exit                       ║");
  EXPECT_EQ(rows[21], "                    ║    Use The Cursor Keys(↑↓) or The    ║");
  EXPECT_EQ(rows[24], "");
  EXPECT_EQ(tmux->Format("cursor_flag"), "0");  // hidden while the menu waits
  EXPECT_TRUE(fs::exists(dir_ / "user.DAT"));   // made on this first start

  tmux->SendKeys({"Escape"});
  ASSERT_TRUE(e2e::TmuxSession::WaitFor([&] {
    return tmux->Screen()[24] == "                        Sure You Wish to Exit (Y/N)?";
  })) << ::testing::PrintToString(tmux->Screen());
  tmux->SendKeys({"y"});
  ASSERT_EQ(tmux->WaitForExit(), 0) << ::testing::PrintToString(tmux->Screen());

  // The terminal is back as it was: main screen, cursor shown, nothing left over.
  EXPECT_EQ(tmux->Format("alternate_on"), "0");
  EXPECT_EQ(tmux->Format("cursor_flag"), "1");
  const std::vector<std::string> after = tmux->Screen();
  EXPECT_FALSE(Contains(after, "Video Qorv")) << ::testing::PrintToString(after);
  EXPECT_FALSE(Contains(after, "Sure You Wish")) << ::testing::PrintToString(after);
  EXPECT_EQ(UpdateMarker("user"), 0);
}

TEST_F(QorvTerminalTest, TerminationSignalClosesTheStores) {
  auto tmux = StartQorv();
  ASSERT_TRUE(WaitForMainMenu(*tmux));
  const pid_t pid = tmux->ProgramPid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  // Ended by the signal itself, after the stores were closed.
  ASSERT_EQ(tmux->WaitForExit(), 128 + SIGTERM) << ::testing::PrintToString(tmux->Screen());
  EXPECT_EQ(tmux->Format("alternate_on"), "0");
  EXPECT_EQ(tmux->Format("cursor_flag"), "1");
  for (const char* name : {"qorvactr", "qorvdir", "roriroru", "oscar", "user"}) {
    EXPECT_EQ(UpdateMarker(name), 0) << name;
  }
}

TEST_F(QorvTerminalTest, StartUpFailureStaysReadableInTheTerminal) {
  fs::remove(dir_ / "qorvdir.DAT");
  auto tmux = StartQorv();
  ASSERT_EQ(tmux->WaitForExit(), 0);
  EXPECT_EQ(tmux->Format("alternate_on"), "0");
  const std::vector<std::string> rows = tmux->Screen();
  EXPECT_EQ(rows[0], "9903 Error Opening Director File") << ::testing::PrintToString(rows);
  EXPECT_FALSE(fs::exists(dir_ / "user.DAT"));
}

}  // namespace
