#pragma once

#include <functional>
#include <string>

#include <zentravox/client_callbacks.h>

namespace com::zentravox::test {

/// A host that sets every posted callback of a connection. Each call becomes one line: the callback's name without
/// "on" and "Event", and the arguments after the handler's ID, as in `ClientMove 7 0 1 0 ''`.
///
/// The lines of all such hosts go to the function that was given last.
ClientUIFunctions recording_host(std::function<void(std::string)> record);

} // namespace com::zentravox::test
