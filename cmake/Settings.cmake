# What a deployment chooses. docs/configuration.md describes each setting.

set(ZVX_KEYS_DIR "${PROJECT_SOURCE_DIR}/keys/development" CACHE PATH "The deployment's key set")
set(ZVX_REVOCATION_URL "" CACHE STRING "Base address of the revocation-list service; empty for no downloads")
option(ZVX_WEB_CLIENTS "Accept web clients over WebRTC" OFF)
set(ZVX_TOKEN_CLAIM_HOST "zentravox.invalid" CACHE STRING "Host name in token claim prefixes")

# Peers parse this exact shape, and switch features off for low build numbers.
set(ZVX_BUILD_NUMBER 1767225600)
set(ZVX_VERSION_TEXT "${PROJECT_VERSION} [Build: ${ZVX_BUILD_NUMBER}]")
string(REPLACE "Darwin" "macOS" ZVX_PLATFORM_TEXT "${CMAKE_SYSTEM_NAME}")

option(ZVX_BUILD_TESTS "Build the tests, fuzz targets and benchmarks" ${PROJECT_IS_TOP_LEVEL})
option(ZVX_WERROR "Treat warnings as errors" OFF)
option(ZVX_LIBFUZZER "Link the fuzz targets with libFuzzer (needs clang)" OFF)
set(ZVX_SANITIZE "" CACHE STRING "Sanitizers, as for -fsanitize=")

if(ZVX_KEYS_DIR STREQUAL "${PROJECT_SOURCE_DIR}/keys/development" AND NOT WIN32)
    message(NOTICE "Building with the public development keys. Set ZVX_KEYS_DIR to your own set before you ship.")
endif()
