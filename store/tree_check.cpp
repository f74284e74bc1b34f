// Checks the files of a closed store by their byte layout; see tree_check.h.
//
// Both files are read whole into memory and every access goes through a
// bounds-checked reader, so a corrupt count or page number can only produce a
// problem text.  The tree walk keeps a seen-set (a page reached twice is a
// problem and is not entered again) and stops at 8 levels, the deepest tree
// the cursor can describe.
#include "store/tree_check.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string_view>

namespace store {
namespace {

constexpr int kItemsPerPage = 62;
constexpr int kMinItems = 31;
constexpr int kDataHeaderSize = 21;
constexpr int kIndexHeaderSize = 26;
constexpr int kMaxLevels = 8;
constexpr int kMaxKeys = 100;

std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Little-endian reads that fail instead of reading past the end.
class Bytes {
 public:
  explicit Bytes(const std::string& data) : data_(data) {}
  int64_t size() const { return static_cast<int64_t>(data_.size()); }
  bool Has(int64_t offset, int64_t width) const {
    return offset >= 0 && width >= 0 && offset + width <= size();
  }
  std::optional<int32_t> I32(int64_t offset) const {
    if (!Has(offset, 4)) return std::nullopt;
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(data_[offset + i]);
    return static_cast<int32_t>(v);
  }
  std::optional<uint16_t> U16(int64_t offset) const {
    if (!Has(offset, 2)) return std::nullopt;
    return static_cast<uint16_t>(static_cast<uint8_t>(data_[offset]) |
                                 (static_cast<uint8_t>(data_[offset + 1]) << 8));
  }
  std::optional<uint8_t> U8(int64_t offset) const {
    if (!Has(offset, 1)) return std::nullopt;
    return static_cast<uint8_t>(data_[offset]);
  }
  std::string_view View(int64_t offset, int64_t width) const {
    return std::string_view(data_).substr(offset, width);
  }

 private:
  const std::string& data_;
};

template <typename... Parts>
std::string Text(const Parts&... parts) {
  std::ostringstream out;
  (out << ... << parts);
  return out.str();
}

struct IndexInfo {
  int number = 0;
  int32_t free_head = -1, free_count = 0, pages_used = 0, page_size = 0, root = 0;
  bool duplicates = false;
  int32_t entry_count = 0;
  int key_length = 0;
  int64_t offset = 0;  // of this index's area within a row
};

struct Entry {
  std::string key;
  int32_t ref = 0;
};

// Key order of the index: unsigned bytes, a prefix first, then the ref when
// duplicates are allowed.
int Compare(const Entry& a, const Entry& b, bool duplicates) {
  const int c = a.key.compare(b.key);  // std::string compares as unsigned char
  if (c != 0) return c < 0 ? -1 : 1;
  if (!duplicates || a.ref == b.ref) return 0;
  return a.ref < b.ref ? -1 : 1;
}

class IndexChecker {
 public:
  IndexChecker(const Bytes& file, int64_t row_size, const IndexInfo& index,
               std::vector<std::string>& problems)
      : file_(file), row_size_(row_size), index_(index), problems_(problems),
        state_(static_cast<size_t>(std::max(index.pages_used, 0)) + 1, kUnseen) {}

  void Run() {
    if (index_.root != 0) {
      if (!InRange(index_.root)) {
        Problem("root page ", index_.root, " outside 1..", index_.pages_used);
      } else {
        Walk(index_.root, 1, true);
      }
    }
    if (index_.root == 0 && index_.entry_count != 0) {
      Problem("empty tree but entry count ", index_.entry_count);
    } else if (items_seen_ != index_.entry_count && !walk_cut_short_) {
      Problem("entry count ", index_.entry_count, " but ", items_seen_, " items in the tree");
    }
    CheckFreeChain();
    for (int32_t page = 1; page <= index_.pages_used; ++page) {
      if (state_[page] == kUnseen && PageExists(page)) {
        Problem("page ", page, " is neither in the tree nor free");
      }
    }
  }

 private:
  enum PageState : uint8_t { kUnseen, kInTree, kFree };

  template <typename... Parts>
  void Problem(const Parts&... parts) {
    problems_.push_back(Text("index ", index_.number, ": ", parts...));
  }

  bool InRange(int32_t page) const { return page >= 1 && page <= index_.pages_used; }
  int64_t PageOffset(int32_t page) const { return page * row_size_ + index_.offset; }
  bool PageExists(int32_t page) const { return file_.Has(PageOffset(page), 4); }
  int ItemSize() const { return index_.key_length + 9; }

  void Walk(int32_t page, int depth, bool is_root) {
    if (state_[page] != kUnseen) {
      Problem("page ", page, " reached twice");
      walk_cut_short_ = true;
      return;
    }
    state_[page] = kInTree;
    if (depth > kMaxLevels) {
      Problem("page ", page, " lies deeper than ", kMaxLevels, " levels");
      walk_cut_short_ = true;
      return;
    }
    const int64_t base = PageOffset(page);
    const auto count = file_.U16(base);
    const auto leftmost = file_.I32(base + 2);
    if (!count || !leftmost) {
      Problem("page ", page, " lies past the end of the file");
      walk_cut_short_ = true;
      return;
    }
    const int n = *count;
    if (n > kItemsPerPage || n == 0 || (!is_root && n < kMinItems)) {
      Problem("page ", page, " holds ", n, " items");
      if (n > kItemsPerPage || n == 0) {
        walk_cut_short_ = true;
        return;
      }
    }
    if (!file_.Has(base + 6, int64_t{n} * ItemSize())) {
      Problem("page ", page, " items run past the end of the file");
      walk_cut_short_ = true;
      return;
    }
    const bool leaf = *leftmost == 0;
    if (leaf) {
      if (leaf_depth_ == 0) leaf_depth_ = depth;
      if (depth != leaf_depth_) {
        Problem("leaf ", page, " at depth ", depth, ", other leaves at depth ", leaf_depth_);
      }
    }
    Child(page, *leftmost, leaf, depth);
    for (int i = 0; i < n; ++i) {
      const int64_t item = base + 6 + int64_t{i} * ItemSize();
      Entry entry;
      entry.ref = *file_.I32(item);
      const int32_t right = *file_.I32(item + 4);
      const int length = *file_.U8(item + 8);
      if (length > index_.key_length) {
        Problem("page ", page, " item ", i + 1, " key length ", length, " above ",
                index_.key_length);
      }
      entry.key = std::string(file_.View(item + 9, std::min(length, index_.key_length)));
      Visit(page, i + 1, entry);
      if (leaf != (right == 0)) {
        Problem("page ", page, " item ", i + 1, leaf ? " in a leaf has a child"
                                                     : " in an inner page has no child");
      }
      Child(page, right, leaf, depth);
    }
  }

  void Child(int32_t page, int32_t child, bool leaf, int depth) {
    if (leaf || child == 0) return;
    if (!InRange(child)) {
      Problem("page ", page, " names child ", child, " outside 1..", index_.pages_used);
      walk_cut_short_ = true;
      return;
    }
    Walk(child, depth + 1, false);
  }

  void Visit(int32_t page, int item, const Entry& entry) {
    ++items_seen_;
    if (have_previous_ && Compare(previous_, entry, index_.duplicates) >= 0) {
      Problem("page ", page, " item ", item, " (ref ", entry.ref,
              ") is not above the entry before it (ref ", previous_.ref, ")");
    }
    previous_ = entry;
    have_previous_ = true;
  }

  void CheckFreeChain() {
    int32_t page = index_.free_head;
    int32_t length = 0;
    while (page != -1) {
      if (!InRange(page) || !PageExists(page)) {
        Problem("free chain names page ", page, " outside 1..", index_.pages_used);
        return;
      }
      if (state_[page] == kFree) {
        Problem("free chain runs in a cycle at page ", page);
        return;
      }
      if (state_[page] == kInTree) Problem("page ", page, " is both free and in the tree");
      state_[page] = kFree;
      ++length;
      page = *file_.I32(PageOffset(page));
    }
    if (length != index_.free_count) {
      Problem("free chain holds ", length, " pages, header says ", index_.free_count);
    }
  }

  const Bytes& file_;
  int64_t row_size_;
  const IndexInfo& index_;
  std::vector<std::string>& problems_;
  std::vector<PageState> state_;
  int leaf_depth_ = 0;
  int64_t items_seen_ = 0;
  bool walk_cut_short_ = false;
  bool have_previous_ = false;
  Entry previous_;
};

void CheckDataFile(const Bytes& data, int& key_count, std::vector<std::string>& problems) {
  key_count = 0;
  if (!data.Has(0, kDataHeaderSize)) {
    problems.push_back("data file shorter than its header");
    return;
  }
  const int32_t deleted_head = *data.I32(0);
  const int32_t deleted_count = *data.I32(4);
  const int32_t used = *data.I32(8);
  const int32_t length = *data.I32(12);
  key_count = *data.U8(16);
  if (key_count > kMaxKeys) problems.push_back(Text("data header names ", key_count, " keys"));
  if (*data.U8(20) != 0) problems.push_back("update marker set");
  if (length < kDataHeaderSize) {
    problems.push_back(Text("record length ", length, " below ", kDataHeaderSize));
    return;
  }
  if (used < 0 || !data.Has(0, (int64_t{used} + 1) * length)) {
    problems.push_back(Text("data file too short for ", used, " slots"));
    return;
  }
  std::vector<bool> on_chain(static_cast<size_t>(used) + 1, false);
  int32_t slot = deleted_head;
  int32_t chain_length = 0;
  while (slot != -1) {
    if (slot < 1 || slot > used) {
      problems.push_back(Text("deleted chain names slot ", slot, " outside 1..", used));
      return;
    }
    if (on_chain[slot]) {
      problems.push_back(Text("deleted chain runs in a cycle at slot ", slot));
      return;
    }
    on_chain[slot] = true;
    ++chain_length;
    slot = *data.I32(int64_t{slot} * length);
  }
  if (chain_length != deleted_count) {
    problems.push_back(Text("deleted chain holds ", chain_length, " slots, header says ",
                            deleted_count));
  }
}

}  // namespace

std::vector<std::string> CheckStoreFiles(const std::string& data_file,
                                         const std::string& index_file) {
  std::vector<std::string> problems;
  const auto data_bytes = ReadWholeFile(data_file);
  if (!data_bytes) return {Text("cannot read ", data_file)};
  int key_count = 0;
  CheckDataFile(Bytes(*data_bytes), key_count, problems);
  if (key_count == 0 || key_count > kMaxKeys) return problems;
  if (index_file.empty()) {
    problems.push_back(Text("the data header names ", key_count, " keys but no index file"));
    return problems;
  }
  const auto index_bytes = ReadWholeFile(index_file);
  if (!index_bytes) {
    problems.push_back(Text("cannot read ", index_file));
    return problems;
  }
  const Bytes index(*index_bytes);

  std::vector<IndexInfo> indexes;
  int64_t row_size = 0;
  for (int k = 1; k <= key_count; ++k) {
    IndexInfo info;
    info.number = k;
    info.offset = row_size;
    if (!index.Has(row_size, kIndexHeaderSize)) {
      problems.push_back(Text("index ", k, ": header lies past the end of the file"));
      return problems;
    }
    info.free_head = *index.I32(row_size);
    info.free_count = *index.I32(row_size + 4);
    info.pages_used = *index.I32(row_size + 8);
    info.page_size = *index.I32(row_size + 12);
    info.root = *index.I32(row_size + 16);
    info.duplicates = *index.U8(row_size + 20) != 0;
    info.entry_count = *index.I32(row_size + 22);
    if (info.page_size < 6 || (info.page_size - 6) % kItemsPerPage != 0) {
      problems.push_back(Text("index ", k, ": page size ", info.page_size, " not 62 m + 6"));
      return problems;
    }
    info.key_length = (info.page_size - 6) / kItemsPerPage - 9;
    if (info.key_length < 1 || info.key_length > 30) {
      problems.push_back(Text("index ", k, ": key length ", info.key_length, " outside 1..30"));
      return problems;
    }
    if (info.pages_used < 0 || info.free_count < 0 || info.entry_count < 0) {
      problems.push_back(Text("index ", k, ": negative count in the header"));
      return problems;
    }
    row_size += info.page_size;
    indexes.push_back(info);
  }
  for (const IndexInfo& info : indexes) {
    if (!index.Has(0, (int64_t{info.pages_used} + 1) * row_size)) {
      problems.push_back(Text("index ", info.number, ": file too short for ", info.pages_used,
                              " pages"));
    }
    IndexChecker(index, row_size, info, problems).Run();
  }
  return problems;
}

}  // namespace store
