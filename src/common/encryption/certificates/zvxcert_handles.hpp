#pragma once

#include <new>
#include <vector>

#include "common/encryption/certificates/zvxcert.hpp"

// What lies behind the handles, for the files that implement zvxcert.hpp.
namespace com::zentravox3::zvxcert {

struct Root_Key_Handle {
    Public_Key public_key;
    Private_Key private_key;
};

struct Chain_Handle {
    Public_Key root_key;
    std::vector<Certificate> certificates;
};

/// Runs an operation that allocates, and turns a failed allocation into its code.
template <typename Operation>
ErrorCode allocating(Operation&& operation) {
    try {
        return operation();
    } catch (const std::bad_alloc&) {
        return OUT_OF_MEMORY;
    }
}

} // namespace com::zentravox3::zvxcert
