#include "screen/keyboard.h"

#include <gtest/gtest.h>

#include "screen/frontend.h"
#include "screen/screen.h"

namespace screen {
namespace {

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetScreen(); }
  void TearDown() override { ResetScreen(); }
};

TEST_F(KeyboardTest, ScriptNamesBecomePcKeyCodes) {
  struct Case {
    const char* name;
    KeyCode key;
  } cases[] = {
      {"F1", 0x3B00},    {"F10", 0x4400},   {"ShF1", 0x5400}, {"ShF2", 0x5500},
      {"ShF10", 0x5D00}, {"Esc", 0x011B},   {"Enter", 0x1C0D}, {"Up", 0x4800},
      {"Down", 0x5000},  {"Left", 0x4B00},  {"Right", 0x4D00}, {"Home", 0x4700},
      {"End", 0x4F00},   {"PgUp", 0x4900},  {"PgDn", 0x5100},  {"^PgUp", 0x8400},
      {"^PgDn", 0x7600}, {"Ins", 0x5200},   {"Del", 0x5300},   {"Bksp", 0x0E08},
      {"^Q", 0x1011},    {"^C", 0x2E03},    {"^S", 0x1F13},    {"^A", 0x1E01},
      {"^Z", 0x2C1A},    {"^Break", 0x0000}, {"AltY", 0x1500}, {"AltA", 0x1E00},
      {"Alt1", 0x7800},  {"Alt0", 0x8100},
  };
  for (const Case& c : cases) {
    ScriptedFrontEnd fe({c.name});
    EXPECT_EQ(ReadKeyCode(), c.key) << c.name;
    EXPECT_EQ(fe.Remaining(), 0u) << c.name;
  }
  for (const char* text : {"F11", "F0", "ShF", "^a", "^1", "f1", "esc", "Alty", "Alt-"}) {
    EXPECT_EQ(KeyCodeByName(text), std::nullopt) << text;
  }
}

TEST_F(KeyboardTest, TextTokensAreTypedWithScanCodes) {
  ScriptedFrontEnd fe({"aZ 8+", "\xC3\xA9"});  // the last one is é, 130 in code page 437
  EXPECT_EQ(ReadKeyCode(), 0x1E61);
  EXPECT_EQ(ReadKeyCode(), 0x2C5A);
  EXPECT_EQ(ReadKeyCode(), 0x3920);
  EXPECT_EQ(ReadKeyCode(), 0x0938);
  EXPECT_EQ(ReadKeyCode(), 0x0D2B);
  EXPECT_EQ(ReadKeyCode(), 0x0082);
}

TEST_F(KeyboardTest, ReadKeyCharSplitsExtendedKeys) {
  ScriptedFrontEnd fe({"F1", "x", "Up", "Up", "^Break"});
  EXPECT_EQ(ReadKeyChar(), 0);
  EXPECT_TRUE(KeyPressed()) << "the scan code is still waiting";
  EXPECT_EQ(ReadKeyChar(), 0x3B);
  EXPECT_EQ(ReadKeyChar(), 'x');
  EXPECT_EQ(ReadKeyChar(), 0);
  EXPECT_EQ(ReadKeyCode(), kKeyUp) << "a pending scan code reads as its key";
  EXPECT_EQ(ReadKeyCode(), kKeyUp);
  EXPECT_EQ(ReadKeyChar(), 3) << "Ctrl-Break reads as character 3";
  EXPECT_FALSE(KeyPressed());
}

TEST_F(KeyboardTest, IdleTokenEndsOnlyTimedWaits) {
  ScriptedFrontEnd fe({"idle", "a", "idle", "idle", "b"});
  EXPECT_FALSE(KeyPressed()) << "a poll sees no key";
  EXPECT_FALSE(KeyPressed()) << "and leaves the idle token in place";
  EXPECT_FALSE(WaitForKey(300000)) << "a timed wait times out at once";
  EXPECT_TRUE(WaitForKey(300000));
  EXPECT_TRUE(KeyPressed()) << "the key stays waiting";
  EXPECT_EQ(ReadKeyChar(), 'a');
  EXPECT_EQ(ReadKeyChar(), 'b') << "a wait without limit passes over idle tokens";
}

TEST_F(KeyboardTest, ExhaustedScriptFailsInsteadOfBlocking) {
  ScriptedFrontEnd fe({"a"});
  EXPECT_EQ(ReadKeyChar(), 'a');
  EXPECT_FALSE(KeyPressed()) << "a poll on an empty script just sees no key";
  EXPECT_THROW(ReadKeyChar(), ScriptExhausted);
  EXPECT_THROW(WaitForKey(1000), ScriptExhausted);
}

TEST_F(KeyboardTest, FlushKeysDropsWaitingKeysUpToIdle) {
  ScriptedFrontEnd fe({"F1", "abc", "idle", "d"});
  EXPECT_EQ(ReadKeyChar(), 0);
  FlushKeys();
  EXPECT_FALSE(WaitForKey(10));
  EXPECT_EQ(ReadKeyChar(), 'd');
}

TEST_F(KeyboardTest, ScreenReachesTheFrontEndOnlyWhenWaitingForAKey) {
  ScriptedFrontEnd fe({"x", "y"});
  Write("first");
  EXPECT_EQ(fe.Line(1), std::string(80, ' ')) << "nothing presented before a wait";
  ReadKeyChar();
  EXPECT_EQ(fe.Line(1).substr(0, 6), "first ");
  TextBackground(7);
  TextColor(0);
  Write(" second");
  SetCursorShape(0x20, 0);
  EXPECT_EQ(fe.Line(1).substr(0, 6), "first ");
  EXPECT_TRUE(fe.CursorVisible());
  ReadKeyChar();
  EXPECT_EQ(fe.Line(1).substr(0, 13), "first second ");
  EXPECT_EQ(fe.Attr(6, 1), 0x70);
  EXPECT_EQ(fe.Attr(5, 1), 0x07);
  EXPECT_EQ(fe.AttrLine(1).substr(8, 6), "077070");
  EXPECT_EQ(fe.CursorColumn(), 13);
  EXPECT_EQ(fe.CursorRow(), 1);
  EXPECT_FALSE(fe.CursorVisible());
  ASSERT_EQ(fe.Frames().size(), 2u);
  EXPECT_EQ(fe.Frames()[1], fe.Text());
}

TEST_F(KeyboardTest, ScriptedFrontEndUninstallsItself) {
  {
    ScriptedFrontEnd outer({"o"});
    {
      ScriptedFrontEnd inner({"i"});
      EXPECT_EQ(ActiveFrontEnd(), &inner);
    }
    EXPECT_EQ(ActiveFrontEnd(), &outer);
    EXPECT_EQ(ReadKeyChar(), 'o');
  }
  EXPECT_EQ(ActiveFrontEnd(), nullptr);
  EXPECT_FALSE(KeyPressed());
  EXPECT_FALSE(WaitForKey(5));
}

TEST(KeyCodeTest, CharactersAndConstants) {
  EXPECT_EQ(KeyCodeForChar(0x7F), kKeyBackspace);
  EXPECT_EQ(KeyCodeForChar(0x08), kKeyBackspace);
  EXPECT_EQ(KeyCodeForChar(0x0D), kKeyEnter);
  EXPECT_EQ(KeyCodeForChar(0x1B), kKeyEsc);
  EXPECT_EQ(KeyCodeForChar(0x09), kKeyTab);
  EXPECT_EQ(KeyCodeForChar('Q'), 0x1051);
  EXPECT_EQ(KeyCodeForChar('q'), 0x1071);
  EXPECT_EQ(KeyCodeForChar(0x11), 0x1011);
  EXPECT_EQ(KeyCodeForChar(0xE1), 0x00E1);
  for (int n = 1; n <= 10; ++n) {
    EXPECT_EQ(FunctionKey(n), 0x3A00 + n * 0x100);
    EXPECT_EQ(ShiftFunctionKey(n), 0x5300 + n * 0x100);
  }
  EXPECT_EQ(FunctionKey(11), 0);
  EXPECT_EQ(PollsToMilliseconds(100000000), 300000);
}

}  // namespace
}  // namespace screen
