/*
 * Translates file failures into public error codes by means of one table. A row ties a condition
 * to its text, its public code and the errno values, if any, that count as it. Comparing a system
 * error code with a condition ends in equivalent(), which looks up the row;
 * system_error_to_zvx_error walks the table with that comparison and takes the first match.
 */
#include "common/filetransfer/file_errors.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>

namespace com::zentravox::asyncfile {
namespace {

using enum Error_Condition;

struct Row {
    Error_Condition condition;
    const char* text;
    Error public_code;
    // Unused places stay 0. List an errno value in one row alone, since a later row with the same
    // value would never be reached.
    std::array<int, 3> error_numbers{};
};

constexpr std::array rows{
    Row{file_invalid_name, "file_invalid_name", Error::invalid_file_name, {ENOTDIR, ENAMETOOLONG}},
    Row{file_invalid_permissions, "file_invalid_permissions", Error::invalid_file_permissions, {EPERM, EACCES}},
    Row{file_already_exists, "file_already_exists", Error::file_already_exists, {EEXIST}},
    Row{file_not_found, "file_not_found", Error::file_not_found},
    Row{file_io_error, "file_io_error", Error::file_input_output_error},
    Row{file_invalid_path, "file_invalid_path", Error::invalid_file_path, {ENOENT, ENXIO, ENODEV}},
    Row{file_invalid_size, "file_invalid_size", Error::invalid_file_size},
    Row{file_already_in_use, "file_already_in_use", Error::file_already_in_use, {EBUSY}},
    Row{file_no_space_left_on_device,
        "file_no_space_left_on_device",
        Error::no_space_left_on_device_disk_full,
        {ENOSPC}},
    Row{file_exceeds_file_system_maximum_size,
        "file_exceeds_file_system_maximum_size",
        Error::file_exceeds_file_systems_maximum_file_size,
        {EOVERFLOW, EFBIG}},
    Row{file_canceled, "file_canceled", Error::file_transfer_canceled, {ECANCELED}},
};

const Row* find_row(int condition) {
    const auto row = std::ranges::find(rows, static_cast<Error_Condition>(condition), &Row::condition);
    return row == rows.end() ? nullptr : &*row;
}

class Error_Category_t final : public std::error_category {
public:
    const char* name() const noexcept override { return "com::zentravox::asyncfile::error_category"; }

    std::string message(int value) const override {
        const Row* row = find_row(value);
        return row ? row->text : "Unknown error";
    }

    using std::error_category::equivalent;
    // Success is ruled out first, because its value 0 would match the zeros that pad a row. A
    // system code ENOSPC equals file_no_space_left_on_device, but the same number in the generic
    // category does not. Codes from make_error_code match through the inherited overload instead.
    bool equivalent(const std::error_code& code, int condition) const noexcept override {
        const Row* row = find_row(condition);
        return row && code && code.category() == std::system_category() &&
               std::ranges::count(row->error_numbers, code.value()) != 0;
    }
};

} // namespace

const std::error_category& number_error_catagory() {
    // Categories are compared by address, so both make functions must refer to this one object.
    static const Error_Category_t category;
    return category;
}

std::error_condition make_error_condition(Error_Condition condition) {
    return {static_cast<int>(condition), number_error_catagory()};
}

std::error_code make_error_code(Error_Condition condition) {
    return {static_cast<int>(condition), number_error_catagory()};
}

} // namespace com::zentravox::asyncfile

namespace com::zentravox::commonlib {

Error system_error_to_zvx_error(std::error_code error) {
    // Needs a failure: an empty code matches no row and comes out as file_input_output_error, just
    // as an errno value without a row does, such as EIO.
    for (const auto& row : asyncfile::rows) {
        if (error == row.condition) return row.public_code;
    }
    return Error::file_input_output_error;
}

Error system_error_to_zvx_error(std::error_code error, Error otherwise) {
    constexpr std::array broken_connection{EPIPE, ENETDOWN, ENETRESET, ECONNRESET};
    // Goes by the number alone, whatever the category: ECONNRESET is a lost connection,
    // ECONNREFUSED gives the caller's code.
    return std::ranges::count(broken_connection, error.value()) ? Error::lost_file_transfer_connection : otherwise;
}

} // namespace com::zentravox::commonlib
