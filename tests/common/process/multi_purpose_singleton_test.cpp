/*
 * Feeds name=value texts to the process-wide singleton and reads them back by variable, with
 * defaults for what was not given. Parameters that are not known come back as a list of
 * complaints, while a value of the wrong form throws.
 */
#include "common/process/multi_purpose_singleton.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "common/properties/property_tables.hpp"

namespace com::zentravox::test {
namespace {

using Singleton = MultiPurposeSingleton;

class StartParameters : public testing::Test {
protected:
    // The instance outlives a test unless it is destroyed, and its values would then show up in
    // the next one.
    ~StartParameters() override { Singleton::destroyInstance(); }
};

TEST_F(StartParameters, AreReadFromArgumentsAndForgottenWithTheInstance) {
    // The first argument stands in the place of the program name and is skipped, so voice_ip stays
    // unset. Of the two thread counts the later one, 9, wins.
    const char* arguments[]{"voice_ip=program", "threads_voice_udp=2", "foo=1", "yamlfile=a\\sb",
                            "threads_voice_udp=9"};
    EXPECT_THAT(Singleton::setCommandLineParameters(5, arguments),
                testing::ElementsAre("Unknown command line parameter 'foo', ignoring"));
    EXPECT_EQ(Singleton::getCommandLineVariableAsInt(THREADS_VOICE_UDP), 9);
    EXPECT_EQ(Singleton::getCommandLineVariableAsString(YAMLFILE), "a b");
    EXPECT_FALSE(Singleton::isCommandLineVariableSet(VOICE_IP));

    Singleton::destroyInstance();
    Singleton::destroyInstance();
    EXPECT_THAT(Singleton::setCommandLineParameters(1, arguments), testing::IsEmpty());
    EXPECT_EQ(Singleton::getCommandLineVariableAsInt(THREADS_VOICE_UDP), 5);
}

TEST_F(StartParameters, ThatDoNotConvertAreRefused) {
    EXPECT_THROW(Singleton::setCommandLineParametersFromString("default_voice_port=many"), std::invalid_argument);
}

TEST_F(StartParameters, AreAllUnknownToAClient) {
    Singleton::getInstance(Role::client);
    EXPECT_THAT(Singleton::setCommandLineParametersFromString("voice_ip=::1"), testing::SizeIs(1));
}

} // namespace
} // namespace com::zentravox::test
