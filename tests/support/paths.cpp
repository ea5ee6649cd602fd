/*
 * Hands out SOURCE_FOLDER, BUILD_FOLDER and PYTHON, as a new object on each call.
 */
#include "support/paths.hpp"

namespace com::zentravox::test {

std::filesystem::path source_folder() {
    return SOURCE_FOLDER;
}

std::filesystem::path build_folder() {
    return BUILD_FOLDER;
}

std::string python() {
    return PYTHON;
}

} // namespace com::zentravox::test
