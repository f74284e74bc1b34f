// A clock that a test moves forward: preloaded (LD_PRELOAD) into a program,
// it puts the monotonic clocks ahead by the whole number of seconds written
// in the file named by QORV_FAKE_CLOCK_FILE, read afresh at every call (no
// file, or no number: no change).  Lets an end-to-end test make minutes pass
// for the program without waiting for them.  Uses only async-signal-safe
// calls, as clock_gettime itself is.

#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

namespace {

long SecondsAhead() {
  const char* path = std::getenv("QORV_FAKE_CLOCK_FILE");
  if (path == nullptr) return 0;
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[32];
  const ssize_t n = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  long seconds = 0;
  for (ssize_t i = 0; i < n && text[i] >= '0' && text[i] <= '9' && seconds < 1'000'000'000; ++i) {
    seconds = seconds * 10 + (text[i] - '0');
  }
  return seconds;
}

using ClockGettime = int (*)(clockid_t, timespec*);

}  // namespace

extern "C" int clock_gettime(clockid_t clock, timespec* time) {
  static const auto real = reinterpret_cast<ClockGettime>(::dlsym(RTLD_NEXT, "clock_gettime"));
  const int result = real(clock, time);
  if (result == 0 && (clock == CLOCK_MONOTONIC || clock == CLOCK_MONOTONIC_RAW ||
                      clock == CLOCK_MONOTONIC_COARSE || clock == CLOCK_BOOTTIME)) {
    time->tv_sec += SecondsAhead();
  }
  return result;
}
