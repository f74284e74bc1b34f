#pragma once
// Links between the files of the screen layer; not for other folders.

namespace screen::internal {

// Empties the keyboard buffer and the pending scan code.
void ResetKeyboard();

}  // namespace screen::internal
