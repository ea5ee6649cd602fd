#pragma once

#include <gmock/gmock.h>

#include <string>

/// Expects a statement to throw `Exception` with exactly this text.
#define EXPECT_THROW_TEXT(statement, Exception, text) \
    EXPECT_THAT([&] { statement; }, ::testing::ThrowsMessage<Exception>(::testing::StrEq(std::string(text))))
