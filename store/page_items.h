// Item moves inside spread pages, shared by insertion and removal.
//
// Positions of children: 0 is the leftmost child, i (1..n) the right child of
// item i; so the child at position s holds the keys between items s and s + 1.
#pragma once

#include <cstring>

#include "store/engine.h"

namespace store {

// One item in the spread layout, travelling between pages.
struct Item {
  uint8_t bytes[kItemStride] = {};
};

inline Item GetItem(const PageBuffer& page, int i) {
  Item item;
  std::memcpy(item.bytes, ItemAt(page, i), kItemStride);
  return item;
}
inline void PutItem(PageBuffer& page, int i, const Item& item) {
  std::memcpy(ItemAt(page, i), item.bytes, kItemStride);
}
inline int32_t ChildOf(const Item& item) { return LoadI32(item.bytes + 4); }
inline void SetChildOf(Item& item, int32_t child) { StoreI32(item.bytes + 4, child); }

inline int32_t ChildAt(const PageBuffer& page, int position) {
  return position == 0 ? LeftmostChild(page) : ItemChild(page, position);
}

// Moves count items starting at item from to start at item to (ranges may
// overlap).
inline void MoveItems(PageBuffer& page, int to, int from, int count) {
  if (count > 0) std::memmove(ItemAt(page, to), ItemAt(page, from), size_t(count) * kItemStride);
}
inline void CopyItems(PageBuffer& to, int to_i, const PageBuffer& from, int from_i, int count) {
  if (count > 0) {
    std::memcpy(ItemAt(to, to_i), ItemAt(from, from_i), size_t(count) * kItemStride);
  }
}

// Items gathered in key order from runs of pages, so that a split or a
// redistribution deals them out again with one copy per run instead of one
// per item.  Whole 39-byte items are copied, so every byte of an item (also
// those past its key) moves exactly as an item-by-item copy would move it.
// Holds the most items in play: two pages, the pending item and a separator.
class ItemRow {
 public:
  static constexpr int kCapacity = 2 * kMaxItems + 2;

  // Items from..from + count - 1 of a page.
  void Append(const PageBuffer& page, int from, int count) {
    if (count <= 0) return;
    std::memcpy(At(count_), ItemAt(page, from), size_t(count) * kItemStride);
    count_ += count;
  }
  void Append(const Item& item) {
    std::memcpy(At(count_), item.bytes, kItemStride);
    ++count_;
  }
  // count items from row position from (0-based) to item to of a page.
  void CopyOut(PageBuffer& page, int to, int from, int count) const {
    if (count > 0) std::memcpy(ItemAt(page, to), At(from), size_t(count) * kItemStride);
  }
  Item Get(int at) const {
    Item item;
    std::memcpy(item.bytes, At(at), kItemStride);
    return item;
  }
  int count() const { return count_; }

 private:
  uint8_t* At(int at) { return bytes_ + size_t(at) * kItemStride; }
  const uint8_t* At(int at) const { return bytes_ + size_t(at) * kItemStride; }

  // Left uninitialised: only the items appended are ever read.
  uint8_t bytes_[kCapacity * kItemStride];
  int count_ = 0;
};

// Puts item after position r (items r + 1.. move one place right); the page
// holds fewer than 62 items.
inline void InsertItemAfter(PageBuffer& page, int r, const Item& item) {
  const int n = ItemCount(page);
  MoveItems(page, r + 2, r + 1, n - r);
  PutItem(page, r + 1, item);
  SetItemCount(page, n + 1);
}

// Removes item m (the items after it move one place left).
inline void RemoveItemAt(PageBuffer& page, int m) {
  const int n = ItemCount(page);
  MoveItems(page, m, m + 1, n - m);
  SetItemCount(page, n - 1);
}

}  // namespace store
