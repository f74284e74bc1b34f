// "Find Title" in the real qorv in a real 80x25 terminal (tmux): a typed
// title, a mark, the detail page, and the mark still there after the program
// is started again.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/testing/catalogue_copy.h"
#include "tests/tmux_session.h"

namespace {
namespace fs = std::filesystem;

class QorvTitleViewsTest : public e2e::CatalogueCopyTest {
 protected:
  static bool RowHas(const e2e::TmuxSession& tmux, int row, const std::string& text) {
    return tmux.Screen()[row - 1].find(text) != std::string::npos;
  }
  static bool WaitForRow(const e2e::TmuxSession& tmux, int row, const std::string& text) {
    return e2e::TmuxSession::WaitFor([&] { return RowHas(tmux, row, text); });
  }
  static bool WaitForMainMenu(const e2e::TmuxSession& tmux) {
    return e2e::TmuxSession::WaitFor([&] {
      const std::vector<std::string> rows = tmux.Screen();
      return rows[1].find("Video Qorv") != std::string::npos &&
             rows[18].find("Esc) Exit") != std::string::npos && rows[23].find("╚═") != std::string::npos;
    });
  }

  // From the main menu: "Find Title" and the typed title; waits for the list.
  static bool FindTitle(const e2e::TmuxSession& tmux, const std::string& typed) {
    tmux.SendKeys({"F1"});
    if (!WaitForRow(tmux, 4, "TITLE?")) return false;
    tmux.SendKeys({"-l", typed});
    tmux.SendKeys({"Enter"});
    return WaitForRow(tmux, 25, "F10-Edit Memo");
  }

  // From the list: back to the main menu, Esc and "y"; the exit status.
  static int Quit(const e2e::TmuxSession& tmux) {
    tmux.SendKeys({"Escape"});
    if (!WaitForMainMenu(tmux)) return -1;
    tmux.SendKeys({"Escape"});
    if (!WaitForRow(tmux, 25, "Sure You Wish to Exit (Y/N)?")) return -1;
    tmux.SendKeys({"y"});
    return tmux.WaitForExit();
  }
};

TEST_F(QorvTitleViewsTest, AMarkSetInFindTitleIsThereAfterARestart) {
  const std::string marked_row = "MYSTERY  √      '41   100    ****   NR   MALTESE FALCON, THE";
  {
    e2e::TmuxSession tmux(dir_.string(), QORV_PROGRAM);
    ASSERT_TRUE(tmux.Started());
    ASSERT_TRUE(WaitForMainMenu(tmux)) << ::testing::PrintToString(tmux.Screen());
    ASSERT_TRUE(FindTitle(tmux, "maltese")) << ::testing::PrintToString(tmux.Screen());
    EXPECT_EQ(tmux.Screen()[4], "MYSTERY         '41   100    ****   NR   MALTESE FALCON, THE");

    tmux.SendKeys({"IC"});  // Ins
    ASSERT_TRUE(WaitForRow(tmux, 5, marked_row)) << ::testing::PrintToString(tmux.Screen());

    tmux.SendKeys({"Enter"});
    // The page reaches the pane row by row: its bottom (row 13: five actors) is last.
    ASSERT_TRUE(WaitForRow(tmux, 13, "╘═")) << ::testing::PrintToString(tmux.Screen());
    EXPECT_TRUE(RowHas(tmux, 2, "│ Title: MALTESE FALCON, THE")) << ::testing::PrintToString(tmux.Screen());
    EXPECT_TRUE(RowHas(tmux, 7, "│ John Huston                  Humphrey Bogart")) << ::testing::PrintToString(tmux.Screen());
    EXPECT_TRUE(RowHas(tmux, 12, "│ <Press Esc To Exit>")) << ::testing::PrintToString(tmux.Screen());

    tmux.SendKeys({"Escape"});
    ASSERT_TRUE(e2e::TmuxSession::WaitFor([&] {
      const std::vector<std::string> rows = tmux.Screen();
      return rows[0] == "                     Appr   Crit   MPAA" && rows[12].find("╘") == std::string::npos;
    })) << ::testing::PrintToString(tmux.Screen());
    EXPECT_EQ(tmux.Screen()[4], marked_row);
    ASSERT_EQ(Quit(tmux), 0) << ::testing::PrintToString(tmux.Screen());
  }
  EXPECT_EQ(UpdateMarker("user"), 0);
  {
    e2e::TmuxSession tmux(dir_.string(), QORV_PROGRAM);
    ASSERT_TRUE(tmux.Started());
    ASSERT_TRUE(WaitForMainMenu(tmux)) << ::testing::PrintToString(tmux.Screen());
    ASSERT_TRUE(FindTitle(tmux, "maltese")) << ::testing::PrintToString(tmux.Screen());
    EXPECT_EQ(tmux.Screen()[4], marked_row);
    ASSERT_EQ(Quit(tmux), 0) << ::testing::PrintToString(tmux.Screen());
  }
}

}  // namespace
