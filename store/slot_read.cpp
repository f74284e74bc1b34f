// Reading a record slot: one positioned read of L bytes through the file layer
// (which serves a forward run of reads from its read-ahead window).
#include "store/engine.h"

namespace store {

bool ReadSlot(StoreHandle handle, RecordRef ref, void* buffer, bool /*flag*/) {
  StoreBlock* store = BeginOperation(handle);
  if (store == nullptr) return false;
  // No slot lies before the start of the file.
  if (ref < 0) {
    Fail(code::kShortRead);
  } else {
    ReadSlotBytes(store, ref, buffer);
  }
  return FinishOperation(store);
}

}  // namespace store
