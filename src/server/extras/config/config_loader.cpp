/*
 * Turns a YAML file into start parameters and a `Configuration`. Each top-level entry is offered
 * to the readers in turn, start parameters first. A reader returns false for a key that is not its
 * own, which lets the next one try, and true once it has taken the key, even if all it did was add
 * an error. Exceptions from a reader are left to `load_yaml_file`.
 */
#include "server/extras/config/config_loader.hpp"

#include "common/encryption/crypt.hpp"
#include "common/process/multi_purpose_singleton.hpp"
#include "common/properties/property_tables.hpp"
#include "server/extras/config/yaml_file.hpp"

namespace com::zentravox::server {
namespace {

using Errors = std::vector<std::string>;

// A duration that is missing or not a number makes `as` throw, which ends the reading of that
// entry.
std::chrono::seconds read_token_duration(const YAML::Node& section) {
    return std::chrono::seconds(section["token duration seconds"].as<std::int32_t>());
}

/// The YAML library reads an entry left blank, or "~", as the text "null": a secret that anyone could guess.
std::string read_secret(const YAML::Node& entry) {
    return entry.IsNull() ? std::string() : entry.as<std::string>();
}

bool read_commandline_entry(const std::string& key, const YAML::Node& value, Variables& variables, Errors& errors) {
    const std::size_t index = variables.prototype().getVariableIndex(key);
    if (!variables.prototype().is_registered(index)) return false;
    // The earlier value wins, so of two entries with the same key the first counts. The new value
    // is not even converted, and true keeps the key from being reported as unknown.
    if (variables.isVariableSet(index)) return true;

    // A value that does not convert, such as "abc" for a `vt_int`, throws before the setter runs
    // and leaves the variable unset.
    switch (variables.getVariableType(index)) {
        case vt_int: variables.setVariableAsInt(index, value.as<int>()); break;
        case vt_uint: variables.setVariableAsUInt(index, value.as<unsigned>()); break;
        case vt_string: variables.setVariableAsString(index, value.as<std::string>()); break;
        case vt_bool: variables.setVariableAsBool(index, value.as<bool>()); break;
        // The key is known but its type has no setter here, so it gets this error and not the one
        // for unknown keys.
        default: errors.push_back("can not set " + key);
    }
    return true;
}

bool read_api_keys_entry(const std::string& key, const YAML::Node& value, Errors& errors) {
    if (key != "api_keys") return false;
    // Either way the entry yields just an error, and `config` is not involved.
    errors.emplace_back(value.IsSequence() ? "Currently not supported in the SDK."
                                           : "api_keys is not a sequence of keys");
    return true;
}

bool read_chat_entry(const std::string& key, const YAML::Node& value, chat::ChatConfig& config, Errors& errors) {
    if (key != "chat") return false;
    const auto secret = read_secret(value["jwt shared secret"]);
    // Anyone could sign tokens with a secret of no bytes.
    if (secret.empty()) {
        errors.emplace_back("Empty jwt shared secret in chat setting");
        return true;
    }
    // The secret is used as the bytes of its text, unlike the file transfer key, which is Base64.
    Byte_Writer(config.jwt_shared_secret).bytes(bytes_of(secret));
    config.token_duration = read_token_duration(value);
    return true;
}

bool read_filetransfer_entry(const std::string& key, const YAML::Node& value,
                             serverlib::httpfiletransfer::Config& config) {
    // Both spellings of the section name are accepted.
    if (key != "file transfer" && key != "filetransfer") return false;
    const YAML::Node settings = value["settings"];
    const auto duration = read_token_duration(settings);
    auto name = settings["key name"].as<std::string>();
    const auto text = read_secret(settings["key value"]);

    // The decoder skips what is not Base64, so a text of stray characters alone would give a key of no bytes.
    auto secret = Crypt::decodeBase64(text, text.size());
    // Text that fails to decode and text that decodes to nothing are refused alike.
    if (!secret || secret->empty()) {
        throw std::runtime_error("Error during base64 decode of http filetransfer setting key value");
    }
    // Assigned last, when everything has been read and checked, so an exception above leaves
    // `config` as it was.
    config.settings = {duration, {std::move(name), std::move(*secret)}};
    return true;
}

Configuration config_loader_run(Variables* command_line, Errors& errors) {
    Configuration config{.command_line = {command_line}};
    // Without a file the result holds the pointer to the start parameters and defaults for the
    // rest.
    if (!command_line->isVariableSet(YAMLFILE)) return config;

    // The file name is itself a start parameter and is set by now, so a `yamlfile` entry inside
    // the file changes nothing.
    load_yaml_file(
        errors, command_line->getVariableAsString(YAMLFILE), [&](const YAML::Node& key_node, const YAML::Node& value) {
            const auto key = key_node.as<std::string>();
            // The first reader that returns true ends the chain, so a start parameter would hide a
            // section of the same name.
            return read_commandline_entry(key, value, *command_line, errors) ||
                   read_api_keys_entry(key, value, errors) || read_chat_entry(key, value, config.chat, errors) ||
                   read_filetransfer_entry(key, value, config.file_transfer);
        });
    return config;
}

} // namespace

Config_Loader make_config_loader(Errors& errors) {
    return [&errors](Variables* command_line) { return config_loader_run(command_line, errors); };
}

void load_server_configuration(Errors& errors) {
    MultiPurposeSingleton::getInstance(Role::server).loadConfiguration(make_config_loader(errors));
}

} // namespace com::zentravox::server
