// What the pinning tests fold their file calls and results into, and the
// generator of their workloads: both fixed, so that a pinned value means the
// same on every machine and in every build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "store/fault_injection.h"

namespace store::testing {

// FNV-1a over whatever is folded in.
class TraceHash {
 public:
  void Add(const void* data, size_t length) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < length; ++i) value_ = (value_ ^ bytes[i]) * 0x100000001b3ull;
  }
  void Add(int64_t number) { Add(&number, sizeof number); }
  void Add(std::string_view text) {
    Add(int64_t(text.size()));
    Add(text.data(), text.size());
  }
  // One file call as the fault hook sees it, the file by its name alone (the
  // directory differs from run to run).
  void AddFileCall(FileOp op, std::string_view file, int64_t offset) {
    const size_t slash = file.find_last_of('/');
    Add(int64_t(op));
    Add(slash == std::string_view::npos ? file : file.substr(slash + 1));
    Add(offset);
  }
  uint64_t value() const { return value_; }

 private:
  uint64_t value_ = 0xcbf29ce484222325ull;
};

// A small deterministic generator, so the workloads are the same everywhere.
class TraceNumbers {
 public:
  explicit TraceNumbers(uint32_t seed) : state_(seed) {}
  uint32_t Next(uint32_t below) {
    state_ = state_ * 1664525u + 1013904223u;
    return (state_ >> 8) % below;
  }

 private:
  uint32_t state_;
};

}  // namespace store::testing
