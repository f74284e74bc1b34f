// The framed function-key menu every dialogue of the program is made of.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace dialogue {

// Slots 1..12 hold the items (at most 35 characters each; an empty slot is
// skipped); slot 0 is unused.  A table fills its items from slot 1 on and pads
// all of them to one width, so that the box is a clean rectangle.
inline constexpr size_t kMenuItemWidthLimit = 35;
using MenuItemTable = std::array<std::string, 13>;

// items placed from slot 1 on (at most 12; texts cut to 35 characters).
MenuItemTable MakeMenuItems(std::initializer_list<std::string_view> items);

// PickMenu's answer for Esc, for "Esc) Exit" and for the idle limit.
inline constexpr uint8_t kMenuEscape = 27;

// Clears the screen, draws the menu (with the "Video Qorv" banner above it
// when banner is set, and a first line "F1) ALL" when with_all is set), and
// lets the user choose.  Returns the chosen display line, 1..N-1 where line N
// is "Esc) Exit", or kMenuEscape.  With the ALL line, line 1 is ALL and item i
// is line i + 1.  initial_line is highlighted first (outside 1..N: none).
uint8_t PickMenu(const MenuItemTable& items, bool banner, uint8_t initial_line, bool with_all);

}  // namespace dialogue
