#include "common/errors/error_parser.hpp"

#include <algorithm>
#include <array>

namespace com::zentravox {
namespace {

struct Translation {
    int certificate_code;
    Error error;
};

constexpr std::array translations{
    Translation{0, Error::ok},
    Translation{1, Error::rng_fail},
    Translation{2, Error::signature_invalid},
    Translation{3, Error::invalid_key},
    Translation{4, Error::unable_to_create_valid_key},
    Translation{101, Error::out_of_memory_0x1304},
    Translation{102, Error::certificate_already_exists},
    Translation{103, Error::certificate_read_beyond_eof},
    Translation{104, Error::certificate_write_beyond_eof},
    Translation{105, Error::certificate_invalid_version},
    Translation{106, Error::certificate_invalid},
    Translation{108, Error::certificate_invalid_date},
    Translation{109, Error::certificate_unauthorized},
    Translation{110, Error::certificate_invalid_type},
    Translation{111, Error::certificate_address_does_not_match},
    Translation{112, Error::certificate_not_valid_yet},
    Translation{113, Error::certificate_expired},
    Translation{114, Error::certificate_index_out_of_range},
    Translation{115, Error::certifcate_invalid_size},
};

} // namespace

Error Error_Parser::certificate_error_code_to_public_error(int certificate_code) {
    const auto row = std::ranges::find(translations, certificate_code, &Translation::certificate_code);
    return row != translations.end() ? row->error : Error::currently_not_possible;
}

} // namespace com::zentravox
