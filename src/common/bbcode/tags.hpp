#pragma once

#include "common/bbcode/markup.hpp"

/// The markup of chat messages and descriptions.
namespace com::zentravox::bbcode {

extern const Class root_class;

namespace tags {
extern const Tag b, i, u, s, sup, sub, size, color;
extern const Tag url, img, hr;
extern const Tag left, right, center;
extern const Tag list, item;
extern const Tag table, tr, th, td;
} // namespace tags

/// Whether this is a size such as "x-large", as opposed to a number.
bool is_font_size_name(StringRef value);

} // namespace com::zentravox::bbcode
