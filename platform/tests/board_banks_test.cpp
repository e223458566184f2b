/*
 * The software banks of a board: a fresh board gets the build in both banks
 * and the fresh descriptor, a board that has them keeps its descriptor and a
 * bank's re-enciphered key, and the boot takes the bank the descriptor names
 * first, bank 0 (noted) when it names none.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "board_banks.h"
#include "temp_dir.h"

namespace {

// Each test makes throwaway build and board folders on the host, hands their root paths to
// BRD_InstallBanks or BRD_BootBank, and compares the files left behind as whole strings. The
// helpers work on plain host paths, so the temporary root goes in front of a board path first. The
// fixture fills the build folder before each install test; the boot tests need no build and lay
// out just /sim and, where wanted, the descriptor's folder. Slurp gives "" for a missing file as
// well as for an empty one.
std::string Slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The stream creates or truncates the file but makes no folder, so MakeFolders has to come first
// for a path below the root.
void Put(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

void MakeFolders(const std::string &root, const std::string &boardPath)
{
    // The search starts past the leading slash and makes one level per slash: "/mnt/log" gives
    // /mnt, then /mnt/log. At npos substr returns the whole path, so the last folder is made
    // before the loop ends. A level that exists just makes mkdir fail, so paths may share folders.
    for (size_t uAt = boardPath.find('/', 1); ; uAt = boardPath.find('/', uAt + 1)) {
        mkdir((root + boardPath.substr(0, uAt)).c_str(), 0755);
        if (uAt == std::string::npos) {
            break;
        }
    }
}

mode_t ModeOf(const std::string &path)
{
    struct stat st{};
    // The mask drops the file type, so the result compares directly with 0755; 0 stands for a file
    // that cannot be examined.
    return (stat(path.c_str(), &st) == 0) ? (st.st_mode & 07777) : 0;
}

/* A build's program folder: each file holds its own name. */
class BankInstallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With an empty path the names below would land in the host's own root folder; a fatal
        // failure here also keeps the test body from running.
        ASSERT_FALSE(m_bin.Path().empty());
        ASSERT_FALSE(m_board.Path().empty());
        for (const char *pszName : {"sitectl", "user_init_cfg.ivra", "user_init_salt.ivra", "snmp_cfg.bin",
                                    "update_key.pem", "ca.crt", "tomcat_client.crt", "tomcat_client.key",
                                    "lumportd", "probix"}) {
            // The content differs per file, so a copy under the wrong name shows up.
            Put(m_bin.Path() + "/" + pszName, std::string("build's ") + pszName);
        }
        chmod((m_bin.Path() + "/lumportd").c_str(), 0755);
    }
    std::string Board(const std::string &boardPath) const { return m_board.Path() + boardPath; }

    zevtest::TempDir m_bin{"bankbin"};
    zevtest::TempDir m_board{"bankboard"};
};

TEST_F(BankInstallTest, AFreshBoardHasTheBuildInBothBanksAndBootsBankZero)
{
    ASSERT_EQ(0u, BRD_InstallBanks(m_board.Path().c_str(), m_bin.Path().c_str()));
    for (const std::string bank : {BRD_BANK0_ROOT, BRD_BANK1_ROOT}) {
        for (const char *pszName : {"sitectl", "user_init_cfg.ivra", "user_init_salt.ivra", "snmp_cfg.bin",
                                    "update_key.pem", "ca.crt", "tomcat_client.crt", "tomcat_client.key"}) {
            EXPECT_EQ(std::string("build's ") + pszName, Slurp(Board(bank + pszName))) << bank << pszName;
        }
        // The stream gave the build's sitectl no execute bit, so 0755 has to come from the install
        // and not from copying the mode.
        EXPECT_EQ(0755u, ModeOf(Board(bank + "sitectl")));
        EXPECT_EQ(0600u, ModeOf(Board(bank + "tomcat_client.key"))) << "the key is the unit's alone";
        // The build's probix does hold text, so "" means that it was not copied.
        EXPECT_EQ("", Slurp(Board(bank + "probix"))) << "only what ships in a bank";
    }
    EXPECT_EQ("build's lumportd", Slurp(Board("/usr/ko/lumportd")));
    EXPECT_EQ("A=/mnt/app_bin0/bin_arm\nB=/mnt/app_bin1/bin_arm\n", Slurp(Board("/mnt/log/update/config.kp")));
    EXPECT_EQ(0u, BRD_BootBank(m_board.Path().c_str()));
    // The log is compared whole: the boot adds exactly one line and the install before it none.
    EXPECT_EQ("boot bank 0: /mnt/app_bin0/bin_arm/sitectl\n", Slurp(Board("/sim/boot.log")));
}

TEST_F(BankInstallTest, AnInstallOnABoardInUseKeepsItsDescriptorAndAReencipheredKey)
{
    MakeFolders(m_board.Path(), BRD_BANK1_DIR);
    MakeFolders(m_board.Path(), BRD_BANK_DESCRIPTOR_DIR);
    const std::string switched = "A=/mnt/app_bin1/bin_arm\nB=/mnt/app_bin0/bin_arm\n";
    Put(Board(BRD_BANK_DESCRIPTOR), switched);
    // Only bank 1 has key_pwd.ivra beside its key. It keeps that key, while bank 0, which has
    // neither file, gets the build's.
    Put(Board(BRD_BANK1_ROOT "key_pwd.ivra"), "enciphered");
    Put(Board(BRD_BANK1_ROOT "tomcat_client.key"), "re-enciphered key");
    Put(Board(BRD_BANK1_ROOT "sitectl"), "older program");
    ASSERT_EQ(0u, BRD_InstallBanks(m_board.Path().c_str(), m_bin.Path().c_str()));
    EXPECT_EQ(switched, Slurp(Board(BRD_BANK_DESCRIPTOR)));
    EXPECT_EQ("re-enciphered key", Slurp(Board(BRD_BANK1_ROOT "tomcat_client.key")));
    EXPECT_EQ("build's tomcat_client.key", Slurp(Board(BRD_BANK0_ROOT "tomcat_client.key")));
    // What is kept is decided per file, not per bank: the older program beside the kept key is
    // replaced.
    EXPECT_EQ("build's sitectl", Slurp(Board(BRD_BANK1_ROOT "sitectl"))) << "the program is the build's";
}

TEST_F(BankInstallTest, AMissingFileOfTheBuildFailsTheInstall)
{
    // SetUp wrote this file, so its absence is all that sets this install apart from one on a
    // fresh board that succeeds.
    ASSERT_EQ(0, unlink((m_bin.Path() + "/update_key.pem").c_str()));
    EXPECT_EQ(1u, BRD_InstallBanks(m_board.Path().c_str(), m_bin.Path().c_str()));
}

TEST(BootBankTest, TheFirstBankPathOfTheDescriptorBoots)
{
    struct Case {
        const char *pszWhat;
        const char *pszDescriptor;   /* null: none */
        u32 u32Bank;
        const char *pszNote;
    };
    // Lines without a bank path are passed over: "# banks" and "X=1" lead on to A and bank 1. A
    // path to an unknown bank ends the choice: after /mnt/app_bin2 the B line is not used and bank
    // 0 boots. A path cut to "bin_a" does not count as bank 1.
    const Case aCases[] = {
        {"fresh", "A=/mnt/app_bin0/bin_arm\nB=/mnt/app_bin1/bin_arm\n", 0, "boot bank 0: /mnt/app_bin0/bin_arm/sitectl"},
        {"switched", "A=/mnt/app_bin1/bin_arm\nB=/mnt/app_bin0/bin_arm\n", 1,
         "boot bank 1: /mnt/app_bin1/bin_arm/sitectl"},
        {"other lines first", "# banks\nX=1\nA=/mnt/app_bin1/bin_arm\n", 1, "boot bank 1: /mnt/app_bin1/bin_arm/sitectl"},
        {"no descriptor", nullptr, 0,
         "boot bank 0: /mnt/app_bin0/bin_arm/sitectl (/mnt/log/update/config.kp cannot be read)"},
        {"empty", "", 0, "boot bank 0: /mnt/app_bin0/bin_arm/sitectl (/mnt/log/update/config.kp names no bank)"},
        {"a third bank first", "A=/mnt/app_bin2/bin_arm\nB=/mnt/app_bin1/bin_arm\n", 0,
         "boot bank 0: /mnt/app_bin0/bin_arm/sitectl (/mnt/log/update/config.kp names no bank)"},
        {"cut short", "A=/mnt/app_bin1/bin_a", 0,
         "boot bank 0: /mnt/app_bin0/bin_arm/sitectl (/mnt/log/update/config.kp names no bank)"},
    };
    for (const Case &c : aCases) {
        // A new board per case keeps the boot log down to that case's single line.
        zevtest::TempDir board("bootbank");
        ASSERT_FALSE(board.Path().empty());
        MakeFolders(board.Path(), "/sim");
        // A null descriptor leaves no file and "" leaves an empty one; the notes tell them apart,
        // "cannot be read" against "names no bank".
        if (c.pszDescriptor != nullptr) {
            MakeFolders(board.Path(), BRD_BANK_DESCRIPTOR_DIR);
            Put(board.Path() + BRD_BANK_DESCRIPTOR, c.pszDescriptor);
        }
        EXPECT_EQ(c.u32Bank, BRD_BootBank(board.Path().c_str())) << c.pszWhat;
        EXPECT_EQ(std::string(c.pszNote) + "\n", Slurp(board.Path() + "/sim/boot.log")) << c.pszWhat;
    }
}

TEST(BootBankTest, ADescriptorThatLeadsOffTheBoardIsNotRead)
{
    zevtest::TempDir board("bootlink");
    zevtest::TempDir elsewhere("bootelse");
    ASSERT_FALSE(board.Path().empty());
    ASSERT_FALSE(elsewhere.Path().empty());
    MakeFolders(board.Path(), "/sim");
    MakeFolders(board.Path(), BRD_BANK_DESCRIPTOR_DIR);
    // The file outside names bank 1, so a boot that followed the link would return 1 and not the
    // fallback 0.
    Put(elsewhere.Path() + "/config.kp", "A=/mnt/app_bin1/bin_arm\n");
    ASSERT_EQ(0, symlink((elsewhere.Path() + "/config.kp").c_str(), (board.Path() + BRD_BANK_DESCRIPTOR).c_str()));
    EXPECT_EQ(0u, BRD_BootBank(board.Path().c_str()));
}

}  // namespace
