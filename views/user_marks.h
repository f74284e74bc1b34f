// Writing a title's user record back after a mark or its memo changed.
#pragma once

#include "records/catalogue_records.h"
#include "store/store.h"

namespace views {

// The record at user_ref of records::UserFile, changed by the caller: when it
// carries nothing (no mark, empty memo) its index entry is removed and then
// the record deleted ("Error deleting Record" and a line end at the cursor
// when the deletion fails; nothing more when the removal fails); otherwise
// it is rewritten with UserRecordLength.  The success flag of the last store
// operation.
bool StoreOrDropUserRecord(store::RecordRef user_ref, const records::UserRecord& user);

}  // namespace views
