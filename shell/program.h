// The program from start to end, on whatever front end is active.
#pragma once

namespace shell {

// Clears the screen, switches Ctrl-Break checking off, opens the catalogue,
// runs the main menu until the user leaves, and closes everything.  Returns
// when the program ends, whichever way: after the exit question, after a
// message that ends it (left on the screen), or by an exception passing
// through, in which case every open store has been closed first.  Works on the
// store files of the current directory.  The exit code is always 0.
int RunProgram();

}  // namespace shell
