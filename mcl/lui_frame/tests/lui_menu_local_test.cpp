/*
 * The contrast, restore-settings and change-password pages on the recording
 * panel: the contrast 0..10 with its wrap, tried on the LCD at once, stored
 * and logged on Enter and put back on Escape or leave; the restore behind the
 * password, its two requests with 60-tick answers and the restart after both
 * accepted; the password change through its five states, with only a login
 * result 0 taken as the old password.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bytes.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_private_info.h"
#include "lui_display.h"
#include "lui_helpers.h"
#include "lui_menu_local.h"
#include "lui_menu_password.h"
#include "lui_test_panel.h"
#include "run_log.h"

namespace lui_local_test {

using namespace zevtest::lefields;
using luitest::Applied;
using luitest::RecordingCtl;
using luitest::RecordResume;
using luitest::Resumes;

const char *const kYes[LUI_LANGUAGES] = {"Yes"};
const char *const kIncorrect[LUI_LANGUAGES] = {"Incorrect."};
const char *const kSame[LUI_LANGUAGES] = {"Same as Old."};
const char *const kOld[LUI_LANGUAGES] = {"Enter Old Password."};
const char *const kNew[LUI_LANGUAGES] = {"Enter New Password."};
const char *const kAgain[LUI_LANGUAGES] = {"Enter Again."};
const char *const kContrast[LUI_LANGUAGES] = {"Contrast"};
const char *const kRestore[LUI_LANGUAGES] = {"Restore Factory Set."};
const LuiTextRow kCommon[] = {{1, kYes},  {14, kIncorrect}, {15, kSame},     {16, kOld},
                              {17, kNew}, {18, kAgain},     {29, kContrast}, {35, kRestore}};


class LuiLocalTest : public luitest::PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        const DrvLcdHook stLcd = {luitest::LcdInit, RecordingCtl, luitest::PanelPrint, luitest::LcdRead};
        ASSERT_EQ(0, DRV_LcdAddHook(&stLcd));
        Applied().clear();
        Resumes().clear();
        LUI_SetResumeHookForTest(RecordResume);
        ASSERT_EQ(0u, LUI_RegisterCommonTextTable(kCommon, sizeof(kCommon) / sizeof(kCommon[0]), 1));
        ASSERT_TRUE(zevtest::OpenRunLog(IVRA_LOG_ERR, 0));
        Start();
    }
    void TearDown() override
    {
        if (m_pMenu != nullptr) {
            Enter(1, LUI_EVT_LEAVE);
            delete m_pMenu;
        }
        CMenuVerifyPassword *pPassword = CMenuVerifyPassword::GetInstance();
        if (pPassword != nullptr) {
            pPassword->ResetForTest();
            pPassword->SetState(0);
        }
        LUI_SetResumeHookForTest(nullptr);
        PanelTest::TearDown();
    }
    /* The page under the running screen, entered. */
    void Open(CIvraMenuBase *pMenu)
    {
        m_pMenu = pMenu;
        ASSERT_NE(nullptr, m_pMenu);
        m_pMenu->SetParent(Node(1));
        CIvraMenuBase *p = m_pMenu;
        CIvraMenuBase *pBefore = m_pFrame->GetCurrentMenu();
        m_pFrame->EnterMenu(&p, LUI_EVT_ENTER, nullptr);
        Settle(pBefore);
    }
    /* The deferred entries as the task would run them: one for each change of the current menu. */
    void Settle(CIvraMenuBase *pBefore)
    {
        for (int i = 0; i < 8 && m_pFrame->GetCurrentMenu() != pBefore; ++i) {
            pBefore = m_pFrame->GetCurrentMenu();
            m_pFrame->HandleEvents(LUI_BIT_DEFERRED);
        }
    }
    /* A key to the current menu (an edit item while one takes the keys), and what it hands back. */
    void Key(u8 u8Key)
    {
        LuiKeyEvent stKey = {u8Key, 1};
        CIvraMenuBase *pBefore = m_pFrame->GetCurrentMenu();
        pBefore->OnEvent(LUI_EVT_KEY, &stKey, nullptr);
        Settle(pBefore);
    }
    /* A password typed into the current password item: each digit stepped up from '0', then Enter. */
    void Type(const std::string &digits)
    {
        for (char c : digits) {
            for (int i = 0; i < c - '0'; ++i) {
                Key(LUI_KEY_UP);
            }
            Key(LUI_KEY_ENTER);
        }
    }
    /* The texts the operation log got since the last call. */
    static std::vector<std::string> OperLog()
    {
        std::vector<std::string> out;
        for (const zevtest::Reply &r : zevtest::DrainMessages(IVRA_MODULE_USER, 0)) {
            if (r.type == IVRA_MSG_USR_OPER_LOG && r.payload.size() > 25) {
                out.push_back(std::string(r.payload.c_str() + 25));
            }
        }
        return out;
    }
    void RegisterPortManager() { ASSERT_EQ(0u, IVRA_MsgModuleReg(IVRA_MODULE_PORT_MANAGER, m_u32Idle, 0x1, 64)); }
    static std::string Row(int iLine) { return luitest::ScreenRowText(iLine); }
    void Answer(u16 u16Module, const zevtest::Reply &q, const std::string &payload)
    {
        CIvraMenuBase *pBefore = m_pFrame->GetCurrentMenu();
        Deliver(u16Module, q.type, q.seq, payload);
        Settle(pBefore);
    }
    static zevtest::Reply OnlyRequest(u16 u16Module)
    {
        const auto got = zevtest::DrainMessages(u16Module, 0);
        EXPECT_EQ(1u, got.size()) << "requests to module " << u16Module;
        return (got.size() == 1) ? got[0] : zevtest::Reply{0, 0, 0, ""};
    }

    CIvraMenuBase *m_pMenu = nullptr;
};

/* ---- contrast ---- */

TEST_F(LuiLocalTest, ContrastStepsWrapAndReachTheLcdAtOnce)
{
    struct Case {
        const char *pszName;
        u8 u8Stored;
        u8 u8Key;
        int iPresses;
        u32 u32Shown;
    };
    const Case kCases[] = {
        {"10 plus one is 0", 10, LUI_KEY_UP, 1, 0},
        {"0 minus one is 10", 0, LUI_KEY_DOWN, 1, 10},
        {"5 plus two", 5, LUI_KEY_UP, 2, 7},
        {"9 up through 10 to 0", 9, LUI_KEY_UP, 2, 0},
        {"1 down through 0 to 10", 1, LUI_KEY_DOWN, 2, 10},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        ASSERT_EQ(0u, IVRA_SetLcdContrast(c.u8Stored));
        Open(CBarMenuContrast::Create(nullptr));
        auto *pContrast = static_cast<CBarMenuContrast *>(m_pMenu);
        EXPECT_EQ(3u, pContrast->GetState()) << "open: no password";
        EXPECT_EQ("Contrast", Row(1));
        EXPECT_EQ(std::to_string(c.u8Stored), Row(2));
        EXPECT_FALSE(luitest::RowInverted(2));
        Key(LUI_KEY_ENTER);
        EXPECT_EQ(4u, pContrast->GetState());
        Applied().clear();
        for (int i = 0; i < c.iPresses; ++i) {
            Key(c.u8Key);
        }
        EXPECT_EQ(c.u32Shown, pContrast->GetCurrent());
        ASSERT_EQ(static_cast<size_t>(c.iPresses), Applied().size()) << "each step applied at once";
        EXPECT_EQ(c.u32Shown, Applied().back());
        EXPECT_EQ(std::to_string(c.u32Shown), Row(2));
        EXPECT_EQ(c.u8Stored, IVRA_GetLcdContrast()) << "nothing stored before Enter";
        Enter(1, LUI_EVT_LEAVE);
        EXPECT_EQ(static_cast<u32>(c.u8Stored), Applied().back()) << "leaving puts the saved contrast back";
        EXPECT_EQ(c.u8Stored, IVRA_GetLcdContrast());
        EXPECT_TRUE(OperLog().empty());
        delete m_pMenu;
        m_pMenu = nullptr;
    }
}

TEST_F(LuiLocalTest, ContrastEnterStoresInByteTwoAndLogs)
{
    Open(CBarMenuContrast::Create(nullptr));
    auto *pContrast = static_cast<CBarMenuContrast *>(m_pMenu);
    EXPECT_EQ(5u, pContrast->GetCurrent()) << "the default";
    Key(LUI_KEY_ENTER);
    Key(LUI_KEY_UP);
    Key(LUI_KEY_ENTER);
    EXPECT_EQ(3u, pContrast->GetState());
    EXPECT_EQ(6u, IVRA_GetLcdContrast());
    const std::string stored = zevtest::ReadBoardFile(IVRA_PRIVATE_INFO_PATH);
    ASSERT_GT(stored.size(), 2u);
    EXPECT_EQ(6, stored[2]) << "byte 2 of the private settings";
    EXPECT_EQ((std::vector<std::string>{"contrast 5 ->6"}), OperLog());
    Applied().clear();
    Enter(1, LUI_EVT_LEAVE);
    EXPECT_EQ((std::vector<u32>{6}), Applied()) << "the stored value stays on leave";
}

TEST_F(LuiLocalTest, ContrastEscapeRestoresAndARefusedEnterKeepsTheOld)
{
    Open(CBarMenuContrast::Create(nullptr));
    auto *pContrast = static_cast<CBarMenuContrast *>(m_pMenu);
    Key(LUI_KEY_ENTER);
    /* "5" ends 3 pixels before the right edge of the 128-pixel line */
    EXPECT_EQ("#", luitest::InversionAt(128 - 6 - 3, LUI_LineY(2) + 2, 1)) << "the value inverted while editing";
    Key(LUI_KEY_DOWN);
    Key(LUI_KEY_ESC);
    EXPECT_EQ(3u, pContrast->GetState());
    EXPECT_EQ(5u, pContrast->GetCurrent());
    EXPECT_EQ(5u, Applied().back());
    Key(LUI_KEY_ENTER);
    Key(LUI_KEY_UP);
    luitest::Dev().iFailingCmd = DRV_LCD_CONTRAST;
    Key(LUI_KEY_ENTER);
    luitest::Dev().iFailingCmd = -1;
    EXPECT_EQ(4u, pContrast->GetState()) << "a refusal stays in editing";
    EXPECT_EQ(5u, pContrast->GetCurrent());
    EXPECT_EQ(5u, IVRA_GetLcdContrast());
    EXPECT_TRUE(OperLog().empty());
    EXPECT_TRUE(zevtest::WaitForLog("modify contrast err=-1"));
}

/* ---- restore settings ---- */

TEST_F(LuiLocalTest, RestoreAsksThePasswordFirst)
{
    Open(CBarMenuResumeCfg::Create(nullptr));
    EXPECT_EQ(1u, m_pMenu->GetState());
    ASSERT_NE(nullptr, m_pFrame->GetCurrentMenu());
    EXPECT_EQ(CMenuVerifyPassword::GetInstance(), m_pFrame->GetCurrentMenu()->GetParent()) << "its item takes the keys";
}

TEST_F(LuiLocalTest, RestoreAnswersDecideTheNextStep)
{
    struct Case {
        const char *pszName;
        u16 u16PortResult;
        u16 u16EquipResult;
        std::vector<std::string> operLog;
        u8 u8State;
        size_t uRestarts;
        const char *pszLog;
    };
    const Case kCases[] = {
        {"both accepted: the unit restarts", 0, 0, {"Resume portcfg"}, 3, 1, nullptr},
        {"ports refused, equipment accepted", 3, 0, {"Resume portcfg fail"}, 3, 1, nullptr},
        {"equipment refused", 0, 5, {"Resume portcfg", "Resume default config fail"}, 4, 0,
         "resume default config fail! ret = 5"},
    };
    RegisterPortManager();
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        m_pFrame->SetUserLevel(1);
        Open(CBarMenuResumeCfg::Create(nullptr));
        EXPECT_EQ(3u, m_pMenu->GetState());
        EXPECT_EQ("Restore Factory Set.", Row(1));
        EXPECT_EQ("Yes", Row(2));
        Key(LUI_KEY_ENTER);
        EXPECT_EQ(4u, m_pMenu->GetState());
        Key(LUI_KEY_ENTER);
        EXPECT_EQ(5u, m_pMenu->GetState());
        const zevtest::Reply qPort = OnlyRequest(IVRA_MODULE_PORT_MANAGER);
        EXPECT_EQ(IVRA_MSG_PORT_RESTORE_DEFAULT, qPort.type);
        EXPECT_EQ("", qPort.payload);
        EXPECT_TRUE(zevtest::DrainMessages(IVRA_MODULE_EQUIP_MANAGER, 0).empty()) << "the equipment waits for the ports";
        Answer(IVRA_MODULE_PORT_MANAGER, qPort, U16(c.u16PortResult));
        const zevtest::Reply qEquip = OnlyRequest(IVRA_MODULE_EQUIP_MANAGER);
        EXPECT_EQ(IVRA_MSG_EQ_RESTORE_DEFAULT, qEquip.type);
        ASSERT_NE(nullptr, m_pFrame->PendingHead());
        EXPECT_EQ(LUI_RESTORE_REPLY_TICKS, m_pFrame->PendingHead()->u16Timeout);
        EXPECT_EQ(5u, m_pMenu->GetState());
        Answer(IVRA_MODULE_EQUIP_MANAGER, qEquip, U16(c.u16EquipResult));
        EXPECT_EQ(c.u8State, m_pMenu->GetState());
        EXPECT_EQ(c.operLog, OperLog());
        ASSERT_EQ(c.uRestarts, Resumes().size());
        if (c.uRestarts != 0) {
            EXPECT_EQ(std::to_string(IVRA_MODULE_LUI) + " admin", Resumes()[0]);
        }
        if (c.pszLog != nullptr) {
            EXPECT_TRUE(zevtest::WaitForLog(c.pszLog));
        }
        Resumes().clear();
        Enter(1, LUI_EVT_LEAVE);
        delete m_pMenu;
        m_pMenu = nullptr;
    }
}

TEST_F(LuiLocalTest, RestoreWithoutPortManagerThenALostAnswer)
{
    m_pFrame->SetUserLevel(1);
    Open(CBarMenuResumeCfg::Create(nullptr));
    Key(LUI_KEY_ENTER);
    /* no port manager takes the first request: the equipment restore follows at once */
    Key(LUI_KEY_ENTER);
    EXPECT_EQ(5u, m_pMenu->GetState());
    zevtest::Reply qEquip = OnlyRequest(IVRA_MODULE_EQUIP_MANAGER);
    EXPECT_EQ(IVRA_MSG_EQ_RESTORE_DEFAULT, qEquip.type);
    ASSERT_NE(nullptr, m_pFrame->PendingHead());
    EXPECT_EQ(LUI_RESTORE_REPLY_TICKS, m_pFrame->PendingHead()->u16Timeout);
    EXPECT_TRUE(OperLog().empty()) << "no port answer, no port text";
    Ticks(LUI_RESTORE_REPLY_TICKS);
    EXPECT_EQ(5u, m_pMenu->GetState()) << "still waiting after 60 ticks";
    Ticks(1);
    EXPECT_EQ(4u, m_pMenu->GetState());
    EXPECT_TRUE(zevtest::WaitForLog("resume cfg time out!"));
    EXPECT_TRUE(Resumes().empty());
    Key(LUI_KEY_ENTER);
    qEquip = OnlyRequest(IVRA_MODULE_EQUIP_MANAGER);
    Answer(IVRA_MODULE_EQUIP_MANAGER, qEquip, U16(0));
    EXPECT_EQ(1u, Resumes().size()) << "Enter retries";
}

/* ---- change password ---- */

TEST_F(LuiLocalTest, PasswordChangedAfterTheOldOneAndTwiceTheNew)
{
    Open(CBarMenuChangePassword::Create(nullptr));
    EXPECT_EQ(1u, m_pMenu->GetState());
    EXPECT_EQ("Enter Old Password.", Row(0));
    Type("123456");
    const zevtest::Reply qLogin = OnlyRequest(IVRA_MODULE_USER);
    EXPECT_EQ(IVRA_MSG_USR_LOGIN, qLogin.type);
    EXPECT_EQ(std::string("admin") + std::string(15, '\0') + "123456", qLogin.payload.substr(0, 26));
    Answer(IVRA_MODULE_USER, qLogin, U16(0));
    EXPECT_EQ(2u, m_pMenu->GetState());
    EXPECT_EQ("Enter New Password.", Row(0));
    EXPECT_EQ(1u, m_pFrame->GetUserLevel());
    EXPECT_STREQ("123456", CBarMenuChangePassword::GetOldPassword());
    Type("123456");
    EXPECT_EQ("Same as Old.", Row(0));
    EXPECT_EQ(2u, m_pMenu->GetState());
    Type("654321");
    EXPECT_EQ("Enter Again.", Row(0));
    EXPECT_EQ(3u, m_pMenu->GetState());
    Type("654320");
    EXPECT_EQ("Incorrect.", Row(0)) << "a mismatch";
    EXPECT_EQ(2u, m_pMenu->GetState());
    Type("654321");
    Key(LUI_KEY_ESC);
    EXPECT_EQ("Enter New Password.", Row(0)) << "Escape in the confirmation asks the new one again";
    EXPECT_EQ(2u, m_pMenu->GetState());
    EXPECT_STREQ("123456", CBarMenuChangePassword::GetOldPassword()) << "the old one stays verified";
    Type("654321");
    Type("654321");
    EXPECT_EQ(4u, m_pMenu->GetState());
    const zevtest::Reply qModify = OnlyRequest(IVRA_MODULE_USER);
    EXPECT_EQ(IVRA_MSG_USR_MODIFY, qModify.type);
    EXPECT_EQ(std::string("admin") + std::string(15, '\0') + "123456" + "654321" + U8(3) + U8(1), qModify.payload);
    Answer(IVRA_MODULE_USER, qModify, U16(0));
    EXPECT_EQ(0u, m_pMenu->GetState());
    EXPECT_EQ((std::vector<std::string>{"Modify Password"}), OperLog());
    EXPECT_EQ(Node(1), m_pFrame->GetCurrentMenu()) << "back to the parent";
    EXPECT_STREQ("", CBarMenuChangePassword::GetOldPassword());
}

TEST_F(LuiLocalTest, PasswordOnlyLoginResultZeroVerifiesTheOld)
{
    struct Case {
        const char *pszName;
        std::string answer;
        u8 u8State;
        const char *pszTitle;
    };
    const Case kCases[] = {
        {"result 0", U16(0), 2, "Enter New Password."},
        {"result 2 is no verification", U16(2), 1, "Incorrect."},
        {"result 1", U16(1), 1, "Incorrect."},
        {"an answer too short for its result", U8(0), 1, "Incorrect."},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        m_pFrame->SetUserLevel(0);
        Open(CBarMenuChangePassword::Create(nullptr));
        Type("000007");
        const zevtest::Reply qLogin = OnlyRequest(IVRA_MODULE_USER);
        Answer(IVRA_MODULE_USER, qLogin, c.answer);
        EXPECT_EQ(c.u8State, m_pMenu->GetState());
        EXPECT_EQ(c.pszTitle, Row(0));
        EXPECT_EQ((c.u8State == 2) ? 1u : 0u, m_pFrame->GetUserLevel());
        EXPECT_STREQ(c.u8State == 2 ? "000007" : "", CBarMenuChangePassword::GetOldPassword());
        Enter(1, LUI_EVT_LEAVE);
        delete m_pMenu;
        m_pMenu = nullptr;
    }
}

TEST_F(LuiLocalTest, PasswordRefusedOrLostModifyAsksTheNewOneAgain)
{
    struct Case {
        const char *pszName;
        bool bAnswer;
        u16 u16Result;
        const char *pszLog;
    };
    const Case kCases[] = {
        {"refused", true, 3, "change password err=3"},
        {"lost", false, 0, "change passwd timeout"},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        Open(CBarMenuChangePassword::Create(nullptr));
        Type("111111");
        Answer(IVRA_MODULE_USER, OnlyRequest(IVRA_MODULE_USER), U16(0));
        Type("222222");
        Type("222222");
        const zevtest::Reply qModify = OnlyRequest(IVRA_MODULE_USER);
        ASSERT_EQ(IVRA_MSG_USR_MODIFY, qModify.type);
        if (c.bAnswer) {
            Answer(IVRA_MODULE_USER, qModify, U16(c.u16Result));
        } else {
            CIvraMenuBase *pBefore = m_pFrame->GetCurrentMenu();
            Ticks(LUI_DEFAULT_REPLY_TICKS + 1);
            Settle(pBefore);
        }
        EXPECT_EQ(2u, m_pMenu->GetState());
        EXPECT_EQ("Incorrect.", Row(0));
        EXPECT_STREQ("", CBarMenuChangePassword::GetNewPassword());
        EXPECT_STREQ("111111", CBarMenuChangePassword::GetOldPassword());
        EXPECT_TRUE(OperLog().empty());
        EXPECT_TRUE(zevtest::WaitForLog(c.pszLog));
        Enter(1, LUI_EVT_LEAVE);
        delete m_pMenu;
        m_pMenu = nullptr;
    }
}

}  // namespace lui_local_test
