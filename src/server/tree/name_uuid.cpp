/*
 * Hashes a name with SHA-1 inside one fixed namespace, so equal names give equal UUIDs; another
 * namespace would change them.
 */
#include "server/tree/name_uuid.hpp"

#include <boost/uuid/name_generator_sha1.hpp>
#include <boost/uuid/string_generator.hpp>

namespace com::zentravox::server {

boost::uuids::uuid make_name_uuid(std::string_view name) {
    const auto name_space = boost::uuids::string_generator()("be19ddb5-09e8-4d1c-9c99-26e654be6879");
    return boost::uuids::name_generator_sha1(name_space)(name.data(), name.size());
}

} // namespace com::zentravox::server
