// Writing a title's user record back after a mark or its memo changed.
//
// Every write of the user store made by a command of the title views is in
// this file (user_marks.cpp), one function a command, so that what must
// follow each command's writes is added in one place: each command function
// ends with the durable commit of the user store (store/durable_commit.h).
// StoreOrDropUserRecord is a step of commands (the marker reset runs it for
// every record) and leaves the commit to the command.
#pragma once

#include <string_view>

#include "records/catalogue_records.h"
#include "store/store.h"

namespace views {

// The record at user_ref of records::UserFile, found by title_key and changed
// by the caller: when it carries nothing (no mark, empty memo) its index
// entry (title_key, user_ref) is removed and then the record deleted ("Error
// deleting Record" and a line end at the cursor when the deletion fails;
// nothing more when the removal fails); otherwise it is rewritten with
// UserRecordLength.  The success flag of the last store operation.
bool StoreOrDropUserRecord(std::string_view title_key, store::RecordRef user_ref,
                           const records::UserRecord& user);
// The same with the record's own TitleKey as the key it was found by.
bool StoreOrDropUserRecord(store::RecordRef user_ref, const records::UserRecord& user);

// The marks the title browse sets and clears.
enum class UserMark { kCheck, kX, kHash };

// Sets the mark on the title's user record: the record found is rewritten
// with the length it was read with (one too short to hold the mark is
// written out whole, 16 + MemoLength bytes); without one a new record (17
// bytes) is added and indexed ("Key Not Added" and a line end when the index
// entry cannot be inserted).  A record that is indexed but cannot be read is
// left alone.
void SetUserMark(const records::TitleRecord& title, UserMark mark);

// Clears the mark on the title's user record through StoreOrDropUserRecord;
// a title without a (readable) user record is left alone.
void ClearUserMark(const records::TitleRecord& title, UserMark mark);

// Empties the memo of the title's user record through StoreOrDropUserRecord;
// a title without a (readable) user record is left alone.
void ClearUserMemo(const records::TitleRecord& title);

// Stores a record after its memo was edited, whatever it carries: rewritten
// at user_ref when it existed, else added and indexed by its TitleKey
// ("Key Not Added" and a line end when the entry cannot be inserted).
void StoreEditedMemo(bool existed, store::RecordRef user_ref, const records::UserRecord& user);

}  // namespace views
