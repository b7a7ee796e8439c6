#pragma once

#include <nlohmann/json.hpp>

#include "core/data/data-tables.h"

// The loaded tables as one JSON document; see the help of "dump-data".
nlohmann::ordered_json data_tables_json(const DataTables &tables);

extern const char *const DATA_JSON_DESCRIPTION;
