#pragma once

#include <map>
#include <span>
#include <vector>

#include "strings/string_ref.hpp"

namespace com::zentravox::bbcode {

/// Nodes at this depth, where the root's children have depth 0, are rendered as their source text.
inline constexpr int depth_limit = 20;

/// A kind of element, for the nesting rules. Classes are compared by address.
struct Class {
    const char* name;
    bool trimNewlines = false; ///< A text run directly inside loses one line feed at each end.
};

/// The classes of the elements inside which a tag may be opened.
using AllowedIn = std::span<const Class* const>;

struct Tag {
    enum class CloseType {
        None,     ///< It has no content.
        Explicit, ///< It ends at its closing tag, or with an enclosing element.
        Implicit, ///< It ends at the next of its kind in the same container, or with an enclosing element.
    };

    const char* name;
    const Class* cls;
    AllowedIn allowedIn{};
    bool (*validator)(StringRef value) = nullptr; ///< Without one the tag takes no attribute.
    bool attributeRequired = false;
    CloseType closeType = CloseType::Explicit;
    bool renderChildren = true;
    bool contentIsValue = false; ///< Without an attribute, the content must satisfy the validator.
};

/// The tags that a conversion accepts, which it does not own.
class ValidTags {
public:
    /// The first tag of a name wins.
    ValidTags& add(const Tag& tag) {
        m_tags.emplace(tag.name, &tag);
        return *this;
    }

    const std::map<StringRef, const Tag*>& get() const { return m_tags; }

private:
    std::map<StringRef, const Tag*> m_tags;
};

/// An element or a run of text. Its views point into the parsed text, which must outlive it.
struct Node {
    Node() = default;
    /// A run of text.
    explicit Node(StringRef text) : openTag(text.substr(0, 0)), closeTag(text.substr(text.size())), content(text) {}
    /// An element that is empty so far.
    Node(StringRef opening, const Tag* element_tag, bool has_attribute, StringRef attribute_text);

    Node(Node&&) = default;
    Node& operator=(Node&&) = default;
    /// Uses no recursion: a tree is as deep as its author likes.
    ~Node();

    void clear() { *this = {}; }

    /// Everything from the opening to the closing tag, as it was written.
    StringRef source() const { return {openTag.data(), closeTag.data() + closeTag.size()}; }

    const Tag* tag = nullptr; ///< Null for a run of text and for the root.
    StringRef openTag;
    StringRef closeTag; ///< Empty when something else closed the element.
    StringRef content;
    bool hasAttribute = false;
    StringRef attribute;
    std::vector<Node> children;
};

} // namespace com::zentravox::bbcode
