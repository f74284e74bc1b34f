// Ending the program from anywhere.
//
// A failure the program cannot go on from (a store that does not open, a view
// that cannot get its memory) writes its message and calls EndProgram().  That
// unwinds to the program entry, which runs the termination work and returns
// exit code 0, as every ending does.  Unwinding instead of exit() lets tests
// drive every ending path in-process; nothing between the failure and the
// entry may catch it (no catch (...) that swallows).
#pragma once

namespace dialogue {

[[noreturn]] void EndProgram();

// Runs body; returns normally both when body returns and when it ends the
// program through EndProgram().  Only the program entry uses this.
void RunUntilProgramEnd(void (*body)());

}  // namespace dialogue
