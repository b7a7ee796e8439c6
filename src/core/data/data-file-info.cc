/*
 * Reads key=value lines into the members; the record counts as valid only when both timestamp and
 * updated end up non-empty.
 */
#include "core/data/data-file-info.h"
#include "core/base/i18n.h"

#include <cstdio>
#include <fstream>

#include "core/base/report.h"
#include "core/data/message-log.h"

DataFileInfo::DataFileInfo(const std::string &dir) {
  std::ifstream in(dir + "data-file-info.txt");
  if (!in) return;
  std::string line;
  while (std::getline(in, line)) {
    // getline removes only the line feed, so a CRLF file would leave a carriage return in each
    // value.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    // The first equals sign splits the line: "updated=a=b" gives the value "a=b".
    std::string::size_type equals = line.find('=');
    if (equals == std::string::npos) fatal_error(_("Data file metadata is corrupted!"));
    std::string key = line.substr(0, equals);
    std::string value = line.substr(equals + 1);
    if (key == "version") {
      // Another version is reported, but it does not by itself make the record invalid.
      if (value != "1")
        show_error(
            _("Can't handle data file metadata version %s - please download a newer version of "
              "this program!"),
            value.c_str());
    } else if (key == "timestamp") {
      timestamp = value;
    } else if (key == "updated") {
      updated = value;
    } else {
      say("Ignoring unknown data-file-info key \"%s\" (= \"%s\")\n", key.c_str(),
                  value.c_str());
    }
  }
  valid = !timestamp.empty() && !updated.empty();
}
