#pragma once

#include <string>

// The language of the interface comes from the usual variables (LANGUAGE,
// LC_ALL, LC_MESSAGES, LANG); English is the program's own texts.

// Sets the locale from the environment and binds the program's catalogue in
// `catalogue_dir` (a folder of <language>/LC_MESSAGES/marola-survey.mo).  A
// missing catalogue leaves the English texts, without a message.
void setup_language(const std::string &catalogue_dir);

// Where the running program's catalogues are: beside the binary in a build
// folder ("po"), otherwise the installed locale folder relative to the binary.
std::string program_catalogue_dir();

// The language of the catalogue in use ("es"), or "" for the English texts.
std::string interface_language();

// The run-time file `name` of `folder` in the language of the interface
// ("resources/es/instructions.txt"), or the English one when it has none.
std::string translated_file(const std::string &folder, const std::string &name);
