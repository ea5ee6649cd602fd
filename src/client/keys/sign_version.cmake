# Run at build time: signs PLATFORM and VERSION with the key set in KEYS, and writes the source file OUTPUT.

execute_process(COMMAND "${KEYGEN}" sign-version "${KEYS}" "${PLATFORM}" "${VERSION}"
    OUTPUT_VARIABLE signature OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file("${CMAKE_CURRENT_LIST_DIR}/version_signature.cpp.in" "${OUTPUT}" @ONLY)
