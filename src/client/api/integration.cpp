/*
 * Passes the library's requests to registered callback objects, and answers queries about revoked
 * account keys. Both singletons are made on first use. The two callback objects share one lock:
 * registering takes it exclusively, and a trigger holds it shared while the callback runs, so no
 * object is replaced in the middle of a call.
 */
#include <mutex>
#include <shared_mutex>
#include <utility>

#include <zentravox/integration.hpp>

#include "client/api/revoke_lists.hpp"

namespace com::zentravox::interfaces {

struct Hideous_Factory::Registered {
    std::shared_mutex mutex;
    std::unique_ptr<IHideous_Callbacks_Integration> integration;
    std::unique_ptr<IHideous_Callbacks_Account_Management> account_management;
};

Hideous_Factory::Hideous_Factory() : m_registered(std::make_unique<Registered>()) {}

// Defined here, where Registered is a complete type, as the unique_ptr needs to delete it.
Hideous_Factory::~Hideous_Factory() = default;

Hideous_Factory* Hideous_Factory::get_instance() {
    static Hideous_Factory factory;
    return &factory;
}

// In these two the former object leaves with the argument, once the lock is free.

void Hideous_Factory::register_callbacks_integration(std::unique_ptr<IHideous_Callbacks_Integration> callbacks) {
    const std::lock_guard lock(m_registered->mutex);
    m_registered->integration.swap(callbacks);
}

void Hideous_Factory::register_callbacks_account_management(
    std::unique_ptr<IHideous_Callbacks_Account_Management> callbacks) {
    const std::lock_guard lock(m_registered->mutex);
    m_registered->account_management.swap(callbacks);
}

bool Hideous_Factory::trigger_request_user_subscription_info(const std::string& request, Subscription_Reply reply) {
    // Several triggers may run at once, but a callback must not register callbacks: that would
    // wait for this very lock.
    const std::shared_lock lock(m_registered->mutex);
    // False tells the caller that nobody took the request; the reply is not called here in that
    // case.
    if (!m_registered->integration) return false;
    m_registered->integration->on_request_user_subscription_info(request, std::move(reply));
    return true;
}

void Hideous_Factory::get_serialized_user_integration_types(Integration_Types_Reply reply) {
    const std::shared_lock lock(m_registered->mutex);
    if (m_registered->integration)
        m_registered->integration->on_get_serialized_user_integration_types(std::move(reply));
}

void Hideous_Factory::notify_myzvid_revocation_list_updated() {
    const std::shared_lock lock(m_registered->mutex);
    if (m_registered->account_management) m_registered->account_management->on_myzvid_revocation_list_updated();
}

IHideous_Interface* Hideous_Interface::get_interface() {
    static Hideous_Interface object;
    return &object;
}

Revocation_Status Hideous_Interface::is_revoked_myzvid_userpubkey(const Account_Key& key) {
    return any_revoked_myzvid_userpubkey({key}).status;
}

Revoked_Keys Hideous_Interface::any_revoked_myzvid_userpubkey(const std::vector<Account_Key>& keys) {
    using Published = Make_Hideous<client::Revoke_Lists>;
    const std::shared_lock lock(Published::mutex);
    // Without lists nothing is known about the keys, which is kept apart from KEY_NOT_REVOKED.
    if (!Published::instance) return {NO_REVOCATION_LIST, {}};

    std::vector<Account_Key> revoked;
    // Copies the keys, so that the result holds no pointers from this query once the lock is
    // released.
    for (const Account_Key* key : Published::instance->account_keys().any_revoked(keys)) revoked.push_back(*key);
    // Items in braces are evaluated from left to right, so empty() is read before the vector is
    // moved away.
    return {revoked.empty() ? KEY_NOT_REVOKED : KEY_REVOKED, std::move(revoked)};
}

} // namespace com::zentravox::interfaces

com::zentravox::interfaces::IHideous_Interface* get_hideous_interface() {
    return com::zentravox::interfaces::Hideous_Interface::get_interface();
}
