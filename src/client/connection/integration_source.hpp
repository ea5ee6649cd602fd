#pragma once

#include <functional>
#include <string>

namespace com::zentravox::client {

/// The host's integration service, as a connection sees it. It is asked with no lock held.
///
/// A reply may be given at once, later on any thread, or never; one that outlives its handler does nothing.
class Integration_Source {
public:
    using Types_Reply = std::function<void(const std::string& types)>;

    /// @param retry_seconds  When to ask again; 0 for never.
    using Subscription_Reply = std::function<void(const std::string& info, unsigned retry_seconds)>;

    virtual void get_serialized_user_integration_types(Types_Reply reply) = 0;

    /// False if the host offers no such service.
    virtual bool trigger_request_user_subscription_info(const std::string& request, Subscription_Reply reply) = 0;

protected:
    ~Integration_Source() = default;
};

} // namespace com::zentravox::client
