/*
 * Writes revocation lists to a temporary file and checks which keys the reader hands to its
 * callback, which fetch turns into a return value.
 */
#include "server/extras/revocation_list_file.hpp"

#include <gmock/gmock.h>

#include "support/log_capture.hpp"
#include "support/temp_folder.hpp"

namespace com::zentravox3::zv_common {
namespace {

namespace test = zentravox::test;

std::shared_ptr<const Key_Set> fetch(const std::string& path) {
    // The optional tells a callback that did not run, where value() throws, from one that
    // delivered a null set. It also requires get_list to call back before it returns.
    std::optional<std::shared_ptr<const Key_Set>> delivered;
    Get_Revocation_List_File(path).get_list(
        [&](auto keys, std::chrono::seconds max_age) {
            delivered = keys;
            EXPECT_EQ(max_age.count(), 10000);
        },
        std::chrono::seconds(1));
    return delivered.value();
}

TEST(Revocation_File, GivesEachKeyOnceAndNoSetWhenItCannotBeRead) {
    const test::Temp_Folder folder;
    const test::Log_Capture log;
    const auto path = folder / "revoked.txt";
    // No file exists yet, which means an empty set and not the null of an unreadable list.
    EXPECT_THAT(fetch(path), testing::Pointee(testing::IsEmpty()));

    const std::string zero_key = std::string(43, 'A') + '=';
    test::write_file(path, zero_key + "\nAAAA\n\n" + zero_key + "\nB" + zero_key.substr(1));
    // Five lines give two keys: AAAA holds only three bytes, the blank line adds nothing and the
    // repeated key counts once.
    EXPECT_THAT(fetch(path), testing::Pointee(testing::SizeIs(2)));
    EXPECT_TRUE(fetch(path)->contains(zvxcert::Public_Key(zvxcert::Public_Key_t{})));
    EXPECT_TRUE(log.contains("found invalid public key: AAAA"));

    test::write_file(path, zero_key + "\nnot Base64!\n");
    // One line that is not Base64 voids the good key before it as well.
    EXPECT_EQ(fetch(path), nullptr);
    EXPECT_EQ(fetch(folder.path()), nullptr);
    EXPECT_TRUE(log.contains("failed to load revocation list from file"));
}

} // namespace
} // namespace com::zentravox3::zv_common
