/*
 * Checks the text helpers on their own, without a stage or device: descriptions of results,
 * conversions between UTF-16 and UTF-8, and names of error codes.
 */
#include "soundbackends/directsound/text.hpp"

#include <gtest/gtest.h>

#include "soundbackends/directsound/errors.hpp"

namespace com::zentravox::soundbackend::directsound {
namespace {

TEST(Text, DescribesResults) {
    // For 0x8004F205 the number shown is the low word less 0x200: 61957 - 512 = 61445. The number
    // in brackets is the whole result as a signed integer.
    const std::pair<DWORD, const char*> cases[]{
        {0x88780078, "No sound driver is available for use"},
        {0x887800BE, "Attempted to use DirectSound 8+ functionality on an older DirectSound object"},
        {0x88890001, "AUDCLNT_E_NOT_INITIALIZED"},
        {0x88890017, "AUDCLNT_E_CPUUSAGE_EXCEEDED"},
        {0x8004F205, "IDispatch error #61445 (-2147159547)"},
        {0x8ABCDEF0, "Unknown error 0x8ABCDEF0 (-1967333648)"},
    };
    for (const auto& [result, text] : cases) EXPECT_EQ(hresultText(result), text);
    EXPECT_EQ(hresultText(ERROR_ACCESS_DENIED), "Access denied. (5)");
    // Set directly before the call, since other system calls may overwrite the thread's last
    // error.
    SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_EQ(lastErrorText(), "error 5: Access denied.");
}

TEST(Text, ConvertsOrSaysWhyNot) {
    char narrow[8];
    wchar_t wide[4];
    // Two bytes, three bytes and the terminator, which a length of -1 includes. The way back
    // passes 5 bytes without it and gets 2 units.
    EXPECT_EQ(utf16ToUtf8(L"\u00E4\u20AC", -1, narrow, 8), 6);
    EXPECT_EQ(utf8ToUtf16(narrow, 5, wide, 4), 2);
    EXPECT_EQ(std::wstring(wide, 2), L"\u00E4\u20AC");
    // Failures come back negative: -6 for a buffer that is too small, -1 for missing text.
    EXPECT_EQ(utf16ToUtf8(L"too long for it", -1, narrow, 8), -6);
    EXPECT_EQ(utf8ToUtf16("too long", -1, wide, 4), -6);
    EXPECT_EQ(utf8ToUtf16(nullptr, -1, wide, 4), -1);
    EXPECT_EQ(guidToString({0xAB}), "{000000AB-0000-0000-0000-000000000000}");
}

TEST(Text, NamesErrors) {
    const std::pair<int, const char*> cases[]{
        {-228, "DIRECTSOUNDCREATE8"}, {-200, "SOUNDBACKEND"}, {-144, "INVALID_CONTEXT_ID"},
        {-132, "NOT_STARTED"},        {-6, "INIT_IMPL"},      {-8, "unknown error"},
        {-16, "unknown error"}};
    for (const auto& [code, name] : cases) EXPECT_STREQ(zvxsoundbackend_getErrorString(code, nullptr), name);
}

} // namespace
} // namespace com::zentravox::soundbackend::directsound
