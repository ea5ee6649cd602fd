/*
 * Scans a text for valid tags and returns them in order, with the text between them. A bracket
 * that starts no acceptable tag is passed over and stays in the surrounding run, so the tokens put
 * end to end give the text again. The tokens only point into the text and to the tags, both of
 * which must outlive them.
 */
#include "common/bbcode/tokenizer.hpp"

#include <optional>

namespace com::zentravox::bbcode {
namespace {

// An opening bracket ends the attempt too: in `[b[i]`, the first bracket is text and `[i]` is
// still found. Spaces are left to the validators.
constexpr StringRef tag_delimiters = "[]\t\r\n";

const Tag* find_tag(StringRef name, const ValidTags& valid) {
    // `[B]` finds "b", so a tag whose own name has capitals would never be found.
    const auto found = valid.get().find(toLower(name));
    return found == valid.get().end() ? nullptr : found->second;
}

bool is_acceptable(const Token& token) {
    if (token.kind == Token::Kind::closing) {
        return !token.hasAttribute && token.tag->closeType == Tag::CloseType::Explicit;
    }
    if (!token.hasAttribute) return !token.tag->attributeRequired;
    return token.tag->validator && token.tag->validator(token.attribute);
}

/// Reads `[name]`, `[name=attribute]` or `[/name]` from the start of a text that begins with a bracket.
std::optional<Token> read_tag(StringRef text, const ValidTags& valid) {
    const std::size_t end = text.find_first_of(tag_delimiters, 1);
    if (end == StringRef::npos || text[end] != ']') return std::nullopt;

    Token token{text.substr(0, end + 1), Token::Kind::opening};
    StringRef name = text.substr(1, end - 1);
    // Only the first "=" divides: `[url=a?b=c]` has the attribute "a?b=c".
    if (const std::size_t equals = name.find('='); equals != StringRef::npos) {
        token.hasAttribute = true;
        token.attribute = name.substr(equals + 1);
        name = name.substr(0, equals);
    }
    if (name.starts_with('/')) {
        token.kind = Token::Kind::closing;
        name.remove_prefix(1);
    }
    token.tag = find_tag(name, valid);
    return token.tag && is_acceptable(token) ? std::optional(token) : std::nullopt;
}

} // namespace

std::vector<Token> tokenize(StringRef text, const ValidTags& valid) {
    std::vector<Token> tokens;
    std::size_t run_start = 0;
    const auto end_run = [&](std::size_t end) {
        // Adjacent tags leave no empty run between them.
        if (end > run_start) tokens.push_back({text.substr(run_start, end - run_start)});
    };
    for (std::size_t bracket = text.find('['); bracket != StringRef::npos; bracket = text.find('[', bracket + 1)) {
        if (const auto token = read_tag(text.substr(bracket), valid)) {
            end_run(bracket);
            tokens.push_back(*token);
            run_start = bracket + token->text.size();
        }
    }
    end_run(text.size());
    return tokens;
}

std::string toLower(StringRef text) {
    std::string lower(text);
    for (char& character : lower) {
        if (character >= 'A' && character <= 'Z') character = static_cast<char>(character - 'A' + 'a');
    }
    return lower;
}

} // namespace com::zentravox::bbcode
