#pragma once

#include <cstdio>
#include <string>

#include "soundbackends/directsound/windows.hpp"

namespace com::zentravox::soundbackend::directsound {

/// For what cannot go to the host's log.
void write_line(std::FILE* stream, const std::string& line);

/// These two return the units written. A source length of -1 converts up to and including the terminator. A failure
/// goes to standard error, and is ERR_INIT_IMPL for a destination that is too small and otherwise ERR_OS_ERROR.
int utf8ToUtf16(const char* source, int source_length, wchar_t* destination, int capacity);
int utf16ToUtf8(const wchar_t* source, int source_length, char* destination, int capacity);

/// The registry form, with braces and upper-case digits; empty on failure.
std::string guidToString(const GUID& guid);

std::string lastErrorText();
std::string hresultText(HRESULT result);

} // namespace com::zentravox::soundbackend::directsound
