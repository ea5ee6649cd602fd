#include "server/extras/revocation_list_file.hpp"

#include <filesystem>
#include <fstream>
#include <vector>

#include "base/bytes.hpp"
#include "crypto_backend/base64.hpp"
#include "log/log.hpp"

namespace com::zentravox3::zv_common {
namespace {

constexpr zentravox::Log_Channel logger;
constexpr std::chrono::seconds max_age{10000};

std::shared_ptr<const Key_Set> read_keys(const std::string& path) {
    std::vector<zentravox::Bytes> entries;
    std::ifstream file(path);
    logger.info("parsing decoded public keys");
    for (std::string line; std::getline(file, line);) {
        logger.info(line);
        entries.push_back(voxnative_crypto::Base64::decode(line));
        if (entries.back().size() != zvxcert::Public_Key_t{}.size()) logger.info("found invalid public key: ", line);
    }
    if (!file.eof() && std::filesystem::exists(path)) throw std::ios::failure(path);
    logger.info("end parsing decoded public keys");
    return make_key_set(entries);
}

} // namespace

void Get_Revocation_List_File::get_list(Callback callback, std::chrono::seconds /*default_max_age*/) {
    std::shared_ptr<const Key_Set> keys;
    try {
        keys = read_keys(m_path);
    } catch (const std::exception&) {
        logger.error("failed to load revocation list from file");
    }
    callback(std::move(keys), max_age);
}

} // namespace com::zentravox3::zv_common
