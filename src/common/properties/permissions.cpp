#include "common/properties/permissions.hpp"

#include <array>
#include <map>

#include "common/properties/permission_catalogue.hpp"

namespace com::zentravox::CustomPermissions {
namespace {

bool is_twin(Permission id) {
    return (id & needed_modify_power_bit) != 0;
}

Permission base_of(Permission id) {
    return id & ~needed_modify_power_bit;
}

/// The row of a permission or of its twin; null for an unknown ID.
const Permission_Row* row_of(Permission id) {
    const Permission position = base_of(id) - 1;
    return position < permission_count ? &permission_catalogue[position] : nullptr;
}

/// What is derived from the catalogue, at first use.
struct Derived_Names {
    Derived_Names() {
        constexpr auto kind_prefix_length = std::string_view("b_").size();
        for (const auto& row : permission_catalogue) {
            const std::string_view name = row.name;
            if (name.empty()) continue;
            auto& twin = twins[row.id - 1].assign("i_needed_modify_power_").append(name.substr(kind_prefix_length));
            ids.emplace(name, row.id);
            ids.emplace(twin, row.id | needed_modify_power_bit);
        }
    }

    std::array<std::string, permission_count> twins;
    std::map<std::string_view, Permission> ids;
};

const Derived_Names& derived_names() {
    static const Derived_Names names;
    return names;
}

} // namespace

std::string getPermissionName(Permission id) {
    return getPermissionName_ref(id);
}

const char* getPermissionName_ref(Permission id) {
    const auto* row = row_of(id);
    if (!row) return "unknown error code";
    return is_twin(id) ? derived_names().twins[row->id - 1].c_str() : row->name;
}

std::string getPermissionDescription(Permission id) {
    return getPermissionDescription_ref(id);
}

const char* getPermissionDescription_ref(Permission id) {
    const auto* row = row_of(id);
    if (!row) return "unknown permissionID";
    return is_twin(id) ? "" : row->description;
}

bool isPermissionIDValid(Permission id) {
    return id != 0 && base_of(id) <= permission_count;
}

Permission getPermissionNext(Permission id) {
    if (base_of(id) < permission_count) return id + 1;
    return is_twin(id) ? unknown_permission : needed_modify_power_bit + 1;
}

Permission getPermissionID(std::string_view name) {
    const auto& ids = derived_names().ids;
    const auto entry = ids.find(name);
    return entry != ids.end() ? entry->second : unknown_permission;
}

} // namespace com::zentravox::CustomPermissions
