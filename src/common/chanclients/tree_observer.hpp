#pragma once

namespace com::zentravox {

class Channel;
class Client;

/// Told of the changes to a tree that the server does further bookkeeping for. This base ignores them all.
/// It must not change the tree's shape, and hears nothing of the tree's destruction.
class Tree_Observer {
public:
    virtual ~Tree_Observer() = default;

    virtual void on_channel_created(Channel&) {}
    virtual void on_channel_deleting(Channel&) {}

    /// The channel is empty and has a delete delay that can run out.
    virtual void on_channel_may_expire(Channel&) {}
    virtual void on_channel_cannot_expire(Channel&) {}

    virtual void on_client_added(const Client&) {}
    virtual void on_client_renamed(const Client&) {}
    virtual void on_client_deleting(const Client&) {}
};

} // namespace com::zentravox
