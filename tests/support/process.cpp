/*
 * Starts a child through env and talks to it over one socket, which is both its standard input and
 * its output. What is read gathers in m_unread, from which read_line() cuts lines and read_all()
 * takes the rest. run() feeds the input on a second thread while it reads.
 */
#include "support/process.hpp"

#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <system_error>
#include <thread>
#include <utility>

#include "support/wait.hpp"

namespace com::zentravox::test {

Process::Process(std::vector<std::string> command, std::vector<std::string> environment) {
    std::vector<char*> arguments;
    // env applies the NAME=value words and then runs the command. As env itself starts even when
    // the command does not exist, that failure shows as exit status 127 and not as an exception.
    std::string env = "env";
    arguments.push_back(env.data());
    for (auto& setting : environment) arguments.push_back(setting.data());
    for (auto& word : command) arguments.push_back(word.data());
    arguments.push_back(nullptr);

    // A socket and not pipes, so that writing to a child that has ended raises no SIGPIPE.
    std::array<int, 2> ends{};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends.data()) != 0) {
        throw std::system_error(errno, std::generic_category(), "socketpair");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both ends close on exec, but the copies made here do not, so the child keeps only these two.
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    const int error = ::posix_spawnp(&m_id, arguments.front(), &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (error != 0) {
        ::close(ends[0]);
        throw std::system_error(error, std::generic_category(), command.front());
    }
    m_socket = ends[0];
}

Process::~Process() {
    // A child that was already waited for gets no signal, as its id may belong to another process
    // by now.
    if (!m_status) ::kill(m_id, SIGKILL);
    wait();
    ::close(m_socket);
}

void Process::write(std::string_view input) {
    while (!input.empty()) {
        const auto sent = ::send(m_socket, input.data(), input.size(), MSG_NOSIGNAL);
        // On an error, such as a child that has ended, the rest of the input is dropped.
        if (sent < 0) return;
        input.remove_prefix(static_cast<std::size_t>(sent));
    }
}

void Process::close_input() {
    ::shutdown(m_socket, SHUT_WR);
}

std::optional<std::string> Process::read_line() {
    while (m_unread.find('\n') == std::string::npos) {
        // An unfinished last line stays in m_unread, where read_all() still finds it.
        if (!read_more()) return std::nullopt;
    }
    std::string line = m_unread.substr(0, m_unread.find('\n'));
    m_unread.erase(0, line.size() + 1);
    return line;
}

std::string Process::read_all() {
    while (read_more()) {
    }
    return std::exchange(m_unread, {});
}

int Process::wait() {
    if (!m_status) {
        int status = 0;
        while (::waitpid(m_id, &status, 0) < 0 && errno == EINTR) {
        }
        // Exit status 3 gives 3, and an end by SIGKILL, signal 9, gives 137. The result is kept,
        // because a child can be reaped only once.
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return *m_status;
}

bool Process::read_more() {
    pollfd readable{m_socket, POLLIN, 0};
    // The limit starts anew with each read, so it bounds a silence and not the whole run.
    if (::poll(&readable, 1, std::chrono::milliseconds(patience).count()) <= 0) return false;
    std::array<char, 16384> buffer;
    const auto count = ::read(m_socket, buffer.data(), buffer.size());
    if (count > 0) m_unread.append(buffer.data(), static_cast<std::size_t>(count));
    return count > 0;
}

Run_Result run(std::vector<std::string> command, std::string_view input) {
    Process process(std::move(command));
    // If one thread wrote everything first, a child that answers as it reads could fill both
    // directions and block for good. Declared after the process, the thread is joined before the
    // socket closes.
    const std::jthread feeder([&] {
        process.write(input);
        process.close_input();
    });
    std::string output = process.read_all();
    return {process.wait(), std::move(output)};
}

} // namespace com::zentravox::test
