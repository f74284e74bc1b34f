// The selections the main menu reaches through SelectionMode.
#pragma once

#include <cstdint>

namespace search {

// Which selection SelectionDispatcher runs; written by the main menu.
extern uint8_t SelectionMode;
namespace mode {
inline constexpr uint8_t kWordSearch = 1;
inline constexpr uint8_t kMpaaRating = 2;
inline constexpr uint8_t kCriticsRating = 3;
inline constexpr uint8_t kMarkerUtilities = 4;
inline constexpr uint8_t kCategory = 5;
inline constexpr uint8_t kAwardWinners = 6;
inline constexpr uint8_t kAdvancedSelection = 7;
}  // namespace mode

// Clears the screen, runs the selection of SelectionMode (each selection is a
// function returning true exactly when it has filled and attached a result
// index) and then shows that result.  Any other mode does nothing.
void SelectionDispatcher();

// Starting values at program entry.
void ResetSearchGlobals();

}  // namespace search
