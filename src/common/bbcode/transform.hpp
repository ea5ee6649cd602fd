#pragma once

#include <functional>
#include <map>
#include <string>

#include "common/bbcode/markup.hpp"

namespace com::zentravox::bbcode {

/// The host's veto, asked about every node; a run of text has the name "". With 0 the node's tags stay as they were
/// written, and a run of text is left out.
using Tag_Filter = int (*)(void* user, const char* tagName, const char* attribute, int attributeLength,
                           const char* content, int contentLength);

/// Lets the host rewrite a link target, image source, size, colour or list type. The answer is copied at once.
using Value_Filter = const char* (*)(void* user, const char* tagName, const char* value);

/// The host's say in a rendering. Either function may be null.
struct Filters {
    Tag_Filter tagFilter = nullptr;
    void* tagFilterUser = nullptr;
    Value_Filter valueFilter = nullptr;
    void* valueFilterUser = nullptr;

    bool accepts(const Node& node) const;
    /// A null answer of the host counts as an empty one.
    std::string rewrite(const Tag& tag, StringRef value) const;
};

/// Renders a tree through a table of what to write before and after each tag's children.
class Transform {
public:
    using Function = std::function<std::string(const Node& node, const Filters& filters)>;

    /// The null tag stands for runs of text. Every tag of a tree needs an entry.
    Transform& add(const Tag* tag, Function open, Function close = {});

    std::string apply(const Node& root, const Filters& filters = {}) const;
    void applyNode(std::string& out, const Node& node, int depth, const Filters& filters) const;

private:
    struct Entry {
        Function open;
        Function close;
    };

    void apply_children(std::string& out, const Node& node, int depth, const Filters& filters) const;

    std::map<const Tag*, Entry> m_entries;
};

/// A transform that always writes the same text.
Transform::Function substituteFunc(std::string text);

} // namespace com::zentravox::bbcode
