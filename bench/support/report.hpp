#pragma once

#include <chrono>
#include <string>

namespace com::zentravox::bench {

/// One line of the table that scripts/bench prints.
struct Row {
    std::string measure;
    std::string figure;
    std::string baseline; ///< Measured in the same run; empty where the goal is absolute.
    std::string goal;
    bool met;
};

void report(const Row& row);

/// A value with its unit, as "1.25 µs".
std::string quantity(double value, const std::string& unit);

/// Processor time used so far, which other programs' load hardly changes.
std::chrono::duration<double> thread_cpu_time();
std::chrono::duration<double> process_cpu_time();

} // namespace com::zentravox::bench
