#pragma once

#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>

#include "http/revocation/revoke_list.hpp"

namespace com::zentravox::interfaces {

/// Shows a part of the running library to the objects of integration.hpp, which outlive it.
template <class Part>
struct Make_Hideous {
    static inline std::shared_mutex mutex; ///< Held shared for as long as the part is used.
    static inline const Part* instance = nullptr;
};

} // namespace com::zentravox::interfaces

namespace com::zentravox::client {

/// The list of revoked account keys, and the data that carries it from one run of the host to the next.
///
/// To end it: finalize(), join the thread of its I/O context, destroy it, and then the context.
class Revoke_Lists {
public:
    /// Nothing is downloaded before the first import, or before the background actions resume.
    Revoke_Lists(boost::asio::io_context& io, zentravox3::zv_common::Background_Action_Observer& background_actions);
    Revoke_Lists(const Revoke_Lists&) = delete;
    Revoke_Lists& operator=(const Revoke_Lists&) = delete;
    ~Revoke_Lists();

    void finalize() { m_account_keys->finalize(); }

    const zentravox3::zv_common::Revoke_List& account_keys() const { return *m_account_keys; }

    std::string export_client_lib_cache() const;

    /// Whether the data could be read. It starts the downloads in any case.
    bool import_client_lib_cache(std::string_view data);

private:
    bool read_cache(std::string_view data);

    const std::shared_ptr<zentravox3::zv_common::Revoke_List> m_account_keys;
};

} // namespace com::zentravox::client
