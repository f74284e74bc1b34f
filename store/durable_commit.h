// Durable commits: an open store brought to a consistent state on the device
// between the commands of its user, so that a program killed at any moment
// loses no completed command and leaves files that open without repair.
//
// Two ways of holding a store:
//
//   OpenDurableStore   opens the store in keep-diary mode with its file
//                      commits gathered: every engine change (AddSlot,
//                      FreeSlot, InsertEntry, RemoveEntry) still runs as a
//                      unit under before-images in the diary and writes its
//                      pages and headers when it ends, so a kill in the middle
//                      of a change leaves a diary that the next OpenStore
//                      replays, and a kill between two changes leaves
//                      consistent files; the update marker on disk stays 0.
//                      What a change would flush at once is left to the next
//                      CommitStore, so that a command of several changes pays
//                      for one flush of each file it wrote, not four per
//                      change.  (A killed process loses none of its completed
//                      writes; the flush guards the device's own cache.)
//
//   a store opened by OpenStore without keep diary: CommitStore writes its
//                      dirty pages and changed headers and then the data
//                      header with the update marker 0, and flushes.  The
//                      marker is set again by the next change, so a store
//                      changed and not committed or closed is still refused.
//
// CommitStore after each command of the user (mark set or cleared, memo
// stored or cleared, markers reset, a selection's marking) makes that command
// survive anything that happens afterwards.
#pragma once

#include <string_view>

#include "store/store.h"

namespace store {

// OpenStore(handle, name, read/write, keep diary) with the gathered commits.
bool OpenDurableStore(StoreHandle& handle, std::string_view name);

// Writes what the store holds in memory, clears the update marker on disk and
// flushes every file of the store written since its last flush.  Nothing
// happens to a read-only store.  On failure the status is set; the store stays
// open, and its marker stays set when anything was left unwritten.
bool CommitStore(StoreHandle handle);

}  // namespace store
