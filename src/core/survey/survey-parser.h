#pragma once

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

// Reads the whole file first (a Glib::FileError when it cannot be read) and
// parses its bytes as parse_survey_text does.
std::unique_ptr<xmlpp::DomParser> parse_survey_file(const std::string &path);
