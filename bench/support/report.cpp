/*
 * Prints benchmark results as rows of a Markdown table, formats figures with their units, and
 * reads the processor time of the calling thread or the whole process.
 */
#include "support/report.hpp"

#include <cmath>
#include <ctime>
#include <iomanip>
#include <iostream>
#include <sstream>

namespace com::zentravox::bench {
namespace {

std::chrono::duration<double> read_clock(clockid_t clock) {
    timespec time{};
    ::clock_gettime(clock, &time);
    // The sum becomes fractional seconds: 2 s and 500,000,000 ns give 2.5.
    return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

} // namespace

void report(const Row& row) {
    std::cout << "| " << row.measure << " | " << row.figure << " | " << row.baseline << " | " << row.goal << " | "
              << (row.met ? "met" : "MISSED") << " |" << std::endl;
}

std::string quantity(double value, const std::string& unit) {
    // Larger values get fewer decimals: 1.25, 12.5, 125. The choice precedes rounding, so 9.999
    // prints as 10.00.
    const int decimals = std::abs(value) < 10 ? 2 : std::abs(value) < 100 ? 1 : 0;
    std::ostringstream text;
    text << std::fixed << std::setprecision(decimals) << value << ' ' << unit;
    return text.str();
}

std::chrono::duration<double> thread_cpu_time() {
    return read_clock(CLOCK_THREAD_CPUTIME_ID);
}

std::chrono::duration<double> process_cpu_time() {
    return read_clock(CLOCK_PROCESS_CPUTIME_ID);
}

} // namespace com::zentravox::bench
