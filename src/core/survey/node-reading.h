#pragma once

#include <glibmm/ustring.h>
#include <libxml/tree.h>

#include <string>

namespace xmlpp {
class Element;
class Node;
}  // namespace xmlpp

// The small reading rules every survey reader shares, so that the loader,
// the catalogue and the checks agree on what a damaged element means.

// The content of the element's first child when that child is a text node,
// otherwise the empty text.
Glib::ustring element_text(const xmlpp::Element *element);

// The leading decimal integer of element_text, 0 when there is none.
int element_int(const xmlpp::Element *element);

// The attribute's value when the node is an element that has it, else empty.
Glib::ustring attribute_text(const xmlpp::Node *node, const Glib::ustring &name);

// attribute_text read as a leading decimal integer.
int attribute_int(const xmlpp::Node *node, const Glib::ustring &name);

// True for a text node holding only white space.
bool is_blank_text(const xmlpp::Node *node);

// The same rules on the parser's own nodes, for readers that walk every node
// of many files and so make no wrapper for each.
std::string node_text(const xmlNode *element);
int node_int(const xmlNode *element);
std::string node_attribute(const xmlNode *node, const char *name);
int node_attribute_int(const xmlNode *node, const char *name);
bool node_is_blank_text(const xmlNode *node);
// The name a node is reported by: an element's tag, or its kind ("text", "comment").
const char *node_name(const xmlNode *node);
