# Language level, warnings, sanitizers, and the tools that make a build fast.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_C_STANDARD 99)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/lib")
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)

# Programs are compiled like libraries, so that one precompiled header serves both.
add_compile_options(-fPIC -pthread -ffunction-sections -fdata-sections)
add_link_options(-pthread)

add_compile_options(-Wall -Wextra -Wpedantic -Wno-missing-field-initializers
                    $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor>)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # g++ 12 raises these inside std::string and std::vector when it optimises (GCC bugs 105329 and 107852).
    add_compile_options(-Wno-restrict -Wno-stringop-overflow -Wno-stringop-overread -Wno-array-bounds)
endif()
if(ZVX_WERROR)
    add_compile_options(-Werror)
endif()

if(ZVX_SANITIZE)
    add_compile_options(-fsanitize=${ZVX_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${ZVX_SANITIZE})
    if(ZVX_SANITIZE STREQUAL "thread" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        add_compile_options(-Wno-tsan) # Asio uses fences.
    endif()
endif()
if(ZVX_LIBFUZZER)
    add_compile_options(-O1 -fsanitize=fuzzer-no-link)
endif()


find_program(ZVX_CCACHE ccache)
if(ZVX_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    # Relative paths let all checkouts share one cache; the sloppiness admits precompiled headers.
    set(CMAKE_CXX_COMPILER_LAUNCHER
        env "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}" CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1 CCACHE_INODECACHE=1
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime "${ZVX_CCACHE}")
endif()
# Source paths in log records and assertions are relative to the checkout, whichever folder it is in.
add_compile_options("-fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=")
