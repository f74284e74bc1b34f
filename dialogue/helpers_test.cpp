#include "dialogue/helpers.h"

#include <gtest/gtest.h>

#include "screen/frontend.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "dialogue/globals.h"

namespace dialogue {
namespace {

using screen::ScriptedFrontEnd;

class HelpersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen::ResetScreen();
    ResetDialogueGlobals();
    IdleLimit = kIdleLimit;
  }
};

TEST_F(HelpersTest, WaitKeyOrIdleNeverReadsTheKey) {
  ScriptedFrontEnd keys{"idle", "q"};
  EXPECT_TRUE(WaitKeyOrIdle());
  EXPECT_FALSE(WaitKeyOrIdle());
  EXPECT_FALSE(WaitKeyOrIdle());  // still waiting: nothing read it
  EXPECT_EQ(screen::ReadKeyCode(), screen::KeyCodeForChar('q'));
}

TEST_F(HelpersTest, IdleLimitOfOnePassPollsNothing) {
  ScriptedFrontEnd keys{"q"};
  IdleLimit = 1;
  EXPECT_TRUE(WaitKeyOrIdle());
  EXPECT_EQ(keys.Remaining(), 1u);
}

TEST_F(HelpersTest, CursorShapes) {
  HideCursor();
  EXPECT_FALSE(screen::CursorVisible());
  EXPECT_EQ(screen::CursorShape() >> 8, 0x20);
  ShowCursor();
  EXPECT_EQ(screen::CursorShape(), 0x0607);  // the colour text mode's shape
}

TEST_F(HelpersTest, UpperCase) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"casablanca 1942", "CASABLANCA 1942"},
      {"already UPPER {|}~", "ALREADY UPPER {|}~"},
      {"\x84\x81\xA4\x82", "\x8E\x9A\xA5\x90"},  // code page 437 letters with accents
      {std::string(85, 'a'), std::string(79, 'A')},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(UpperCase(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace dialogue
