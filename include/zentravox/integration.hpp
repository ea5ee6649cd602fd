/** @file
 *  The client library's C++ interface, through which a host plugs in its account and integration services.
 *
 *  Standard-library types cross it, so the host must be built for the same C++ runtime as the library. Its two objects
 *  exist from their first use until the process ends, whether the library runs or not. Any thread may use them.
 */
#ifndef ZENTRAVOX_INTEGRATION_HPP
#define ZENTRAVOX_INTEGRATION_HPP

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <zentravox/client.h>
#include <zentravox/generic_key.hpp>

namespace com::zentravox::interfaces {

/** A reply may be given at once, later on any thread, or never. One that outlives its handler does nothing.
 *  @param info           Unless it is empty, it becomes the own CLIENT_ACTIVE_INTEGRATIONS_INFO.
 *  @param retry_seconds  When to ask again; 0 for never. */
using Subscription_Reply = std::function<void(const std::string& info, unsigned retry_seconds)>;

/** The same for the integration types. Unless they are empty, they are sent to the server. */
using Integration_Types_Reply = std::function<void(const std::string& types)>;

/** The host's integration service. It is called on the library's threads, on several at once. It must return promptly,
 *  and must not throw, register callbacks, or destroy a handler or the library. */
class IHideous_Callbacks_Integration {
public:
    virtual ~IHideous_Callbacks_Integration() = default;

    /** A connection wants to know the user's subscriptions. */
    virtual void on_request_user_subscription_info(const std::string& request, Subscription_Reply reply) = 0;

    /** A server has confirmed the own CLIENT_MYZENTRAVOX_ID, and is to be told the user's integration types. */
    virtual void on_get_serialized_user_integration_types(Integration_Types_Reply reply) = 0;
};

/** The host's account service. The same rules hold for it. */
class IHideous_Callbacks_Account_Management {
public:
    virtual ~IHideous_Callbacks_Account_Management() = default;

    /** The list of revoked account keys was downloaded: a good time for zvxclient_exportCachedData(). */
    virtual void on_myzvid_revocation_list_updated() = 0;
};

/** Owns the host's services. They stay registered when the library is stopped and started again. */
class Hideous_Factory final {
public:
    ZVXCLIENT_API static Hideous_Factory* get_instance();

    /** These wait for the calls in progress, and delete the former object. Null only deletes it. */
    ZVXCLIENT_API void register_callbacks_integration(std::unique_ptr<IHideous_Callbacks_Integration> callbacks);
    ZVXCLIENT_API void register_callbacks_account_management(
        std::unique_ptr<IHideous_Callbacks_Account_Management> callbacks);

    /** These call the registered service, as the library does, and do nothing without one.
     *  @return Whether there is one. */
    ZVXCLIENT_API bool trigger_request_user_subscription_info(const std::string& request, Subscription_Reply reply);
    ZVXCLIENT_API void get_serialized_user_integration_types(Integration_Types_Reply reply);
    ZVXCLIENT_API void notify_myzvid_revocation_list_updated();

private:
    struct Registered;

    Hideous_Factory();
    ~Hideous_Factory();

    const std::unique_ptr<Registered> m_registered;
};

/** The public key of an account's identity. */
using Account_Key = zentravox3::zvxcert::Generic_Key<zentravox3::ed25519::Public_Key_t>;

enum Revocation_Status : int {
    KEY_REVOKED = 0,
    KEY_NOT_REVOKED = 1,   /**< As far as is known: the list is empty until it is downloaded or imported. */
    NO_REVOCATION_LIST = 2 /**< The library does not run. */
};

struct Revoked_Keys {
    Revocation_Status status;      /**< KEY_REVOKED if any is. */
    std::vector<Account_Key> keys; /**< Those that are, in the order of the question. */
};

/** Answers from the list of revoked account keys. */
class IHideous_Interface {
public:
    virtual ~IHideous_Interface() = default;

    virtual Revocation_Status is_revoked_myzvid_userpubkey(const Account_Key& key) = 0;
    virtual Revoked_Keys any_revoked_myzvid_userpubkey(const std::vector<Account_Key>& keys) = 0;
};

class Hideous_Interface final : public IHideous_Interface {
public:
    /** The object belongs to the library. */
    ZVXCLIENT_API static IHideous_Interface* get_interface();

private:
    Hideous_Interface() = default;

    Revocation_Status is_revoked_myzvid_userpubkey(const Account_Key& key) override;
    Revoked_Keys any_revoked_myzvid_userpubkey(const std::vector<Account_Key>& keys) override;
};

} // namespace com::zentravox::interfaces

/** Hideous_Interface::get_interface(), under a name that is easy to look up at run time. */
extern "C" ZVXCLIENT_API com::zentravox::interfaces::IHideous_Interface* get_hideous_interface();

#endif /* ZENTRAVOX_INTEGRATION_HPP */
