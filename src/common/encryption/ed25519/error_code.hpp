#pragma once

namespace com::zentravox3::ed25519 {

/// The result of an Ed25519 operation (below 100) or of a certificate operation. True on failure.
enum ErrorCode : int {
    OK = 0,
    RNG_FAIL = 1,
    SIGNATURE_INVALID = 2,
    INVALID_KEY = 3,
    UNABLE_TO_CREATE_VALID_KEY = 4,

    OUT_OF_MEMORY = 101,
    EXISTS = 102,
    READ_BEYOND_EOF = 103,
    WRITE_BEYOND_EOF = 104,
    VERSION = 105,
    INVALID = 106,
    INVALID_DATE = 108,
    UNAUTHORIZED = 109,
    INVALID_TYPE = 110,
    ADDRESS_NOMATCH = 111,
    NOT_VALID_YET = 112,
    EXPIRED = 113,
    INDEX_OUT_OF_RANGE = 114,
    INVALID_SIZE = 115,
    NOT_FOUND = 116,
};

/// The name of a code, for the log.
const char* error_str(ErrorCode code);

} // namespace com::zentravox3::ed25519
