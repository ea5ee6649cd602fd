/*
 * Packs TLS failures into Boost error codes and finds texts for codes, alerts and versions.
 * make_error_code joins an Ssl_Error and an alert in one int, and the category takes them apart
 * again for the message and for the coarse condition. The texts come from constant tables searched
 * by look_up, so a value without a row gets a fallback text.
 */
#include "http/tls/ssl_error.hpp"

#include <algorithm>
#include <string_view>

namespace com::zentravox::http {
namespace {

constexpr int alert_shift = 16;
constexpr int unknown_condition = 1;

template <class Key>
struct Name {
    Key key;
    std::string_view text;
};

// A row here also makes a code known: default_error_condition gives the condition 1 to a value
// that has none, so a new enumerator needs its row.
constexpr Name<Ssl_Error> error_texts[]{
    {Ssl_Error::out_of_memory, "Out of memory"},
    {Ssl_Error::certificate_check, "SNI or certificate check failed"},
    {Ssl_Error::low_level_read, "SSL/TLS read error on lower level"},
    {Ssl_Error::low_level_write, "SSL/TLS write error on lower level"},
    {Ssl_Error::size, "SSL/TLS read/write error because of size"},
    {Ssl_Error::high_level_read, "SSL/TLS read error on high level"},
    {Ssl_Error::high_level_write, "SSL/TLS write error on high level"},
    {Ssl_Error::host_name, "SSL/TLS hostname error"},
    {Ssl_Error::state, "SSL/TLS state error"},
    {Ssl_Error::sequence_detection, "failed to setup sequence detection"},
    {Ssl_Error::replay_detection, "failed to setup replay detection"},
    {Ssl_Error::confidentiality, "failed to setup confidentiality"},
    {Ssl_Error::memory_allocation, "failed to setup memory allocation"},
    {Ssl_Error::stream_orientation, "failed to setup stream orientation"},
};

constexpr Name<std::uint8_t> alert_names[]{
    {0, "close_notify"},
    {10, "unexpected_message"},
    {20, "bad_record_mac"},
    {21, "decryption_failed_RESERVED"},
    {22, "record_overflow"},
    {30, "decompression_failure"},
    {40, "handshake_failure"},
    {41, "no_certificate_RESERVED"},
    {42, "bad_certificate"},
    {43, "unsupported_certificate"},
    {44, "certificate_revoked"},
    {45, "certificate_expired"},
    {46, "certificate_unknown"},
    {47, "illegal_parameter"},
    {48, "unknown_ca"},
    {49, "access_denied"},
    {50, "decode_error"},
    {51, "decrypt_error"},
    {60, "export_restriction_RESERVED"},
    {70, "protocol_version"},
    {71, "insufficient_security"},
    {80, "internal_error"},
    {90, "user_canceled"},
    {100, "no_renegotiation"},
    {110, "unsupported_extension"},
};

constexpr Name<std::uint8_t> alert_levels[]{{1, "warning"}, {2, "fatal"}};

constexpr std::uint8_t major_version = 3;
constexpr Name<std::uint8_t> minor_versions[]{{0, "SSL 3.0"}, {1, "TLS 1.0"}, {2, "TLS 1.1"}, {3, "TLS 1.2"}};

// Returns the fallback if no row has the key. The result may view the fallback's characters, so a
// caller that passes a temporary string must copy the result within the same full expression.
template <class Key, std::size_t size>
std::string_view look_up(const Name<Key> (&table)[size], Key key, std::string_view otherwise = {}) {
    const auto row = std::ranges::find(table, key, &Name<Key>::key);
    return row == std::end(table) ? otherwise : row->text;
}

// The cast keeps the low 16 bits and so drops the alert: 2752812, which is 42 << 16 | 300, gives
// certificate_check.
Ssl_Error error_of(int value) {
    return Ssl_Error{static_cast<std::uint16_t>(value)};
}

std::string with_number(std::string_view name, std::uint8_t number) {
    return std::string(name) + " (" + std::to_string(number) + ')';
}

} // namespace

std::string ssl_error_category_t::message(int value) const {
    std::string text(look_up(error_texts, error_of(value), "Unknown error"));
    const auto alert = static_cast<std::uint8_t>(value >> alert_shift);
    // Alert 0 counts as none, so close_notify is not appended here. Alert 42 adds ":
    // bad_certificate (42)".
    if (error_of(value) == Ssl_Error::certificate_check && alert != 0) text += ": " + ssl_alert_description_name(alert);
    return text;
}

boost::system::error_condition ssl_error_category_t::default_error_condition(int value) const noexcept {
    const Ssl_Error error = error_of(value);
    if (look_up(error_texts, error).empty()) return {unknown_condition, *this};
    // 310 becomes 300 and 200 stays 200, whatever alert the upper bits hold.
    return {static_cast<int>(error == Ssl_Error::out_of_memory ? error : Ssl_Error::certificate_check), *this};
}

bool ssl_error_category_t::equivalent(const boost::system::error_code& code, int condition) const noexcept {
    // The code is reduced before the comparison, so 301 matches the condition 300 but not a
    // condition 301.
    return code.category() == *this && default_error_condition(code.value()).value() == condition;
}

const boost::system::error_category& ssl_error_catagory() {
    // Boost tells categories without an id apart by their address, so all codes must share this
    // one object.
    static const ssl_error_category_t category;
    return category;
}

boost::system::error_code make_error_code(Ssl_Error error, std::uint8_t alert) {
    return {static_cast<int>(error) | alert << alert_shift, ssl_error_catagory()};
}

std::string ssl_alert_description_name(std::uint8_t alert) {
    return with_number(look_up(alert_names, alert, "unknown"), alert);
}

std::string ssl_alert_level_name(std::uint8_t level) {
    // The temporary fallback lives until the string has copied it. Level 3 gives "unknown (3)".
    return std::string(look_up(alert_levels, level, with_number("unknown", level)));
}

std::string ssl_version_name(std::uint8_t major, std::uint8_t minor) {
    const std::string unknown = "unknown TLS version(" + std::to_string(major) + ',' + std::to_string(minor) + ')';
    // 3 and 3 give "TLS 1.2"; 3 and 4 give "unknown TLS version(3,4)".
    return major == major_version ? std::string(look_up(minor_versions, minor, unknown)) : unknown;
}

} // namespace com::zentravox::http
