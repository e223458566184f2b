/*
 * The unit's own update in one process: a test model as equipment 1 with
 * the unit's version items, a package in /tmp/update with its scripts, the
 * manager's 200 ms tick driven by the test. A running script is waited for
 * before the next tick, so the ticks at which each step happens are those of
 * the update's timer chain. The scripts run through the board's confined
 * runner and note their argument in the board's /tmp/ran.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "board.h"
#include "child_process.h"
#include "equip_test_fixture.h"
#include "ivra_sys_maintain_mgr.h"
#include "monitor_maintain.h"
#include "package_files.h"
#include "update_script.h"

namespace {

constexpr u16 kUnitType = eqmtest::kType;   /* the test model's type stands for the unit's */

/* One information item of the unit: {file type, index, kind} and its data block. */
struct UnitItem {
    u8 u8FileType;
    u8 u8Index;
    u8 u8Kind;           /* 2 a version text, 1 a data block */
    std::string block;
};

class CUnitModel : public eqmtest::CTestEquip {
public:
    explicit CUnitModel(std::vector<UnitItem> items)
        : CTestEquip(MAINTAIN_UNIT_ID, eqmtest::TestHandle()), m_items(std::move(items))
    {
    }
    u16 GetInfoItemNum(u16 *pu16Count) override
    {
        *pu16Count = static_cast<u16>(m_items.size());
        return 0;
    }
    u16 GetInfoItemLen(u16 u16Item, u16 *pu16Length) override
    {
        if (u16Item == 0 || u16Item > m_items.size()) {
            return 1;
        }
        *pu16Length = static_cast<u16>(m_items[u16Item - 1].block.size());
        return 0;
    }
    u16 GetInfoItem(u16 u16Item, void *pItem) override
    {
        if (u16Item == 0 || u16Item > m_items.size()) {
            return 1;
        }
        const UnitItem &s = m_items[u16Item - 1];
        u8 *pu8 = static_cast<u8 *>(pItem);
        const u8 au8Head[MAINTAIN_ITEM_HEAD] = {MAINTAIN_UNIT_ID, 0, s.u8FileType, s.u8Index, s.u8Kind, 0, 0, 0};
        memcpy(pu8, au8Head, sizeof(au8Head));
        memcpy(pu8 + MAINTAIN_ITEM_HEAD, s.block.data(), s.block.size());
        return 0;
    }
    std::vector<UnitItem> m_items;
};

/* A sub file of the package: {file type, version, name, length}. */
struct PackageFile {
    u8 u8FileType;
    std::string version;
    std::string name;
    u32 u32Len;
};

/* Notes its argument in /tmp/ran and answers with its verdict line. */
std::string NotingScript(const std::string &tag, const std::string &verdict)
{
    return "#!/bin/sh\necho \"" + tag + " $1\" >> /tmp/ran\necho \"" + verdict + "\"\n";
}

class UnitUpdateTest : public eqmtest::EquipManagerTest {
protected:
    void SetUp() override
    {
        EquipManagerTest::SetUp();
        ASSERT_EQ(0, BRD_MkdirAll(PACKAGE_WORK_DIR, 0755));
        ASSERT_EQ(0, BRD_MkdirAll(BRD_BANK_DESCRIPTOR_DIR, 0755));
        zevtest::WriteBoardFile(BRD_BANK_DESCRIPTOR, BRD_FRESH_BANK_DESCRIPTOR);
        m_pMaintain = SysMaintain_GetManager();
        ASSERT_NE(nullptr, m_pMaintain);
        m_pMaintain->ResetForTest();
        m_pModel = std::make_unique<CUnitModel>(std::vector<UnitItem>{
            {IVRA_FILE_TYPE_APP, IVRA_FILE_TYPE_APP, 2, "V1"},
            {IVRA_FILE_TYPE_BSP, IVRA_FILE_TYPE_BSP, 2, "B1"},
            {IVRA_FILE_TYPE_ELABEL, 1, 1, std::string(40, '\0')},
        });
        ASSERT_EQ(0, m_pManager->AddEquip(m_pModel.get()));
        ASSERT_EQ(0, SysMaintain_AddEquip(MAINTAIN_UNIT_ID));
        m_pUnit = dynamic_cast<CMonitorMaintain *>(m_pMaintain->FindMaintainEquip(MAINTAIN_UNIT_ID));
        ASSERT_NE(nullptr, m_pUnit);
        m_pUnit->SetRebootAfterUpdate(0);   /* a restart would end this test's process */
    }
    void TearDown() override
    {
        WaitForScript();
        m_pMaintain->ResetForTest();
        if (m_pModel != nullptr) {
            (void)m_pManager->DeleteEquip(m_pModel.get());
        }
        EquipManagerTest::TearDown();
    }
    /* The package's description, its files (of their lengths) and its two scripts. */
    void Package(const std::vector<PackageFile> &files, const std::string &bspScript, const std::string &appScript)
    {
        std::string text = "<BigPacket>\nType=224\nBigVersion=B\nPatch=1\nSubCount=" + std::to_string(files.size()) +
                           "\n<SubPacket>\n";
        int n = 0;
        for (const PackageFile &f : files) {
            text += "SubPacket=" + std::to_string(++n) + "\nEquipTypeID=" + std::to_string(kUnitType) +
                    "\nFeatureCode=4294967295\nFileType=" + std::to_string(f.u8FileType) + "\nFileName=" + f.name +
                    "\nFileLen=" + std::to_string(f.u32Len) + "\nFileCrc=1\nSubVersion=" + f.version + "\n";
            zevtest::WriteBoardFile(std::string(PACKAGE_WORK_DIR) + "/" + f.name, std::string(f.u32Len, 'x'));
        }
        zevtest::WriteBoardFile("/tmp/update/config.txt", text);
        zevtest::WriteBoardFile("/tmp/update/" UNIT_BSP_SCRIPT, bspScript);
        zevtest::WriteBoardFile("/tmp/update/" UNIT_APP_SCRIPT, appScript);
        ASSERT_EQ(0, m_pMaintain->LoadPackageDescription(PACKAGE_WORK_DIR, PACKAGE_CONFIG_NAME));
    }
    /* Every file of the loaded package, as the web source's start of type 0 asks. */
    u16 StartUpdate()
    {
        MaintainRequest stReq = {};
        stReq.u16EquipId = SYS_MAINTAIN_ANY_EQUIP;
        stReq.u8Count = SYS_MAINTAIN_ALL_TARGETS;
        const u32 u32Now = m_pMaintain->GetTickCount();
        const u16 u16Ret = m_pMaintain->StartUpdateTask(&stReq);
        m_u32Start = (u16Ret == 0) ? u32Now : m_u32Start;
        return u16Ret;
    }
    void WaitForScript()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (UpdateScript_State() == SCRIPT_STATE_RUNNING && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    /* Ticks until u32Ticks after the start, a running script done before each tick. */
    void TickTo(u32 u32Ticks)
    {
        while (m_pMaintain->GetTickCount() < m_u32Start + u32Ticks) {
            WaitForScript();
            m_pMaintain->Tick();
        }
        WaitForScript();
    }
    i32 State()
    {
        i32 i32State = -1;
        (void)m_pMaintain->GetUpdateState(&i32State, nullptr);
        return i32State;
    }
    static std::string Ran() { return zevtest::ReadBoardFile("/tmp/ran"); }

    CSysMaintainManager *m_pMaintain = nullptr;
    std::unique_ptr<CUnitModel> m_pModel;
    CMonitorMaintain *m_pUnit = nullptr;
    u32 m_u32Start = 0;
};

TEST_F(UnitUpdateTest, BothScriptsRunInTurnThenTheAttributeLogAndTheRestartSteps)
{
    /* an application file whose path is longer than 32 characters reaches update.sh whole */
    const std::string app = "application-image-of-unit.bin";
    Package({{IVRA_FILE_TYPE_BSP, "B2", "bsp.bin", 1000}, {IVRA_FILE_TYPE_APP, "V2", app, 4000}},
            NotingScript("bsp", "OK"), NotingScript("app", "ok, installed"));
    ASSERT_EQ(0, StartUpdate());
    EXPECT_EQ(MAINTAIN_STATE_RUNNING, m_pUnit->GetState());
    EXPECT_EQ(SYS_UPDATE_RUNNING, State());
    /* five progress steps of a tenth of (1000 + 4000) / 50, one every 7 ticks */
    for (u32 u32Step = 1; u32Step <= 5; ++u32Step) {
        TickTo(7 * u32Step);
        EXPECT_EQ(10u * (u32Step - 1), m_pUnit->GetDoneLen()) << "step " << u32Step;
        EXPECT_EQ(0u, m_pUnit->GetProgress());
        TickTo(7 * u32Step + 6);
        EXPECT_EQ(10u * (u32Step - 1), m_pUnit->GetDoneLen()) << "until the next step";
    }
    EXPECT_EQ(100u, m_pUnit->GetTotalLen());
    TickTo(41);
    EXPECT_EQ("", Ran());
    TickTo(42);
    EXPECT_EQ("bsp /tmp/update/bsp.bin\n", Ran());
    /* 31 ticks after the poll that saw it succeed (tick 49), the application's script */
    TickTo(79);
    EXPECT_EQ("bsp /tmp/update/bsp.bin\n", Ran());
    TickTo(80);
    EXPECT_EQ("bsp /tmp/update/bsp.bin\napp /tmp/update/" + app + "\n", Ran());
    TickTo(86);
    EXPECT_EQ(MAINTAIN_STATE_RUNNING, m_pUnit->GetState());
    EXPECT_FALSE(zevtest::BoardFileExists(UPDATE_ATTR_LOG));
    TickTo(87);
    EXPECT_EQ(MAINTAIN_STATE_DONE, m_pUnit->GetState());
    EXPECT_EQ(100u, m_pUnit->GetDoneLen());
    EXPECT_EQ(1u, m_pUnit->GetProgress());
    EXPECT_EQ(SYS_UPDATE_UNIT_DONE, State());
    EXPECT_EQ(UPDATE_ATTR_LEN, zevtest::ReadBoardFile(UPDATE_ATTR_LOG).size());
    EXPECT_EQ(1u, m_pUnit->IsRestartPending());
    EXPECT_EQ(1, StartUpdate()) << "no update while the restart is pending";
    /* "R!" 46 ticks after the end, then every 46; with the flag 0 the unit stays up */
    TickTo(132);
    EXPECT_EQ(0u, CountInLog("]:R!\n"));
    TickTo(133);
    EXPECT_EQ(1u, CountInLog("]:R!\n"));
    TickTo(178);
    EXPECT_EQ(1u, CountInLog("]:R!\n"));
    TickTo(179);
    EXPECT_EQ(2u, CountInLog("]:R!\n"));
    EXPECT_FALSE(zevtest::BoardFileExists("/sim/reboots.log"));
    EXPECT_EQ(1u, CountInLog("ToUpdApp"));
}

TEST_F(UnitUpdateTest, OnlyAnApplicationFileGoesFromTheProgressStepsToItsScript)
{
    Package({{IVRA_FILE_TYPE_APP, "V2", "app.bin", 500}}, NotingScript("bsp", "OK"), NotingScript("app", "OK"));
    ASSERT_EQ(0, StartUpdate());
    TickTo(72);
    EXPECT_EQ("", Ran());
    TickTo(73);
    EXPECT_EQ("app /tmp/update/app.bin\n", Ran()) << "30 ticks after the last progress step, no board-support script";
    TickTo(80);
    EXPECT_EQ(SYS_UPDATE_UNIT_DONE, State());
    EXPECT_EQ(UPDATE_ATTR_LEN, zevtest::ReadBoardFile(UPDATE_ATTR_LOG).size());
}

TEST_F(UnitUpdateTest, AFailedBoardSupportScriptFailsTheUpdateAndTheApplicationsNeverRuns)
{
    Package({{IVRA_FILE_TYPE_BSP, "B2", "bsp.bin", 1000}, {IVRA_FILE_TYPE_APP, "V2", "app.bin", 1000}},
            NotingScript("bsp", "NOT OK"), NotingScript("app", "OK"));
    ASSERT_EQ(0, StartUpdate());
    TickTo(48);
    EXPECT_EQ(SYS_UPDATE_RUNNING, State());
    TickTo(49);
    EXPECT_EQ(SYS_UPDATE_FAILED, State());
    EXPECT_EQ(MAINTAIN_STATE_RUNNING, m_pUnit->GetState()) << "the object itself never says failed";
    TickTo(150);
    EXPECT_EQ("bsp /tmp/update/bsp.bin\n", Ran());
    EXPECT_FALSE(zevtest::BoardFileExists(UPDATE_ATTR_LOG));
    EXPECT_EQ(0u, m_pUnit->IsRestartPending());
    EXPECT_EQ(0u, CountInLog("]:R!\n"));
}

TEST_F(UnitUpdateTest, AFailedApplicationScriptFailsTheUpdateWithoutAttributeLog)
{
    Package({{IVRA_FILE_TYPE_APP, "V2", "app.bin", 1000}}, NotingScript("bsp", "OK"),
            "#!/bin/sh\necho \"copied, but\"\nexit 0\n");
    ASSERT_EQ(0, StartUpdate());
    TickTo(80);
    EXPECT_EQ(SYS_UPDATE_FAILED, State()) << "an exit status of 0 without an OK line fails";
    EXPECT_FALSE(zevtest::BoardFileExists(UPDATE_ATTR_LOG));
    EXPECT_EQ(0u, m_pUnit->IsRestartPending());
}

TEST_F(UnitUpdateTest, AUnitTargetWithoutItsOwnFilesEndsAtOnceAsFailed)
{
    Package({{IVRA_FILE_TYPE_ELABEL, "L2", "label.bin", 100}}, NotingScript("bsp", "OK"), NotingScript("app", "OK"));
    ASSERT_EQ(0, StartUpdate());
    EXPECT_EQ(SYS_UPDATE_FAILED, State()) << "left running, it would hold the update for good";
    TickTo(100);
    EXPECT_EQ("", Ran());
    EXPECT_EQ(0, StartUpdate()) << "the next update may start";
}

/* ---- the script runner ---- */

class UpdateScriptTest : public zevtest::BoardTest, protected zevtest::LogReading {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        ASSERT_TRUE(zevtest::OpenRunLog(1));
        ASSERT_EQ(0, BRD_MkdirAll("/tmp/update", 0755));
    }
    static void Script(const std::string &text)
    {
        zevtest::WriteBoardFile("/tmp/update/update.sh", text);
        ASSERT_EQ(0, chmod(zevtest::HostPath("/tmp/update/update.sh").c_str(), 0644));
    }
};

TEST_F(UpdateScriptTest, TheVerdictIsALineBeginningWithOkAndTheExitStatusIsHandedOut)
{
    struct Case {
        const char *pszWhat;
        std::string output;
        int iExit;
        u16 u16Verdict;
    };
    const Case aCases[] = {
        {"ok, whatever the exit", "copying\nok\n", 1, 0},
        {"OK", "OK\n", 0, 0},
        {"Ok with more", "Ok installed\n", 0, 0},
        {"oK without line end", "oK", 0, 0},
        {"NOT OK", "NOT OK\n", 0, 1},
        {"a blank before", " OK\n", 0, 1},
        {"nothing", "", 0, 1},
        {"only the exit status", "done\n", 0, 1},
        {"the rest of a line beyond 127 characters", std::string(127, 'x') + "OK\n", 0, 1},
        {"a line of 127 characters, then OK", std::string(127, 'x') + "\nOK\n", 3, 0},
    };
    for (const Case &c : aCases) {
        SCOPED_TRACE(c.pszWhat);
        std::string printf;
        for (char ch : c.output) {
            printf += (ch == '\n') ? std::string("\\n") : std::string(1, ch);
        }
        Script("#!/bin/sh\nprintf '" + printf + "'\nexit " + std::to_string(c.iExit) + "\n");
        i32 i32Exit = -2;
        EXPECT_EQ(c.u16Verdict, RunUpdateScript("/tmp/update/update.sh", "/tmp/update/app.bin", &i32Exit));
        EXPECT_EQ(c.iExit, i32Exit);
        struct stat st{};
        ASSERT_EQ(0, stat(zevtest::HostPath("/tmp/update/update.sh").c_str(), &st));
        EXPECT_EQ(0700u, st.st_mode & 07777);
    }
    EXPECT_NE(std::string::npos, RunLog().find("Cmd:/tmp/update/update.sh /tmp/update/app.bin")) << RunLog();
    EXPECT_NE(std::string::npos, RunLog().find("]:begin\n")) << RunLog();
    EXPECT_NE(std::string::npos, RunLog().find("]:** Ok installed\n")) << RunLog();
    EXPECT_NE(std::string::npos, RunLog().find("]:end\n")) << RunLog();
}

TEST_F(UpdateScriptTest, APathAndArgumentOverOneHundredTwentyCharactersRunNothing)
{
    Script("#!/bin/sh\necho ran >> /tmp/ran\necho OK\n");
    const std::string path = "/tmp/update/update.sh";   /* 21 characters */
    i32 i32Exit = 0;
    EXPECT_EQ(1, RunUpdateScript(path.c_str(), ("/" + std::string(99, 'a')).c_str(), &i32Exit));
    EXPECT_EQ(-1, i32Exit);
    EXPECT_FALSE(zevtest::BoardFileExists("/tmp/ran"));
    EXPECT_NE(std::string::npos, RunLog().find("Cmd err /tmp/update/update.sh,/aaa")) << RunLog();
    EXPECT_EQ(0, RunUpdateScript(path.c_str(), ("/" + std::string(98, 'a')).c_str(), &i32Exit));
    EXPECT_EQ("ran\n", zevtest::ReadBoardFile("/tmp/ran"));
    EXPECT_EQ(1, RunUpdateScript(path.c_str(), "", nullptr));
    EXPECT_EQ(1, RunUpdateScript("/tmp/update/missing.sh", "/x", nullptr));
    EXPECT_NE(std::string::npos, RunLog().find("chmod err /tmp/update/missing.sh")) << RunLog();
}

/* Where the machine gives no namespace (here: unshare refused to the process), no script runs. */
TEST_F(UpdateScriptTest, WithoutItsNamespacesTheScriptDoesNotRunAndTheStepFails)
{
    Script("#!/bin/sh\necho ran >> /tmp/ran\necho OK\n");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        struct sock_filter astFilter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_unshare, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        struct sock_fprog stProgram = {static_cast<unsigned short>(sizeof(astFilter) / sizeof(astFilter[0])), astFilter};
        if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &stProgram) != 0) {
            _exit(2);
        }
        _exit(RunUpdateScript("/tmp/update/update.sh", "/tmp/update/app.bin", nullptr) == 1 ? 0 : 1);
    }
    const int iStatus = zevtest::WaitChild(pid, 30000);
    EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0) << iStatus;
    EXPECT_FALSE(zevtest::BoardFileExists("/tmp/ran"));
    EXPECT_NE(std::string::npos, RunLog().find("err /tmp/update/update.sh /tmp/update/app.bin!")) << RunLog();
}

}  // namespace
