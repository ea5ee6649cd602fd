# What is built for Windows: the DirectSound plug-in, and the programs that test it.

include(Targets)

# Without the compiler's runtime libraries beside it, the plug-in is one file.
add_link_options(-static -Wl,--gc-sections $<$<CONFIG:Release>:-s>)
add_compile_definitions(NOMINMAX)

zvx_add_folders(src/soundbackends/common src/soundbackends/directsound)
if(ZVX_BUILD_TESTS)
    add_subdirectory(tests/soundbackends/directsound/windows_project)
endif()
