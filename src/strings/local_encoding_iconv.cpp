#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <clocale>
#include <cstdint>

#include "strings/errors.hpp"
#include "strings/local_encoding.hpp"

namespace com::zentravox::strings::local_encoding {
namespace {

/// The character set follows the user's environment, while numbers keep their decimal point.
[[gnu::constructor]] void adopt_locale_of_environment() {
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
}

class Converter {
public:
    Converter(const char* from, const char* to) : m_descriptor(iconv_open(to, from)) {}
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    ~Converter() {
        if (is_open()) iconv_close(m_descriptor);
    }

    std::string convert(StringRef text, std::error_code& error) {
        if (!is_open()) {
            error = Utf8_Error::INVALID_ICONV_DESCR;
            return {};
        }
        std::string result(text.size() * greatest_growth, '\0');
        char* in = const_cast<char*>(text.data()); // iconv only reads it.
        char* out = result.data();
        std::size_t in_left = text.size();
        std::size_t out_left = result.size();
        if (iconv(m_descriptor, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1)) {
            error.assign(errno, std::system_category());
            iconv(m_descriptor, nullptr, nullptr, nullptr, nullptr);
            return {};
        }
        result.resize(result.size() - out_left);
        return result;
    }

private:
    static constexpr std::size_t greatest_growth = 4;

    bool is_open() const { return reinterpret_cast<std::intptr_t>(m_descriptor) != -1; }

    iconv_t m_descriptor;
};

thread_local bool converters_are_gone = false;

struct Thread_Converters {
    Converter from_utf8{"utf-8", nl_langinfo(CODESET)};
    Converter to_utf8{nl_langinfo(CODESET), "utf-8"};

    std::string convert(StringRef text, Direction direction, std::error_code& error) {
        return (direction == Direction::from_utf8 ? from_utf8 : to_utf8).convert(text, error);
    }

    ~Thread_Converters() { converters_are_gone = true; }
};

} // namespace

std::string convert(StringRef text, Direction direction, std::error_code& error) {
    // A host's exit handlers run, and may log, after the main thread's own objects have been destroyed.
    if (converters_are_gone) return Thread_Converters().convert(text, direction, error);
    thread_local Thread_Converters converters;
    return converters.convert(text, direction, error);
}

} // namespace com::zentravox::strings::local_encoding
