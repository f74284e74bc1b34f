#include "shell/pick_menu.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "screen/frontend.h"
#include "screen/screen.h"
#include "shell/globals.h"
#include "shell/main_menu.h"
#include "shell/shell_test_support.h"

namespace shell {
namespace {

using screen::ScriptedFrontEnd;
using testing::Repeat;
using testing::ScreenLine;

class PickMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen::ResetScreen();
    ResetShellGlobals();
    IdleLimit = kIdleLimit;
  }
};

uint8_t Pick(const std::vector<std::string>& script, const MenuItemTable& items,
             uint8_t initial = 1, bool with_all = false) {
  ScriptedFrontEnd keys;
  for (const std::string& token : script) keys.Add(token);
  return PickMenu(items, false, initial, with_all);
}

// Which display line (1-based from the first item row) is drawn highlighted.
std::vector<int> HighlightedRows(const ScriptedFrontEnd& keys, int column) {
  std::vector<int> rows;
  for (int row = 1; row <= 25; ++row) {
    if (keys.Attr(column, row) == 0x70) rows.push_back(row);
  }
  return rows;
}

TEST_F(PickMenuTest, MainMenuScreenIsExact) {
  ScriptedFrontEnd keys{"Esc"};
  EXPECT_EQ(PickMenu(MainMenuItems(), true, 1, false), kMenuEscape);

  const std::string lines[13] = {
      "F1) Find Title                 ", "F2) Actor Cross Reference      ",
      "F3) Director Cross Reference   ", "F4) Two Actors in a Film       ",
      "F5) Actor & Director           ", "F6) Word Search                ",
      "F7) Films by MPAA Rating (G..X)", "F8) Films by Critics Rating    ",
      "F9) Films by Category          ", "F10) Advanced Selection Options",
      "ShF1) Oscar Winners            ", "ShF2) Marker Utilities         ",
      "Esc) Exit                      ",
  };
  std::vector<std::string> expected;
  expected.push_back(ScreenLine({{22, "╔" + Repeat("═", 35) + "╗"}}));
  expected.push_back(ScreenLine({{22, "║"}, {34, "Video Qorv"}, {58, "║"}}));
  expected.push_back(ScreenLine({{22, "║"}, {23, "   A Catalogue of Feature Films"}, {58, "║"}}));
  expected.push_back(ScreenLine({{22, "║"}, {30, "Find, Browse and Mark"}, {58, "║"}}));
  expected.push_back(ScreenLine({{22, "╚" + Repeat("═", 35) + "╝"}}));
  expected.push_back(ScreenLine({{23, "╔" + Repeat("═", 33) + "╗"}}));
  for (const std::string& line : lines) {
    expected.push_back(ScreenLine({{23, "║"}, {25, line}, {57, "║"}}));
  }
  expected.push_back(ScreenLine({{23, "╚" + Repeat("═", 33) + "╝"}}));
  expected.push_back(ScreenLine({{21, "╔" + Repeat("═", 38) + "╗"}}));
  expected.push_back(ScreenLine({{21, "║"}, {26, "Use The Cursor Keys(↑↓) or The"}, {60, "║"}}));
  expected.push_back(ScreenLine({{21, "║"}, {23, "Function Keys to Make Your Selection"}, {60, "║"}}));
  expected.push_back(ScreenLine({{21, "╚" + Repeat("═", 38) + "╝"}}));
  expected.push_back(ScreenLine({}));
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(keys.Line(row), expected[row - 1]) << "row " << row;

  // Line 1 black on light grey across its 31 cells; everything else white on black.
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const bool highlighted = row == 7 && column >= 25 && column <= 55;
      ASSERT_EQ(keys.Attr(column, row), highlighted ? 0x70 : 0x0F) << column << "," << row;
    }
  }
  EXPECT_FALSE(keys.CursorVisible());
}

TEST_F(PickMenuTest, MainMenuKeys) {
  struct Case {
    std::vector<std::string> script;
    uint8_t initial;
    uint8_t expected;
  };
  const std::vector<std::string> down12(12, "Down");
  std::vector<std::string> down13(13, "Down");
  down13.push_back("Enter");
  std::vector<std::string> down_up = down12;
  down_up.insert(down_up.end(), {"Up", "Enter"});
  const Case cases[] = {
      {{"F1"}, 1, 1},
      {{"F7"}, 1, 7},
      {{"F10"}, 1, 10},
      {{"ShF1"}, 1, 11},
      {{"ShF2"}, 1, 12},
      {{"ShF3", "x", "^Break", "Home", "End", "PgDn", "F4"}, 1, 4},  // ignored keys
      {{"Enter"}, 1, 1},
      {{"Enter"}, 9, 9},
      {{"Down", "Down", "Enter"}, 1, 3},
      {{"2", "2", "8", "Enter"}, 1, 2},           // the keypad digits move too
      {{"Up", "Up", "Enter"}, 2, 1},              // no movement above line 1
      {{"Home", "Enter"}, 5, 5},                  // no Home or End jumps
      {down13, 1, kMenuEscape},                   // Down rests on "Esc) Exit"; Enter there
      {down_up, 1, 12},
      {{"Esc"}, 1, kMenuEscape},
      {{"idle"}, 1, kMenuEscape},                 // left alone: as Esc
      {{"Enter"}, 0, kMenuEscape},                // no line highlighted
      {{"Down", "Enter"}, 0, 1},
      {{"Enter"}, 27, kMenuEscape},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& t : c.script) joined += t + " ";
    EXPECT_EQ(Pick(c.script, MainMenuItems(), c.initial), c.expected)
        << joined << "from line " << int(c.initial);
  }
}

TEST_F(PickMenuTest, HighlightFollowsTheArrowsAndStopsAtTheEnds) {
  struct Case {
    std::vector<std::string> script;
    uint8_t initial;
    int row;  // screen row of the highlighted line, 0 for none
  };
  const Case cases[] = {
      {{}, 1, 7},
      {{"Down", "Down"}, 1, 9},
      {{"Up"}, 1, 7},
      {{"Down"}, 13, 19},  // "Esc) Exit" is the last line
      {{}, 0, 0},
      {{}, 14, 0},
  };
  for (const Case& c : cases) {
    ScriptedFrontEnd keys;
    for (const std::string& t : c.script) keys.Add(t);
    EXPECT_THROW(PickMenu(MainMenuItems(), true, c.initial, false), screen::ScriptExhausted);
    const std::vector<int> rows = HighlightedRows(keys, 25);
    EXPECT_EQ(rows, c.row ? std::vector<int>{c.row} : std::vector<int>{})
        << c.script.size() << " keys from " << int(c.initial);
  }
}

TEST_F(PickMenuTest, NineItemsTakeNoF10AndNoShiftKeys) {
  const MenuItemTable items = MakeMenuItems(
      {"One    ", "Two    ", "Three  ", "Four   ", "Five   ", "Six    ", "Seven  ", "Eight  ", "Nine   "});
  EXPECT_EQ(Pick({"ShF1", "ShF2", "F10", "F9"}, items), 9);
  EXPECT_EQ(Pick({"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Enter"}, items),
            kMenuEscape);
}

TEST_F(PickMenuTest, AllLineWithElevenItems) {
  const MenuItemTable items = MakeMenuItems({"Drama  ", "Comedy ", "Western", "Musical",
                                             "War    ", "Horror ", "Crime  ", "Romance",
                                             "Fantasy", "Mystery", "Family "});
  struct Case {
    const char* key;
    uint8_t expected;
  };
  for (const Case& c : {Case{"F1", 1}, Case{"F2", 2}, Case{"F10", 10}, Case{"ShF1", 11},
                        Case{"ShF2", 12}}) {
    EXPECT_EQ(Pick({c.key}, items, 1, true), c.expected) << c.key;
  }

  // 13 lines of 11 characters: box columns 33..47, rows 6..20.
  ScriptedFrontEnd keys{"Esc"};
  PickMenu(items, false, 1, true);
  const char* lines[13] = {"F1) ALL    ", "F2) Drama  ", "F3) Comedy ", "F4) Western",
                           "F5) Musical", "F6) War    ", "F7) Horror ", "F8) Crime  ",
                           "F9) Romance", "F10) Fantas", "ShF1) Myste", "ShF2) Famil",
                           "Esc) Exit  "};
  EXPECT_EQ(keys.Line(6), ScreenLine({{33, "╔" + Repeat("═", 13) + "╗"}}));
  for (int i = 0; i < 13; ++i) {
    EXPECT_EQ(keys.Line(7 + i), ScreenLine({{33, "║"}, {35, lines[i]}, {47, "║"}})) << i + 1;
  }
  EXPECT_EQ(keys.Line(20), ScreenLine({{33, "╚" + Repeat("═", 13) + "╝"}}));
  EXPECT_EQ(keys.Line(1), ScreenLine({}));  // no banner
}

TEST_F(PickMenuTest, NarrowItemsGiveAnUnpaddedExitLine) {
  // Five-character items: W = 9, N = 9.  Box columns 34..46, rows 8..18; help
  // box rows 19..22.
  const MenuItemTable items =
      MakeMenuItems({"*****", "****+", "**** ", "***+ ", "***  ", "**+  ", "**   ", "*    "});
  ScriptedFrontEnd keys{"Esc"};
  PickMenu(items, false, 2, false);
  EXPECT_EQ(keys.Line(8), ScreenLine({{34, "╔" + Repeat("═", 11) + "╗"}}));
  EXPECT_EQ(keys.Line(9), ScreenLine({{34, "║"}, {36, "F1) *****"}, {46, "║"}}));
  EXPECT_EQ(keys.Line(17), ScreenLine({{34, "║"}, {36, "Esc) Exit"}, {46, "║"}}));
  EXPECT_EQ(keys.Line(18), ScreenLine({{34, "╚" + Repeat("═", 11) + "╝"}}));
  EXPECT_EQ(keys.Line(19), ScreenLine({{21, "╔" + Repeat("═", 38) + "╗"}}));
  EXPECT_EQ(keys.Line(22), ScreenLine({{21, "╚" + Repeat("═", 38) + "╝"}}));
  EXPECT_EQ(keys.Attr(36, 10), 0x70);
  EXPECT_EQ(keys.Attr(44, 10), 0x70);
  EXPECT_EQ(keys.Attr(45, 10), 0x0F);
  EXPECT_EQ(keys.Attr(36, 9), 0x0F);
}

}  // namespace
}  // namespace shell
