#include "core/survey/node-reading.h"

#include <libxml++/nodes/element.h>
#include <libxml++/nodes/textnode.h>

#include "core/data/from-csv.h"

Glib::ustring element_text(const xmlpp::Element *element) {
  if (element == nullptr) return Glib::ustring();
  const auto *text = dynamic_cast<const xmlpp::TextNode *>(element->get_first_child());
  return text != nullptr ? text->get_content() : Glib::ustring();
}

int element_int(const xmlpp::Element *element) { return leading_int(element_text(element).raw()); }

Glib::ustring attribute_text(const xmlpp::Node *node, const Glib::ustring &name) {
  const auto *element = dynamic_cast<const xmlpp::Element *>(node);
  if (element == nullptr || element->get_attribute(name) == nullptr) return Glib::ustring();
  return element->get_attribute_value(name);
}

int attribute_int(const xmlpp::Node *node, const Glib::ustring &name) {
  return leading_int(attribute_text(node, name).raw());
}

bool is_blank_text(const xmlpp::Node *node) {
  const auto *text = dynamic_cast<const xmlpp::TextNode *>(node);
  return text != nullptr && text->is_white_space();
}
