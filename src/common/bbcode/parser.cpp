/*
 * Turns the tokens of a text into a tree in one pass. A stack holds the elements that are still
 * open, outermost first, and each token adds a child to the innermost one, opens another element
 * or closes some. Closing an element sets its closing tag and content, and may turn it back into
 * plain text. The elements left open after the last token must therefore be closed as well.
 */
#include "common/bbcode/parser.hpp"

#include <algorithm>
#include <map>
#include <vector>

#include "common/bbcode/tokenizer.hpp"

namespace com::zentravox::bbcode {
namespace {

// Looks at the content as it was written, nested tags included. An empty content passes, and an
// attribute makes the check needless.
bool has_invalid_value(const Node& element) {
    const Tag& tag = *element.tag;
    return tag.contentIsValue && !element.hasAttribute && !element.content.empty() && tag.validator &&
           !tag.validator(element.content);
}

class Tree_Builder {
public:
    Tree_Builder(Node& root, const Class& root_class) : m_root(root), m_root_class(root_class) {}

    void add(const Token& token) {
        switch (token.kind) {
            case Token::Kind::text: return add_run(token.text);
            case Token::Kind::opening: return open(token);
            case Token::Kind::closing: return close(token);
        }
    }

    void close_all(StringRef end_of_text) {
        while (!m_open.empty()) close_top(end_of_text);
    }

private:
    Node& top() { return m_open.empty() ? m_root : *m_open.back(); }
    const Class& top_class() const { return m_open.empty() ? m_root_class : *m_open.back()->tag->cls; }
    bool is_allowed(const Tag& tag) const { return std::ranges::count(tag.allowedIn, &top_class()) != 0; }
    // Reads a count instead of searching the stack, which may be deep. A tag not met before gets
    // an entry of 0, hence no `const`.
    bool is_open(const Tag* tag) { return m_open_count[tag] != 0; }

    void add_literal(StringRef text) { top().children.emplace_back(text); }

    void add_run(StringRef text) {
        // A run of one line feed becomes empty at the first step, so the second finds nothing; the
        // empty run is still added.
        if (top_class().trimNewlines) {
            if (text.starts_with('\n')) text.remove_prefix(1);
            if (text.ends_with('\n')) text.remove_suffix(1);
        }
        add_literal(text);
    }

    void open(const Token& token) {
        // In `[list][*]a[*]b`, the second `[*]` closes the first item and lands in the list. It
        // needs no further check: either the loop ended because the tag is allowed, or it closed
        // an item whose container had allowed the same tag.
        if (token.tag->closeType == Tag::CloseType::Implicit && is_open(token.tag)) {
            close_previous_item(token);
        } else if (!is_allowed(*token.tag)) {
            return add_literal(token.text);
        }
        Node& element = top().children.emplace_back(token.text, token.tag, token.hasAttribute, token.attribute);
        // Never on the stack, such an element keeps the empty content and closing tag it was built
        // with.
        if (token.tag->closeType == Tag::CloseType::None) return;
        m_open.push_back(&element);
        ++m_open_count[token.tag];
    }

    /// An item of an outer container stays open: the new one belongs to the innermost container.
    void close_previous_item(const Token& token) {
        while (!is_allowed(*token.tag)) {
            if (close_top(token.text.substr(0, 0)) == token.tag) return;
        }
    }

    void close(const Token& token) {
        // A closing tag without a partner is text. Otherwise `[b][i]x[/b]` first closes `i` with
        // an empty closing tag just before `[/b]`, and then `b` with `[/b]` itself.
        if (!is_open(token.tag)) return add_literal(token.text);
        while (top().tag != token.tag) close_top(token.text.substr(0, 0));
        close_top(token.text);
    }

    /// Answers the tag that it closed.
    const Tag* close_top(StringRef closing) {
        Node& element = top();
        const Tag* const tag = element.tag;
        // Popped before the check below, so that the size of the stack is then the element's own
        // depth.
        m_open.pop_back();
        --m_open_count[tag];

        element.closeTag = closing;
        // Reaches from behind the opening tag to where `closing` starts. Even an empty `closing`
        // must therefore point to the right place in the parsed text.
        element.content = {element.content.data(), closing.data()};
        // Deeper elements stay text whatever they hold, and checking nested ones again and again takes quadratic time.
        if (std::ssize(m_open) < depth_limit && has_invalid_value(element)) element = Node(element.source());
        return tag;
    }

    Node& m_root;
    const Class& m_root_class;
    std::vector<Node*> m_open; ///< Only the innermost gains children, so none of these moves.
    std::map<const Tag*, std::size_t> m_open_count;
};

} // namespace

Node parse(StringRef text, const ValidTags& valid, const Class& rootClass) {
    Node root(text);
    Tree_Builder builder(root, rootClass);
    for (const Token& token : tokenize(text, valid)) builder.add(token);
    // The root's closing tag is the empty view at the end of the text, so the content of unclosed
    // elements extends to there.
    builder.close_all(root.closeTag);
    return root;
}

} // namespace com::zentravox::bbcode
