/*
 * The inputs' user names on a running sitectl: the start writes
 * /home/sys_cfg/cfg_modify_info.ivra with one 82-byte record per digital
 * input (6 on a fresh board), keeps a file that fits, and deletes and
 * rebuilds one of another size or with another default name.
 */
#include <gtest/gtest.h>

#include <string>

#include "unit_runner.h"

namespace {

using zevtest::UnitRun;

const char kFile[] = "/home/sys_cfg/cfg_modify_info.ivra";

std::string Field(const std::string &text)
{
    std::string s = text;
    s.resize(40, '\0');
    return s;
}
/* Record k: u16 LE index, the 40-byte default name, the 40-byte user name. */
std::string Record(unsigned uIndex, const std::string &name, const std::string &user)
{
    return std::string{static_cast<char>(uIndex), '\0'} + Field(name) + Field(user);
}
/* The six inputs with their default names "DIN1".."DIN6" and the users' names given. */
std::string Inputs(const std::string &first, const std::string &sixth = "DIN6")
{
    std::string s;
    for (unsigned i = 0; i < 6; ++i) {
        s += Record(i, (i == 5) ? sixth : "DIN" + std::to_string(i + 1), (i == 0) ? first : "");
    }
    return s;
}

/* Starts a unit on a board holding the file (none for an empty text) and returns what the start left. */
std::string AfterStart(const std::string &content, bool bWrite)
{
    UnitRun unit(100);
    if (bWrite) {
        unit.WriteFile(kFile, content);
    }
    EXPECT_TRUE(unit.Start());
    EXPECT_TRUE(unit.WaitFor("[SYSTEM_INIT] Success...")) << unit.Console();
    return unit.FileExists(kFile) ? unit.ReadFile(kFile) : std::string("<none>");
}

TEST(CfgNamesUnitTest, AFreshBoardGetsTheSixInputsWithEmptyUserNames)
{
    const std::string file = AfterStart("", false);
    EXPECT_EQ(492u, file.size());
    EXPECT_EQ(Inputs(""), file);
}

TEST(CfgNamesUnitTest, AFileThatFitsIsKeptAnotherIsRebuilt)
{
    struct Case {
        const char *pszWhat;
        std::string content;
        std::string expected;
    };
    const Case kCases[] = {
        {"the users' names kept", Inputs("Door"), Inputs("Door")},
        {"493 bytes", Inputs("Door") + std::string(1, '\0'), Inputs("")},
        {"another default name", Inputs("Door", "DIN7"), Inputs("")},
        {"written for eight inputs", Inputs("Door") + Record(6, "DIN7", "") + Record(7, "DIN8", ""), Inputs("")},
    };
    for (const Case &c : kCases) {
        EXPECT_EQ(c.expected, AfterStart(c.content, true)) << c.pszWhat;
    }
}

}  // namespace
