/*
 * Test support of the serial-port and protocol menus: the recording panel,
 * the serial-port resources of the product (port 0xCC01 "Northbound" with
 * M/S, YDN and Modbus, port 0xCC05 "Southbound" with M/S and Modbus, the
 * default baud list 9600 and 19200), the common texts the menus show, and
 * the port manager's and port tasks' modules on the test's idle task.
 */
#ifndef LUI_PORT_FIXTURE_H
#define LUI_PORT_FIXTURE_H

#include <string>
#include <vector>

#include "ivra_modules.h"
#include "ivra_port_res.h"
#include "lui_helpers.h"
#include "lui_menu_password.h"
#include "lui_test_panel.h"
#include "run_log.h"

namespace luitest {

#define LUI_NINE(t) t, t, t, t, t, t, t, t, t

constexpr u16 kNorth = 0xCC01;
constexpr u16 kSouth = 0xCC05;

inline const PortResTable &ProductPorts()
{
    static const char *const kModbus[] = {LUI_NINE("Modbus Protocol")};
    static const char *const kMs[] = {LUI_NINE("M/S Protocol")};
    static const char *const kYdn[] = {LUI_NINE("YDN1363 Protocol")};
    static const char *const kNorthName[] = {LUI_NINE("Northbound")};
    static const char *const kSouthName[] = {LUI_NINE("Southbound")};
    static const PortResProtocol kProtocols[] = {
        {kModbus, 1, nullptr, nullptr, 0, 0},
        {kMs, 2, nullptr, nullptr, 0, 0},
        {kYdn, 5, nullptr, nullptr, 0, 0},
    };
    static const PortResPort kPorts[] = {
        {kNorthName, kNorth, 0, 3, {2, 5, 1}},
        {kSouthName, kSouth, 0, 2, {2, 1}},
    };
    static const u8 kBauds[] = {1, 2};
    static const PortResTable kTable = {kProtocols, kPorts, kBauds, 3, 2, 2};
    return kTable;
}

inline const LuiTextRow *PortTexts(u16 *pu16Rows)
{
    static const char *const k3[] = {LUI_NINE("No Control Info.")};
    static const char *const k95[] = {LUI_NINE("Port Mode")};
    static const char *const k96[] = {LUI_NINE("Protocol Type")};
    static const char *const k97[] = {LUI_NINE("Manual")};
    static const char *const k98[] = {LUI_NINE("Automatic")};
    static const char *const k99[] = {LUI_NINE("Baud Rate")};
    static const char *const k100[] = {LUI_NINE("Comm. Address")};
    static const char *const k101[] = {LUI_NINE("IP Address")};
    static const char *const k102[] = {LUI_NINE("Port Number")};
    static const char *const k104[] = {LUI_NINE("Parity Bit")};
    static const char *const k105[] = {LUI_NINE("Phone Number")};
    static const char *const k106[] = {LUI_NINE("Event")};
    static const char *const k107[] = {LUI_NINE("Odd")};
    static const LuiTextRow kRows[] = {{3, k3},     {95, k95},   {96, k96},   {97, k97},   {98, k98},
                                       {99, k99},   {100, k100}, {101, k101}, {102, k102}, {104, k104},
                                       {105, k105}, {106, k106}, {107, k107}};
    *pu16Rows = sizeof(kRows) / sizeof(kRows[0]);
    return kRows;
}

class PortScreensTest : public PanelTest, public zevtest::LogReading {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        for (u16 u16Module : {IVRA_MODULE_PORT_MANAGER, IVRA_MODULE_PORT_MSP1, IVRA_MODULE_PORT_YDN1,
                              IVRA_MODULE_PORT_MSP5, IVRA_MODULE_PORT_MODBUS5, IVRA_MODULE_PORT_MODBUS1}) {
            ASSERT_EQ(0u, IVRA_MsgModuleReg(u16Module, m_u32Idle, 0x1, 64));
        }
        IvraGetPortResCfgInstance()->SetPortResTable(&ProductPorts());
        u16 u16Rows = 0;
        const LuiTextRow *pstRows = PortTexts(&u16Rows);
        ASSERT_EQ(0u, LUI_RegisterCommonTextTable(pstRows, u16Rows, 1));
        ASSERT_TRUE(zevtest::OpenRunLog(IVRA_LOG_ERR, 0));
        Start();
        m_pFrame->SetUserLevel(1);
    }
    void TearDown() override
    {
        IvraGetPortResCfgInstance()->SetPortResTable(nullptr);
        CMenuVerifyPassword *pPassword = CMenuVerifyPassword::GetInstance();
        if (pPassword != nullptr) {
            pPassword->ResetForTest();
            pPassword->SetState(0);
        }
        PanelTest::TearDown();
    }
    /* Makes the menu a child of the running screen and enters it. */
    void EnterMenu(CIvraMenuBase *pMenu)
    {
        pMenu->SetParent(Node(1));
        CIvraMenuBase *p = pMenu;
        m_pFrame->EnterMenu(&p, LUI_EVT_ENTER, nullptr);
        m_pFrame->HandleEvents(LUI_BIT_DEFERRED);
    }
    /* A key to the current menu, and what it hands on. */
    void Key(u8 u8Key, u32 u32Hold = 1)
    {
        LuiKeyEvent stKey = {u8Key, u32Hold};
        m_pFrame->GetCurrentMenu()->OnEvent(LUI_EVT_KEY, &stKey, nullptr);
        m_pFrame->HandleEvents(LUI_BIT_DEFERRED);
    }
    /* The requests a module got since the last call. */
    static std::vector<zevtest::Reply> SentTo(u16 u16Module) { return zevtest::DrainMessages(u16Module, 0); }
    /* The one request a module got; an empty one (type 0) when it got none or more. */
    static zevtest::Reply OneSentTo(u16 u16Module)
    {
        const auto got = SentTo(u16Module);
        EXPECT_EQ(1u, got.size()) << "requests to module " << u16Module;
        return (got.size() == 1) ? got[0] : zevtest::Reply{0, 0, 0, ""};
    }
    /* The texts of the operation-log entries sent to module 4 since the last call. */
    static std::vector<std::string> OperLogTexts()
    {
        std::vector<std::string> out;
        for (const auto &m : zevtest::DrainMessages(IVRA_MODULE_USER, 0)) {
            if (m.payload.size() > 25) {
                out.push_back(std::string(m.payload.c_str() + 25));
            }
        }
        return out;
    }
    /* The text of screen line n (0 the title), left of the scroll-bar strip, from its first character
     * to the first cell that holds none; "" for a line without text. */
    static std::string Line(int iLine)
    {
        if (iLine == 0) {
            return ScreenRowText(0);   /* the title: no scroll bar beside it */
        }
        const int y = iLine * kLinePitch + 2;
        for (int x = 0; x + kGlyphW <= 128 - 5; ++x) {
            const char c = CellAt(x, y).c;
            if (c >= 0x20 && c < 0x7F) {
                std::string s;
                for (int at = x; at + kGlyphW <= 128; at += kGlyphW) {
                    const char d = CellAt(at, y).c;
                    if (d < 0x20 || d >= 0x7F) {
                        break;
                    }
                    s.push_back(d);
                }
                return s;
            }
        }
        return "";
    }
    /* Whether the scroll bar's strip holds ink below the title. */
    static bool ScrollBarShown() { return InkIn(123, 16, 127, 47) > 0; }
    /* The bottom line's text from its first character and whether that character is inverted. */
    static bool BottomInverted()
    {
        for (int x = 0; x + kGlyphW <= kPanelW; ++x) {
            const Cell c = CellAt(x, 2 * kLinePitch + 2);
            if (c.c >= 0x20 && c.c < 0x7F) {
                return c.bInverted;
            }
        }
        return false;
    }
};

}  // namespace luitest

#endif
