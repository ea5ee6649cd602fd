#include "http/native/http_client.hpp"

#include <algorithm>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>
#include <utility>

namespace com::zentravox::native_http {
namespace {

enum class Method { get, post, put };

struct Request {
    Method method;
    http::URL url;
    Headers headers;
    std::string body;
    std::string content_type;
    Http_Client::Callback callback;
    Transaction transaction{};
};

Request make_request(Method method, const std::string& url, const Header_Pairs& headers, std::string body,
                     std::string content_type, Http_Client::Callback callback) {
    return {method,          http::URL::parse_from_string(url), Headers(headers.begin(), headers.end()),
            std::move(body), std::move(content_type),           std::move(callback)};
}

Options common_options(const Proxy& proxy, std::uint32_t time_limit, std::uint64_t max_reply_size) {
    constexpr std::uint32_t longest_time_limit = std::numeric_limits<std::uint16_t>::max();
    const auto& [host, port] = proxy;
    return {.keep_alive = true,
            .proxy = host.empty() || port == 0 ? std::nullopt : std::optional(proxy),
            .max_request_time = static_cast<std::uint16_t>(std::min(time_limit, longest_time_limit)),
            .max_reply_size = max_reply_size};
}

} // namespace

class Http_Client::Impl : public std::enable_shared_from_this<Impl> {
public:
    Impl(const Globals& globals, boost::asio::io_context& io, Options options)
        : m_options(std::move(options)), m_client(globals, io) {}

    bool create_request(Request request) {
        if (!request.url.valid || !request.callback) return false;
        const std::lock_guard lock(m_mutex);
        if (m_finalized) return false;
        m_queue.push_back(std::move(request));
        handle_next_request();
        return true;
    }

    void clear_data(bool finalize) {
        std::deque<Request> dropped_after_the_lock;
        const std::lock_guard lock(m_mutex);
        m_finalized = m_finalized || finalize;
        dropped_after_the_lock.swap(m_queue);
        if (m_current) m_current->transaction.cancel();
    }

private:
    void handle_next_request() {
        if (m_current || m_queue.empty()) return;
        Request request = std::move(m_queue.front());
        m_queue.pop_front();
        request.transaction = do_request(request);
        m_current = std::move(request);
    }

    Transaction do_request(const Request& request) {
        Options options = m_options;
        options.headers = request.headers;
        Completion completion = [weak = weak_from_this()](Error error, Response* response) {
            if (const auto self = weak.lock()) self->http_completion(std::move(error), response);
        };
        if (request.method == Method::get) return m_client.get(request.url, options, std::move(completion));
        const auto send = request.method == Method::post ? &Client::post : &Client::put;
        return (m_client.*send)(request.url, options, request.content_type, request.body, std::move(completion));
    }

    void http_completion(Error error, Response* response) {
        std::unique_lock lock(m_mutex);
        const std::optional<Request> finished = std::exchange(m_current, std::nullopt);
        const bool wanted = !m_finalized;
        handle_next_request();
        lock.unlock();
        if (wanted) finished->callback(Http_Reply(std::move(error), response ? std::move(*response) : Response{}));
    }

    const Options m_options;

    std::mutex m_mutex;
    Client m_client;
    std::deque<Request> m_queue;
    std::optional<Request> m_current;
    bool m_finalized = false;
};

Http_Client::Http_Client(const Globals& globals, boost::asio::io_context& io, const Proxy& proxy,
                         std::uint32_t time_limit, std::uint64_t max_reply_size)
    : m_impl(std::make_shared<Impl>(globals, io, common_options(proxy, time_limit, max_reply_size))) {}

Http_Client::Http_Client(const Globals& globals, boost::asio::io_context& io, std::uint32_t time_limit)
    : Http_Client(globals, io, Proxy(), time_limit) {}

Http_Client::Http_Client(boost::asio::io_context& io, const Proxy& proxy, std::uint32_t time_limit)
    : Http_Client(Globals(), io, proxy, time_limit) {}

Http_Client::Http_Client(boost::asio::io_context& io, std::uint32_t time_limit)
    : Http_Client(Globals(), io, Proxy(), time_limit) {}

bool Http_Client::get(const std::string& url, const Header_Pairs& headers, Callback callback) {
    return m_impl->create_request(make_request(Method::get, url, headers, {}, {}, std::move(callback)));
}

bool Http_Client::post(const std::string& url, const Header_Pairs& headers, std::string body, std::string content_type,
                       Callback callback) {
    return m_impl->create_request(
        make_request(Method::post, url, headers, std::move(body), std::move(content_type), std::move(callback)));
}

bool Http_Client::put(const std::string& url, const Header_Pairs& headers, std::string body, std::string content_type,
                      Callback callback) {
    return m_impl->create_request(
        make_request(Method::put, url, headers, std::move(body), std::move(content_type), std::move(callback)));
}

void Http_Client::cancel_all_requests() {
    m_impl->clear_data(/*finalize=*/false);
}

void Http_Client::finalize() {
    m_impl->clear_data(/*finalize=*/true);
}

} // namespace com::zentravox::native_http
