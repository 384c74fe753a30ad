/*
 * Checks the line protocol of `quorvel-cli agent`. FormatEventLine must keep each event on one
 * line of three tab fields. ParseSimCommand must accept only "sim KIND TEXT" lines of the exact
 * form.
 */
#include "AgentLineProtocol.h"

#include <gtest/gtest.h>

using cli::FormatEventLine;
using cli::ParseSimCommand;

TEST(AgentLineProtocol, EventLinesStayOneLineOfThreeFields) {
    EXPECT_EQ(FormatEventLine(1, 10, "准备初始化设备"), "1\t10\t准备初始化设备");
    EXPECT_EQ(FormatEventLine(2, 1, ""), "2\t1\t");
    // Tab, newline, CR and backslash come out as backslash sequences, so the text field can never
    // add a field or a line.
    EXPECT_EQ(FormatEventLine(3, 0, "a\tb\nc\rd\\e"), "3\t0\ta\\tb\\nc\\rd\\\\e");
    // INT_MIN is written as -2147483647 - 1 because the literal 2147483648 does not fit an int.
    EXPECT_EQ(FormatEventLine(-1, -2147483647 - 1, "x"), "-1\t-2147483648\tx");
}

// Exactly one space must follow "sim" and the kind must be an int that fits. The rest is kept as
// it is, inner and trailing spaces included, except for a final '\r'. The "sim" prefix is
// case-sensitive.
TEST(AgentLineProtocol, SimCommands) {
    struct Case {
        const char* line;
        bool ok;
        int kind;
        const char* text;
    } cases[] = {
        {"sim 3 ", true, 3, ""},
        {"sim 3", true, 3, ""},
        {"sim 4 075526261234", true, 4, "075526261234"},
        {"sim 4 a b  c ", true, 4, "a b  c "},
        {"sim 6 5\r", true, 6, "5"},
        {"sim -1 x", true, -1, "x"},
        {"sim x 1", false, 0, ""},
        {"sim  3", false, 0, ""},
        {"sim 3x", false, 0, ""},
        {"sim 99999999999999999999 a", false, 0, ""},
        {"SIM 3 ", false, 0, ""},
        {"sim", false, 0, ""},
        {"", false, 0, ""},
    };
    for (const Case& c : cases) {
        int kind = 0;
        std::string text, error;
        EXPECT_EQ(ParseSimCommand(c.line, kind, text, error), c.ok) << c.line;
        if (c.ok) {
            EXPECT_EQ(kind, c.kind) << c.line;
            EXPECT_EQ(text, c.text) << c.line;
        } else {
            // On a refusal only a non-empty error is required, not its wording.
            EXPECT_FALSE(error.empty()) << c.line;
        }
    }
}
