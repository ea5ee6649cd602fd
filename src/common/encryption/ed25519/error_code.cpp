#include "common/encryption/ed25519/error_code.hpp"

namespace com::zentravox3::ed25519 {

const char* error_str(ErrorCode code) {
    switch (code) {
        case OK: return "OK";
        case RNG_FAIL: return "RNG_FAIL";
        case SIGNATURE_INVALID: return "SIGNATURE_INVALID";
        case INVALID_KEY: return "INVALID_KEY";
        case UNABLE_TO_CREATE_VALID_KEY: return "UNABLE_TO_CREATE_VALID_KEY";
        case OUT_OF_MEMORY: return "OUT_OF_MEMORY";
        case EXISTS: return "EXISTS";
        case READ_BEYOND_EOF: return "READ_BEYOND_EOF";
        case WRITE_BEYOND_EOF: return "WRITE_BEYOND_EOF";
        case VERSION: return "VERSION";
        case INVALID: return "INVALID";
        case INVALID_DATE: return "INVALID_DATE";
        case UNAUTHORIZED: return "UNAUTHORIZED";
        case INVALID_TYPE: return "INVALID_TYPE";
        case ADDRESS_NOMATCH: return "ADDRESS_NOMATCH";
        case NOT_VALID_YET: return "NOT_VALID_YET";
        case EXPIRED: return "EXPIRED";
        case INDEX_OUT_OF_RANGE: return "INDEX_OUT_OF_RANGE";
        case INVALID_SIZE: return "INVALID_SIZE";
        case NOT_FOUND: return "NOT_FOUND";
    }
    return "unknown ERROR";
}

} // namespace com::zentravox3::ed25519
