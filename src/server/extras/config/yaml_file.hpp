#pragma once

#include <functional>
#include <string>
#include <vector>

#include <yaml-cpp/yaml.h>

namespace com::zentravox::server {

/// Reads one top-level entry, or answers false to a key that it does not know. It may throw: after an exception of the
/// YAML library the next entry is read, and after any other no more.
using Section_Reader = std::function<bool(const YAML::Node& key, const YAML::Node& value)>;

/// Offers the top-level entries of a file to the reader, in order. Every problem becomes a text in `errors`.
void load_yaml_file(std::vector<std::string>& errors, const std::string& file_name, const Section_Reader& reader);

} // namespace com::zentravox::server
