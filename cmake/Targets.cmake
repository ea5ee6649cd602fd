# The kinds of target that the tree is made of.

# Adds every folder with a CMakeLists.txt at or below the given ones. A folder named *_project is a CMake project of
# its own, which a test or a cross build configures.
function(zvx_add_folders)
    foreach(root IN LISTS ARGN)
        file(GLOB_RECURSE folders CONFIGURE_DEPENDS RELATIVE "${PROJECT_SOURCE_DIR}" "${root}/CMakeLists.txt")
        list(TRANSFORM folders REPLACE "/CMakeLists.txt$" "")
        list(FILTER folders EXCLUDE REGEX "(node_modules|_project)(/|$)")
        list(SORT folders)
        foreach(folder IN LISTS folders)
            add_subdirectory("${folder}")
        endforeach()
    endforeach()
endfunction()

# Sets <result> to the given sources or, when none are given, to all sources of the current folder.
function(zvx_sources result)
    set(sources ${ARGN})
    if(NOT sources)
        file(GLOB sources CONFIGURE_DEPENDS *.cpp *.c)
    endif()
    set(${result} ${sources} PARENT_SCOPE)
endfunction()

# zvx_library(<name> [ASIO] [OBJECT] [SOURCES <file>...] [PUBLIC <library>...] [PRIVATE <library>...])
#
# One room: a static library of the folder's sources, or an interface library where there are only headers.
# OBJECT is for what a final product names directly and the linker must take whole: its exports, and the
# implementations of factories that lower rooms only declare.
function(zvx_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "ASIO;OBJECT" "" "SOURCES;PUBLIC;PRIVATE")
    zvx_sources(sources ${arg_SOURCES})
    if(NOT sources)
        add_library(${name} INTERFACE)
        target_link_libraries(${name} INTERFACE zvx_include_paths ${arg_PUBLIC})
        return()
    endif()
    if(arg_OBJECT)
        add_library(${name} OBJECT ${sources})
    else()
        add_library(${name} STATIC ${sources})
    endif()
    target_link_libraries(${name} PUBLIC zvx_include_paths ${arg_PUBLIC} PRIVATE ${arg_PRIVATE})
    if(arg_ASIO)
        zvx_use_precompiled(${name} asio)
    else()
        zvx_use_precompiled(${name} standard)
    endif()
endfunction()

# zvx_whole_objects(<name> <object library>...)
#
# An interface library that links the given object libraries whole, with what they link themselves: the choice of
# implementations that fills the seams a lower room only declares.
function(zvx_whole_objects name)
    add_library(${name} INTERFACE)
    foreach(choice IN LISTS ARGN)
        target_link_libraries(${name} INTERFACE ${choice} $<TARGET_OBJECTS:${choice}>)
    endforeach()
endfunction()

# zvx_messages(<name> [IMPORTS <library>...])
#
# A library of the folder's .proto files. They are imported, and their headers included, by their path under src.
function(zvx_messages name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "IMPORTS")
    set(root "${PROJECT_SOURCE_DIR}/src")
    set(output "${PROJECT_BINARY_DIR}/messages")
    file(MAKE_DIRECTORY "${output}")
    file(GLOB schemas CONFIGURE_DEPENDS RELATIVE "${root}" *.proto)
    add_library(${name} STATIC)
    foreach(schema IN LISTS schemas)
        string(REGEX REPLACE "proto$" "pb" stem "${output}/${schema}")
        add_custom_command(OUTPUT "${stem}.cc" "${stem}.h" DEPENDS "${root}/${schema}"
            COMMAND protobuf::protoc "--proto_path=${root}" "--cpp_out=${output}" "${root}/${schema}" VERBATIM)
        target_sources(${name} PRIVATE "${stem}.cc" "${stem}.h")
    endforeach()
    target_include_directories(${name} SYSTEM PUBLIC "${output}")
    target_compile_options(${name} PRIVATE -w)
    target_link_libraries(${name} PUBLIC protobuf::libprotobuf-lite ${arg_IMPORTS})
endfunction()

# zvx_shared_library(<name> EXPORTS <symbol pattern>... [MODULE] [SOURCES <file>...] [LIBRARIES <library>...])
#
# A product that a host loads: it exports the named symbols and nothing else. MODULE makes a sound plug-in.
function(zvx_shared_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "MODULE" "" "EXPORTS;SOURCES;LIBRARIES")
    # Debian's libtomcrypt.a and libtg_owt.a are position-independent except where they name stdout and stderr.
    set(sources ${arg_SOURCES} "${PROJECT_SOURCE_DIR}/cmake/wrapped_streams.c")
    if(arg_MODULE)
        add_library(${name} MODULE ${sources})
        set_target_properties(${name} PROPERTIES
            PREFIX "" LIBRARY_OUTPUT_DIRECTORY "${CMAKE_LIBRARY_OUTPUT_DIRECTORY}/soundbackends")
    else()
        add_library(${name} SHARED ${sources})
        set_target_properties(${name} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
    endif()
    target_link_libraries(${name} PUBLIC zvx_public_headers PRIVATE ${arg_LIBRARIES})

    set(script "${CMAKE_CURRENT_BINARY_DIR}/${name}.map")
    file(CONFIGURE OUTPUT "${script}" CONTENT "{ global: ${arg_EXPORTS}; local: *; };\n")
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS "${script}")
    target_link_options(${name} PRIVATE
        "LINKER:--version-script=${script},--exclude-libs,ALL,--gc-sections,--as-needed"
        "LINKER:--wrap=stdout,--wrap=stderr" "SHELL:-z text")
    if(NOT ZVX_LIBFUZZER) # clang leaves the sanitizer runtime to the program
        target_link_options(${name} PRIVATE "SHELL:-z defs")
    endif()
endfunction()

# zvx_product_library(<name> SETTINGS <template> EXPORTS <symbol pattern>... LIBRARIES <library>...
#                     [REVOCATION_URL <url>] [START_PARAMETERS <text>] [CRYPTO_BACKEND <library>] [HTTP <library>]
#                     [PLATFORM <object library>...])
#
# The server or the client library, linked from the room of its exports. The options are those of
# zvx_server_library() and zvx_client_library(); the settings template reads arg_REVOCATION_URL and
# arg_START_PARAMETERS.
function(zvx_product_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "SETTINGS;REVOCATION_URL;START_PARAMETERS;CRYPTO_BACKEND;HTTP"
        "EXPORTS;LIBRARIES;PLATFORM")
    if(NOT arg_REVOCATION_URL)
        set(arg_REVOCATION_URL "${ZVX_REVOCATION_URL}")
    endif()
    if(NOT arg_HTTP)
        set(arg_HTTP zvx_http_linux)
    endif()

    set(settings "${CMAKE_CURRENT_BINARY_DIR}/${name}_settings.cpp")
    configure_file("${arg_SETTINGS}" "${settings}" @ONLY)
    zvx_shared_library(${name} EXPORTS ${arg_EXPORTS} SOURCES "${settings}"
        LIBRARIES ${arg_LIBRARIES} ${arg_HTTP} ${arg_PLATFORM})
    set_property(TARGET ${name} PROPERTY ZVX_CRYPTO_BACKEND ${arg_CRYPTO_BACKEND})
endfunction()

add_library(zvx_public_headers INTERFACE)
target_include_directories(zvx_public_headers INTERFACE "$<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>")

add_library(zvx_include_paths INTERFACE)
target_include_directories(zvx_include_paths INTERFACE "${PROJECT_SOURCE_DIR}/src")
target_link_libraries(zvx_include_paths INTERFACE zvx_public_headers)

include(PrecompiledHeaders)
