#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace com::zentravox::test {

/// A child program, found on PATH, with its standard input and output in our hands. It is killed with this object.
class Process {
public:
    /// @param environment  Additions to our own, each as "NAME=value".
    explicit Process(std::vector<std::string> command, std::vector<std::string> environment = {});
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process();

    pid_t id() const { return m_id; }

    void write(std::string_view input);
    void close_input();

    /// The next line of output without its end, or nothing when the output ends or stalls.
    std::optional<std::string> read_line();
    std::string read_all();

    /// The exit status, or 128 plus the signal that ended it.
    int wait();

private:
    bool read_more();

    pid_t m_id = 0;
    int m_socket = -1;
    std::string m_unread;
    std::optional<int> m_status;
};

struct Run_Result {
    int status;
    std::string output;
};

/// Runs a program to its end.
Run_Result run(std::vector<std::string> command, std::string_view input = {});

} // namespace com::zentravox::test
