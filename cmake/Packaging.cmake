# What `cmake --install` and CPack deliver: the kit as a host's developer needs it.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(package_folder "${CMAKE_INSTALL_LIBDIR}/cmake/Zentravox")
set(pkg_config_folder "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
cmake_path(RELATIVE_PATH CMAKE_INSTALL_PREFIX BASE_DIRECTORY "${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig"
           OUTPUT_VARIABLE prefix_from_pkg_config)

foreach(role server client)
    add_library(Zentravox::${role} ALIAS zvx${role})
    set_property(TARGET zvx${role} PROPERTY EXPORT_NAME ${role})
    configure_file(cmake/zentravox.pc.in zentravox-${role}.pc @ONLY)
    install(FILES "${PROJECT_BINARY_DIR}/zentravox-${role}.pc" DESTINATION "${pkg_config_folder}")
endforeach()
set_property(TARGET zvx_public_headers PROPERTY EXPORT_NAME headers)

install(TARGETS zvxserver zvxclient zvx_public_headers EXPORT Zentravox INCLUDES DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}")
# The client library looks for plug-ins in this folder beside its own file.
install(TARGETS alsa_soundbackend LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}/soundbackends")
install(DIRECTORY include/zentravox TYPE INCLUDE)
install(FILES README.md TYPE DOC)
install(DIRECTORY docs TYPE DOC FILES_MATCHING PATTERN "*.md")

install(EXPORT Zentravox NAMESPACE Zentravox:: FILE ZentravoxConfig.cmake DESTINATION "${package_folder}")
write_basic_package_version_file(ZentravoxConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/ZentravoxConfigVersion.cmake" DESTINATION "${package_folder}")

set(CPACK_GENERATOR DEB TGZ)
set(CPACK_PACKAGE_NAME zentravox)
set(CPACK_PACKAGE_CONTACT "Zentravox <kit@zentravox.invalid>")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
