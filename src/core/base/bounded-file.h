#pragma once

#include <cstdint>
#include <string>

// Reads the regular file at `path` whole, when it holds at most `limit`
// bytes. A FIFO, a device or a folder under that name is refused without
// waiting or reading: a FIFO would hang the program for good and a link to
// /dev/zero would fill its memory. With `follow_links` false a symbolic
// link is refused too. Throws a Glib::FileError saying why (the too-large
// message starts with the path and says "is larger than").
std::string read_regular_file(const std::string &path, std::uint64_t limit,
                              bool follow_links = true);

// "2.0 GiB", "512 KiB", "17 bytes": a size as a person reads it.
std::string size_text(std::uint64_t bytes);
