#include "base/clock.hpp"

namespace com::zentravox {
namespace {

struct Real_Clock final : Clock {
    time_point now() const override { return std::chrono::steady_clock::now(); }
    std::chrono::system_clock::time_point calendar_now() const override { return std::chrono::system_clock::now(); }
};

constexpr Real_Clock real_clock;

} // namespace

const Clock& Clock::steady() {
    return real_clock;
}

} // namespace com::zentravox
