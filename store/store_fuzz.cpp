// libFuzzer target: mutated store files are opened, every index is walked
// forwards and backwards, every entry looked up and every record read.
//
// Input: a store input of testing/fuzz_files.h.
//
// Each execution is kept cheap so that a run reaches millions of inputs: the
// files live on the RAM disk (/dev/shm) when there is one, are written with
// one system call each, the engine is started once with a small heap and the
// fewest buffers, and a walk stops after a few hundred steps.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "store/engine.h"
#include "store/store.h"
#include "store/testing/fuzz_files.h"

namespace {

constexpr int kMaxSteps = 200;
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
  store::testing::StartFuzzEngine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string base = store::testing::FuzzDirectory() + "/f";
  if (!store::testing::WriteStoreInput(base, data, size)) return 0;
  store::StoreHandle h = nullptr;
  if (store::OpenStore(h, base)) {
    Explore(h);
    if (!store::CloseStore(h)) store::CloseEveryStore();
  }
  if (!store::OpenStoreList().empty()) std::abort();  // a store left open leaks
  return 0;
}
