#pragma once

#include <string>
#include <utility>

#include "http/revocation/revocation_source.hpp"

namespace com::zentravox3::zv_common {

/// Feeds a Revoke_List from a text file with one Base64 public key a line. The file carries no signature.
///
/// A missing file is an empty list. One that cannot be read or decoded is a failed fetch, so the list keeps its keys.
class Get_Revocation_List_File final : public IGet_Revocation_List {
public:
    explicit Get_Revocation_List_File(std::string path) : m_path(std::move(path)) {}

    /// Calls back before it returns.
    void get_list(Callback callback, std::chrono::seconds default_max_age) override;
    void cancel_current_request() override {}

private:
    const std::string m_path;
};

} // namespace com::zentravox3::zv_common
