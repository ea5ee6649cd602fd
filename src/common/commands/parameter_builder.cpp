#include "common/commands/parameter_builder.hpp"

#include "common/commands/parameter_strings.hpp"

namespace com::zentravox {

void ParameterBuilder::begin_item() {
    if (!m_text.empty() && m_text.back() != '|') m_text += ' ';
}

ParameterBuilder& ParameterBuilder::setIdent(StringRef ident, StringRef value, bool escape) {
    if (value.empty()) return insertPlainString(ident);
    begin_item();
    m_text += ident;
    m_text += '=';
    if (escape) {
        ParameterStrings::append_escaped(m_text, value);
    } else {
        m_text += value;
    }
    return *this;
}

ParameterBuilder& ParameterBuilder::insertPlainString(StringRef items) {
    if (items.empty()) return *this;
    begin_item();
    m_text += items;
    return *this;
}

ParameterBuilder& ParameterBuilder::nextParameterSet() {
    m_text += '|';
    return *this;
}

bool ParameterBuilder::isOnlyCommandTag() const {
    return m_text.find_first_of(" |") == std::string::npos;
}

std::string ParameterBuilder::getResult() const {
    return m_text.substr(0, m_text.find_last_not_of('|') + 1);
}

bool ParameterBuilder::isValidIdent(StringRef ident) {
    constexpr StringRef allowed = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-";
    return ident.find_first_not_of(allowed) == StringRef::npos;
}

} // namespace com::zentravox
