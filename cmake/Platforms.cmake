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
