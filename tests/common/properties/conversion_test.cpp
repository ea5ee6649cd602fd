/*
 * Pins down how a variable converts between the type it is stored as and the type it is read or
 * written as. One table reads each stored value through every getter, by way of read; the other
 * writes values over each stored type, by way of after_writing. The tests after them cover NaN,
 * huge doubles and the logging of failed reads.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "common/properties/variables.hpp"
#include "support/log_capture.hpp"

namespace com::zentravox {
namespace {

using Value = VariableItem::Value;

/// A record of one entry, which has the type and default of `value`.
class One_Entry {
public:
    explicit One_Entry(const Value& value)
        : record(m_table.setSize(1).registerVariable("entry", 0, vf_public, value)) {}

private:
    // Declared before the record, which is built from it, and destroyed after it.
    VariablesPrototype m_table;

public:
    Variables record;
};

/// Nothing where the read fails, which must then give 0.
template <typename Number>
std::optional<Number> read(const Variables& record, Number (Variables::*getter)(std::size_t, Error*) const) {
    // Starts as an error that no getter is expected to give, so a getter that fails to write the
    // slot is caught by the check below.
    Error error = Error::invalid_parameter;
    const Number number = (record.*getter)(0, &error);
    if (!error) return number;
    EXPECT_EQ(error, Error::convert_error);
    EXPECT_EQ(number, Number{});
    return std::nullopt;
}

TEST(Conversion, EveryStoredTypeReadsAsEveryType) {
    constexpr auto fails = std::nullopt;
    const struct {
        Value stored;
        // Whole numbers keep their low 32 bits, so 1 << 32 reads as 0. A double is cut toward zero
        // and held within the range, so 0x1p64 reads as INT_MAX. A text must be a whole number
        // that fits, which "1.5" and "4294967296" are not.
        std::optional<int> as_int;
        // The integer -1 wraps to UINT_MAX, but a negative double gives 0 and the text "-2" fails.
        std::optional<unsigned> as_uint;
        std::optional<std::uint64_t> as_uint64;
        // UINT64_MAX has no exact double and rounds up to 0x1p64.
        std::optional<double> as_double;
        // Not optional, as this read succeeds in every row. A double counts as true only if its
        // unsigned reading is not 0, which makes 0.5 and -18.75 false. Of the texts only "0" is
        // false; "00" is true.
        bool as_bool;
        // A double is printed with the precision of a float, so 16777217 comes out as
        // 16777216.0000.
        const char* as_text;
    } cases[] = {
        {0, 0, 0, 0, 0.0, false, "0"},
        {-1, -1, UINT_MAX, UINT64_MAX, -1.0, true, "-1"},
        {UINT_MAX, -1, UINT_MAX, UINT_MAX, 4294967295.0, true, "4294967295"},
        {std::uint64_t{1} << 32, 0, 0, 0x100000000, 4294967296.0, true, "4294967296"},
        {UINT64_MAX, -1, UINT_MAX, UINT64_MAX, 0x1p64, true, "18446744073709551615"},
        {true, 1, 1, 1, 1.0, true, "1"},
        {false, 0, 0, 0, 0.0, false, "0"},
        {0.5, 0, 0, 0, 0.5, false, "0.5000"},
        {-18.75, -18, 0, 0, -18.75, false, "-18.7500"},
        {16777217.0, 16777217, 16777217, 16777217, 16777217.0, true, "16777216.0000"},
        {0x1p64, INT_MAX, UINT_MAX, UINT64_MAX, 0x1p64, true, "18446744073709551616.0000"},
        {-0x1p40, INT_MIN, 0, 0, -0x1p40, false, "-1099511627776.0000"},
        {"12", 12, 12, 12, 12.0, true, "12"},
        {"-2", -2, fails, fails, -2.0, true, "-2"},
        {"4294967296", fails, fails, 0x100000000, 4294967296.0, true, "4294967296"},
        {"1.5", fails, fails, fails, 1.5, true, "1.5"},
        {"0", 0, 0, 0, 0.0, false, "0"},
        {"00", 0, 0, 0, 0.0, true, "00"},
        {"abc", fails, fails, fails, fails, true, "abc"},
        {"", fails, fails, fails, fails, true, ""},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(testing::PrintToString(expected.stored));
        const One_Entry entry(expected.stored);
        EXPECT_EQ(read(entry.record, &Variables::getVariableAsInt), expected.as_int);
        EXPECT_EQ(read(entry.record, &Variables::getVariableAsUInt), expected.as_uint);
        EXPECT_EQ(read(entry.record, &Variables::getVariableAsUInt64), expected.as_uint64);
        EXPECT_EQ(read(entry.record, &Variables::getVariableAsDouble), expected.as_double);
        EXPECT_EQ(read(entry.record, &Variables::getVariableAsBool), expected.as_bool);
        EXPECT_EQ(read(entry.record, &Variables::getVariableAsString), expected.as_text);
        std::string buffer;
        EXPECT_EQ(entry.record.getVariableAsStringRef(0, buffer), expected.as_text);
    }
}

struct Setter {
    Variables& record;

    // std::visit needs an overload for every alternative of the variant, even for one that writes
    // nothing.
    void operator()(std::monostate) const {}
    void operator()(int value) const { record.setVariableAsInt(0, value); }
    void operator()(unsigned value) const { record.setVariableAsUInt(0, value); }
    void operator()(std::uint64_t value) const { record.setVariableAsUInt64(0, value); }
    void operator()(bool value) const { record.setVariableAsBool(0, value); }
    void operator()(double value) const { record.setVariableAsDouble(0, value); }
    // Only a text can fail to convert, so this is the only overload that stores a result.
    void operator()(const std::string& value) const { result = record.setVariableAsString(0, value); }

    Error& result;
};

/// What an entry holds after a write, with an exclamation mark in front if the write failed.
std::string after_writing(const Value& initial, const Value& written) {
    One_Entry entry(initial);
    Error result;
    std::visit(Setter{entry.record, result}, written);
    // The entry counts as set even if the write failed, and it keeps its type whatever was
    // written.
    EXPECT_TRUE(entry.record.isVariableSet(0));
    EXPECT_EQ(entry.record.getVariableType(0), initial.index());
    return std::string(result == Error::convert_error ? "!" : "") + entry.record.getVariableAsString(0);
}

TEST(Conversion, EveryTypeIsWrittenToEveryStoredType) {
    const Value initial[] = {7, 7U, std::uint64_t{7}, "old", true, 7.0};
    const struct {
        Value written;
        // One text for each entry of initial, in the same order. After a failed write a number
        // holds 0 and not its old 7. Writing is not the mirror of reading: 0.5 written over a bool
        // gives 1, though a stored 0.5 reads as false, and the text "-1" wraps in an unsigned
        // entry while "-2" is refused.
        const char* held[std::size(initial)];
    } cases[] = {
        {0, {"0", "0", "0", "0", "0", "0.0000"}},
        {-1, {"-1", "4294967295", "18446744073709551615", "-1", "1", "-1.0000"}},
        {0x80000000U, {"-2147483648", "2147483648", "2147483648", "2147483648", "1", "2147483648.0000"}},
        {std::uint64_t{1} << 32, {"0", "0", "4294967296", "4294967296", "1", "4294967296.0000"}},
        {true, {"1", "1", "1", "1", "1", "1.0000"}},
        {0.5, {"0", "0", "0", "0.5000", "1", "0.5000"}},
        {-0x1p40, {"-2147483648", "0", "0", "-1099511627776.0000", "1", "-1099511627776.0000"}},
        {"0", {"0", "0", "0", "0", "0", "0.0000"}},
        {"-1", {"-1", "4294967295", "18446744073709551615", "-1", "!1", "-1.0000"}},
        {"-2", {"-2", "!0", "!0", "-2", "!1", "-2.0000"}},
        {" 42 ", {"!0", "42", "42", " 42 ", "!1", "!0.0000"}},
        {"4294967296", {"!0", "!0", "4294967296", "4294967296", "!1", "4294967296.0000"}},
        {"true", {"!0", "!0", "!0", "true", "!1", "!0.0000"}},
        {"", {"!0", "!0", "!0", "", "0", "!0.0000"}},
    };
    for (const auto& [written, held] : cases) {
        for (std::size_t type = 0; type < std::size(initial); ++type) {
            EXPECT_EQ(after_writing(initial[type], written), held[type])
                << testing::PrintToString(written) << " over " << testing::PrintToString(initial[type]);
        }
    }
}

TEST(Conversion, NotANumberIsZeroAsAnInteger) {
    // C++ leaves the conversion of NaN to an integer undefined, so both the read and the write
    // need a case of their own for it.
    EXPECT_EQ(One_Entry(std::nan("")).record.getVariableAsInt(0), 0);
    EXPECT_EQ(after_writing(std::uint64_t{7}, std::nan("")), "0");
}

TEST(Conversion, AHugeNumberFromOnePeerCanBeReadByTheNext) {
    for (const char* text : {"1e300", "-1e300"}) {
        One_Entry entry(0.0);
        entry.record.setVariableAsString(0, text);
        // The number lies far beyond the range of a float, whose precision the text has. Whatever
        // text the entry gives for it must still be accepted by a write.
        EXPECT_EQ(entry.record.setVariableAsString(0, entry.record.getVariableAsString(0)), Error::ok) << text;
    }
}

TEST(Conversion, AFailedReadIsLoggedOnlyWithoutAnErrorSlot) {
    const test::Log_Capture log;
    const One_Entry entry("abc");
    Error error;
    // With an error slot the caller learns of the failure and the log stays empty; without one the
    // caller sees just a 0, so the log has to tell.
    entry.record.getVariableAsUInt(0, &error);
    EXPECT_TRUE(log.records().empty());
    EXPECT_EQ(entry.record.getVariableAsUInt(0), 0U);
    EXPECT_TRUE(log.contains("Could not convert string to unsigned int: \"abc\""));
}

} // namespace
} // namespace com::zentravox
