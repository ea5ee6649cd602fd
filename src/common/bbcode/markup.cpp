/*
 * Sets up elements that have no content yet, and flattens a tree while destroying it.
 */
#include "common/bbcode/markup.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

namespace com::zentravox::bbcode {

// The empty closing tag points just behind the opening one, where the content will start.
Node::Node(StringRef opening, const Tag* element_tag, bool has_attribute, StringRef attribute_text)
    : tag(element_tag),
      openTag(opening),
      closeTag(opening.substr(opening.size())),
      content(closeTag),
      hasAttribute(has_attribute),
      attribute(attribute_text) {}

Node::~Node() {
    while (!children.empty()) {
        // Taken out first, so that the popped node is childless and its own destructor ends at
        // once.
        std::vector<Node> orphans = std::move(children.back().children);
        children.pop_back();
        std::ranges::move(orphans, std::back_inserter(children));
    }
}

} // namespace com::zentravox::bbcode
