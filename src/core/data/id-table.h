#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

// A list indexed by id that keeps only the entries rows name. It reads like the
// list grown to the largest id + 1 with `gap` in every slot no row filled, but
// its memory follows the rows: one row naming id 999999 costs one entry, not a
// million. Entries are kept in id order for binary search; data files list ids
// mostly in ascending order, which appends.
template <typename T>
class IdTable {
 public:
  using value_type = T;
  using size_type = std::size_t;
  using Entry = std::pair<size_type, T>;

  // Every slot in order, gaps included.
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T *;
    using reference = const T &;

    const_iterator() = default;
    reference operator*() const {
      return next < table->entries_.size() && table->entries_[next].first == slot
                 ? table->entries_[next].second
                 : table->gap_;
    }
    pointer operator->() const { return &**this; }
    const_iterator &operator++() {
      if (next < table->entries_.size() && table->entries_[next].first == slot) ++next;
      ++slot;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator was = *this;
      ++*this;
      return was;
    }
    bool operator==(const const_iterator &other) const { return slot == other.slot; }
    bool operator!=(const const_iterator &other) const { return slot != other.slot; }

   private:
    friend class IdTable;
    const_iterator(const IdTable *t, size_type s, size_type n) : table(t), slot(s), next(n) {}
    const IdTable *table = nullptr;
    size_type slot = 0;
    size_type next = 0;  // the first entry whose id is not below slot
  };
  using iterator = const_iterator;

  IdTable() = default;
  explicit IdTable(T gap) : gap_(std::move(gap)) {}

  // The number of slots: the largest id + 1 (or what resize asked for).
  size_type size() const { return slots_; }
  bool empty() const { return slots_ == 0; }
  // The entries that exist, in id order.
  const std::vector<Entry> &entries() const { return entries_; }
  size_type stored() const { return entries_.size(); }
  const T &gap() const { return gap_; }

  // The entry of `id`, or the gap for an id no row named (also beyond the end).
  const T &operator[](size_type id) const {
    const T *found = find(id);
    return found ? *found : gap_;
  }
  const T *find(size_type id) const {
    auto at = lower(id);
    return at != entries_.end() && at->first == id ? &at->second : nullptr;
  }
  bool has(size_type id) const { return find(id) != nullptr; }
  // The id of an entry of this table (found by its address); -1 for anything
  // else, the gap included.
  long id_of(const T *entry) const {
    auto at = std::lower_bound(entries_.begin(), entries_.end(), entry,
                               [](const Entry &e, const T *p) { return std::less<const T *>()(&e.second, p); });
    return at != entries_.end() && &at->second == entry ? static_cast<long>(at->first) : -1;
  }

  // The entry of `id` to fill, made from the gap when missing; the table
  // grows to at least id + 1 slots.
  T &slot(size_type id) {
    if (id >= slots_) slots_ = id + 1;
    if (entries_.empty() || entries_.back().first < id) {
      entries_.emplace_back(id, gap_);
      return entries_.back().second;
    }
    auto at = lower(id);
    if (at->first != id) at = entries_.emplace(at, id, gap_);
    return at->second;
  }
  // Appends at slot size().
  void push_back(T value) {
    entries_.emplace_back(slots_, std::move(value));
    ++slots_;
  }
  // Grows with gaps (nothing stored) or drops the slots from `n` on.
  void resize(size_type n) {
    if (n < slots_) entries_.erase(lower(n), entries_.end());
    slots_ = n;
  }
  void reserve(size_type entries) { entries_.reserve(entries); }
  void clear() {
    entries_.clear();
    slots_ = 0;
  }

  const_iterator begin() const { return const_iterator(this, 0, 0); }
  const_iterator end() const { return const_iterator(this, slots_, entries_.size()); }

  bool operator==(const IdTable &other) const {
    return slots_ == other.slots_ && std::equal(begin(), end(), other.begin());
  }
  bool operator!=(const IdTable &other) const { return !(*this == other); }
  // Slot by slot, as the grown list would compare.
  friend bool operator==(const IdTable &table, const std::vector<T> &list) {
    return table.size() == list.size() && std::equal(list.begin(), list.end(), table.begin());
  }
  friend bool operator==(const std::vector<T> &list, const IdTable &table) {
    return table == list;
  }

 private:
  typename std::vector<Entry>::const_iterator lower(size_type id) const {
    return std::lower_bound(entries_.begin(), entries_.end(), id,
                            [](const Entry &e, size_type i) { return e.first < i; });
  }
  typename std::vector<Entry>::iterator lower(size_type id) {
    return std::lower_bound(entries_.begin(), entries_.end(), id,
                            [](const Entry &e, size_type i) { return e.first < i; });
  }

  std::vector<Entry> entries_;
  size_type slots_ = 0;
  T gap_{};
};
