#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <vector>

// A set of ids held as one sorted array. Views list thousands of species each,
// and a tree node per id made loading them slow; this reads like a
// std::set<int>.
class IdSet {
 public:
  using value_type = int;
  using size_type = std::size_t;
  using const_iterator = std::vector<int>::const_iterator;
  using iterator = const_iterator;

  IdSet() = default;
  IdSet(std::initializer_list<int> ids) {
    for (int id : ids) insert(id);
  }

  // Cheap for ids that arrive in ascending order, as the data files list them.
  void insert(int id) {
    if (ids.empty() || ids.back() < id) {
      ids.push_back(id);
      return;
    }
    auto at = std::lower_bound(ids.begin(), ids.end(), id);
    if (*at != id) ids.insert(at, id);
  }

  const_iterator find(int id) const {
    auto at = std::lower_bound(ids.begin(), ids.end(), id);
    return at != ids.end() && *at == id ? at : ids.end();
  }
  size_type count(int id) const { return std::binary_search(ids.begin(), ids.end(), id) ? 1 : 0; }
  const_iterator begin() const { return ids.begin(); }
  const_iterator end() const { return ids.end(); }
  size_type size() const { return ids.size(); }
  bool empty() const { return ids.empty(); }
  bool operator==(const IdSet &other) const { return ids == other.ids; }
  bool operator!=(const IdSet &other) const { return ids != other.ids; }

 private:
  std::vector<int> ids;
};
