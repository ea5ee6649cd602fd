#pragma once

#include <utility>

namespace com::zentravox {

/// Runs a function when the scope ends, unless it has been released.
template <class Function>
class [[nodiscard]] Scope_Exit {
public:
    explicit Scope_Exit(Function function) : m_function(std::move(function)) {}
    Scope_Exit(const Scope_Exit&) = delete;
    Scope_Exit& operator=(const Scope_Exit&) = delete;

    ~Scope_Exit() {
        if (m_armed) m_function();
    }

    void release() { m_armed = false; }

private:
    Function m_function;
    bool m_armed = true;
};

} // namespace com::zentravox
