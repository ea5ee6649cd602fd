#include "common/packet/quicklz.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

// A compressed body is a row of groups: a control word, then up to 31 items, one for each of its bits from the lowest.
// An item is a literal byte (0) or a match (1). A match names no distance, but a slot of a hash table of earlier
// positions, which the decoder builds exactly as the encoder did.

namespace com::zentravox {

namespace {

constexpr std::uint8_t level_1_marker = 0x44;
constexpr std::uint8_t compressed_bit = 0x01;
constexpr std::uint8_t long_header_bit = 0x02;
constexpr std::size_t short_header_size = 3;
constexpr std::size_t long_header_from = 216;

constexpr unsigned items_per_group = 31;
constexpr std::uint32_t control_sentinel = 1U << items_per_group;

constexpr std::size_t shortest_match = 3;
constexpr std::size_t shortest_long_match = 18; ///< From here on the length has a byte of its own.
constexpr std::size_t longest_match = 255;
constexpr std::size_t length_bias = 2;
constexpr unsigned length_bits = 4;
constexpr std::uint16_t length_mask = (1U << length_bits) - 1;

/// Other decoders copy in words near the end, and rely on these margins.
constexpr std::size_t tail_without_match_start = 10;
constexpr std::size_t tail_without_match = 4;

/// The latest position in the text for each hash of three bytes.
class Position_Table {
public:
    explicit Position_Table(Byte_View text) : m_text(text) { m_slots.fill(unset); }

    std::size_t slot_of(std::size_t position) const {
        const std::uint32_t bytes = m_text[position] | m_text[position + 1] << 8 | m_text[position + 2] << 16;
        return (bytes ^ bytes >> 12) % slot_count;
    }

    std::optional<std::size_t> find(std::size_t slot) const {
        if (m_slots[slot] == unset) return std::nullopt;
        return m_slots[slot];
    }

    void after_literal(std::size_t position) {
        while (m_pending + shortest_match <= position + 1) enter_pending();
    }

    void after_match(std::size_t start, std::size_t length) {
        while (m_pending <= start) enter_pending();
        m_pending = start + length;
    }

private:
    static constexpr std::size_t slot_count = 4096;
    static constexpr std::uint32_t unset = std::numeric_limits<std::uint32_t>::max();

    void enter_pending() {
        m_slots[slot_of(m_pending)] = static_cast<std::uint32_t>(m_pending);
        ++m_pending;
    }

    Byte_View m_text;
    std::array<std::uint32_t, slot_count> m_slots;
    std::size_t m_pending = 0;
};

struct Match {
    std::size_t slot;
    std::size_t length;
};

/// Writes items, and opens a group whenever one is full.
class Item_Writer {
public:
    explicit Item_Writer(Bytes& body) : m_body(body) {}

    void literal(std::uint8_t byte) { begin_item(false).byte(byte); }

    void match(Match match) {
        const bool is_long = match.length >= shortest_long_match;
        const auto token = match.slot << length_bits | (is_long ? 0 : match.length - length_bias);
        Byte_Writer writer = begin_item(true);
        writer.little_endian(static_cast<std::uint16_t>(token));
        if (is_long) writer.byte(static_cast<std::uint8_t>(match.length));
    }

private:
    Byte_Writer begin_item(bool is_match) {
        Byte_Writer writer(m_body);
        if (m_items == items_per_group) {
            m_control_offset = m_body.size();
            m_items = 0;
            writer.little_endian(control_sentinel);
        }
        if (is_match) m_body[m_control_offset + m_items / 8] |= static_cast<std::uint8_t>(1U << m_items % 8);
        ++m_items;
        return writer;
    }

    Bytes& m_body;
    std::size_t m_control_offset = 0;
    unsigned m_items = items_per_group;
};

std::optional<Match> find_match(Byte_View source, std::size_t position, const Position_Table& table) {
    if (position + tail_without_match_start >= source.size()) return std::nullopt;
    const std::size_t slot = table.slot_of(position);
    const auto earlier = table.find(slot);
    if (!earlier) return std::nullopt;

    const std::size_t limit = std::min(longest_match, source.size() - tail_without_match - position);
    std::size_t length = 0;
    while (length < limit && source[*earlier + length] == source[position + length]) ++length;
    if (length < shortest_match) return std::nullopt;
    return Match{slot, length};
}

Bytes compress_body(Byte_View source) {
    Bytes body;
    body.reserve(source.size());
    Item_Writer writer(body);
    Position_Table table(source);
    for (std::size_t position = 0; position < source.size();) {
        if (const auto match = find_match(source, position, table)) {
            writer.match(*match);
            table.after_match(position, match->length);
            position += match->length;
        } else {
            writer.literal(source[position]);
            table.after_literal(position++);
        }
    }
    return body;
}

Match read_match(Byte_Reader& body) {
    const auto token = body.little_endian<std::uint16_t>();
    const std::size_t short_length = token & length_mask;
    return {std::size_t{token} >> length_bits, short_length != 0 ? short_length + length_bias : body.byte()};
}

bool decompress_body(Byte_Reader body, Byte_Span text) {
    Position_Table table(text);
    std::uint32_t control = 1; // Only the sentinel is left when a group is used up.
    for (std::size_t position = 0; position < text.size() && body.ok(); control >>= 1) {
        if (control == 1) {
            control = body.little_endian<std::uint32_t>();
            if ((control & control_sentinel) == 0) return false;
        }
        if ((control & 1) == 0) {
            text[position] = body.byte();
            table.after_literal(position++);
            continue;
        }
        const Match match = read_match(body);
        const auto earlier = table.find(match.slot);
        if (!earlier || match.length < shortest_match || match.length > text.size() - position) return false;
        // Bytewise, because a match may overlap what it writes.
        for (std::size_t i = 0; i < match.length; ++i) text[position + i] = text[*earlier + i];
        table.after_match(position, match.length);
        position += match.length;
    }
    return body.ok();
}

} // namespace

std::optional<Qlz_Header> qlz_read_header(Byte_View block) {
    Byte_Reader reader(block);
    const std::uint8_t flags = reader.byte();
    const bool is_long = (flags & long_header_bit) != 0;
    const auto read_size = [&]() -> std::size_t {
        return is_long ? reader.little_endian<std::uint32_t>() : reader.byte();
    };
    const Qlz_Header header{.is_compressed = (flags & compressed_bit) != 0,
                            .size_header = is_long ? qlz_long_header_size : short_header_size,
                            .size_compressed = read_size(),
                            .size_decompressed = read_size()};
    if (!reader.ok()) return std::nullopt;
    return header;
}

void qlz_compress(Byte_View source, Bytes& destination) {
    const Bytes compressed = compress_body(source);
    const bool shrinks = compressed.size() < source.size();
    const Byte_View body = shrinks ? Byte_View(compressed) : source;
    const std::uint8_t flags = level_1_marker | (shrinks ? compressed_bit : 0);

    Byte_Writer writer(destination);
    if (source.size() >= long_header_from) {
        writer.byte(flags | long_header_bit)
            .little_endian(static_cast<std::uint32_t>(qlz_long_header_size + body.size()))
            .little_endian(static_cast<std::uint32_t>(source.size()));
    } else {
        writer.byte(flags)
            .byte(static_cast<std::uint8_t>(short_header_size + body.size()))
            .byte(static_cast<std::uint8_t>(source.size()));
    }
    writer.bytes(body);
}

bool qlz_decompress(Byte_View block, Byte_Span destination) {
    const auto header = qlz_read_header(block);
    if (!header || header->size_compressed != block.size() || header->size_decompressed != destination.size()) {
        return false;
    }
    const Byte_View body = block.subspan(header->size_header);
    if (header->is_compressed) return decompress_body(Byte_Reader(body), destination);
    if (body.size() != destination.size()) return false;
    std::ranges::copy(body, destination.begin());
    return true;
}

} // namespace com::zentravox
