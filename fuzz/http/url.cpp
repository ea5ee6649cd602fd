// Any text as a URL: what is valid reads the same after it has been written, and escaping loses nothing.

#include "http/url/url.hpp"

#include <cstdint>
#include <cstdlib>

#include "http/url/url_parser.hpp"

using namespace com::zentravox::http;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(data, data + size);

    const URL url = URL::parse_from_string(text);
    if (URL::parse_from_string(url.toString(true)) != url) std::abort();
    if (UrlParser::urlDecode(UrlParser::urlEncode(text)) != text) std::abort();

    std::vector<std::string> segments;
    std::vector<query_kv_t> pairs;
    UrlParser::parsePath(&segments, url.path);
    UrlParser::parseKeyValueList(&pairs, url.query, /*strict=*/false);
    UrlParser::urlDecode(text);
    return 0;
}
