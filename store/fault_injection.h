// Test hook of the file layer: lets a test make chosen file calls fail the way
// a drive that is not ready, a full disk or another host error would.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace store::testing {

enum class FileOp { kCreate, kOpen, kClose, kSeek, kRead, kWrite, kDelete, kCommit, kTruncate };
// kShortRead: a read that meets the end of the file (10070), as a file cut
// short would give; on any other call it is a host error.
enum class Fault { kNone, kDriveNotReady, kDiskFull, kHostError, kShortRead };

// Asked before every file-layer call (offset is -1 where it does not apply).
using FaultHook = std::function<Fault(FileOp op, std::string_view file_name, int64_t offset)>;

// An empty hook turns injection off.
void SetFaultHook(FaultHook hook);

}  // namespace store::testing
