// The program at full scale: a synthetic catalogue of 65,535 titles, and the
// program run on it in-process through a scripted front end, each figure
// beside its peer (see program_figures.cpp).
#pragma once

#include <vector>

#include "bench/figures.h"

namespace bench {

// Runs in child processes (the catalogue is made in one, the program runs in
// another), so that the program's peak resident memory is its own.
std::vector<Figure> ProgramFigures(bool quick);

}  // namespace bench
