#include "dialogue/program_end.h"

namespace dialogue {
namespace {

// Private, so that nothing but RunUntilProgramEnd can catch it by type.
struct ProgramEnd {};

}  // namespace

void EndProgram() { throw ProgramEnd{}; }

void RunUntilProgramEnd(void (*body)()) {
  try {
    body();
  } catch (const ProgramEnd&) {
  }
}

}  // namespace dialogue
