// Reading catalogue records and following their references: title to its
// actors and directors, artist to its titles, title to its user record and
// award.  Results are store statuses: false with the status set when a store
// operation failed or an entry was not found.
#pragma once

#include <string_view>
#include <vector>

#include "records/catalogue_records.h"
#include "store/store.h"

namespace records {

bool ReadTitleRecord(store::StoreHandle title_file, store::RecordRef ref, TitleRecord& title);
bool ReadArtistRecord(store::StoreHandle artist_file, store::RecordRef ref, ArtistRecord& artist);

// The artist records named by refs (ActorRefs or DirectorRefs of a title), in
// order; stops at the first that cannot be read.
bool ReadArtists(store::StoreHandle artist_file, const std::vector<store::RecordRef>& refs,
                 std::vector<ArtistRecord>& artists);
// The title records an artist lists, in order; stops at the first failure.
bool ReadArtistTitles(store::StoreHandle title_file, const ArtistRecord& artist,
                      std::vector<TitleRecord>& titles);

// Index 1 of the user store by TitleKey; ref receives the record's reference.
bool FindUserRecord(store::StoreHandle user_file, std::string_view title_key, store::RecordRef& ref,
                    UserRecord& user);
// Index 1 of the award store by TitleKey.
bool FindOscarRecord(store::StoreHandle oscar_file, std::string_view title_key, OscarRecord& award);

}  // namespace records
