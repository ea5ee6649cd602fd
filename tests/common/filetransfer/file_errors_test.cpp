/*
 * Checks how system errors and the file transfer's own conditions become public error codes, and
 * that those conditions have texts.
 */
#include "common/filetransfer/file_errors.hpp"

#include <cerrno>
#include <utility>

#include <gtest/gtest.h>

namespace com::zentravox::commonlib {
namespace {

std::error_code from_system(int number) {
    return {number, std::system_category()};
}

TEST(File_Errors, FileFailuresHavePublicCodes) {
    // The category decides as well as the number: ENOENT gives 0x0806 from the system category but
    // the general 0x0804 from the generic one, which EIO and 0 also get. The transfer's own
    // file_not_found has yet another code.
    const std::pair<std::error_code, unsigned> cases[] = {
        {from_system(ENAMETOOLONG), 0x0800},
        {from_system(EACCES), 0x0801},
        {from_system(EEXIST), 0x0802},
        {from_system(ENOENT), 0x0806},
        {from_system(EBUSY), 0x080a},
        {from_system(ENOSPC), 0x080c},
        {from_system(EOVERFLOW), 0x080d},
        {from_system(EFBIG), 0x080d},
        {from_system(ECANCELED), 0x0812},
        {from_system(EIO), 0x0804},
        {from_system(0), 0x0804},
        {{ENOENT, std::generic_category()}, 0x0804},
        {make_error_code(asyncfile::Error_Condition::file_not_found), 0x0803},
        {make_error_code(asyncfile::Error_Condition::file_invalid_size), 0x0809},
    };
    for (const auto& [error, code] : cases) EXPECT_EQ(system_error_to_zvx_error(error).code(), code) << error;
}

TEST(File_Errors, OnlyABrokenConnectionIsLost) {
    // The second argument is the answer for errors that do not mean a broken connection. A timeout
    // and an empty error code both return it unchanged.
    EXPECT_EQ(system_error_to_zvx_error(from_system(ECONNRESET), Error::canceled),
              Error::lost_file_transfer_connection);
    EXPECT_EQ(system_error_to_zvx_error(from_system(ETIMEDOUT), Error::canceled), Error::canceled);
    EXPECT_EQ(system_error_to_zvx_error({}, Error::canceled), Error::canceled);
}

TEST(File_Errors, ConditionsHaveTexts) {
    const std::error_category& category = asyncfile::number_error_catagory();
    // The texts run from 2048 to 2058; the numbers on either side have none.
    EXPECT_EQ(category.message(2047), "Unknown error");
    EXPECT_EQ(category.message(2048), "file_invalid_name");
    EXPECT_EQ(category.message(2058), "file_canceled");
    EXPECT_EQ(category.message(2059), "Unknown error");
}

} // namespace
} // namespace com::zentravox::commonlib
