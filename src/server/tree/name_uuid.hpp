#pragma once

#include <string_view>

#include <boost/uuid/uuid.hpp>
#include <boost/uuid/uuid_io.hpp>

namespace com::zentravox::server {

/// The version-5 UUID of a name in our namespace. `to_string` of that of a virtual server's unique identifier is its
/// `virtualserver_uuid`.
boost::uuids::uuid make_name_uuid(std::string_view name);

} // namespace com::zentravox::server
