#include "shell/data_home.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace shell {
namespace fs = std::filesystem;

namespace {

bool IsCatalogueFile(const std::string& name) {
  if (name.rfind("user.", 0) == 0 || name.rfind("temp.", 0) == 0) return false;
  for (const char* ext : {".DAT", ".IX", ".bld"}) {
    const size_t n = std::strlen(ext);
    if (name.size() > n && name.compare(name.size() - n, n, ext) == 0) return true;
  }
  return false;
}

std::string Reason(const std::string& what, const fs::path& path, int err) {
  return what + " " + path.string() + ": " + std::strerror(err);
}

// mkdir -p with mode 0700 for what it makes; the result must be a directory.
bool MakeDirectories(const fs::path& dir, std::string& error) {
  fs::path partial;
  for (const fs::path& part : dir) {
    partial /= part;
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
      error = Reason("cannot create", partial, errno);
      return false;
    }
  }
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    error = "not a directory: " + dir.string();
    return false;
  }
  return true;
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Copies source to a private temporary name in the target's folder, then links
// it into place; link() never replaces an existing name.
bool CopyIfMissing(const fs::path& source, const fs::path& target, std::string& error) {
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    error = Reason("cannot read", source, errno);
    return false;
  }
  fs::path temporary = target;
  temporary += ".part" + std::to_string(::getpid());
  ::unlink(temporary.c_str());
  const int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (out < 0) {
    error = Reason("cannot create", temporary, errno);
    ::close(in);
    return false;
  }
  bool ok = true;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || (n > 0 && !WriteAll(out, buffer, static_cast<size_t>(n)))) {
      error = Reason("cannot copy", source, errno);
      ok = false;
      break;
    }
    if (n == 0) break;
  }
  ::close(in);
  if (::close(out) != 0 && ok) {
    error = Reason("cannot write", temporary, errno);
    ok = false;
  }
  if (ok && ::link(temporary.c_str(), target.c_str()) != 0 && errno != EEXIST) {
    error = Reason("cannot place", target, errno);
    ok = false;
  }
  ::unlink(temporary.c_str());
  return ok;
}

}  // namespace

fs::path UserDataDirectory(const char* xdg_data_home, const char* home) {
  if (xdg_data_home != nullptr && xdg_data_home[0] == '/') return fs::path(xdg_data_home) / "qorv";
  if (home != nullptr && home[0] == '/') return fs::path(home) / ".local" / "share" / "qorv";
  return {};
}

fs::path InstalledCatalogue(const fs::path& executable) {
  const fs::path bin = executable.parent_path();
  if (bin.filename() != "bin") return {};
  fs::path catalogue = bin.parent_path() / "share" / "qorv";
  std::error_code ec;
  if (!fs::is_regular_file(catalogue / "roriroru.DAT", ec)) return {};
  return catalogue;
}

bool PrepareDataDirectory(const fs::path& data_dir, const fs::path& catalogue, std::string& error) {
  if (!MakeDirectories(data_dir, error)) return false;
  std::error_code ec;
  fs::directory_iterator it(catalogue, ec);
  if (ec) {
    error = "cannot read " + catalogue.string() + ": " + ec.message();
    return false;
  }
  for (const fs::directory_entry& entry : it) {
    const std::string name = entry.path().filename().string();
    if (!IsCatalogueFile(name) || !entry.is_regular_file(ec)) continue;
    const fs::path target = data_dir / name;
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0) continue;  // there already: never replaced
    if (!CopyIfMissing(entry.path(), target, error)) return false;
  }
  return true;
}

}  // namespace shell
