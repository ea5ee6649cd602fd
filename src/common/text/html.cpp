#include <array>

#include "common/bbcode/parser.hpp"
#include "common/bbcode/tags.hpp"
#include "common/text/string_helper.hpp"
#include "strings/concat.hpp"

namespace com::zentravox {
namespace {

using bbcode::Filters;
using bbcode::Node;
using bbcode::substituteFunc;
namespace tags = bbcode::tags;

struct Mask_Bit {
    unsigned bit;
    const bbcode::Tag* tag;
};

constexpr auto mask_bits = std::to_array<Mask_Bit>({
    {0, &tags::b},       {1, &tags::i},      {2, &tags::u},    {3, &tags::s},     {4, &tags::sup},
    {5, &tags::sub},     {6, &tags::color},  {7, &tags::size}, {12, &tags::left}, {13, &tags::right},
    {14, &tags::center}, {16, &tags::url},   {17, &tags::img}, {18, &tags::hr},   {20, &tags::list},
    {21, &tags::item},   {22, &tags::table}, {23, &tags::tr},  {24, &tags::th},   {25, &tags::td},
});

constexpr unsigned link_mask = 0x1007f;
constexpr unsigned basic_mask = 0x3007f;
constexpr unsigned extended_mask = 0x3f770ff;

bbcode::ValidTags tags_of(unsigned mask) {
    bbcode::ValidTags valid;
    for (const auto [bit, tag] : mask_bits) {
        if ((mask >> bit & 1) != 0) valid.add(*tag);
    }
    return valid;
}

template <unsigned mask>
const bbcode::ValidTags& cached_tags() {
    static const bbcode::ValidTags valid = tags_of(mask);
    return valid;
}

/// The value as the host wants it, made unable to end the attribute that it goes into.
std::string attribute_value(const Node& node, StringRef value, const Filters& filters) {
    return StringHelper::stringReplace("\"", "&quot;", filters.rewrite(*node.tag, value));
}

/// Opens an element with one attribute, whose value is the node's attribute or, without one, its content.
bbcode::Transform::Function open_with_value(const char* prefix) {
    return [prefix](const Node& node, const Filters& filters) {
        const StringRef value = StringHelper::trim(node.hasAttribute ? node.attribute : node.content);
        return concat(prefix, '"', attribute_value(node, value, filters), "\">");
    };
}

std::string render_run(const Node& node, const Filters&) {
    return StringHelper::stringReplace("\n", "<br/>", node.content);
}

std::string open_size(const Node& node, const Filters& filters) {
    const std::string size = concat(node.attribute, bbcode::is_font_size_name(node.attribute) ? "" : "pt");
    return concat("<span style=\" font-size:", attribute_value(node, size, filters), ";\">");
}

std::string open_list(const Node& node, const Filters& filters) {
    return node.hasAttribute ? concat("<ol type=", attribute_value(node, node.attribute, filters), '>') : "<ul>";
}

std::string close_list(const Node& node, const Filters&) {
    return node.hasAttribute ? "</ol>" : "</ul>";
}

bbcode::Transform make_html_table() {
    bbcode::Transform html;
    for (const auto* tag : {&tags::b, &tags::i, &tags::u, &tags::s, &tags::sup, &tags::sub, &tags::table, &tags::tr,
                            &tags::th, &tags::td}) {
        html.add(tag, substituteFunc(concat('<', tag->name, '>')), substituteFunc(concat("</", tag->name, '>')));
    }
    for (const auto* tag : {&tags::left, &tags::right, &tags::center}) {
        html.add(tag, substituteFunc(concat("<div align=\"", tag->name, "\">")), substituteFunc("</div>"));
    }
    html.add(nullptr, render_run)
        .add(&tags::url, open_with_value("<a href="), substituteFunc("</a>"))
        .add(&tags::color, open_with_value("<font color="), substituteFunc("</font>"))
        .add(&tags::img, open_with_value("<img src="))
        .add(&tags::size, open_size, substituteFunc("</span>"))
        .add(&tags::list, open_list, close_list)
        .add(&tags::item, substituteFunc("<li>"), substituteFunc("</li>"))
        .add(&tags::hr, substituteFunc("<hr/>"));
    return html;
}

std::string to_html(StringRef text, const bbcode::ValidTags& valid, const Filters& filters = {}) {
    static const bbcode::Transform html = make_html_table();
    return html.apply(bbcode::parse(text, valid, bbcode::root_class), filters);
}

} // namespace

std::string StringHelper::bbCodeToHtml(StringRef text) {
    return to_html(text, cached_tags<basic_mask>());
}

std::string StringHelper::extendedBBCodeToHtml(StringRef text) {
    return to_html(text, cached_tags<extended_mask>());
}

std::string StringHelper::bbCodeToHtml_v2(StringRef text, unsigned mask, bbcode::Tag_Filter tagFilter,
                                          void* tagFilterUser, bbcode::Value_Filter valueFilter,
                                          void* valueFilterUser) {
    const Filters filters{tagFilter, tagFilterUser, valueFilter, valueFilterUser};
    switch (mask) {
        case link_mask: return to_html(text, cached_tags<link_mask>(), filters);
        case basic_mask: return to_html(text, cached_tags<basic_mask>(), filters);
        case extended_mask: return to_html(text, cached_tags<extended_mask>(), filters);
        default: return to_html(text, tags_of(mask), filters);
    }
}

} // namespace com::zentravox
