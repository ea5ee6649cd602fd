/*
 * Defines the elements of the markup as constants, with the functions that check their values.
 * Each tag names the class that it gives its inside and the classes directly inside which it may
 * be opened. The parser compares the class of the innermost open element with that list, so
 * nesting is changed in the arrays here and not in the parser.
 */
#include "common/bbcode/tags.hpp"

#include <algorithm>
#include <array>

namespace com::zentravox::bbcode {

// The header's `extern` declaration gives this constant external linkage in spite of `constexpr`.
// All source files thus see one address, which the comparison of classes relies on. The same holds
// for the tags below.
constexpr Class root_class{"root"};

namespace {

constexpr Class inline_class{"inline"};
constexpr Class link_class{"link"};
constexpr Class image_class{"image"};
constexpr Class align_class{"align"};
constexpr Class rule_class{"hr"};
constexpr Class list_class{.name = "list", .trimNewlines = true};
constexpr Class item_class{.name = "listitem", .trimNewlines = true};
constexpr Class table_class{.name = "table", .trimNewlines = true};
constexpr Class row_class{.name = "tablerow", .trimNewlines = true};
constexpr Class cell_class{.name = "tablecell", .trimNewlines = true};

// Lists, tables and rows are missing, so in `[list][b]` the `[b]` stays text until an item is
// open.
constexpr std::array in_text{&root_class, &inline_class, &link_class, &align_class, &item_class, &cell_class};
constexpr std::array in_text_but_links{&root_class, &inline_class, &align_class, &item_class, &cell_class};
constexpr std::array in_text_but_cells{&root_class, &inline_class, &link_class, &align_class, &item_class};
constexpr std::array in_text_but_links_and_items{&root_class, &inline_class, &align_class, &cell_class};
// Without the inline and align classes, `[b][center]` leaves `[center]` as text, and so does
// `[left][center]`.
constexpr std::array in_blocks{&root_class, &item_class, &cell_class};
constexpr std::array in_lists{&list_class};
constexpr std::array in_tables{&table_class};
constexpr std::array in_rows{&row_class};

// An empty value fails, which the callers rely on after removing a prefix.
bool consists_of(StringRef value, StringRef characters) {
    return !value.empty() && value.find_first_not_of(characters) == StringRef::npos;
}

// Takes a name, or one or two digits after at most one sign: "12" and "+2" pass, while "+", "123"
// and "--1" fail.
bool is_font_size(StringRef value) {
    if (is_font_size_name(value)) return true;
    if (value.starts_with('+') || value.starts_with('-')) value.remove_prefix(1);
    return value.size() <= 2 && consists_of(value, "0123456789");
}

// "#abc" and "#a1b2c3" pass, "#abcd" fails because of its length. Without "#", letters alone are
// enough; the word is not compared with a list of colours.
bool is_colour(StringRef value) {
    if (!value.starts_with('#')) return consists_of(value, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    value.remove_prefix(1);
    return (value.size() == 3 || value.size() == 6) && consists_of(value, "0123456789abcdefABCDEF");
}

// One forbidden character anywhere is enough to refuse the value. An empty value passes.
bool is_link(StringRef value) {
    return !value.starts_with("ms-") && std::ranges::none_of(StringRef("\"' \r\n\t\b"), [value](char forbidden) {
        return value.find(forbidden) != StringRef::npos;
    });
}

// The size is tested too, as `consists_of` alone would accept "11". `[list=]` is as valid as
// `[list=a]`.
bool is_list_type(StringRef value) {
    return value.empty() || (value.size() == 1 && consists_of(value, "1AIai"));
}

} // namespace

namespace tags {

using enum Tag::CloseType;

constexpr Tag b{"b", &inline_class, in_text};
constexpr Tag i{"i", &inline_class, in_text};
constexpr Tag u{"u", &inline_class, in_text};
constexpr Tag s{"s", &inline_class, in_text};
constexpr Tag sup{"sup", &inline_class, in_text};
constexpr Tag sub{"sub", &inline_class, in_text};
constexpr Tag size{
    .name = "size", .cls = &inline_class, .allowedIn = in_text, .validator = is_font_size, .attributeRequired = true};
constexpr Tag color{
    .name = "color", .cls = &inline_class, .allowedIn = in_text, .validator = is_colour, .attributeRequired = true};

// `[url]x y[/url]` turns back into text because of the space in its content, but `[url=x]x
// y[/url]` stays a link, since there the attribute is the value.
constexpr Tag url{
    .name = "url", .cls = &link_class, .allowedIn = in_text_but_links, .validator = is_link, .contentIsValue = true};
// No array above contains the image class, so tags written between `[img]` and `[/img]` stay text.
constexpr Tag img{.name = "img", .cls = &image_class, .allowedIn = in_text, .renderChildren = false};
constexpr Tag hr{.name = "hr", .cls = &rule_class, .allowedIn = in_text_but_links_and_items, .closeType = None};

constexpr Tag left{"left", &align_class, in_blocks};
constexpr Tag right{"right", &align_class, in_blocks};
constexpr Tag center{"center", &align_class, in_blocks};

// A list may stand in an item but not directly in another list.
constexpr Tag list{"list", &list_class, in_text, is_list_type};
// Items are not allowed directly in items, and this is what makes the parser end the previous one.
constexpr Tag item{.name = "*", .cls = &item_class, .allowedIn = in_lists, .closeType = Implicit};

constexpr Tag table{"table", &table_class, in_text_but_cells};
constexpr Tag tr{"tr", &row_class, in_tables};
constexpr Tag th{"th", &cell_class, in_rows};
constexpr Tag td{"td", &cell_class, in_rows};

} // namespace tags

bool is_font_size_name(StringRef value) {
    // Compared in full and with regard to case: "X-Large" is not found.
    constexpr auto names =
        std::to_array<StringRef>({"xx-small", "x-small", "small", "medium", "large", "x-large", "xx-large"});
    return std::ranges::find(names, value) != names.end();
}

} // namespace com::zentravox::bbcode
