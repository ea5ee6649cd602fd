/*
 * C entry points for text: BBCode to HTML, ready-made filters for links and images, unescaping,
 * and the translation between property names and flags. The text conversions and filters run
 * through standalone(), without a library object or handler, while the property lookups use
 * with_library(). Produced strings reach the host through hand_out(). The filters answer 1 to keep
 * a tag and 0 to drop it, and share keeps() for that decision.
 */
#include <cstddef>
#include <string_view>

#include "client/api/frame.hpp"
#include "client/api/link_filters.hpp"
#include "common/commands/parameter_strings.hpp"
#include "common/properties/property_tables.hpp"
#include "common/text/string_helper.hpp"

using namespace com::zentravox;
using namespace com::zentravox::client;
using namespace com::zentravox::client::api;

namespace {

std::string_view piece(const char* text, int length) {
    // The length is tested before the cast, because -1 would turn into a huge size_t. A null text,
    // a zero or a negative length gives an empty view.
    return text && length > 0 ? std::string_view(text, static_cast<std::size_t>(length)) : "";
}

/// A filter's answer. It has no way to report a failure, so it then drops the tag.
int keeps(const char* tagName, std::string_view filtered_tag, bool (*is_acceptable)(std::string_view),
          std::string_view link) {
    // A tag other than the filtered one is kept without a look at its link: the image filter lets
    // "b" pass. A null tag name fails the check and so drops the tag.
    return standalone(required(tagName), [&] {
               return tagName != filtered_tag || is_acceptable(link) ? Error::ok : Error::invalid_parameter;
           }) == ERROR_ok;
}

unsigned name_to_flag(const VariablesPrototype& table, const char* name, size_t* result) {
    return with_library(required(name, result), [&](ClientLibPrivate&) {
        *result = table.getVariableIndex(name);
        // The index is stored before it is tested, so after a convert_error the host's variable
        // holds npos.
        return *result == VariablesPrototype::npos ? Error::convert_error : Error::ok;
    });
}

unsigned flag_to_name(const VariablesPrototype& table, size_t flag, char** result) {
    return with_library(required(result), [&](ClientLibPrivate&) {
        const std::string_view name = table.getVariableName(flag);
        // An empty name means that the table does not know the flag. `*result` is not written in
        // that case.
        return name.empty() ? Error::convert_error : hand_out(name, result);
    });
}

} // namespace

unsigned zvxclient_convertBBCodetoHTMLtags(const char* text, char** result) {
    return standalone(required(text, result), [&] { return hand_out(StringHelper::bbCodeToHtml(text), result); });
}

unsigned zvxclient_convertExtendedBBCodeToHTMLtags(const char* text, char** result) {
    return standalone(required(text, result),
                      [&] { return hand_out(StringHelper::extendedBBCodeToHtml(text), result); });
}

unsigned zvxclient_convertBBCodetoHTMLtags_v2(const char* text, unsigned tags, ZVXBBCodeFilter filter,
                                              void* filterContext, ZVXBBCodeReplacer replacer, void* replacerContext,
                                              char** result) {
    // Only the text and the result are required. Filter, replacer and their contexts are optional
    // here and go on as they are, null included.
    return standalone(required(text, result), [&] {
        return hand_out(StringHelper::bbCodeToHtml_v2(text, tags, filter, filterContext, replacer, replacerContext),
                        result);
    });
}

int zvxclient_bbcode_shouldPrependHTTP(const char* link) {
    // The host's pointer goes through text_or first, because a string_view must not be built from
    // null. The bool becomes 1 or 0.
    return should_prepend_http(text_or(link));
}

int zvxclient_bbcode_filter_img(void*, const char* tagName, const char*, int, const char* content, int contentLength) {
    return keeps(tagName, "img", is_acceptable_image, piece(content, contentLength));
}

int zvxclient_bbcode_filter_url(void*, const char* tagName, const char* attribute, int attributeLength,
                                const char* content, int contentLength) {
    const std::string_view target = piece(attribute, attributeLength);
    // In [url=X]text[/url] the target is the attribute X, in [url]X[/url] it is the content. An
    // empty attribute therefore falls back to the content.
    return keeps(tagName, "url", is_acceptable_link, target.empty() ? piece(content, contentLength) : target);
}

int zvxclient_bbcode_filter_urlAndImg(void* context, const char* tagName, const char* attribute, int attributeLength,
                                      const char* content, int contentLength) {
    // Each filter passes the tags of the other, so joining them checks each kind once: for "img"
    // the first looks at the content and the second agrees at once, for "url" it is the other way
    // round.
    return zvxclient_bbcode_filter_img(context, tagName, attribute, attributeLength, content, contentLength) &&
           zvxclient_bbcode_filter_url(context, tagName, attribute, attributeLength, content, contentLength);
}

unsigned zvxclient_unescapeString(const char* text, char** result) {
    return standalone(required(text, result), [&] { return hand_out(ParameterStrings::unEscapeString(text), result); });
}

unsigned zvxclient_clientPropertyStringToFlag(const char* name, size_t* result) {
    return name_to_flag(registeredClientVariables(), name, result);
}

unsigned zvxclient_clientPropertyFlagToString(size_t flag, char** result) {
    return flag_to_name(registeredClientVariables(), flag, result);
}

unsigned zvxclient_channelPropertyStringToFlag(const char* name, size_t* result) {
    return name_to_flag(registeredChannelVariables(), name, result);
}

unsigned zvxclient_channelPropertyFlagToString(size_t flag, char** result) {
    return flag_to_name(registeredChannelVariables(), flag, result);
}

unsigned zvxclient_serverPropertyStringToFlag(const char* name, size_t* result) {
    return name_to_flag(registeredVirtualServerVariables(), name, result);
}

unsigned zvxclient_serverPropertyFlagToString(size_t flag, char** result) {
    return flag_to_name(registeredVirtualServerVariables(), flag, result);
}

unsigned zvxclient_connectionPropertyStringToFlag(const char* name, size_t* result) {
    // The connection table depends on the role. The reverse lookup below must ask for the same
    // role, or a flag would not lead back to its name.
    return name_to_flag(registeredConnectionVariables(Role::client), name, result);
}

unsigned zvxclient_connectionPropertyFlagToString(size_t flag, char** result) {
    return flag_to_name(registeredConnectionVariables(Role::client), flag, result);
}
