#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/clock.hpp"
#include "common/net/connection_info.hpp"
#include "common/net/packet_ids.hpp"
#include "common/net/packet_keys.hpp"
#include "common/net/send_window.hpp"
#include "common/net/sort_list.hpp"
#include "common/time/custom_timing.hpp"
#include "crypto_backend/c25519.hpp"

namespace com::zentravox {

/// The certificate data of a server's handshake. The server defines it.
struct Cert_Data;

/// What a server keeps between the two steps of a key agreement.
struct Ed25519_Handshake {
    std::string client_omega;
    std::shared_ptr<const Cert_Data> certificate;
    std::array<std::uint8_t, 54> beta{};
};

struct X25519_Handshake {
    std::string client_omega;
    std::shared_ptr<const Cert_Data> certificate;
    voxnative_crypto::c25519::C25519_Private_Key private_key;
};

/// How far a client has come on a server.
enum class Login_State : std::uint8_t { fresh, answered, keys_set, logged_in };

/// All that a packet which is never resent needs from its connection, so that the cipher can run without the lock.
struct Packet_Stamp {
    /// Numbers and protects the datagram.
    void apply(Byte_Span datagram, Role sender) const;

    std::uint16_t id;
    std::variant<Packet_Signature, packet::Key_And_Nonce> protection;
    Packet_Origin route;
};

/// One transmission of a command packet.
struct Command_Flight {
    Packet_Type type;
    Packet_Number number;
    Bytes datagram;
    Packet_Origin route;
    std::uint64_t resend_time;
};

/// The transport's state for one peer. It keeps the books; the packet engine asks it and acts.
///
/// Any thread may call it. Each operation is atomic under one lock, from under which nothing is called back
/// or logged: a host may enter the library from its log callback.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    using Shared_Secret_Type = zentravox::Shared_Secret_Type;

    /// @param role   The side that holds it.
    /// @param route  The way to the peer. A connection without one serves to collect statistics.
    explicit Connection(Role role, Packet_Origin route = {}, const Clock& clock = Clock::steady());

    /// @name Identity and life
    /// @{
    std::uint16_t getClientID() const { return m_iClientID; }
    bool isAccepted() const { return m_iClientID != 0; }

    /// Never the same for two connections of a process, so that what one has handed over can be told from what a
    /// later one to the same peer does.
    std::uint64_t link_id() const { return m_link_id; }

    /// Gives a pending connection its client ID, and stops waiting for acknowledgements of the handshake.
    /// @return `invalid_client_id` for 0, and if it has an ID already or is dead.
    Error migratePendingToAccepted(std::uint16_t client_id);

    Login_State login_state() const { return m_login_state; }
    void set_login_state(Login_State state) { m_login_state = state; }

    Packet_Origin route() const;
    ZV_Endpoint_Both getRemoteEndpoint() const;
    int getSocketID() const;
    std::string getRemoteIPAsString() const { return getRemoteEndpoint().get_ip_address(); }
    std::uint16_t getRemotePort() const { return getRemoteEndpoint().get_port(); }

    void setDoesSupportVoiceLatencyDeviation() { m_SupportsVoiceLatencyDeviation = true; }
    bool getDoesSupportVoiceLatencyDeviation() const { return m_SupportsVoiceLatencyDeviation; }
    void setIsCompressionCapable() { m_CompressionCapable = true; }
    bool isCompressionCapable() const { return m_CompressionCapable; }

    /// Whether pings, pongs and acknowledgements may travel in clear, under the signature.
    static constexpr bool isDummyEncryptionEnabled() { return true; }

    void resetLastReceivedTimer();

    /// Whether 10 s have passed since that reset, or since construction.
    bool isStale() const;

    /// Drops all that is queued or waiting. Nothing more is sent, received or delivered.
    void set_dead();
    bool isDead() const { return m_IsDead; }

    /// Whether a command marked final has been queued; and whether it and all before it, on a client the low-priority
    /// commands too, have been acknowledged.
    bool has_final_packet() const;
    bool is_final_packet_acknowledged() const;

    /// Whether the final command was queued, or the connection died, more than 5 s ago.
    bool longTimeSinceShutDown() const;

    std::string getPrintable() const;
    /// @}

    /// @name Key exchange
    /// Once a secret has completed the exchange, these setters refuse and change nothing.
    /// @{
    Error set_protocol_encryption_cipher(Protocol_Encryption_Cipher cipher);
    Protocol_Encryption_Cipher get_protocol_encryption_cipher() const;
    bool set_encryption_type(Shared_Secret_Type type);
    Shared_Secret_Type get_encryption_type() const;

    /// The IV has 64 bytes. The X25519 agreement has two texts in its place; the second needs the type to be set.
    bool setIV(Byte_View bytes, std::size_t offset);
    bool set_iv_first(std::string_view text);
    bool set_iv_second(std::string_view text);

    /// Each completes the exchange, if the connection has its type.
    bool setSharedSecretData(Byte_View secret, std::string_view peer_key);
    bool setSharedSecretData_ed25519(Byte_View secret, std::string_view peer_key);
    bool setSharedSecretData_x25519_alpha(Byte_View secret, std::string_view peer_key);

    /// Pass `number_after()` of the peer's key-agreement command, while that is being delivered. Commands from there
    /// on must have derived keys, and those that came early without are discarded. Only the first call counts.
    void set_command_encryption_ready(Packet_Number first);

    bool isCryptoInitComplete() const;

    /// The peer's identity key, normalised.
    std::string getPublicKey() const;

    void store_encryption_data(Ed25519_Handshake data);
    void store_encryption_data_x25519_alpha(X25519_Handshake data);
    std::optional<Ed25519_Handshake> get_and_clear_encryption_data();
    std::optional<X25519_Handshake> get_and_clear_encryption_data_x25519_alpha();

    /// The first command of a client travels in the INIT exchange. It takes ID 0, which both sides must skip.
    void increaseNextPacketID(Packet_Type type);
    void setLastPacketIDManualy(Packet_Type type, std::uint16_t id);
    /// @}

    /// @name Statistics
    /// Figures that are not known, or no longer, give `currently_not_possible`.
    /// @{
    void sentPacket(Packet_Type type, std::uint64_t bytes, std::uint64_t packets = 1);
    void receivedMultiplePackets(Packet_Type type, std::uint64_t bytes, std::uint64_t packets);
    void updateBandwidthCaculation(std::uint64_t now);

    std::uint64_t getPacketsSent(Traffic_Category category) const { return counters(category).packets_sent; }
    std::uint64_t getBytesSent(Traffic_Category category) const { return counters(category).bytes_sent; }
    std::uint64_t getPacketsReceived(Traffic_Category category) const { return counters(category).packets_received; }
    std::uint64_t getBytesReceived(Traffic_Category category) const { return counters(category).bytes_received; }
    Bandwidth getBandwidthLastSecond(Traffic_Category category) const;
    Bandwidth getBandwidthLastMinute(Traffic_Category category) const;

    /// The loss of a round trip.
    Error getPacketloss(Traffic_Category category, float& loss) const;
    /// @param own  True for the loss of what we receive, false for that of what we send.
    Error getOneWayPacketloss(Traffic_Category category, bool own, float& loss) const;
    Packet_Loss own_packet_loss() const;

    /// In milliseconds.
    Error getPing(int& ping) const;
    Error getPingDeviation(float& deviation) const;
    std::uint64_t getConnectedTime() const { return m_ConnectedTimer.getElapsedTime(); }
    Error getIdleTime(std::uint64_t& idle_time) const;

    /// A client's address as its server sees it.
    Error getOtherSideRemoteIPAsString(std::string& address) const;
    Error getOtherSideRemotePort(std::uint32_t& port) const;
    /// @}

    /// @name Connection info
    /// @{

    /// A client's whole report, as the parameters of a command.
    std::string getConnectionInfoPropsString() const;
    Error clientSetServerGeneratedConnectionInfoPart(const ParameterParser& report);
    Error serverSetClientGeneratedConnectionInfoPart(const ParameterParser& report);
    Error setRemoteConnectionInfo(const ParameterParser& report);

    /// The peer's last whole report, with the connected time and the peer's address filled in.
    Variables getRemoteConnectionInfo() const;
    bool isRemoteConnectionInfoValid() const;
    /// @}

    /// @name Receiving, for the packet engine
    /// @{
    enum class Reception : std::uint8_t {
        refused,       ///< Dropped, or moved into the packet cache.
        missed_window, ///< A command that was dropped, because its ID is far from those that are due.
        cache_full,    ///< Dropped, because too many packets are waiting for their key.
        short_whisper, ///< Dropped, because it lacks the targets that it announces.
        unproven,      ///< Readable, but protected by what every copy of the kit knows.
        authentic,
        moved, ///< Authentic, and from a new address, which the connection has taken.
    };

    /// Checks, decrypts and counts a valid packet that is not of the INIT exchange.
    /// @param overhead  What the statistics add to its size.
    Reception receive(IncomingPacket& packet, std::size_t overhead);

    /// The packets that came before their key, once that is there.
    std::vector<IncomingPacket> get_and_clear_all_packet_cache_entries();

    struct Kept {
        bool is_new;      ///< Its first copy, which may complete a command.
        bool acknowledge; ///< Now; or else once `take_acknowledgeable` gives it out.
    };
    Kept addPacketToSortList(IncomingResendingPacket packet, Reception reception);

    /// Whether a packet of this type is acknowledged only once its command has been handed over: on a server, those of
    /// low priority, which a client's goodbye waits for. Else every copy is acknowledged as it comes.
    bool acknowledges_on_hand_over(Packet_Type type) const {
        return m_role == Role::server && type == Packet_Type::COMMAND_LOW;
    }
    /// Those packets, since the last call: the hand-over of their commands, or of those before them, has ended.
    Packet_Run take_acknowledgeable(Packet_Type type);

    /// The packets of the next whole command, for the caller to join. None until it is done with the one before.
    /// @param[out] discarded  Whether a command too long to take was dropped on the way.
    std::vector<IncomingResendingPacket> getPacketFromSortList(Packet_Type type, bool& discarded);
    void doneWithPacketFromSortList(Packet_Type type);
    std::uint16_t getLastCompletePacketID(Packet_Type type);

    void pongProcessPacket(std::uint16_t id);
    void pingCheck();
    std::uint32_t getPingInRowFailed() const;
    /// @}

    /// @name Sending, for the packet engine
    /// @{

    /// Numbers and counts a packet that is never resent. Nothing if it cannot be sent.
    std::optional<Packet_Stamp> stamp(const OutgoingPacket& packet, std::size_t overhead);

    /// Numbers, encrypts and queues the packets of one command, which is dropped if there is no key for it yet.
    /// False if the queue is full.
    bool addPacketToSendQueueIfRoom(std::vector<OutgoingResendingPacket> packets);

    /// The next queued packet that the send window admits.
    std::optional<Command_Flight> getPacketFromSendQueue();

    struct Give_Up {
        std::uint32_t tries;
        bool too_many; ///< The tries ran out before the time did.
    };

    /// A connection's share of a resend tick.
    struct Resend_Turn {
        std::vector<Command_Flight> copies;    ///< To send at once.
        std::optional<Give_Up> give_up;        ///< When a packet has run out of tries; then nothing is to be sent.
        std::optional<std::uint64_t> next_due; ///< When a packet is due next. Nothing if none is waiting.
    };

    /// Copies of at most `most` packets whose resend time has come, soonest due first.
    Resend_Turn resend_turn(std::uint64_t now, std::size_t most);

    bool isAckWaiter(Packet_Type type, std::uint16_t id);

    /// False for a packet that nothing waits for.
    bool releaseAckWaiter(Packet_Type type, std::uint16_t id);
    /// Whether a command packet with this ID has never been taken: neither delivered nor waiting here.
    bool is_new_command(Packet_Type type, std::uint16_t id) const;
    void removeAckWaiters();
    /// @}

private:
    using Lock = std::lock_guard<std::mutex>;

    std::uint64_t now() const { return steady_milliseconds(m_clock); }
    Traffic_Counters counters(Traffic_Category category) const;

    template <class Handshake>
    std::optional<Handshake> take_handshake();
    template <class Value>
    Error read_other_side(Value Peer_Report::Other_Side::*field, Value& value) const;

    // These need the lock.
    Packet_Ids& ids(Packet_Type type) { return m_ids[index_of(type)]; }
    Sort_List& sort_list(Packet_Type type) { return m_sort_lists[type == Packet_Type::COMMAND ? 0 : 1]; }
    const Sort_List& sort_list(Packet_Type type) const { return m_sort_lists[type == Packet_Type::COMMAND ? 0 : 1]; }
    std::size_t mtu() const { return get_packet_mtu(m_route.peer.is_v6()); }
    bool isValidPacketID(std::uint16_t id, Packet_Type type);
    bool admits(const IncomingPacket& packet);
    bool must_hold_back(const IncomingPacket& command);
    Reception check_signature(const IncomingPacket& packet) const;
    Reception decrypt(IncomingPacket& packet);
    Reception add_to_packet_cache(IncomingPacket& packet);
    Reception receivedPacket(const IncomingPacket& packet, Reception reception, std::size_t overhead);
    void gotFinalPacket(Packet_Number number);
    Command_Flight flight_of(const AckWaiter& waiter) const;
    /// A transmission of the packet, after which it is due again.
    Command_Flight launch(AckWaiter& waiter);

    const Role m_role;
    const Clock& m_clock;
    const std::uint64_t m_link_id;
    const CustomTiming m_ConnectedTimer;

    std::atomic<std::uint16_t> m_iClientID = 0;
    std::atomic<Login_State> m_login_state = Login_State::fresh;
    std::atomic<bool> m_SupportsVoiceLatencyDeviation = false;
    std::atomic<bool> m_CompressionCapable = false;
    std::atomic<bool> m_IsDead = false;
    std::atomic<bool> m_has_cached_packets = false; ///< Spares every received packet a second locking.

    mutable std::mutex m_mutex; ///< Guards all that follows.
    Packet_Origin m_route;
    CustomTiming m_LastAddressChange;
    CustomTiming m_LastReceivedTimer;
    std::optional<std::uint64_t> m_FinalPacketTime;
    /// When the server last acknowledged one of our commands or gave us a new one of its own. A server holds back a
    /// client's new commands while it owes the client much, so a command of ours may wait while the server delivers.
    std::optional<std::uint64_t> m_peer_progress;
    std::optional<Packet_Number> m_GotFinalPacket; ///< Its number.
    std::array<Packet_Ids, packet_type_count> m_ids;
    Traffic_Statistics m_statistics;
    Packet_Keys m_keys;
    Round_Trip m_round_trip;
    std::array<Sort_List, 2> m_sort_lists;
    Send_Window m_send_window;
    /// New command packets that a server takes from its peer while it holds back the peer's commands.
    std::size_t m_hold_back_credit = 0;
    /// How many packets were queued when the last of them was taken; nothing while the queue is not deep.
    std::optional<std::size_t> m_queued_when_last_taken;
    Peer_Report m_peer_report;
    std::variant<std::monostate, Ed25519_Handshake, X25519_Handshake> m_handshake;
    std::vector<IncomingPacket> m_packet_cache;
};

} // namespace com::zentravox
