#pragma once

#include <system_error>
#include <type_traits>

#include "common/errors/error.hpp"

namespace com::zentravox::asyncfile {

/// What can go wrong with a file. The numbers are this category's own, not public error codes.
enum class Error_Condition {
    file_invalid_name = 2048,
    file_invalid_permissions,
    file_already_exists,
    file_not_found,
    file_io_error,
    file_invalid_path,
    file_invalid_size,
    file_already_in_use,
    file_no_space_left_on_device,
    file_exceeds_file_system_maximum_size,
    file_canceled,
};

const std::error_category& number_error_catagory();

std::error_condition make_error_condition(Error_Condition condition);

/// For a failure that has no `errno` value.
std::error_code make_error_code(Error_Condition condition);

} // namespace com::zentravox::asyncfile

template <>
struct std::is_error_condition_enum<com::zentravox::asyncfile::Error_Condition> : std::true_type {};

namespace com::zentravox::commonlib {

/// The public code of a file's failure.
Error system_error_to_zvx_error(std::error_code error);

/// The public code of a socket's failure: a broken connection is lost, and all else is `otherwise`.
Error system_error_to_zvx_error(std::error_code error, Error otherwise);

} // namespace com::zentravox::commonlib
