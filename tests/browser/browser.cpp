#include "browser/browser.hpp"

#include <stdexcept>

#include "support/paths.hpp"
#include "support/wait.hpp"

namespace com::zentravox::test {

Browser::Browser()
    : m_driver(
          {python(), "-B", source_folder() / "tests/browser/driver.py", build_folder() / "share/web_client.json"}) {
    evaluate("window.Visitor = (await import('/visitor.js')).Visitor, null");
}

Browser::~Browser() {
    m_driver.close_input();
    m_driver.read_all();
}

nlohmann::json Browser::evaluate_text(const std::string& expression) {
    // The page gives up before we do, so that the driver is free to tidy up.
    const auto limit = std::chrono::milliseconds(patience) * 3 / 4;
    m_driver.write(concat("Promise.race([(async () => (", expression, "))(), ",
                          "new Promise((_, fail) => setTimeout(fail, ", limit.count(),
                          ", new Error('timed out')))])\n"));
    const auto line = m_driver.read_line();
    if (!line) throw std::runtime_error("the browser has not answered to " + expression);
    const auto outcome = nlohmann::json::parse(*line);
    if (outcome.contains("error"))
        throw std::runtime_error(concat(expression, ": ", outcome["error"].get<std::string>()));
    return outcome["value"];
}

} // namespace com::zentravox::test
