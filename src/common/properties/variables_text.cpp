// Records as text: the parameters of a command, and the lines of a file.

#include <fstream>

#include "common/commands/parameter_builder.hpp"
#include "common/commands/parameter_parser.hpp"
#include "common/properties/variables.hpp"
#include "log/log.hpp"

namespace com::zentravox {
namespace {

constexpr Log_Channel logger{"Variables"};

template <typename Predicate>
std::string render(const Variables& record, const Variables::Transform& transform, Predicate is_selected) {
    ParameterBuilder builder;
    for (std::size_t index = 0; index < record.getCount(); ++index) {
        if (!is_selected(index)) continue;
        const auto [name, value] =
            transform(record.prototype().getVariableName(index), record.getVariableAsString(index));
        builder.setIdent(name, value);
    }
    return builder.getResult();
}

} // namespace

std::pair<std::string, std::string> Variables::identity_transform(std::string_view name, const std::string& value) {
    return {std::string(name), value};
}

std::string Variables::buildString(int mask, bool only_set, const Transform& transform) const {
    return render(*this, transform, [&](std::size_t index) {
        return m_items[index].has_any(mask) && (m_items[index].isSet || !only_set);
    });
}

std::string Variables::buildDiffString(const Variables& original, const Variables& updated, int mask,
                                       const Transform& transform) {
    ZVX_ASSERT(original.m_Prototype == updated.m_Prototype, logger.name);
    return render(updated, transform, [&](std::size_t index) {
        const auto& entry = updated.item(index);
        return entry.isSet && entry.has_any(mask) && entry != original.m_items[index];
    });
}

Error Variables::parsString(const ParameterParser& parser, int mask, const Transform& transform) {
    for (std::size_t position = 0; position < parser.getParamCount(); ++position) {
        const auto [name, value] = transform(parser.getParamIdentRef(position), parser.getParamValue(position));
        const auto index = m_Prototype->getVariableIndex(name);
        if (index == VariablesPrototype::npos) continue;
        if (!item(index).has_any(mask)) return Error::invalid_parameter;

        const auto error = setVariableAsString(index, value);
        if (error && !item(index).has_any(vf_connection_info)) return error;
    }
    return Error::ok;
}

Error Variables::parsString(const std::string& text, int mask, const Transform& transform) {
    return parsString(ParameterParser(text), mask, transform);
}

bool Variables::saveToFile(const std::string& path) const {
    std::ofstream file(path, std::ios::binary);
    if (!file) {
        logger.error("saveToFile() unable to open file ", path);
        return false;
    }
    for (const auto index : m_Prototype->getFlagMatchIndexs(vf_stored)) {
        file << m_Prototype->getVariableName(index) << '=' << getVariableAsString(index) << '\n';
    }
    file.close();
    return !file.fail();
}

} // namespace com::zentravox
