#pragma once

#include <cstdio>

#include "soundbackends/directsound/text.hpp"

namespace com::zentravox::soundbackend::directsound {

/// Keeps a thread in the multithreaded COM apartment. A failure to join goes to standard error.
class Com_Apartment {
public:
    Com_Apartment() {
        if (!joined()) write_line(stderr, hresultText(m_result));
    }
    Com_Apartment(const Com_Apartment&) = delete;
    Com_Apartment& operator=(const Com_Apartment&) = delete;

    ~Com_Apartment() {
        if (joined()) CoUninitialize();
    }

    bool joined() const { return SUCCEEDED(m_result); }

private:
    const HRESULT m_result = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
};

} // namespace com::zentravox::soundbackend::directsound
