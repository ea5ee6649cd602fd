#include "server/extras/net/http_post.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include <boost/asio.hpp>

#include "log/log.hpp"

namespace com::zentravox {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;

bool has_line_break(std::string_view text) {
    return text.find_first_of("\r\n") != text.npos;
}

std::string make_request(std::string_view host, std::string_view path, std::string body) {
    std::ranges::replace(body, ' ', '+');
    body += "\r\n";
    // clang-format off
    return concat("POST ", path, " HTTP/1.1\r\n"
                  "Accept: */*\r\n"
                  "User-Agent: Zentravox\r\n"
                  "Content-Length: ", body.size(), "\r\n"
                  "Accept-Language: de-de,de;q=0.8,en-us;q=0.5,en;q=0.3\r\n"
                  "Accept-Encoding: gzip, deflate\r\n"
                  "Accept-Charset: ISO-8859-1,utf-8;q=0.7,*;q=0.7\r\n"
                  "Host: ", host, "\r\n"
                  "Content-Type: application/x-www-form-urlencoded\r\n"
                  "\r\n", body);
    // clang-format on
}

} // namespace

HTTPPost::HTTPPost(std::uint16_t port, std::chrono::milliseconds patience)
    : m_port(port), m_patience(patience), m_worker(ThreadSpawn(this, &HTTPPost::run)) {}

HTTPPost::~HTTPPost() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_worker.join();
    ZVX_ASSERT(m_ItemList.empty(), "HTTPPost");
}

void HTTPPost::post(std::string host, std::string path, std::string form) {
    const std::lock_guard lock(m_mutex);
    if (m_stopping) return;
    m_ItemList.push_back({std::move(host), std::move(path), std::move(form)});
    m_changed.notify_all();
}

void HTTPPost::waitUntilEmpty() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_ItemList.empty(); });
}

void HTTPPost::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || !m_ItemList.empty(); });
        if (m_ItemList.empty()) return;

        const Item& item = m_ItemList.front();
        lock.unlock();
        sendPost(item.host, item.path, item.form);
        lock.lock();
        m_ItemList.pop_front();
        m_changed.notify_all();
    }
}

bool HTTPPost::sendPost(const std::string& host, const std::string& path, const std::string& form) const try {
    if (host.empty() || has_line_break(host) || has_line_break(path)) return false;
    const std::string request = make_request(host, path, form);
    std::array<char, 10> reply{};
    bool connected = false;

    asio::io_context context;
    const tcp::endpoint server = *tcp::resolver(context).resolve(tcp::v4(), host, std::to_string(m_port)).begin();
    tcp::socket socket(context);
    socket.async_connect(server, [&](error_code error) {
        if (error) return;
        connected = true;
        asio::async_write(socket, asio::buffer(request), [&](error_code, std::size_t) {
            socket.async_read_some(asio::buffer(reply), [](error_code, std::size_t) {});
        });
    });
    context.run_for(m_patience);
    return connected;
} catch (const std::exception&) {
    // This runs on the worker, where an exception would end the host's process.
    return false;
}

} // namespace com::zentravox
