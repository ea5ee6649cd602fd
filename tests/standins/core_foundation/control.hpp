#pragma once

#include <atomic>
#include <string>

#include "standins/control.hpp"

namespace com::zentravox::standin {

/// It counts the objects of every stand-in that are released with `CFRelease`.
Control& core_foundation();

/// Makes the bundle if need be.
void add_localized_string(const std::string& bundle, const std::string& table, const std::string& key,
                          const std::string& text);

/// Gives the process a main bundle, which it otherwise lacks.
void set_private_frameworks_folder(const std::string& folder);

/// The first base of whatever is released with `CFRelease`.
struct Foundation_Object {
    virtual ~Foundation_Object() = default;

    mutable std::atomic<int> references = 1;
    Control::Counted counted{core_foundation()};
};

} // namespace com::zentravox::standin
