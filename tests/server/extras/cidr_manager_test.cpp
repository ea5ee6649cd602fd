/*
 * Tests the address list against files written to a temporary folder, by asking contains() about
 * single addresses and by reading the captured log. One test takes its expected answers from
 * Python's ipaddress module; the others spell out line forms, bad lines, default files and
 * unreadable paths.
 */
#include "server/extras/net/cidr_manager.hpp"

#include <gmock/gmock.h>

#include "server/extras/python.hpp"
#include "support/log_capture.hpp"
#include "support/temp_folder.hpp"

namespace com::zentravox {
namespace {

// The folder is declared before the path because members are initialised in that order and the
// path is built from it.
struct Address_List : testing::Test {
    Error load(std::string_view lines) {
        test::write_file(path, lines);
        return list.loadFromFile(path, {});
    }

    test::Temp_Folder folder;
    const std::string path = folder / "list.txt";
    test::Log_Capture log;
    CIDRManager list{"friends"};
};

// The script must run first, since it also writes the file that is loaded afterwards. A count of 5
// gives 7 start addresses and 14 ranges per family. For each range it asks about the first and
// last address and their neighbours, wrapping at the ends of the address space, so that 0 - 1
// becomes the highest address.
TEST_F(Address_List, AgreesWithPythonAtTheEdgesOfRandomRanges) {
    for (const char* count : {"5", "200"}) {
        std::istringstream verdicts(test::ask_python(R"(
import random
from ipaddress import *
random.seed(1)
for Network, Address, bits in (IPv4Network, IPv4Address, 32), (IPv6Network, IPv6Address, 128):
    starts = [random.getrandbits(bits) for _ in range(int(args[1]))] + [0, 2**bits - 1]
    ranges = [(random.choice(starts), random.randint(9, bits)) for _ in starts * 2]
    with open(args[0], "w" if bits == 32 else "a") as file:
        file.writelines(f"{Address(address)}/{length}\n" for address, length in ranges)
    networks = [Network(r, strict=False) for r in ranges]
    for edge in {(int(n[i]) + step) % 2**bits for n in networks for i in (0, -1) for step in (-1, 0, 1)}:
        address = Address(edge)
        print(address, int(any(address in n for n in networks))))",
                                                     {path, count}));
        ASSERT_EQ(list.loadFromFile(path, {}), Error::ok);
        std::string address;
        int asked = 0;
        for (bool inside = false; verdicts >> address >> inside; ++asked) {
            ASSERT_EQ(list.contains(address), inside) << address;
        }
        // Without this, a script that printed nothing would pass, as the loop would never run.
        EXPECT_GT(asked, 30);
    }
}

// The same text is loaded twice but logged once: an unchanged list is not reported again.
TEST_F(Address_List, ReadsEveryFormOfALineAndReportsAChangeOnce) {
    for (int i = 0; i < 2; ++i) {
        // Covers a remark, an empty line, spaces and a carriage return around an entry, a signed
        // length, -1 for the full length of 32, a zone name and an IPv4 address in IPv6 form.
        EXPECT_EQ(load("# remark\n\n 10.1.2.3/+8 \r\n1.1.1.1/-1\nfe80::1%eth0\n::ffff:20.0.0.0/104"), Error::ok);
    }
    ASSERT_EQ(log.records().size(), 1u);
    EXPECT_EQ(log.records()[0].message,
              "updated friends ips: 10.1.2.3/8, 1.1.1.1/32, fe80::1%eth0/128, ::ffff:20.0.0.0/104, ");
    for (const char* inside : {"10.255.0.0", "1.1.1.1", "fe80::1", "::ffff:20.0.0.1"}) {
        EXPECT_TRUE(list.contains(inside)) << inside;
    }
    // An IPv4 address and its IPv6 form are kept apart in both directions. Text that is no address
    // is simply outside.
    for (const char* outside : {"20.0.0.1", "::ffff:10.0.0.1", "255.255.255.255", "ten", ""}) {
        EXPECT_FALSE(list.contains(outside)) << outside;
    }
}

// The former list holds all of IPv4 and no IPv6. Each bad file begins with the good line ::1, so
// finding ::1 afterwards would show that a file had been applied in part.
TEST_F(Address_List, ABadLineLeavesTheFormerListInForce) {
    ASSERT_EQ(load("0.0.0.0/0"), Error::ok);
    // 33 reads as a number but exceeds the 32 bits of IPv4, while 65536 already fails the
    // conversion, as does a missing length. A tab is not stripped as spaces are, and a remark
    // needs a line of its own.
    for (const auto& [line, message] :
         std::map<std::string, std::string>{{"192.0.2.1/33", "Invalid mask 192.0.2.1/33"},
                                            {"2001:db8::/129", "Invalid mask 2001:db8::/129"},
                                            {"10.0.0.0/", "Invalid mask 10.0.0.0/ bad lexical cast"},
                                            {"10.0.0.0/65536", "Invalid mask 10.0.0.0/65536 bad lexical cast"},
                                            {"\t10.0.0.0", "Invalid ip address \t10.0.0.0"},
                                            {"10.0.0.0 # remark", "Invalid ip address 10.0.0.0 # remark"}}) {
        EXPECT_EQ(load("::1\n" + line), Error::invalid_parameter);
        EXPECT_TRUE(log.contains(message)) << message;
    }
    EXPECT_TRUE(list.contains("255.255.255.255"));
    EXPECT_FALSE(list.contains("::1"));
}

TEST_F(Address_List, TheDefaultFileIsWrittenOnceAndOnlyWhenNoCandidateExists) {
    const std::string other = folder / "other.txt";
    const auto load_either = [&] { return list.loadFromFile(path + "| " + other, {"::1", "127.0.0.1"}); };
    EXPECT_EQ(load_either(), Error::ok);
    EXPECT_EQ(test::read_file(path), "::1\n127.0.0.1\n");
    EXPECT_TRUE(list.contains("::1"));

    // The same manager has already written its defaults, so with both files gone it reports an
    // error instead of writing them again.
    std::filesystem::remove(path);
    EXPECT_EQ(load_either(), Error::file_input_output_error);
    test::write_file(other, "");
    // An empty file is a valid list without entries and replaces the former one.
    EXPECT_EQ(load_either(), Error::ok);
    EXPECT_FALSE(list.contains("::1"));
}

TEST_F(Address_List, AnUnreadableListIsAnError) {
    for (const std::string& unreadable : {path + "/missing/list.txt", folder.path().string()}) {
        EXPECT_EQ(CIDRManager("foes").loadFromFile(unreadable, {}), Error::file_input_output_error);
        EXPECT_TRUE(log.contains("unable to load foes, filename: " + unreadable));
    }
}

} // namespace
} // namespace com::zentravox
