#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "strings/concat.hpp"
#include "support/process.hpp"

namespace com::zentravox::test {

/// Headless Chromium, showing page/index.html, with the class `Visitor` of visitor.js at hand.
class Browser {
public:
    Browser();
    ~Browser();

    /// The value of a JavaScript expression, which may use `await`. Throws if that throws, or takes too long.
    nlohmann::json evaluate(const auto&... pieces) { return evaluate_text(concat(pieces...)); }

private:
    nlohmann::json evaluate_text(const std::string& expression);

    Process m_driver;
};

} // namespace com::zentravox::test
