# Reads the files of the deployment's key set, ZVX_KEYS_DIR, for the sources that embed them.

set(ZVX_KEYGEN "" CACHE FILEPATH "For cross builds: a zvx_keygen that runs on the build machine")
if(ZVX_KEYGEN)
    set(zvx_keygen_program "${ZVX_KEYGEN}")
else()
    set(zvx_keygen_program "$<TARGET_FILE:zvx_keygen>")
endif()

# Sets <result> to the one line of a key file, which must consist of the given characters.
function(zvx_read_key_line result name characters length)
    set(path "${ZVX_KEYS_DIR}/${name}")
    if(NOT EXISTS "${path}")
        message(FATAL_ERROR "${path} is missing. ZVX_KEYS_DIR must name a folder that zvx_keygen wrote.")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${path}")
    file(READ "${path}" line)
    string(STRIP "${line}" line)
    string(LENGTH "${line}" found)
    if(NOT line MATCHES "^[${characters}]+$" OR (length AND NOT found EQUAL length))
        message(FATAL_ERROR "${path} is damaged.")
    endif()
    set(${result} "${line}" PARENT_SCOPE)
endfunction()

# zvx_read_key_text(<result> <file> [LENGTH <characters>]): a text that can stand in a string literal.
function(zvx_read_key_text result name)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "LENGTH" "")
    zvx_read_key_line(text "${name}" "A-Za-z0-9+/" "${arg_LENGTH}")
    set(${result} "${text}" PARENT_SCOPE)
endfunction()

# zvx_read_key_bytes(<result> <file> [LENGTH <bytes>]): hexadecimal bytes as the elements of an initializer.
function(zvx_read_key_bytes result name)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "LENGTH" "")
    math(EXPR length "2 * (0${arg_LENGTH})")
    zvx_read_key_line(digits "${name}" "0-9a-f" ${length})
    string(REGEX REPLACE "(..)" "0x\\1, " elements "${digits}")
    set(${result} "${elements}" PARENT_SCOPE)
endfunction()
