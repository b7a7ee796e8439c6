#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace xmlpp {
class DomParser;
}

// Survey files come from anywhere (mail, USB sticks, other programs), so they
// are parsed as data only: internal entities are substituted, but nothing
// outside the text itself is ever loaded — no external entity, no external
// DTD, no network — and the XML library's default expansion limits stay on.
// Errors of the XML library come out as its own exceptions; the caller looks
// for a document with check_survey_document.
std::unique_ptr<xmlpp::DomParser> parse_survey_text(const std::string &bytes);

// The largest survey file read: a survey with every species of the largest
// list marked takes well under 1 MiB, and anything far beyond is no survey.
constexpr std::uint64_t MAX_SURVEY_FILE_BYTES = 4ull << 20;

// Reads the whole file first (a Glib::FileError saying why when it cannot be
// read, is not a regular file or is larger than MAX_SURVEY_FILE_BYTES) and
// parses its bytes as parse_survey_text does.
std::unique_ptr<xmlpp::DomParser> parse_survey_file(const std::string &path);
