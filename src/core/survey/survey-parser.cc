#include "core/survey/survey-parser.h"

#include "core/base/bounded-file.h"

#include <libxml++/parsers/domparser.h>
#include <libxml/parserInternals.h>

namespace {

xmlParserInputPtr refuse_external_entity(const char *, const char *, xmlParserCtxtPtr) {
  return nullptr;
}

// The libxml2 error for entities nested inside entities is not routed through
// the parser context; without this it would be echoed on standard error on
// top of the message the user is shown.
void ignore_generic_error(void *, const char *, ...) {}

// The entity loader and generic error hook are process-wide; they are set
// only while one survey text is parsed (everything runs on one thread) and
// the previous ones are put back even when the parser throws.
class ParseGuard {
 public:
  ParseGuard()
      : old_loader(xmlGetExternalEntityLoader()),
        old_context(xmlGenericErrorContext),
        old_handler(xmlGenericError) {
    xmlSetExternalEntityLoader(refuse_external_entity);
    xmlSetGenericErrorFunc(nullptr, ignore_generic_error);
  }
  ~ParseGuard() {
    xmlSetExternalEntityLoader(old_loader);
    xmlSetGenericErrorFunc(old_context, old_handler);
  }
  ParseGuard(const ParseGuard &) = delete;
  ParseGuard &operator=(const ParseGuard &) = delete;

 private:
  xmlExternalEntityLoader old_loader;
  void *old_context;
  xmlGenericErrorFunc old_handler;
};

}  // namespace

std::unique_ptr<xmlpp::DomParser> parse_survey_text(const std::string &bytes) {
  auto parser = std::make_unique<xmlpp::DomParser>();
  parser->set_substitute_entities(true);
  parser->set_parser_options(XML_PARSE_NONET, XML_PARSE_DTDLOAD | XML_PARSE_DTDVALID |
                                                  XML_PARSE_DTDATTR | XML_PARSE_HUGE |
                                                  XML_PARSE_XINCLUDE);
  ParseGuard guard;
  parser->parse_memory(bytes);
  return parser;
}

std::unique_ptr<xmlpp::DomParser> parse_survey_file(const std::string &path) {
  return parse_survey_text(read_regular_file(path, MAX_SURVEY_FILE_BYTES));
}
