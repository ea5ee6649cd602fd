#include "soundbackends/directsound/errors.hpp"

#include <sstream>

#include "soundbackends/directsound/text.hpp"

namespace com::zentravox::soundbackend::directsound {

std::string error_line(int code, HRESULT result) {
    std::ostringstream line;
    line << error_name(code, error_names) << ": " << hresultText(result) << " (0x" << std::hex << result << ')';
    return line.str();
}

} // namespace com::zentravox::soundbackend::directsound
