// mendrek: checks and repairs the stores of a catalogue directory (mendrek.h).
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "tools/mendrek.h"

int main(int argc, char** argv) {
  std::string directory;
  switch (tools::ParseMendrekCommandLine(argc, argv, directory)) {
    case tools::MendrekAction::kHelp:
      std::cout << tools::MendrekHelpText();
      return 0;
    case tools::MendrekAction::kVersion:
      std::cout << tools::MendrekVersionText();
      return 0;
    case tools::MendrekAction::kUsageError:
      std::cerr << tools::MendrekUsageText();
      return tools::kMendrekUsageExitCode;
    case tools::MendrekAction::kRun:
      break;
  }
  if (directory.empty()) directory = tools::DefaultMendrekDirectory(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  // The engine keeps short relative file names: it works inside the directory.
  if (directory != "." && ::chdir(directory.c_str()) != 0) {
    std::cerr << "mendrek: cannot enter " << directory << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  std::cout << "mendrek: checking the stores in " << directory << "\n";
  return tools::RunMendrek(std::cout);
}
