#pragma once

#include <chrono>
#include <ostream>
#include <string>

#include "base/bytes.hpp"

namespace com::zentravox::chat {

struct ChatConfig {
    Bytes jwt_shared_secret;
    std::chrono::seconds token_duration{};
};

} // namespace com::zentravox::chat

namespace com::zentravox::serverlib::httpfiletransfer {

/// A named key that signs file-transfer tokens. No text form shows its value.
struct Key_Settings {
    std::string name;
    Bytes value;

    bool operator==(const Key_Settings&) const = default;

    friend std::ostream& operator<<(std::ostream& stream, const Key_Settings& key) {
        return stream << "Key_Settings{\"" << key.name << "\", \"\"}";
    }
};

struct API_Settings {
    std::chrono::seconds token_duration{};
    Key_Settings key;

    bool operator==(const API_Settings&) const = default;

    friend std::ostream& operator<<(std::ostream& stream, const API_Settings& settings) {
        return stream << "API_Settings{\"\", " << std::to_string(settings.token_duration.count()) << "s, "
                      << settings.key << '}';
    }
};

struct Config {
    API_Settings settings;

    bool operator==(const Config&) const = default;

    friend std::ostream& operator<<(std::ostream& stream, const Config& config) {
        return stream << "httpfiletransfer::Config{" << config.settings << '}';
    }
};

} // namespace com::zentravox::serverlib::httpfiletransfer
