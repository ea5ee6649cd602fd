/*
 * Renders a tree into one string, depth first, through a table that maps each tag to its
 * functions. The host's filters take part in two ways: a refused node keeps its written tags while
 * its children are still rendered, and a function of the table can have a value replaced through
 * `rewrite`.
 */
#include "common/bbcode/transform.hpp"

#include <utility>

namespace com::zentravox::bbcode {

bool Filters::accepts(const Node& node) const {
    // The views are not ended by a 0, so their lengths go along.
    return !tagFilter || tagFilter(tagFilterUser, node.tag ? node.tag->name : "", node.attribute.data(),
                                   static_cast<int>(node.attribute.size()), node.content.data(),
                                   static_cast<int>(node.content.size())) != 0;
}

std::string Filters::rewrite(const Tag& tag, StringRef value) const {
    // The copy supplies the terminating 0 that the host's function needs.
    std::string original(value);
    if (!valueFilter) return original;
    const char* const rewritten = valueFilter(valueFilterUser, tag.name, original.c_str());
    return rewritten ? rewritten : "";
}

Transform& Transform::add(const Tag* tag, Function open, Function close) {
    m_entries[tag] = {std::move(open), std::move(close)};
    return *this;
}

std::string Transform::apply(const Node& root, const Filters& filters) const {
    std::string out;
    // The root itself is neither rendered nor shown to the filter.
    apply_children(out, root, 0, filters);
    return out;
}

void Transform::apply_children(std::string& out, const Node& node, int depth, const Filters& filters) const {
    for (const Node& child : node.children) applyNode(out, child, depth, filters);
}

void Transform::applyNode(std::string& out, const Node& node, int depth, const Filters& filters) const {
    // Bounds the recursion. It comes before the filter, so the host is not asked about nodes this
    // deep or anything inside them.
    if (depth >= depth_limit) {
        out += node.source();
    } else if (!filters.accepts(node)) {
        out += node.openTag;
        apply_children(out, node, depth + 1, filters);
        out += node.closeTag;
    } else {
        // A tag without an entry makes `at` throw `std::out_of_range`.
        const Entry& entry = m_entries.at(node.tag);
        out += entry.open(node, filters);
        // A run of text has no tag, so the pointer is tested first.
        if (node.tag && node.tag->renderChildren) apply_children(out, node, depth + 1, filters);
        if (entry.close) out += entry.close(node, filters);
    }
}

Transform::Function substituteFunc(std::string text) {
    return [text = std::move(text)](const Node&, const Filters&) { return text; };
}

} // namespace com::zentravox::bbcode
