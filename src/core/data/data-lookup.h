#pragma once

// Looks a key up in one of the data set's maps; absent keys give null, so a
// lookup never adds an entry to a shared table.
template <class Map, class Key>
const typename Map::mapped_type *find_entry(const Map &map, const Key &key) {
  auto found = map.find(typename Map::key_type(key));
  return found == map.end() ? nullptr : &found->second;
}

template <class Map, class Key>
typename Map::mapped_type find_or_empty(const Map &map, const Key &key) {
  auto found = map.find(typename Map::key_type(key));
  return found == map.end() ? typename Map::mapped_type() : found->second;
}
