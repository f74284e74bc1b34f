// Swapping a catalogue in; see catalog_swap.h.
#include "tools/catalog_swap.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace tools {
namespace {

namespace fs = std::filesystem;

RenameFunction& Rename() {
  static RenameFunction rename;
  return rename;
}

void Move(const fs::path& from, const fs::path& to, std::error_code& ec) {
  ec.clear();
  if (Rename()) {
    Rename()(from, to, ec);
  } else {
    fs::rename(from, to, ec);
  }
}

// Flushes a file or directory to the device; false with errno set.
bool Flush(const fs::path& path, bool directory) {
  const int fd = ::open(path.c_str(), (directory ? O_RDONLY | O_DIRECTORY : O_RDWR) | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
  const int error = errno;
  ::close(fd);
  errno = error;
  return ok;
}

struct Moved {
  fs::path from, to;
};

// Moves everything of `moved` back, last first; the moves that fail to go
// back are kept in `moved`.
void MoveBack(std::vector<Moved>& moved) {
  std::vector<Moved> stuck;
  for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
    std::error_code ec;
    Move(it->to, it->from, ec);
    if (ec) stuck.push_back(*it);
  }
  moved = std::move(stuck);
}

// A failure that left the output as it was: the work directory goes.
bool GiveUp(const fs::path& work_dir) {
  std::error_code ec;
  fs::remove_all(work_dir, ec);
  return false;
}

bool KeepOldFiles(const fs::path& replaced, std::string& problem) {
  problem += "; the old catalogue files could not all be put back, they are kept in " +
             replaced.string();
  return false;
}

}  // namespace

void SetRenameForTesting(RenameFunction rename) { Rename() = std::move(rename); }

bool SwapInCatalogFiles(const fs::path& work_dir, const fs::path& output,
                        const std::vector<std::string>& files, const std::vector<std::string>& aside,
                        std::string& problem) {
  // On the device before the old files go: a power failure after the swap
  // must not leave empty new files in place of good old ones.
  for (const std::string& file : files) {
    if (!Flush(work_dir / file, false)) {
      problem = "cannot flush " + (work_dir / file).string() + ": " + std::strerror(errno);
      return GiveUp(work_dir);
    }
  }
  const fs::path replaced = work_dir / "replaced";
  std::error_code ec;
  fs::create_directory(replaced, ec);
  if (ec) {
    problem = "cannot make " + replaced.string() + ": " + ec.message();
    return GiveUp(work_dir);
  }

  std::vector<Moved> set_aside;
  std::vector<std::string> names = files;
  names.insert(names.end(), aside.begin(), aside.end());
  for (const std::string& name : names) {
    const fs::path old = output / name;
    if (!fs::exists(fs::symlink_status(old, ec))) continue;
    Move(old, replaced / name, ec);
    if (ec) {
      problem = "cannot move the old " + name + " aside: " + ec.message();
      MoveBack(set_aside);
      if (!set_aside.empty()) return KeepOldFiles(replaced, problem);
      return GiveUp(work_dir);
    }
    set_aside.push_back({old, replaced / name});
  }

  std::vector<Moved> placed;
  for (const std::string& file : files) {
    Move(work_dir / file, output / file, ec);
    if (ec) {
      problem = "cannot move " + file + " into " + output.string() + ": " + ec.message();
      MoveBack(placed);
      MoveBack(set_aside);
      if (!placed.empty() || !set_aside.empty()) return KeepOldFiles(replaced, problem);
      return GiveUp(work_dir);
    }
    placed.push_back({work_dir / file, output / file});
  }
  Flush(output, true);
  fs::remove_all(work_dir, ec);
  return true;
}

}  // namespace tools
