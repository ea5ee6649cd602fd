#include "common/packet/socket_data.hpp"

#include "log/log.hpp"

namespace com::zentravox {

int GenericSocketData::get_protocol() const {
    Log::critical("GenericSocketData::get_protocol() called");
}

} // namespace com::zentravox
