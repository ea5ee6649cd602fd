#include "common/properties/variables.hpp"

#include <algorithm>

#include "common/properties/conversion.hpp"
#include "log/log.hpp"

namespace com::zentravox {
namespace {

constexpr Log_Channel logger{"Variables"};

template <typename Type>
Type read_as(const VariableItem& item, Error* error, const char* type_name = "") {
    auto value = conversion::read<Type>(item.value);
    if (error) *error = value ? Error::ok : Error::convert_error;
    if (!value && !error)
        logger.warning("Could not convert string to ", type_name, ": \"", std::get<std::string>(item.value), '"');
    return std::move(value).value_or(Type{});
}

} // namespace

Variables::Variables(const VariablesPrototype& prototype) : m_Prototype(&prototype), m_items(prototype.defaults()) {}

Variables& Variables::operator=(const Variables& original) {
    ZVX_ASSERT(original.m_Prototype == m_Prototype, logger.name);
    m_items = original.m_items;
    return *this;
}

Variables& Variables::operator=(Variables&& other) {
    ZVX_ASSERT(other.m_Prototype == m_Prototype, logger.name);
    m_items.swap(other.m_items);
    return *this;
}

int Variables::getVariableAsInt(std::size_t index, Error* error) const {
    return read_as<std::int32_t>(item(index, __func__), error, "int");
}

unsigned Variables::getVariableAsUInt(std::size_t index, Error* error) const {
    return read_as<std::uint32_t>(item(index, __func__), error, "unsigned int");
}

std::uint64_t Variables::getVariableAsUInt64(std::size_t index, Error* error) const {
    return read_as<std::uint64_t>(item(index, __func__), error, "uint64");
}

bool Variables::getVariableAsBool(std::size_t index, Error* error) const {
    return read_as<bool>(item(index, __func__), error);
}

double Variables::getVariableAsDouble(std::size_t index, Error* error) const {
    return read_as<double>(item(index, __func__), error, "double");
}

std::string Variables::getVariableAsString(std::size_t index, Error* error) const {
    return read_as<std::string>(item(index, __func__), error);
}

std::string_view Variables::getVariableAsStringRef(std::size_t index, std::string& buffer, Error* error) const {
    const auto& value = item(index, __func__).value;
    if (error) *error = Error::ok;
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* flag = std::get_if<bool>(&value)) return *flag ? "1" : "0";
    return buffer = getVariableAsString(index);
}

void Variables::setVariableAsInt(std::size_t index, int value) {
    conversion::write(value_to_set(index, __func__), value);
}

void Variables::setVariableAsUInt(std::size_t index, unsigned value) {
    conversion::write(value_to_set(index, __func__), value);
}

void Variables::setVariableAsUInt64(std::size_t index, std::uint64_t value) {
    conversion::write(value_to_set(index, __func__), value);
}

void Variables::setVariableAsBool(std::size_t index, bool value) {
    conversion::write(value_to_set(index, __func__), value);
}

void Variables::setVariableAsDouble(std::size_t index, double value) {
    conversion::write(value_to_set(index, __func__), value);
}

Error Variables::setVariableAsString(std::size_t index, std::string_view text) {
    return conversion::write_text(value_to_set(index, __func__), text) ? Error::ok : Error::convert_error;
}

void Variables::unsetVariable(std::size_t index) {
    checkItemIndexValid(index);
    m_items[index].isSet = false;
}

bool Variables::hasFlagSet(int mask) const {
    return std::ranges::any_of(m_items, [&](const VariableItem& entry) { return entry.isSet && entry.has_any(mask); });
}

void Variables::updateVariables(const Variables& update, int mask) {
    ZVX_ASSERT(m_Prototype == update.m_Prototype, logger.name);
    for (std::size_t index = 0; index < m_items.size(); ++index) {
        const auto& source = update.m_items[index];
        if (source.isSet && source.has_any(mask)) m_items[index] = source;
    }
}

void Variables::checkItemIndexValid(std::size_t index) const {
    if (index >= m_items.size()) logger.critical("checkItemIndexValid() on unregistered variable | Index:", index);
}

void Variables::checkIsValidItem(std::size_t index, const char* operation) const {
    checkItemIndexValid(index);
    if (m_items[index].type() == vt_none) logger.critical(operation, "() on uninitialized variable | Index:", index);
}

const VariableItem& Variables::item(std::size_t index, const char* operation) const {
    checkIsValidItem(index, operation);
    return m_items[index];
}

VariableItem::Value& Variables::value_to_set(std::size_t index, const char* operation) {
    checkIsValidItem(index, operation);
    m_items[index].isSet = true;
    return m_items[index].value;
}

} // namespace com::zentravox
