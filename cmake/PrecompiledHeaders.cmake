# Outside headers that most files include are compiled once for the whole tree.
# The clang build goes without, and so proves that each file includes what it uses.

set(zvx_standard_headers
    <algorithm> <array> <atomic> <chrono> <condition_variable> <cstring> <deque> <filesystem> <functional> <map>
    <memory> <mutex> <optional> <set> <span> <sstream> <string> <thread> <unordered_map> <vector>)

# zvx_precompile(<set> <header>...) defines a set: the standard headers and the given ones.
function(zvx_precompile set)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        set(source "${PROJECT_BINARY_DIR}/precompiled_${set}.cpp")
        file(CONFIGURE OUTPUT "${source}" CONTENT "")
        add_library(zvx_precompiled_${set} OBJECT EXCLUDE_FROM_ALL "${source}")
        target_precompile_headers(zvx_precompiled_${set} PRIVATE ${zvx_standard_headers} ${ARGN})
    endif()
endfunction()

function(zvx_use_precompiled target set)
    if(TARGET zvx_precompiled_${set})
        target_precompile_headers(${target} REUSE_FROM zvx_precompiled_${set})
        get_target_property(sources ${target} SOURCES)
        list(FILTER sources INCLUDE REGEX "\\.c$")
        set_source_files_properties(${sources} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
endfunction()

zvx_precompile(standard)
zvx_precompile(asio <boost/asio.hpp>)
