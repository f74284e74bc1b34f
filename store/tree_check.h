// Consistency checker for the files of a closed store.
//
// Reads the data file and the index file directly by their byte layout (no
// engine, no page buffer), so that tests and the repair tool can judge files
// that the engine itself might refuse or misread.  Every count, length and page
// number read is checked before use; cycles and out-of-range pages are
// reported, never followed.
//
// Checked for the data file: header sane, file long enough for the slots used,
// the deleted chain in range, free of cycles and as long as its count, the
// update marker clear.  For each index: page size and key length valid, root
// and pages in range, every page reached once, all leaves at one depth, every
// page except the root 31..62 items (root 1..62), key lengths within K,
// entries in ascending (key, RecordRef) order across the whole tree (strictly
// ascending keys in a unique index), entry count equal to the items, the free
// chain in range, free of cycles and as long as its count, no page both free
// and in the tree, no page below pages used that is neither.
#pragma once

#include <string>
#include <vector>

namespace store {

// Problems found, one text each; empty when the files are consistent.  An
// empty index_file means the store has no index file (0 keys).
std::vector<std::string> CheckStoreFiles(const std::string& data_file,
                                         const std::string& index_file);

}  // namespace store
