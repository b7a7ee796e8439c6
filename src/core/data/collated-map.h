/*
 * Keeps the entries in a deque in insertion order, and beside it a vector of their indexes sorted
 * by collation key, so that an insertion shifts only integers. A hash from spellings to indexes
 * spares repeated keys the collation. Lookups try the hash first, then search the sorted vector;
 * iterators walk that vector and read the deque through it. The three containers must always
 * change together, and entries leave only through clear or assignment.
 */
#pragma once

#include <glibmm/ustring.h>

#include <algorithm>
#include <cstddef>
#include <deque>
#include <iterator>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

// The sort key of `text`: keys compare byte-wise as g_utf8_collate compares
// the texts.
std::string collation_key(const std::string &text);

// A map from UTF-8 keys to T that orders and identifies its keys exactly as
// std::map<Glib::ustring, T> does: by the locale's collation, keys that
// collate equal being one key. That map collates on every comparison, which
// made loading the family lists slow; this one computes each key's collation
// key once and finds a key spelled as stored by hashing its bytes.
template <typename T>
class CollatedMap {
 public:
  using key_type = Glib::ustring;
  using mapped_type = T;
  using value_type = std::pair<const Glib::ustring, T>;
  using size_type = std::size_t;

 private:
  struct Item {
    // Builds the pair in place with a value-initialised T, as std::map's operator[] does, so T
    // needs a default constructor but no copy.
    Item(const std::string &key, std::string collation_)
        : entry(std::piecewise_construct, std::forward_as_tuple(key), std::forward_as_tuple()),
          collation(std::move(collation_)) {}
    value_type entry;
    std::string collation;
  };
  using Items = std::deque<Item>;
  using Slots = std::vector<size_type>;  // item indexes

 public:
  // A position in the sorted vector plus a pointer to the map's deque. Adding a new key can
  // invalidate iterators, unlike in std::map, but references to entries stay valid.
  template <typename Value, typename ItemsPtr>
  class basic_iterator {
   public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = CollatedMap::value_type;
    using difference_type = std::ptrdiff_t;
    using pointer = Value *;
    using reference = Value &;

    basic_iterator() = default;
    basic_iterator(typename Slots::const_iterator at_, ItemsPtr items_) : at(at_), items(items_) {}
    // Lets an iterator become a const_iterator; the reverse does not compile, since a pointer to
    // const items cannot lose its const.
    template <typename V, typename P>
    basic_iterator(const basic_iterator<V, P> &other) : at(other.at), items(other.items) {}

    reference operator*() const { return (*items)[*at].entry; }
    pointer operator->() const { return &(*items)[*at].entry; }
    basic_iterator &operator++() {
      ++at;
      return *this;
    }
    basic_iterator operator++(int) {
      basic_iterator was = *this;
      ++at;
      return was;
    }
    basic_iterator &operator--() {
      --at;
      return *this;
    }
    basic_iterator operator--(int) {
      basic_iterator was = *this;
      --at;
      return was;
    }
    template <typename V, typename P>
    bool operator==(const basic_iterator<V, P> &other) const {
      // Compares positions only, so both iterators must come from the same map.
      return at == other.at;
    }
    template <typename V, typename P>
    bool operator!=(const basic_iterator<V, P> &other) const {
      return at != other.at;
    }

   private:
    template <typename, typename>
    friend class basic_iterator;
    typename Slots::const_iterator at;
    ItemsPtr items = nullptr;
  };
  using iterator = basic_iterator<value_type, Items *>;
  using const_iterator = basic_iterator<const value_type, const Items *>;

  CollatedMap() = default;
  CollatedMap(const CollatedMap &) = default;
  CollatedMap(CollatedMap &&) noexcept = default;
  // Taking the argument by value serves copy and move alike: a copy that throws does so before
  // this map is touched, and the old contents go away with the parameter.
  CollatedMap &operator=(CollatedMap other) noexcept {
    items.swap(other.items);
    order.swap(other.order);
    by_bytes.swap(other.by_bytes);
    return *this;
  }

  T &operator[](const Glib::ustring &key) { return operator[](key.raw()); }
  T &operator[](const char *key) { return operator[](std::string(key)); }
  // Finds or creates the entry. A new spelling that collates equal to a stored key, such as a
  // composed and a decomposed accented letter, reaches the existing entry, whose first spelling
  // remains the key.
  T &operator[](const std::string &key) {
    auto spelled = by_bytes.find(key);
    if (spelled != by_bytes.end()) return items[spelled->second].entry.second;
    std::string collation = collation_key(key);
    auto at = lower_bound(collation);
    size_type item;
    if (at != order.end() && items[*at].collation == collation) {
      item = *at;
    } else {
      // The index is taken before the item is appended, so the fourth item gets 3. Appending to
      // the deque leaves `at` valid, as it points into the sorted vector.
      item = items.size();
      items.emplace_back(key, std::move(collation));
      order.insert(at, item);
    }
    // Remembers this spelling even when the item already existed, so its next lookup needs no
    // collation.
    by_bytes.emplace(key, item);
    return items[item].entry.second;
  }

  iterator find(const Glib::ustring &key) { return iterator(find_slot(key), &items); }
  const_iterator find(const Glib::ustring &key) const {
    return const_iterator(find_slot(key), &items);
  }
  size_type count(const Glib::ustring &key) const { return find_slot(key) != order.end(); }

  iterator begin() { return iterator(order.begin(), &items); }
  iterator end() { return iterator(order.end(), &items); }
  const_iterator begin() const { return const_iterator(order.begin(), &items); }
  const_iterator end() const { return const_iterator(order.end(), &items); }
  size_type size() const { return order.size(); }
  bool empty() const { return order.empty(); }
  void clear() {
    items.clear();
    order.clear();
    by_bytes.clear();
  }

 private:
  typename Slots::iterator lower_bound(const std::string &collation) {
    return std::lower_bound(
        order.begin(), order.end(), collation,
        [this](size_type item, const std::string &c) { return items[item].collation < c; });
  }
  // A known spelling still needs the binary search, because later insertions shift positions in
  // the sorted vector; only computing the key is saved. Unknown spellings are not remembered here.
  typename Slots::const_iterator find_slot(const Glib::ustring &key) const {
    auto spelled = by_bytes.find(key.raw());
    if (spelled != by_bytes.end()) return slot_of(items[spelled->second].collation);
    return slot_of(collation_key(key.raw()));
  }
  // The search gives the first key not less than the wanted one, so equality must be checked
  // before it counts as found.
  typename Slots::const_iterator slot_of(const std::string &collation) const {
    auto at = std::lower_bound(
        order.begin(), order.end(), collation,
        [this](size_type item, const std::string &c) { return items[item].collation < c; });
    return at != order.end() && items[*at].collation == collation ? at : order.end();
  }

  Items items;                                          // in insertion order; never moved
  // Holds each item index exactly once, with no two equal collation keys. Adding "b", "c", "a"
  // leaves the items in that order and makes this 2, 0, 1.
  Slots order;                                          // by collation
  std::unordered_map<std::string, size_type> by_bytes;  // every spelling seen -> item
};
