/*
 * Pins the DER reader and writer to exact bytes: what is written, which looser forms are still
 * read, and which message each bad input raises. Single elements are tested as the only member of
 * a SEQUENCE; the helpers add and strip that outer header, so the cases spell out just the element
 * in hex. Faults of the sequence itself use a helper that takes the outer bytes as they are given.
 */
#include <gtest/gtest.h>

#include "crypto_backend/der/der_reader.hpp"
#include "crypto_backend/der/der_writer.hpp"
#include "support/hex.hpp"
#include "support/thrown.hpp"

namespace com::zentravox::test {
namespace {

using namespace zentravox3::voxnative_crypto;

/// Reads one element as the only member of a SEQUENCE.
template <typename Value>
Value read(std::string_view element) {
    Bytes der;
    der_write_element(der, Der_Tag::sequence, from_hex(element));
    Value value{};
    // The call returns what follows the sequence, so an empty result shows that the whole input
    // was consumed.
    EXPECT_TRUE(der_read_sequence(der, value).empty());
    return value;
}

// Checks both directions: the value must give exactly these bytes, and the bytes must give back an
// equal value.
template <typename Value>
void expect_encoding(const Value& value, std::string_view element) {
    Bytes der;
    der_write_sequence(der, value);
    EXPECT_EQ(to_hex(der_read_header(der).content), element);
    EXPECT_EQ(read<Value>(element), value);
}

template <typename Value>
void expect_refused(std::string_view element, const std::string& detail) {
    EXPECT_THROW_TEXT(read<Value>(element), std::runtime_error, "invalid formated DER: " + detail) << element;
}

std::uint32_t read_sequence_of_one(std::string_view hex) {
    const Bytes der = from_hex(hex);
    std::uint32_t value = 0;
    EXPECT_TRUE(der_read_sequence(der, value).empty());
    return value;
}

TEST(Der, WritesTheShortestFormAndReadsItBack) {
    expect_encoding(0U, "020100");
    expect_encoding(127U, "02017f");
    // A leading byte with its top bit set would mean a negative number, so 128 is written as 00 80
    // in two bytes, while 127 fits in one.
    expect_encoding(128U, "02020080");
    expect_encoding(0xFFFFFFFFU, "020500ffffffff");
    expect_encoding(Der_Integer<32>{}, "020100");
    // The array holds the most significant byte first. Here 0x80 leads, so a zero byte is added
    // and 32 bytes become 33 (hex 21); in the next case the leading zero is dropped and 48 bytes
    // become 47 (hex 2f).
    expect_encoding(Der_Integer<32>{0x80}, "02210080" + std::string(62, '0'));
    expect_encoding(Der_Integer<48>{0, 0x7F}, "022f7f" + std::string(92, '0'));
    // A bool is a BIT STRING of one bit: 07 counts the unused bits, and the top bit of the next
    // byte is the value.
    expect_encoding(true, "03020780");
    expect_encoding(false, "03020700");
    expect_encoding(Bytes(200), "0481c8" + std::string(400, '0'));
    // The first two arcs share one number, 2 * 40 + 16 = 96 (hex 60). Later arcs are split into
    // groups of seven bits, so 840 = 6 * 128 + 72 becomes 86 48.
    expect_encoding(Object_Identifier{2, 16, 840, 1, 101, 3, 4, 2, 1}, "0609608648016503040201");
    expect_encoding(Object_Identifier{1, 2, 0, 128, 0xFFFFFFFF}, "06092a0081008fffffff7f");
}

TEST(Der, LengthsTakeAsFewBytesAsTheyCan) {
    // Up to 127 the length is the byte itself; from 128 on, the first byte is hex 80 plus the
    // number of length bytes that follow.
    const std::pair<std::int32_t, std::string_view> cases[]{
        {0, "00"}, {127, "7f"}, {128, "8180"}, {256, "820100"}, {65535, "82ffff"}, {INT32_MAX, "847fffffff"},
    };
    for (const auto& [length, field] : cases) {
        Bytes der;
        der_write_length(der, static_cast<std::size_t>(length));
        EXPECT_EQ(to_hex(der), field);
        EXPECT_EQ(der_read_length(der).length, length);
    }
}

TEST(Der, AcceptsAFewLooseForms) {
    // Taken in turn: an INTEGER without content is zero, surplus leading zeros are dropped,
    // lengths may use more bytes than needed, and a SEQUENCE may have the indefinite length 80 if
    // two zero bytes end it.
    EXPECT_EQ(read<std::uint32_t>("0200"), 0U);
    EXPECT_EQ(read<std::uint32_t>("020700000000000005"), 5U);
    EXPECT_EQ(read_sequence_of_one("3082000402810105"), 5U);
    EXPECT_EQ(read_sequence_of_one("30800201050000"), 5U);
}

TEST(Der, RefusesBadElements) {
    expect_refused<std::uint32_t>("02", "data is truncated");
    expect_refused<std::uint32_t>("020205", "data is truncated");
    // 82 announces two length bytes, but only one follows.
    expect_refused<std::uint32_t>("028200", "data is truncated");
    expect_refused<std::uint32_t>("02ff00", "invalid size of length field");
    expect_refused<std::uint32_t>("040105", "expected type 2 but got 4");
    expect_refused<std::uint32_t>("02800000", "indefinite form for type 2 is not supported");
    expect_refused<std::uint32_t>("020180", "signed numbers are not supported");
    // The content is 33 bytes with a leading 01, so unlike a padding zero the extra byte cannot be
    // dropped.
    expect_refused<Der_Integer<32>>("022101" + std::string(64, '0'),
                                    "number is to large to fit into a 256bit unsigned integer");
    expect_refused<bool>("0300", "BIT-STRING has length of 0");
    expect_refused<bool>("030100", "BIT STRING does not contain 1bits");
    // Zero unused bits would make this a string of eight bits, and a bool has to be exactly one.
    expect_refused<bool>("03020080", "BIT STRING does not contain 1bits");
    expect_refused<Bytes>("0400", "OCTET STRING has length of 0");
    expect_refused<Object_Identifier>("0600", "OBJECT IDENTIFIER has length of 0");
    // The last byte still has its continuation bit set, so the arc never ends.
    expect_refused<Object_Identifier>("06022a86", "data is truncated");
    // The groups 10 00 00 00 01 stand for 16 * 2^28 + 1, which is just past 32 bits.
    expect_refused<Object_Identifier>("06062a9080808001", "number is to large to fit into a 32bit unsigned integer");
}

TEST(Der, RefusesBadSequences) {
    // A sequence length of 2 cuts off the member's value and a length of 4 leaves a byte over;
    // both are refused. With the indefinite length, one zero byte is too short an end and 00 01 is
    // no end.
    const std::pair<std::string_view, std::string> cases[]{
        {"", "data is truncated"},
        {"3103020105", "expected type 48 but got 49"},
        {"3002020105", "invalid SEQUENCE length"},
        {"300402010500", "invalid SEQUENCE length"},
        {"308002010500", "data is truncated"},
        {"30800201050001", "End-Of-Content not found"},
    };
    for (const auto& test : cases) {
        EXPECT_THROW_TEXT(read_sequence_of_one(test.first), std::runtime_error, "invalid formated DER: " + test.second);
    }
    EXPECT_THROW_TEXT(read_sequence_of_one("3085"), std::logic_error, "5 bytes long length fields are not supported");
    // The length is 2^31, one more than INT32_MAX. Lengths that the reader does not support raise
    // logic_error, malformed data runtime_error.
    EXPECT_THROW_TEXT(read_sequence_of_one("308480000000"), std::logic_error, "length is too large");
}

TEST(Der, AnOptionalMemberIsNotTakenFromBeyondItsSequence) {
    // In the first two cases a complete INTEGER stands right behind an empty sequence. It has the
    // type of the optional member, so only the sequence's end keeps it from being taken.
    const std::pair<std::string_view, std::optional<std::uint32_t>> cases[]{
        {"3000020105", std::nullopt},
        {"30800000020105", std::nullopt},
        {"3003020105", 5},
        {"30800201050000", 5},
    };
    for (const auto& [der, expected] : cases) {
        std::optional<std::uint32_t> member;
        der_read_sequence(from_hex(der), member);
        EXPECT_EQ(member, expected) << der;
    }
}

} // namespace
} // namespace com::zentravox::test
