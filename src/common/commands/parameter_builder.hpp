#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "strings/number.hpp"
#include "strings/string_ref.hpp"

namespace com::zentravox {

/// Writes a command: a name and `ident=value` items with blanks between them, in sets divided by '|'.
///
///     ParameterBuilder("clientmove").add("cid", channel_id).add("cpw", password).getResult()
///
/// Identifiers are neither checked nor escaped: test one that comes from outside with `isValidIdent`.
class ParameterBuilder {
public:
    ParameterBuilder() = default;
    explicit ParameterBuilder(StringRef name) : m_text(name) {}

    /// Appends a text (escaped), bool, integer, enumerator or real number.
    template <class Value>
    ParameterBuilder& add(StringRef ident, const Value& value) {
        if constexpr (std::is_same_v<Value, bool>) {
            return setIdent(ident, value ? "1" : "0", false);
        } else if constexpr (std::is_enum_v<Value>) {
            return add(ident, static_cast<std::underlying_type_t<Value>>(value));
        } else if constexpr (std::is_arithmetic_v<Value>) {
            return setIdent(ident, strings::Number::toString(value), false);
        } else if constexpr (std::is_pointer_v<Value>) {
            return setIdent(ident, value ? StringRef(value) : StringRef());
        } else {
            return setIdent(ident, StringRef(value));
        }
    }

    /// An empty value leaves the bare identifier.
    ParameterBuilder& setIdent(StringRef ident, StringRef value, bool escape = true);
    ParameterBuilder& setIdent(StringRef ident, std::uint16_t value) { return add(ident, value); }
    ParameterBuilder& setIdentAsSize(StringRef ident, std::size_t value) { return add(ident, value); }
    ParameterBuilder& setIdentAsUInt64(StringRef ident, std::uint64_t value) { return add(ident, value); }
    ParameterBuilder& setIdentAsInt(StringRef ident, int value) { return add(ident, value); }
    ParameterBuilder& setIdentAsUInt(StringRef ident, unsigned value) { return add(ident, value); }
    ParameterBuilder& setIdentAsFloat(StringRef ident, float value) { return add(ident, value); }
    ParameterBuilder& setIdentAsDouble(StringRef ident, double value) { return add(ident, value); }
    ParameterBuilder& setIdentAsBool(StringRef ident, bool value) { return add(ident, value); }

    /// These append a flag, or ready-made items, as they stand.
    ParameterBuilder& insertPlainString(StringRef items);
    ParameterBuilder& setIdent(StringRef item) { return insertPlainString(item); }
    ParameterBuilder& append(const ParameterBuilder& other) { return insertPlainString(other.m_text); }

    ParameterBuilder& nextParameterSet();

    /// Starts over with a new command.
    void clear(StringRef name) { m_text = name; }
    void clearResult() { m_text.clear(); }

    /// Whether nothing but the command's name has been written.
    bool isOnlyCommandTag() const;

    /// The text, without bars at its end.
    std::string getResult() const;

    static bool isValidIdent(StringRef ident);

private:
    void begin_item();

    std::string m_text;
};

} // namespace com::zentravox
