#include "search/summary_file.h"

#include <algorithm>
#include <limits>

#include "records/open_stores.h"

namespace search {

SummaryEntry SummaryEntryAt(const std::array<uint8_t, kSummaryBlockSize>& block, size_t index) {
  SummaryEntry entry;
  if (index >= kSummaryEntriesPerBlock) return entry;
  const uint8_t* bytes = block.data() + index * kSummaryEntrySize;
  const size_t key_length = std::min<size_t>(bytes[0], 2);
  entry.TitleKey.assign(reinterpret_cast<const char*>(bytes + 1), key_length);
  entry.AwardFlag = bytes[3];
  entry.CriticsCode = bytes[4];
  entry.MpaaCode = bytes[5];
  entry.CategoryCode = bytes[6];
  entry.Year = bytes[7];
  entry.TitleRef = static_cast<store::RecordRef>(bytes[8] | bytes[9] << 8);
  return entry;
}

void SummaryFile::Open() {
  Close();
  if (!store::OpenFile(file_, kSummaryFileName, true)) return;
  int64_t size = 0;
  if (!store::FileSize(file_, size)) {
    Close();
    return;
  }
  const int64_t blocks = size / static_cast<int64_t>(kSummaryBlockSize);
  block_count_ = static_cast<int32_t>(std::min<int64_t>(blocks, std::numeric_limits<int32_t>::max()));
}

bool SummaryFile::ReadBlock(int32_t block) {
  if (block < 0 || block >= block_count_) return false;
  if (!store::ReadAt(file_, static_cast<int64_t>(block) * static_cast<int64_t>(kSummaryBlockSize),
                     block_.data(), static_cast<int64_t>(kSummaryBlockSize))) {
    block_count_ = block;
    return false;
  }
  return true;
}

void SummaryFile::Close() {
  store::CloseFile(file_);
  block_count_ = 0;
}

void ScanSummaryFile(store::RecordRef last_title_ref, const std::function<void()>& before_block,
                     const std::function<void(const SummaryEntry&)>& visit) {
  SummaryFile file;
  file.Open();
  for (int32_t block = 0; block < file.BlockCount(); ++block) {
    if (before_block) before_block();
    if (!file.ReadBlock(block)) break;
    for (size_t i = 0; i < kSummaryEntriesPerBlock; ++i) {
      const SummaryEntry entry = file.Entry(i);
      if (entry.TitleRef >= 1 && entry.TitleRef <= last_title_ref) visit(entry);
    }
  }
}

store::RecordRef CatalogueTitleCount() { return store::EntryCount(records::TitleFile, 2); }

}  // namespace search
