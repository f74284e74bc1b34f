// Taking and freeing slots and index pages, shared by the slot operations and
// the B-tree writes.
//
// Both follow one rule: the chain of freed numbers is a stack (last freed,
// first reused); only when it is empty does the file grow.  A freed number's
// first 4 bytes on disk hold the next link (-1 ends the chain).  The index file
// grows by whole rows of zero bytes, so a new page needs no filling of its own.
#pragma once

#include <cstdint>

#include "store/engine.h"

namespace store {

// A page for index key_no: the head of its free chain, else pages used + 1
// (extending the index file by a row when the page lies past its rows).
// Logs the header first in keep-diary mode.
bool TakeIndexPage(StoreBlock* store, int key_no, int32_t& page);
// Puts the page on its index's free chain: the link is written into the page
// area at once, and the page's buffer is emptied so that it is the next taken.
bool FreeIndexPage(StoreBlock* store, int key_no, int32_t page);

}  // namespace store
