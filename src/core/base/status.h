#pragma once

// Results of operations that can fail. The reporting routines take the same
// value as their kind and return it, so a caller can report and return at once.
constexpr int STATUS_OK = 2;
constexpr int STATUS_ERROR = 3;            // failure, already reported
constexpr int STATUS_MISSING_HEADING = 7;  // a data table lacks a required heading
constexpr int STATUS_CANCELLED = 10;
constexpr int STATUS_INTERNAL_ERROR = 11;
constexpr int STATUS_ASSERTION = 12;
constexpr int STATUS_DATA_RELOADED = 15;
