#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/errors/error.hpp"
#include "common/properties/variable_item.hpp"
#include "common/properties/variables_prototype.hpp"

namespace com::zentravox {

class ParameterParser;

/// A property record: one typed entry for each index of its table, at its default and not set until written.
///
/// Every entry can be read and written as every type. An index that the table does not register, and combining
/// records of two tables, are critical: check an index from outside with `VariablesPrototype::is_registered`.
/// A mask selects the entries that have *any* of its bits. The record's owner does the locking.
class Variables {
public:
    /// Gives the name and value to use instead, for a peer that expects other names or units.
    using Transform =
        std::function<std::pair<std::string, std::string>(std::string_view name, const std::string& value)>;

    static std::pair<std::string, std::string> identity_transform(std::string_view name, const std::string& value);

    /// The table must outlive the record.
    explicit Variables(const VariablesPrototype& prototype);
    Variables(const Variables&) = default;
    Variables(Variables&&) = default;
    Variables& operator=(const Variables& original);
    Variables& operator=(Variables&& other);
    virtual ~Variables() = default;

    /// @name Reading
    /// A text that is no number reads as 0, with "convert error" in `error` or, without that, in the log.
    /// Every text but "0" reads as true.
    /// @{
    int getVariableAsInt(std::size_t index, Error* error = nullptr) const;
    unsigned getVariableAsUInt(std::size_t index, Error* error = nullptr) const;
    std::uint64_t getVariableAsUInt64(std::size_t index, Error* error = nullptr) const;
    bool getVariableAsBool(std::size_t index, Error* error = nullptr) const;
    double getVariableAsDouble(std::size_t index, Error* error = nullptr) const;
    std::string getVariableAsString(std::size_t index, Error* error = nullptr) const;

    /// Views a stored text in place and formats anything else into `buffer`. Valid until either changes.
    std::string_view getVariableAsStringRef(std::size_t index, std::string& buffer, Error* error = nullptr) const;
    /// @}

    /// @name Writing
    /// Each converts to the entry's type and marks it set.
    /// @{
    void setVariableAsInt(std::size_t index, int value);
    void setVariableAsUInt(std::size_t index, unsigned value);
    void setVariableAsUInt64(std::size_t index, std::uint64_t value);
    void setVariableAsBool(std::size_t index, bool value);
    void setVariableAsDouble(std::size_t index, double value);

    /// A text that does not convert gives "convert error": a number then holds 0, a bool its old value.
    /// Writing to a text entry cannot fail.
    Error setVariableAsString(std::size_t index, std::string_view text);
    /// @}

    /// Clears the set mark and keeps the value.
    void unsetVariable(std::size_t index);

    bool isVariableSet(std::size_t index) const { return item(index).isSet; }
    int getVariableFlags(std::size_t index) const { return item(index).flags; }
    VariableType getVariableType(std::size_t index) const { return item(index).type(); }
    std::size_t getCount() const { return m_items.size(); }
    const VariablesPrototype& prototype() const { return *m_Prototype; }

    /// Whether any entry of the mask is set.
    bool hasFlagSet(int mask) const;

    /// Takes over the entries of the mask that are set in `update`.
    void updateVariables(const Variables& update, int mask);

    /// The entries of the mask as the parameters of a command, in index order.
    std::string buildString(int mask, bool only_set, const Transform& transform = identity_transform) const;

    /// Likewise the entries of the mask that are set in `updated` and differ from `original`.
    static std::string buildDiffString(const Variables& original, const Variables& updated, int mask,
                                       const Transform& transform = identity_transform);

    /// Writes the entries that a command names, skipping unknown names. Stops with "invalid parameter" at an entry
    /// outside the mask, and with "convert error" at a bad value unless the entry is `vf_connection_info`.
    /// What was written before a stop stays.
    Error parsString(const ParameterParser& parser, int mask, const Transform& transform = identity_transform);
    Error parsString(const std::string& text, int mask, const Transform& transform = identity_transform);

    /// Writes a `name=value` line, unescaped, for each `vf_stored` entry. False unless all of it was written.
    bool saveToFile(const std::string& path) const;

    /// Logs nothing: records hold passwords and keys.
    void logContent() const {}

private:
    void checkItemIndexValid(std::size_t index) const;
    void checkIsValidItem(std::size_t index, const char* operation) const;

    const VariableItem& item(std::size_t index, const char* operation = "checkIsValidItem") const;
    VariableItem::Value& value_to_set(std::size_t index, const char* operation);

    const VariablesPrototype* m_Prototype;
    std::vector<VariableItem> m_items;
};

} // namespace com::zentravox
