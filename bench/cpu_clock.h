// The clock of every figure: CPU time of this process (user and system), so
// that time the machine gives to other programs does not count against us or
// a peer.  Kernel work done for the process (page faults, writes into the page
// cache) counts.
#pragma once

#include <time.h>

namespace bench {

inline double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Seconds of CPU time since it was made.
class CpuStopwatch {
 public:
  CpuStopwatch() : start_(CpuSeconds()) {}
  double Seconds() const { return CpuSeconds() - start_; }
  // Microseconds per operation.
  double MicrosPer(long long operations) const { return Seconds() * 1e6 / double(operations); }

 private:
  double start_;
};

}  // namespace bench
