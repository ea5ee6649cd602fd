#include "server/host/host_permissions.hpp"

#include <gmock/gmock.h>

#include <cstring>
#include <string>

namespace com::zentravox {
namespace {

using server::File_Action;
using server::File_Location;

constexpr unsigned refusal = 0x7777;

/// What the host makes of a path question: it leaves the buffers alone, fills them to the last byte, or refuses.
enum class Answer { keep, fill, refuse };
Answer answer = Answer::keep;

unsigned transform(std::uint64_t, std::uint16_t, const ServerLibTransformFilePathRequest* request,
                   ServerLibTransformFilePathResult* result) {
    result->logAction = 1;
    if (answer == Answer::refuse) return refusal;
    if (answer == Answer::fill) {
        std::memset(result->transformedFileName, 'n', request->nameBufferSize);
        std::memset(result->channelPath, 'd', request->pathBufferSize);
    }
    return ERROR_ok;
}

TEST(HostPermissions, APathThatTheHostWritesIsCutToItsBufferAndARefusalChangesNothing) {
    ServerLibFunctionsCallbackImpl host(ServerLibFunctions{.onTransformFilePath = transform});
    const auto ask = [&](Answer given, File_Location& location) {
        answer = given;
        return host.transformFilePath(1, 2, 3, File_Action::upload, location);
    };
    const std::string longest(File_Location::buffer_size - 1, 'x');

    File_Location kept{"/file", "files/channel_3"};
    EXPECT_EQ(ask(Answer::keep, kept), Error::ok);
    EXPECT_EQ(kept.name, "/file");
    EXPECT_EQ(kept.directory, "files/channel_3");
    EXPECT_TRUE(kept.log_action);

    File_Location filled{longest, longest};
    EXPECT_EQ(ask(Answer::fill, filled), Error::ok);
    EXPECT_EQ(filled.name, std::string(longest.size(), 'n'));
    EXPECT_EQ(filled.directory, std::string(longest.size(), 'd'));

    File_Location refused{"/file", "files/channel_3"};
    EXPECT_EQ(ask(Answer::refuse, refused).code(), refusal);
    EXPECT_EQ(refused.name, "/file");
    EXPECT_FALSE(refused.log_action);
}

} // namespace
} // namespace com::zentravox
