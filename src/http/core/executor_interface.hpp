#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace com::zentravox::http {

/// Where the completions of the client's users run. Always held by a shared pointer.
class ExecutorInterface : public std::enable_shared_from_this<ExecutorInterface> {
public:
    virtual ~ExecutorInterface() = default;

    /// A callback that any thread may call, and that has the given one run on the executor with copies of its
    /// arguments.
    template <class... Arguments>
    std::function<void(Arguments...)> transform_completion(std::function<void(Arguments...)> callback) const {
        return [executor = shared_from_this(), callback = std::move(callback)](Arguments... arguments) {
            executor->execute([callback, arguments...] { callback(arguments...); });
        };
    }

private:
    /// Runs the call later, never inside this one.
    virtual void execute(std::function<void()> call) const = 0;
};

} // namespace com::zentravox::http
