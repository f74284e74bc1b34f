#pragma once
// How a cell attribute looks on a terminal.
//
// PC colour numbers run blue-green-red (1 blue, 4 red); terminal (ANSI)
// numbers run red-green-blue (1 red, 4 blue), so the base colours are
// reordered.  Bright foregrounds (8..15) use the terminal's bright colours
// when it has 16 or more, else bold on the base colour.  Without colours
// (NO_COLOR, or a terminal that has none) a non-black background is shown as
// reverse video and a bright foreground as bold.

#include <cstdint>

namespace screen {

struct TerminalStyle {
  int foreground = -1;  // terminal colour number, -1 = none (monochrome)
  int background = -1;
  bool bold = false;
  bool reverse = false;
  bool blink = false;
  friend bool operator==(const TerminalStyle&, const TerminalStyle&) = default;
};

// The terminal colour number of a PC base colour (0..7).
int AnsiColour(uint8_t pc_colour);

// colours: the number of colours the terminal has; 0 = monochrome.
TerminalStyle StyleForAttr(uint8_t attr, int colours);

// Whether the NO_COLOR convention asks for monochrome (set and not empty).
bool NoColorRequested(const char* no_color_value);

}  // namespace screen
