/*
 * Exercises a record of variables built from a table that gives each entry a name, a flag mask and
 * a default. The record remembers which entries were set, and most operations here turn on that
 * together with the mask: rendering, comparing, parsing, updating and saving. The tests share a
 * table of five entries with differing flags.
 */
#include "common/properties/variables.hpp"

#include <gmock/gmock.h>

#include <cmath>

#include "support/log_capture.hpp"
#include "support/temp_folder.hpp"

namespace com::zentravox {
namespace {

using testing::ElementsAre;

class Record : public testing::Test {
protected:
    enum Index { title, count, secret, loss, hidden };

    static const VariablesPrototype& fill(VariablesPrototype& table) {
        return table.setSize(5)
            .registerVariableAsString("title", title, vf_stored | vf_public, "")
            .registerVariableAsUInt("count", count, vf_public, 3)
            .registerVariableAsUInt64("secret", secret, vf_stored, 9)
            .registerVariableAsDouble("loss", loss, vf_connection_info, 0.0)
            .registerVariableAsBool("hidden", hidden, vf_none, false);
    }

    // The table stands before the record, whose initialiser fills it and then builds from it.
    VariablesPrototype table;
    Variables record{fill(table)};
};

TEST_F(Record, TheTableFindsNamesExactlyAndFlagsByAllBits) {
    EXPECT_EQ(table.getVariableIndex("count"), count);
    EXPECT_EQ(table.getVariableIndex("Count"), VariablesPrototype::npos);
    EXPECT_EQ(table.getVariableName(5), "");
    // An entry must have all the bits asked for, so count, which is only public, is left out. A
    // mask of 0 asks for nothing and matches all five.
    EXPECT_THAT(table.getFlagMatchIndexs(vf_stored | vf_public), ElementsAre(title));
    EXPECT_EQ(table.getFlagMatchIndexs(0).size(), 5U);
}

TEST_F(Record, RendersTheEntriesOfAMask) {
    EXPECT_EQ(record.buildString(vf_public, false), "title count=3");
    // For rendering, one shared bit is enough. The entry hidden has no flags, so even vf_all
    // leaves it out, and a mask of 0 renders nothing.
    EXPECT_EQ(record.buildString(vf_all, false), "title count=3 secret=9 loss=0.0000");
    EXPECT_EQ(record.buildString(vf_all, true), "");
    record.setVariableAsString(title, "a b|c");
    EXPECT_EQ(record.buildString(vf_all, true), R"(title=a\sb\pc)");
    EXPECT_EQ(record.buildString(0, false), "");
}

TEST_F(Record, RendersOnlyChangesThatAreSet) {
    Variables updated = record;
    // Setting an entry to the value it already has makes no difference to report.
    updated.setVariableAsUInt(count, 3);
    updated.setVariableAsUInt64(secret, 1);
    updated.setVariableAsString(title, "new");
    EXPECT_EQ(Variables::buildDiffString(record, updated, vf_public), "title=new");
    updated.unsetVariable(title);
    EXPECT_EQ(Variables::buildDiffString(record, updated, vf_all), "secret=1");
    // NaN is unequal even to itself, so a record that holds one differs from itself.
    updated.setVariableAsDouble(loss, std::nan(""));
    EXPECT_THAT(Variables::buildDiffString(updated, updated, vf_all), testing::StartsWith("loss="));
}

TEST_F(Record, ParsingStopsAtTheFirstRefusalAndKeepsWhatItWrote) {
    const struct {
        const char* text;
        int mask;
        Error result;
        // Rendered in the order of the table and not of the text. An entry whose value did not
        // convert is written as 0 and set; for count that ends the parsing, while for loss it goes
        // on and reports ok. Unknown names are passed over.
        const char* set_afterwards;
    } cases[] = {
        {"", vf_all, Error::ok, ""},
        {R"(command unknown=1 count=4 title=a\sb)", vf_public, Error::ok, R"(title=a\sb count=4)"},
        {"count=4 secret=1 title=a", vf_public, Error::invalid_parameter, "count=4"},
        {"hidden=1", vf_all, Error::invalid_parameter, ""},
        {"secret=1 count=x title=a", vf_all, Error::convert_error, "count=0 secret=1"},
        {"loss=x title=a", vf_all, Error::ok, "title=a loss=0.0000"},
    };
    for (const auto& [text, mask, result, set_afterwards] : cases) {
        Variables parsed(table);
        EXPECT_EQ(parsed.parsString(text, mask), result) << text;
        EXPECT_EQ(parsed.buildString(vf_all, true), set_afterwards) << text;
    }
}

TEST_F(Record, ATransformRenamesInBothDirections) {
    const auto rename = [](std::string_view from, std::string to) {
        return [=](std::string_view name, const std::string& value) {
            // The added 0 counts the passes: amount=4 is stored as count=40 and rendered as
            // total=400, so each direction applies its transform once.
            return name == from ? std::pair(to, value + '0') : Variables::identity_transform(name, value);
        };
    };
    EXPECT_EQ(record.parsString("amount=4", vf_all, rename("amount", "count")), Error::ok);
    EXPECT_EQ(record.buildString(vf_public, false, rename("count", "total")), "title total=400");
}

TEST_F(Record, AnUpdateTakesOnlySetEntriesOfTheMask) {
    Variables update(table);
    update.parsString("title=a secret=1", vf_all);
    record.setVariableAsUInt(count, 8);
    // The secret is set in the update but outside the mask, and count is inside the mask but not
    // set there, so the record keeps its own 8.
    record.updateVariables(update, vf_public);
    EXPECT_EQ(record.buildString(vf_all, true), "title=a count=8");
    // One set entry with any of the bits is enough here; loss has vf_connection_info but was never
    // set.
    EXPECT_TRUE(record.hasFlagSet(vf_public | vf_init));
    EXPECT_FALSE(record.hasFlagSet(vf_connection_info));
}

TEST_F(Record, SavesStoredEntriesAndReportsFailure) {
    const test::Temp_Folder folder;
    const test::Log_Capture log;
    record.setVariableAsString(title, "a b");
    EXPECT_TRUE(record.saveToFile(folder / "saved"));
    // The file holds one entry per line without escaping, and it includes stored entries that
    // still have their default, such as secret.
    EXPECT_EQ(test::read_file(folder / "saved"), "title=a b\nsecret=9\n");

    EXPECT_FALSE(record.saveToFile(folder / "missing/saved"));
    EXPECT_TRUE(log.contains("saveToFile() unable to open file "));
    // This device can be opened but refuses every write, so success must depend on the writing and
    // not just on the opening.
    EXPECT_FALSE(record.saveToFile("/dev/full"));
}

} // namespace
} // namespace com::zentravox
