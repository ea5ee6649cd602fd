/*
 * Feeds the top-level entries of a YAML file to a reader and collects problems as text. A YAML
 * exception from the reader costs only its own entry. Any other `std::exception`, like a file that
 * cannot be opened or parsed, ends the load, though entries already read keep their effect.
 */
#include "server/extras/config/yaml_file.hpp"

#include <cerrno>
#include <fstream>
#include <system_error>

#include "strings/concat.hpp"
#include "strings/platform.hpp"

namespace com::zentravox::server {
namespace {

YAML::Node read_document(const std::string& file_name) {
    std::error_code error;
    const std::string local_name = strings::Platform::utf8_to_local_encoding(file_name, error);
    if (error) throw std::runtime_error(concat("bad filename for yaml file: ", error));

    std::ifstream file(local_name);
    if (!file) {
        // Taken right after the failed open, before another call can change `errno`.
        error.assign(errno, std::generic_category());
        throw std::runtime_error(concat("Could not open '", file_name, "': ", error));
    }
    return YAML::Load(file);
}

void dispatch_yaml_entries(std::vector<std::string>& errors, const YAML::Node& document, const Section_Reader& reader) {
    // An empty file gives a null node, so the loop does nothing and reports no error.
    for (const auto& entry : document) {
        try {
            if (!reader(entry.first, entry.second)) errors.push_back(concat("unknown yaml key '", entry.first, "'"));
        } catch (const YAML::Exception& error) {
            errors.emplace_back(error.what());
        }
    }
}

} // namespace

void load_yaml_file(std::vector<std::string>& errors, const std::string& file_name, const Section_Reader& reader) {
    try {
        dispatch_yaml_entries(errors, read_document(file_name), reader);
    } catch (const std::exception& error) {
        errors.emplace_back(error.what());
    }
}

} // namespace com::zentravox::server
