// Chained (variable-length) records: a record spread over a chain of slots of
// one store.  First slot: record bytes at 0..L-7, 16-bit count at L-6, link to
// the first continuation slot at L-4 (0 = none).  Continuation slot: the byte 1
// at 0, record bytes at 1..L-7, count at L-6, link at L-4.  All operations share
// one work buffer of one slot (AllocateChainBuffer); it grows to the record
// length of a store with longer slots rather than be overrun.
//
// Chains on disk are untrusted: a chain that does not describe a record (a
// reference below 1, a count above its slot's data area, a continuation slot
// without its marker or with no bytes, a loop) fails with 10070, as a slot
// past the end of the file does, and nothing is freed or written.
#pragma once

#include <cstdint>

#include "store/store.h"

namespace store {

inline constexpr uint16_t kWholeRecordCapacity = 65520;

bool AllocateChainBuffer(StoreHandle handle);
void ReleaseChainBuffer();

bool AddChainedRecord(StoreHandle handle, RecordRef& ref, const void* data, uint16_t length);
bool RewriteChainedRecord(StoreHandle handle, RecordRef ref, const void* data, uint16_t length);
bool DeleteChainedRecord(StoreHandle handle, RecordRef ref);
// length: in, the capacity of buffer; out, the bytes delivered.
bool ReadChainedRecord(StoreHandle handle, RecordRef ref, void* buffer, uint16_t& length);
// buffer holds at least kWholeRecordCapacity bytes.
bool ReadChainedRecordWhole(StoreHandle handle, RecordRef ref, void* buffer, uint16_t& length);

}  // namespace store
