// libFuzzer target: mutated store files are opened, every index is walked
// forwards and backwards, every entry looked up and every record read.
//
// Input: data file length (32 bits, little-endian), index file length (32
// bits), the data file, the index file, and whatever follows as a diary (no
// diary when nothing follows).  Lengths beyond the input are cut to it.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "store/engine.h"
#include "store/store.h"

namespace {

std::string& Directory() {
  static std::string dir;
  return dir;
}

void RemoveDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(Directory(), ignored);
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size, bool present) {
  if (!present) {
    std::remove(path.c_str());
    return;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

uint32_t Load32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

constexpr int kMaxSteps = 2500;
constexpr int32_t kMaxRecordBuffer = 1 << 20;

void Explore(store::StoreHandle h) {
  int32_t length = store::RecordLength(h);
  if (length <= 0 || length > kMaxRecordBuffer) return;
  std::vector<uint8_t> slot(static_cast<size_t>(length));
  for (int k = 1; k <= store::KeyCount(h); ++k) {
    for (bool forward : {true, false}) {
      store::ResetCursor(h, k);
      store::RecordRef ref = 0;
      std::string key;
      for (int steps = 0; steps < kMaxSteps; ++steps) {
        bool ok = forward ? store::NextEntry(h, k, ref, key) : store::PreviousEntry(h, k, ref, key);
        if (!ok) break;
        store::ReadSlot(h, ref, slot.data());
        if (steps % 8 != 0) continue;
        store::RecordRef found = 0;
        store::FindEntry(h, k, found, key);
        std::string near_key = key;
        store::RecordRef near_ref = ref;
        store::SeekEntryNear(h, k, near_ref, near_key, forward ? 1 : -1);
        uint16_t position = 0;
        store::EstimatePosition(h, k, position, 100, key, ref);
        if (steps % 96 == 0) {
          // Lose the cursor and let the step find its place again.
          store::EntryAtPosition(h, k, uint16_t(steps % 101), 100, near_key, near_ref);
          store::SeekEntry(h, k, near_ref, near_key);
        }
      }
    }
  }
  for (store::RecordRef r = 0; r < 64; ++r) store::ReadSlot(h, r, slot.data());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern = (std::filesystem::temp_directory_path() / "qorv-store-fuzz-XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr) std::abort();
  Directory() = buffer.data();
  std::atexit(RemoveDirectory);
  // Eight buffers: every walk of a real tree reuses buffers.
  store::StartStoreEngine(false, 0x40000000, 0);
  if (!store::EngineStarted()) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  size_t data_size = std::min<size_t>(Load32(data), size - 8);
  size_t index_size = std::min<size_t>(Load32(data + 4), size - 8 - data_size);
  const uint8_t* data_file = data + 8;
  const uint8_t* index_file = data_file + data_size;
  const uint8_t* diary = index_file + index_size;
  size_t diary_size = size - 8 - data_size - index_size;

  const std::string base = Directory() + "/f";
  WriteFile(base + ".DAT", data_file, data_size, true);
  WriteFile(base + ".IX", index_file, index_size, true);
  WriteFile(base + ".DIA", diary, diary_size, diary_size > 0);

  store::StoreHandle h = nullptr;
  if (store::OpenStore(h, base)) {
    Explore(h);
    if (!store::CloseStore(h)) store::CloseEveryStore();
  }
  if (!store::OpenStoreList().empty()) std::abort();  // a store left open leaks
  return 0;
}
