#include "common/properties/conversion.hpp"

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <variant>

#include "strings/number.hpp"
#include "strings/utils.hpp"

namespace com::zentravox::conversion {
namespace {

using strings::Number;

template <typename Type>
concept Arithmetic = std::is_arithmetic_v<Type>;

template <std::integral Integer>
Integer saturate(double number) {
    using Limits = std::numeric_limits<Integer>;
    if (std::isnan(number)) return 0;
    if (number <= static_cast<double>(Limits::min())) return Limits::min();
    if (number >= static_cast<double>(Limits::max())) return Limits::max();
    return static_cast<Integer>(number);
}

template <typename To, Arithmetic From>
To from_number(From number) {
    if constexpr (std::same_as<To, std::string>) {
        if constexpr (std::same_as<From, double>)
            return Number::toString(static_cast<float>(number));
        else
            return std::to_string(number);
    } else if constexpr (std::same_as<From, double> && std::integral<To> && !std::same_as<To, bool>) {
        return saturate<To>(number);
    } else {
        return static_cast<To>(number);
    }
}

/// Reading, by stored type.
template <typename To>
struct Reader {
    std::optional<To> operator()(std::monostate) const { return std::nullopt; }
    std::optional<To> operator()(std::integral auto number) const { return from_number<To>(number); }

    std::optional<To> operator()(double number) const {
        if constexpr (std::same_as<To, bool>)
            return saturate<std::uint64_t>(number) != 0;
        else
            return from_number<To>(number);
    }

    std::optional<To> operator()(const std::string& text) const {
        if constexpr (std::same_as<To, std::string>)
            return text;
        else if constexpr (std::same_as<To, bool>)
            return text != "0";
        else
            return Number::parse<To>(text);
    }
};

/// Writing a text, by stored type.
struct Text_Writer {
    std::string_view text;

    bool operator()(std::monostate) const { return false; }
    bool operator()(std::int32_t& target) const { return store_parsed(target, text); }
    bool operator()(double& target) const { return store_parsed(target, text); }

    bool operator()(std::string& target) const {
        target = text;
        return true;
    }

    bool operator()(bool& target) const {
        if (!text.empty() && text != "0" && text != "1") return false;
        target = text == "1";
        return true;
    }

    /// Peers write "no limit" as -1 whatever the type.
    template <std::unsigned_integral Unsigned>
    bool operator()(Unsigned& target) const {
        const auto trimmed = strings::Utils::trim_ref(text, strings::TrimOptions::both, " ");
        if (trimmed != "-1") return store_parsed(target, trimmed);
        target = std::numeric_limits<Unsigned>::max();
        return true;
    }

    template <Arithmetic To>
    static bool store_parsed(To& target, std::string_view digits) {
        const auto number = Number::parse<To>(digits);
        target = number.value_or(0);
        return number.has_value();
    }
};

} // namespace

template <typename Type>
std::optional<Type> read(const VariableItem::Value& value) {
    return std::visit(Reader<Type>{}, value);
}

template std::optional<std::int32_t> read(const VariableItem::Value&);
template std::optional<std::uint32_t> read(const VariableItem::Value&);
template std::optional<std::uint64_t> read(const VariableItem::Value&);
template std::optional<std::string> read(const VariableItem::Value&);
template std::optional<bool> read(const VariableItem::Value&);
template std::optional<double> read(const VariableItem::Value&);

bool write(VariableItem::Value& target, const VariableItem::Value& source) {
    if (const auto* text = std::get_if<std::string>(&source)) return write_text(target, *text);
    std::visit(
        []<typename To, typename From>(To& to, const From& from) {
            if constexpr (Arithmetic<From> && !std::same_as<To, std::monostate>) to = from_number<To>(from);
        },
        target, source);
    return true;
}

bool write_text(VariableItem::Value& target, std::string_view text) {
    return std::visit(Text_Writer{text}, target);
}

} // namespace com::zentravox::conversion
