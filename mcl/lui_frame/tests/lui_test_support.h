/*
 * Test support of the LCD frame: menus that record the events they get, a
 * small tree of them, and a frame driven by the test itself (no task: the
 * test hands it the event bits) on a key driver and an LCD that the test
 * scripts and records.
 */
#ifndef LUI_TEST_SUPPORT_H
#define LUI_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_fixture.h"
#include "drv_adapter.h"
#include "drv_key.h"
#include "drv_lcd.h"
#include "lui_display.h"
#include "lui_frame.h"
#include "lui_menu_base.h"
#include "messages.h"
#include "msg_manager.h"
#include "qta.h"

namespace luitest {

struct Seen {
    u8 u8Event;
    u8 u8Key;
    u32 u32Hold;
    u16 u16Seq;   /* of a reply */
};

/* A menu that records every event it gets. */
class CRecorder : public CIvraMenuBase {
public:
    static CIvraMenuBase *Create(const void *) { return new CRecorder; }
    u16 OnEvent(u8 u8Event, void *pParam, CIvraMenuBase **) override
    {
        Seen s = {u8Event, 0, 0, 0};
        if (u8Event == LUI_EVT_KEY && pParam != nullptr) {
            s.u8Key = static_cast<const LuiKeyEvent *>(pParam)->u8Key;
            s.u32Hold = static_cast<const LuiKeyEvent *>(pParam)->u32HoldMs;
        }
        if (u8Event == LUI_EVT_REPLY && pParam != nullptr) {
            s.u16Seq = static_cast<const MsgHead *>(pParam)->u16Sequence;
        }
        seen.push_back(s);
        return 0;
    }
    std::vector<Seen> Of(u8 u8Event) const
    {
        std::vector<Seen> out;
        for (const Seen &s : seen) {
            if (s.u8Event == u8Event) {
                out.push_back(s);
            }
        }
        return out;
    }
    std::vector<Seen> seen;
};

/* root 0; running screen 1 under it; 2 and 3 under the running screen; background 4. */
inline const LuiMenuTreeRow *SmallTree()
{
    static const LuiMenuTreeRow kTree[] = {
        {-1, 0, nullptr, CRecorder::Create, nullptr},
        {0, 0, nullptr, CRecorder::Create, nullptr},
        {1, 0, nullptr, CRecorder::Create, nullptr},
        {1, 0, nullptr, CRecorder::Create, nullptr},
        {-1, 0, nullptr, CRecorder::Create, nullptr},
    };
    return kTree;
}
constexpr u16 kSmallTreeRows = 5;

/* The key driver's value of the next reads, the LCD commands seen (and one that fails). */
struct Devices {
    i32 i32Key = 0;
    std::vector<std::pair<u8, u32>> ctl;
    int iFailingCmd = -1;
};
inline Devices &Dev()
{
    static Devices s_dev;
    return s_dev;
}

inline i32 KeyInit() { return 0; }
inline i32 KeyRead() { return Dev().i32Key; }
inline i32 LcdInit(u16) { return 0; }
inline i32 LcdCtl(u16, u8 u8Cmd, u32 *pu32Arg)
{
    Dev().ctl.push_back({u8Cmd, (pu32Arg != nullptr) ? *pu32Arg : 0});
    if (u8Cmd == DRV_LCD_SIZE && pu32Arg != nullptr) {
        *pu32Arg = 0x00300080u;
    }
    return (static_cast<int>(u8Cmd) == Dev().iFailingCmd) ? -1 : 0;
}
inline i32 LcdPrint(u16, u16, u16, u16, u16, const u8 *) { return 0; }
inline i32 LcdRead(u16, u8 *, u32) { return 0; }

/* A frame on the test's own idle task, its tree built, modules 1, 2, 4 and 20 registered. */
class FrameTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        Dev() = Devices{};
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        ASSERT_EQ(0u, QTA_TaskCreate("LUIPEER", &m_u32Idle, zevtest::IdleTask, 20, 0, 0, nullptr));
        for (u16 u16Module : {IVRA_MODULE_EQUIP_MANAGER, IVRA_MODULE_ALARM, IVRA_MODULE_USER}) {
            ASSERT_EQ(0u, IVRA_MsgModuleReg(u16Module, m_u32Idle, 0x1, 64));
        }
        const DrvKeyHook stKey = {KeyInit, KeyRead};
        ASSERT_EQ(0, DRV_KeyAddHook(&stKey));
        const DrvLcdHook stLcd = {LcdInit, LcdCtl, LcdPrint, LcdRead};
        ASSERT_EQ(0, DRV_LcdAddHook(&stLcd));
        m_pFrame = CLuiFrame::GetInstance();
        ASSERT_NE(nullptr, m_pFrame);
        m_pFrame->SetTaskIdForTest(m_u32Idle);
    }
    void TearDown() override
    {
        if (m_pFrame != nullptr) {
            m_pFrame->ResetForTest();
        }
        CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
        if (pDisplay != nullptr) {
            pDisplay->ResetForTest();
        }
        DRV_LcdResetForTest();
        DRV_KeyResetForTest();
        DRV_CfgResetForTest();
        DRV_OpsResetForTest();
        BoardTest::TearDown();
    }
    /* Builds the tree and enters it as the task would. */
    void Start(const LuiMenuTreeRow *pstTree = SmallTree(), u16 u16Rows = kSmallTreeRows)
    {
        m_pFrame->SetTreeForTest(pstTree, u16Rows);
        ASSERT_EQ(0u, m_pFrame->TaskInit());
    }
    CRecorder *Node(u16 u16Row) const
    {
        return static_cast<CRecorder *>(Find(m_pFrame->GetRootMenu(), u16Row));
    }
    static CIvraMenuBase *Find(CIvraMenuBase *p, u16 u16Row)
    {
        for (; p != nullptr; p = p->GetNext()) {
            if (p->GetNodeIndex() == u16Row) {
                return p;
            }
            CIvraMenuBase *pIn = Find(p->GetFirstChild(), u16Row);
            if (pIn != nullptr) {
                return pIn;
            }
        }
        return nullptr;
    }
    CRecorder *Background() const { return static_cast<CRecorder *>(m_pFrame->GetBackgroundMenu()); }
    void Enter(u16 u16Row, u8 u8Event = LUI_EVT_ENTER)
    {
        CIvraMenuBase *p = Node(u16Row);
        m_pFrame->EnterMenu(&p, u8Event, nullptr);
        if (u8Event != LUI_EVT_LEAVE) {
            m_pFrame->HandleEvents(LUI_BIT_DEFERRED);
        }
    }
    void Scans(i32 i32Key, u32 u32Count)
    {
        Dev().i32Key = i32Key;
        for (u32 i = 0; i < u32Count; ++i) {
            m_pFrame->HandleEvents(LUI_BIT_SCAN);
        }
    }
    void Ticks(u32 u32Count)
    {
        for (u32 i = 0; i < u32Count; ++i) {
            m_pFrame->HandleEvents(LUI_BIT_TICK);
        }
    }
    /* A message to module 20 from a module, handled at once. */
    void Deliver(u16 u16From, u16 u16Type, u16 u16Seq, const std::string &payload = "")
    {
        MsgHead *pstMsg = IVRA_MsgAlloc(u16From, u16Type, u16Seq, static_cast<u16>(payload.size()));
        ASSERT_NE(nullptr, pstMsg);
        memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
        ASSERT_EQ(0u, IVRA_MsgPost(IVRA_MODULE_LUI, pstMsg, 0));
        m_pFrame->HandleEvents(LUI_BIT_MSG);
    }
    /* Sends a request of the current (0) or background (1) menu; its sequence. */
    u16 Request(u16 u16Owner)
    {
        MsgHead *pstMsg = m_pFrame->AllocMsg(IVRA_MSG_EQ_QUERY_SIG, 0);
        EXPECT_NE(nullptr, pstMsg);
        const u16 u16Seq = pstMsg->u16Sequence;
        EXPECT_EQ(0u, m_pFrame->SendMsg(IVRA_MODULE_EQUIP_MANAGER, pstMsg, u16Owner));
        return u16Seq;
    }
    u32 Backlights(u32 u32Value) const
    {
        u32 n = 0;
        for (const auto &c : Dev().ctl) {
            n += (c.first == DRV_LCD_BACKLIGHT && c.second == u32Value) ? 1 : 0;
        }
        return n;
    }
    CLuiFrame *m_pFrame = nullptr;
    u32 m_u32Idle = 0;
};

}  // namespace luitest

#endif
