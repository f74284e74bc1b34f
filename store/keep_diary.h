// Keep-diary mode, writing side: every change operation on a store opened with
// keep diary runs as a unit protected by before-images in the diary.
//
//   BeginDiaryChange          at the start of AddSlot, FreeSlot, InsertEntry,
//                             RemoveEntry
//   LogPageBeforeChange       before a page of an index is changed for the
//                             first time in the operation (pages the operation
//                             makes are not logged)
//   LogHeaderBeforeChange     before a file header (0 = data, k = index k) is
//                             changed for the first time; chain_repair is the
//                             chain's head after a take from the chain, else -2
//   PrepareChainLinkWrite     before the link of a freed page is written into
//                             the index file at once: logs the page and
//                             commits the diary, so that no logged page reaches
//                             the file before its image is safe
//   FinishDiaryChange         commits the diary, writes the changed pages and
//                             headers, commits the files and cuts the diary
//                             back; when the change or any of this failed, the
//                             diary is replayed and undo_code reported (10180
//                             when the replay fails too)
//
// Outside keep-diary mode every function does nothing and succeeds
// (FinishDiaryChange returns change_ok).
//
// One diary header image can repair only one chain link.  When an operation
// takes a second page from the same free chain (a split and a new root), a
// further image of the header as it stood before that take (repairing the
// second link) is appended, followed by the first image again, in one write,
// so that replay ends with the header as it was before the operation and every
// taken page back on the chain.  Only an operation that takes pages does this,
// and it writes nothing to the index file before the diary is committed, so a
// torn write of that pair can at worst leave a free page off the chain.
#pragma once

#include <cstdint>

#include "store/engine.h"

namespace store {

bool BeginDiaryChange(StoreBlock* store);
bool LogPageBeforeChange(StoreBlock* store, int key_no, PageBuffer* page);
bool LogHeaderBeforeChange(StoreBlock* store, int file_number, int32_t chain_repair);
bool PrepareChainLinkWrite(StoreBlock* store, int key_no, int32_t page);
// Returns whether the change now stands (status set on failure).
bool FinishDiaryChange(StoreBlock* store, bool change_ok, int16_t undo_code);

}  // namespace store
