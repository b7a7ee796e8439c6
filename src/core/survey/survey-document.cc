/*
 * Decides whether a parsed XML document can be read as a saved survey, and hands back the element
 * that holds its content. The checks run from the outside in: root name, then version, then the
 * root's children. Each throws a translated message by value, so the first failure ends the run
 * and later checks can rely on earlier ones. The returned element belongs to the document and
 * lives no longer than it.
 */
#include "core/survey/survey-document.h"
#include "core/base/i18n.h"

#include <libxml++/document.h>
#include <libxml++/nodes/element.h>

#include <cstdio>

#include "core/survey/node-reading.h"

namespace {

void check_root_name(const xmlpp::Element *root) {
  // Compared as bytes: a ustring comparison would collate.
  const std::string name = root->get_name().raw();
  if (name != SURVEY_ROOT_NAME && name != SURVEY_LEGACY_ROOT_NAME)
    throw Glib::ustring(_("Not a valid saved MAROLA Survey"));
}

// Needs both numbers: "1" fails as a bad version, while "0.2" is the oldest accepted and "0.1" is
// too old. A higher minor such as "1.7" passes, as only the major is compared with the current
// format.
void check_version(const xmlpp::Element *root, const Glib::ustring &contact_email) {
  int major = 0;
  int minor = 0;
  if (std::sscanf(attribute_text(root, "version").c_str(), "%d.%d", &major, &minor) != 2)
    throw Glib::ustring(_("Not a valid saved MAROLA Survey (bad version)"));
  if (major < SURVEY_OLDEST_MAJOR || (major == SURVEY_OLDEST_MAJOR && minor < SURVEY_OLDEST_MINOR))
    throw Glib::ustring::compose(_("Valid saved MAROLA Survey, but too old - contact %1 for help"),
                                 contact_email);
  if (major > SURVEY_FORMAT_MAJOR)
    throw Glib::ustring(
        _("Valid saved MAROLA Survey, but you need a newer version of this program to open it"));
}

// The root holds one node besides blank text, and it must be `survey`.
const xmlpp::Element *find_survey_child(const xmlpp::Element *root) {
  const auto children = root->get_children();
  if (children.empty()) throw Glib::ustring(_("MAROLA Survey missing top level children"));
  auto it = children.begin();
  if (is_blank_text(*it)) ++it;
  if (it == children.end())
    throw Glib::ustring(_("MAROLA Survey has a problem - missing 'survey' tag"));
  const xmlpp::Node *candidate = *it;
  for (++it; it != children.end(); ++it) {
    if (!is_blank_text(*it))
      throw Glib::ustring::compose(_("MAROLA Survey has too many top level children (%1, %2)"),
                                   candidate->get_name(), (*it)->get_name());
  }
  // The cast gives null for a lone comment or text node, so its name is not tested.
  const auto *survey = dynamic_cast<const xmlpp::Element *>(candidate);
  if (survey == nullptr || survey->get_name().raw() != "survey")
    throw Glib::ustring(_("MAROLA Survey has a problem - missing 'survey' tag"));
  return survey;
}

}  // namespace

const xmlpp::Element *check_survey_document(const xmlpp::Document *document,
                                            const Glib::ustring &contact_email) {
  const xmlpp::Element *root = document != nullptr ? document->get_root_node() : nullptr;
  if (root == nullptr) throw Glib::ustring(_("Failed to parse survey"));
  check_root_name(root);
  check_version(root, contact_email);
  return find_survey_child(root);
}
