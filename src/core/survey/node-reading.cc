/*
 * Reads text, attributes and integers from XML nodes, once for libxml++ wrappers and once for raw
 * libxml2 nodes. In both sets the integer readers run the matching text reader and pass its result
 * to leading_int, so a missing value and an empty one read alike. A change to a rule in one set
 * has to be made in the other too, or readers would disagree about the same file.
 */
#include "core/survey/node-reading.h"

#include <libxml++/nodes/element.h>
#include <libxml++/nodes/textnode.h>
#include <libxml/tree.h>

#include "core/data/from-csv.h"

Glib::ustring element_text(const xmlpp::Element *element) {
  if (element == nullptr) return Glib::ustring();
  // Only the first child counts: 12<b/>3 gives "12", and a comment before the digits gives the
  // empty text.
  const auto *text = dynamic_cast<const xmlpp::TextNode *>(element->get_first_child());
  return text != nullptr ? text->get_content() : Glib::ustring();
}

int element_int(const xmlpp::Element *element) { return leading_int(element_text(element).raw()); }

// One look-up of the attribute, as the element's own get_attribute finds it
// (in any namespace), without a wrapper made for it.
Glib::ustring attribute_text(const xmlpp::Node *node, const Glib::ustring &name) {
  const auto *element = dynamic_cast<const xmlpp::Element *>(node);
  if (element == nullptr) return Glib::ustring();
  xmlChar *value = xmlGetProp(const_cast<xmlNode *>(element->cobj()),
                              reinterpret_cast<const xmlChar *>(name.c_str()));
  if (value == nullptr) return Glib::ustring();
  Glib::ustring text(reinterpret_cast<const char *>(value));
  // xmlGetProp returns an allocated string that the caller must free, hence the copy into `text`
  // first.
  xmlFree(value);
  return text;
}

int attribute_int(const xmlpp::Node *node, const Glib::ustring &name) {
  return leading_int(attribute_text(node, name).raw());
}

bool is_blank_text(const xmlpp::Node *node) {
  const auto *text = dynamic_cast<const xmlpp::TextNode *>(node);
  return text != nullptr && text->is_white_space();
}

std::string node_text(const xmlNode *element) {
  const xmlNode *first = element ? element->children : nullptr;
  if (first == nullptr || first->type != XML_TEXT_NODE || first->content == nullptr) return {};
  return reinterpret_cast<const char *>(first->content);
}

int node_int(const xmlNode *element) { return leading_int(node_text(element)); }

std::string node_attribute(const xmlNode *node, const char *name) {
  if (node == nullptr || node->type != XML_ELEMENT_NODE) return {};
  xmlChar *value =
      xmlGetProp(const_cast<xmlNode *>(node), reinterpret_cast<const xmlChar *>(name));
  if (value == nullptr) return {};
  std::string text(reinterpret_cast<const char *>(value));
  xmlFree(value);
  return text;
}

int node_attribute_int(const xmlNode *node, const char *name) {
  return leading_int(node_attribute(node, name));
}

bool node_is_blank_text(const xmlNode *node) {
  // Unlike node_text, this needs a node that is not null. The type test keeps out CDATA sections,
  // which xmlIsBlankNode would also accept.
  return node->type == XML_TEXT_NODE && xmlIsBlankNode(const_cast<xmlNode *>(node));
}

// The result points into the node, so it must not outlive it.
const char *node_name(const xmlNode *node) {
  return node->name ? reinterpret_cast<const char *>(node->name) : "";
}
