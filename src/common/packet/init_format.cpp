/*
 * Checks the shape of INIT datagrams before their step data is read. is_valid() confirms length
 * and magic, gets the step from step_of(), then compares the data size with what that step allows
 * for the sender. Contents such as cookies and puzzles are not checked here.
 */
#include "common/packet/init_format.hpp"

#include "common/packet/wire_format.hpp"

namespace com::zentravox::init {

namespace {

bool is_valid_request(Init_Step step, Byte_View data) {
    switch (step) {
        case Init_Step::get_cookie: return data.size() == cookie_request_size;
        case Init_Step::get_puzzle: return data.size() == cookie_size;
        // 232 bytes of puzzle and 64 of solution make 296, so at least one byte of command must
        // follow.
        case Init_Step::solve_puzzle: return data.size() > solved_puzzle_size;
        default: return false;
    }
}

bool is_valid_reply(Init_Step step, Byte_View data) {
    switch (step) {
        // Either the cookie alone, 20 bytes, or 23 with the cipher offer.
        case Init_Step::set_cookie: return data.size() == cookie_size || data.size() == cookie_size + cipher_offer_size;
        case Init_Step::set_puzzle:
        case Init_Step::set_harder_puzzle: return data.size() == puzzle_size;
        case Init_Step::restart: return data.size() == 1 && data.front() == 0;
        default: return false;
    }
}

} // namespace

Init_Step step_of(Byte_View datagram, Role sender) {
    const auto step = static_cast<Init_Step>(datagram[step_offset(sender)]);
    // Values 0 to 5 and 127 pass; a 6, for example, becomes unknown, which both size checks
    // reject.
    return step <= Init_Step::set_harder_puzzle || step == Init_Step::restart ? step : Init_Step::unknown;
}

bool is_valid(Byte_View datagram, Role sender) {
    // The length test comes first because step_of() indexes the step byte without a check.
    if (datagram.size() <= step_offset(sender) || !text_of(datagram).starts_with(magic)) return false;
    const Init_Step step = step_of(datagram, sender);
    const Byte_View data = datagram.subspan(step_offset(sender) + 1);
    if (sender == Role::client) return is_valid_request(step, data);

    const bool is_error =
        (datagram[wire::type_offset(sender)] & static_cast<std::uint8_t>(Packet_Flag::init_error)) != 0;
    // A refusal may name any known step, and its data is the four-byte code.
    if (is_error) return step != Init_Step::unknown && data.size() == sizeof(std::uint32_t);
    return is_valid_reply(step, data);
}

} // namespace com::zentravox::init
