# The interfaces of Apple's systems and of Android. Elsewhere tests/standins defines the same targets, so that the
# code for those platforms is built and run with the tests.

if(APPLE OR ZVX_BUILD_TESTS)
    set(ZVX_WITH_APPLE ON)
endif()
if(ANDROID OR ZVX_BUILD_TESTS)
    set(ZVX_WITH_ANDROID ON)
endif()

function(zvx_platform_interface target)
    add_library(${target} INTERFACE IMPORTED GLOBAL)
    target_link_libraries(${target} INTERFACE ${ARGN})
endfunction()

if(APPLE)
    zvx_platform_interface(Apple::CommonCrypto)
    zvx_platform_interface(Apple::CoreFoundation "-framework CoreFoundation")
    zvx_platform_interface(Apple::CoreAudio "-framework CoreAudio" "-framework AudioToolbox" Apple::CoreFoundation)
    zvx_platform_interface(Apple::Security "-framework Security" Apple::CoreFoundation)
elseif(ANDROID)
    zvx_platform_interface(Android::jni)
    zvx_platform_interface(Android::log log)
    zvx_platform_interface(Android::OpenSLES OpenSLES)
endif()

# What each platform's libraries are linked from, as options of zvx_client_library() and zvx_server_library().
set(zvx_server_flavour_macos CRYPTO_BACKEND zvx_crypto_backend_commoncrypto HTTP zvx_http_apple)
set(zvx_client_flavour_macos ${zvx_server_flavour_macos} PLATFORM zvx_sound_macos)
set(zvx_client_flavour_ios ${zvx_server_flavour_macos} PLATFORM zvx_sound_ios)
set(zvx_client_flavour_android HTTP zvx_http_android PLATFORM zvx_sound_android)

# That of this build. Linux needs no options.
string(TOLOWER "${CMAKE_SYSTEM_NAME}" zvx_flavour)
string(REPLACE darwin macos zvx_flavour "${zvx_flavour}")
