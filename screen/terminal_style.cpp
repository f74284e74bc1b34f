#include "screen/terminal_style.h"

namespace screen {

int AnsiColour(uint8_t pc_colour) {
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kAnsi[pc_colour & 0x07];
}

TerminalStyle StyleForAttr(uint8_t attr, int colours) {
  TerminalStyle style;
  const uint8_t fg = attr & 0x0F;
  const uint8_t bg = (attr >> 4) & 0x07;
  const bool bright = (fg & 0x08) != 0;
  style.blink = (attr & 0x80) != 0;
  if (colours < 8) {
    style.reverse = bg != 0;
    style.bold = bright;
    return style;
  }
  style.background = AnsiColour(bg);
  if (bright && colours >= 16) {
    style.foreground = AnsiColour(fg) + 8;
  } else {
    style.foreground = AnsiColour(fg);
    style.bold = bright;
  }
  return style;
}

bool NoColorRequested(const char* no_color_value) {
  return no_color_value != nullptr && no_color_value[0] != '\0';
}

}  // namespace screen
