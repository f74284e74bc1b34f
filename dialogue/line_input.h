// One line of typed text in a reverse-video field at the cursor.
#pragma once

#include <cstdint>
#include <string>

namespace dialogue {

// The longest text a line input holds.
inline constexpr size_t kLineInputCapacity = 79;

// Draws a field of limit + 1 cells at the cursor and reads keys into text
// until Enter (true) or Esc or the idle limit (false); text holds what was
// typed either way.  Characters 32..122 are accepted while the text has at
// most `limit` characters, so it can reach limit + 1, the field's width; the
// cursor is hidden while the field is full.  Backspace and Left remove the
// last character.
bool LineInput(std::string& text, uint8_t limit);

}  // namespace dialogue
