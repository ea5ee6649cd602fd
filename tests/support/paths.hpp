#pragma once

#include <filesystem>
#include <string>

namespace com::zentravox::test {

std::filesystem::path source_folder();
std::filesystem::path build_folder();

/// The interpreter that has the packages which the tests use.
std::string python();

} // namespace com::zentravox::test
