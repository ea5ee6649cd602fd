#pragma once

#include <string>
#include <vector>

#include "common/bbcode/markup.hpp"

namespace com::zentravox::bbcode {

struct Token {
    enum class Kind { text, opening, closing };

    StringRef text;
    Kind kind = Kind::text;
    const Tag* tag = nullptr;
    bool hasAttribute = false;
    StringRef attribute{};
};

/// Cuts a text into valid tags and the runs between them, which hold everything else.
std::vector<Token> tokenize(StringRef text, const ValidTags& valid);

/// Lowers ASCII letters only, whatever the locale.
std::string toLower(StringRef text);

} // namespace com::zentravox::bbcode
