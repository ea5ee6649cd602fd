#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "common/filetransfer/transfer_info.hpp"
#include "common/filetransfer/transfer_loop.hpp"
#include "common/filetransfer/transfer_socket.hpp"
#include "server/filetransfer/acceptors.hpp"
#include "server/filetransfer/admission.hpp"

namespace com::zentravox::serverlib {

/// Accepts the connections of transfers and reads their keys. One that finds no place, does not send its key in time,
/// or is still waiting for it when the listener stops, is reset: an uploader that has sent all it has with its key
/// would take a plain close for the word that its file is stored. Hold the loop's mutex for every call.
class Listener {
public:
    using Socket = std::unique_ptr<commonlib::Transfer_Socket>;
    using Key_Handler = std::function<void(const std::string& key, Socket)>;

    static constexpr std::chrono::seconds key_wait{2};

    /// @param on_key  Called with the mutex held.
    Listener(commonlib::Transfer_Loop& loop, Acceptors acceptors, Admission& admission, Key_Handler on_key);

    /// Closes the connections whose time is up, and accepts on each socket that does not. The first tick so starts the
    /// listener; and an accept that fails, say for want of descriptors, is not tried again any sooner.
    void onTimer(Clock::time_point now);

    /// Closes every socket, resetting the connections that wait for their key.
    void stop();

private:
    using Acceptor = boost::asio::ip::tcp::acceptor;
    using Socket_Error = boost::system::error_code;

    struct Pending_Connection {
        Socket socket;
        Admission::Place place;
        Clock::time_point deadline;
        std::array<char, commonlib::transfer_key_length> key{};
        std::size_t received = 0; ///< Of the key.
    };

    using Pending_List = std::list<Pending_Connection>;

    void accept(Acceptor& acceptor);
    void onAccept(Acceptor& acceptor, const Socket_Error& error, Socket socket);
    void admit(Socket socket);
    void read_key(Pending_List::iterator connection);
    void onKeyReceived(Pending_List::iterator connection, const Socket_Error& error, std::size_t count);

    commonlib::Transfer_Loop& m_loop;
    Admission& m_admission;
    const Key_Handler m_on_key;
    std::vector<Acceptor> m_acceptors;
    std::vector<Acceptor*> m_resting; ///< Those without an accept under way.
    Pending_List m_pending;
    bool m_accepting = true;
};

} // namespace com::zentravox::serverlib
