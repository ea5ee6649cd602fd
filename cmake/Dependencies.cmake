# Every outside library, as an imported target. scripts/packages.sh names the Debian packages that hold them.

# zvx_import(<target> HEADER <file> [SUFFIXES <include folder>...] [LIBRARIES <name>...] [DEFINITIONS <macro>...])
function(zvx_import target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "HEADER" "SUFFIXES;LIBRARIES;DEFINITIONS")
    add_library(${target} INTERFACE IMPORTED GLOBAL)
    string(MAKE_C_IDENTIFIER "ZVX_INCLUDE_${target}" folder)
    find_path(${folder} "${arg_HEADER}" PATH_SUFFIXES ${arg_SUFFIXES} REQUIRED)
    target_include_directories(${target} INTERFACE "${${folder}}")
    target_compile_definitions(${target} INTERFACE ${arg_DEFINITIONS})
    foreach(name IN LISTS arg_LIBRARIES)
        string(MAKE_C_IDENTIFIER "ZVX_LIBRARY_${name}" file)
        find_library(${file} "${name}" REQUIRED)
        target_link_libraries(${target} INTERFACE "${${file}}")
    endforeach()
endfunction()

find_package(Boost 1.81 REQUIRED) # Boost::headers
find_package(Protobuf REQUIRED)   # protobuf::libprotobuf-lite; the full runtime cannot be in a process twice

zvx_import(Alsa::alsa HEADER alsa/asoundlib.h LIBRARIES asound)
zvx_import(Gmp::gmp HEADER gmpxx.h LIBRARIES gmp) # its C++ classes need no library, except for streams
zvx_import(HttpParser::http_parser HEADER http_parser.h LIBRARIES http_parser)
zvx_import(Json::json HEADER nlohmann/json.hpp)
zvx_import(MbedTLS::crypto HEADER mbedtls/cipher.h LIBRARIES mbedcrypto)
zvx_import(MbedTLS::tls HEADER mbedtls/ssl.h LIBRARIES mbedtls mbedx509 mbedcrypto)
zvx_import(Opus::opus HEADER opus/opus_custom.h LIBRARIES opus)
zvx_import(Sodium::sodium HEADER sodium.h LIBRARIES sodium)
zvx_import(Speex::speex HEADER speex/speex.h LIBRARIES speex)
zvx_import(Speex::dsp HEADER speex/speex_jitter.h LIBRARIES speexdsp)
zvx_import(Srtp::srtp HEADER srtp2/srtp.h LIBRARIES srtp2)
zvx_import(Usrsctp::usrsctp HEADER usrsctp.h LIBRARIES usrsctp)
zvx_import(Yaml::yaml HEADER yaml-cpp/yaml.h LIBRARIES yaml-cpp)

# Static, so that each of our libraries has its own cipher, hash and math tables and leaves the host's alone.
zvx_import(Tomcrypt::tomcrypt HEADER tomcrypt.h LIBRARIES libtomcrypt.a tommath gmp DEFINITIONS LTM_DESC)

# Not through its own CMake package, which would bring FFmpeg and X11.
zvx_import(AudioProcessing::audio_processing
    HEADER modules/audio_processing/include/audio_processing.h SUFFIXES tg_owt
    LIBRARIES tg_owt absl_strings absl_throw_delegate absl_bad_optional_access
    DEFINITIONS WEBRTC_POSIX WEBRTC_LINUX)
# The archive holds copies of standard-library functions. Were it searched first, a call to one of them would pull in
# some unrelated member, and OpenSSL with it.
get_target_property(libraries AudioProcessing::audio_processing INTERFACE_LINK_LIBRARIES)
set_target_properties(AudioProcessing::audio_processing PROPERTIES INTERFACE_LINK_LIBRARIES "stdc++;${libraries}")
