#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <unordered_set>

#include "common/encryption/certificates/generic_key.hpp"

namespace com::zentravox3::zv_common {

using Key_Set = std::unordered_set<zvxcert::Public_Key>;

/// The keys among a range of byte strings. An entry of another length than a key's is skipped.
template <class Entries>
std::shared_ptr<const Key_Set> make_key_set(const Entries& entries) {
    auto keys = std::make_shared<Key_Set>();
    for (const auto& entry : entries) {
        zvxcert::Public_Key_t key;
        if (entry.size() != key.size()) continue;
        std::ranges::copy(entry, key.begin());
        keys->emplace(key);
    }
    return keys;
}

/// Where a Revoke_List gets its keys.
class IGet_Revocation_List {
public:
    /// Takes the keys, which are null after a failure, and the time until the next fetch.
    using Callback = std::function<void(std::shared_ptr<const Key_Set> keys, std::chrono::seconds max_age)>;

    virtual ~IGet_Revocation_List() = default;

    /// Starts a fetch. The callback runs once, perhaps before this returns; after a failure it gets the default age.
    virtual void get_list(Callback callback, std::chrono::seconds default_max_age) = 0;

    /// The fetch in flight ends as a failure. Those that wait behind it are dropped without a callback.
    virtual void cancel_current_request() = 0;
};

} // namespace com::zentravox3::zv_common
