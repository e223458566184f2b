/*
 * Fuzz target: the answers the LCD's serial-port, protocol-parameter and
 * battery-test pages read, as module 20 gets them. Byte 0 picks the answer
 * that is fuzzed: the port list (0x617 to the port menu), a port task's
 * parameters (0x617 to the protocol menu), the answer to a link change
 * (0x61A, after a step), the answer to a port's mode or protocol change
 * (0x618, 0x619), the battery log's head or its records (0x154, the records
 * after a sound head whose count is byte 1). Byte 1 also picks the protocol
 * row (M/S, YDN, Modbus, EOC serial, modem, TCP). The rest is the payload.
 * After it the page gets Up, Enter, Up, Down, Enter, Escape and ticks, so
 * that what it kept is drawn, stepped and sent again. The frame runs on an
 * idle task of the fuzzer; the LCD is a hook that reads every bitmap whole.
 */
#include <stddef.h>
#include <string.h>

#include <initializer_list>
#include <vector>

#include "drv_key.h"
#include "drv_lcd.h"
#include "fuzz_board.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_port_res.h"
#include "lui_display.h"
#include "lui_frame.h"
#include "lui_fuzz_drivers.h"
#include "lui_menu_base.h"
#include "lui_menu_batt_test.h"
#include "lui_menu_port.h"
#include "lui_menu_protocol.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

using namespace luifuzz;

#define NINE(t) t, t, t, t, t, t, t, t, t
const char *const kModbus[] = {NINE("Modbus Protocol")};
const char *const kMs[] = {NINE("M/S Protocol")};
const char *const kYdn[] = {NINE("YDN1363 Protocol")};
const char *const kNorthName[] = {NINE("Northbound")};
const char *const kSouthName[] = {NINE("Southbound")};
const PortResProtocol kProtocols[] = {
    {kModbus, 1, nullptr, nullptr, 0, 0},
    {kMs, 2, nullptr, nullptr, 0, 0},
    {kYdn, 5, nullptr, nullptr, 0, 0},
};
const PortResPort kPorts[] = {
    {kNorthName, 0xCC01, 0, 3, {2, 5, 1}},
    {kSouthName, 0xCC05, 0, 2, {2, 1}},
};
const u8 kBauds[] = {1, 2};
const PortResTable kPortTable = {kProtocols, kPorts, kBauds, 3, 2, 2};
const char *const kText3[] = {NINE("No Control Info.")};
const char *const kText65[] = {NINE("No Record")};
const char *const kText107[] = {NINE("Odd")};
const LuiTextRow kCommonTexts[] = {{3, kText3}, {65, kText65}, {107, kText107}};

const u8 kOption1 = 1;
constexpr u16 kTask = IVRA_MODULE_PORT_MSP1;
const LuiProtocolMenuParam kRows[] = {
    {0, 2, kTask, 0xCC01, &kOption1},  {0, 5, kTask, 0xCC01, &kOption1}, {0, 1, kTask, 0xCC05, &kOption1},
    {0, 13, kTask, 0xCC01, nullptr},   {0, 15, kTask, 0xCC01, nullptr},  {0, 14, kTask, 0xCC01, nullptr},
};
constexpr u8 kRowCount = sizeof(kRows) / sizeof(kRows[0]);

class CQuiet : public CIvraMenuBase {
public:
    u16 OnEvent(u8, void *, CIvraMenuBase **) override { return 0; }
};

constexpr u16 kModules[] = {IVRA_MODULE_EQUIP_MANAGER, IVRA_MODULE_USER, IVRA_MODULE_PORT_MANAGER, kTask};

std::vector<Request> Drain() { return luifuzz::Drain(kModules, sizeof(kModules) / sizeof(kModules[0])); }

const Request *First(const std::vector<Request> &sent, u16 u16Type)
{
    for (const Request &r : sent) {
        if (r.u16Type == u16Type) {
            return &r;
        }
    }
    return nullptr;
}

void Answer(Lui &lui, const Request *pReq, const u8 *pu8, size_t uLen)
{
    if (pReq != nullptr) {
        luifuzz::Answer(lui, *pReq, pu8, uLen);
    }
}
void Answer(Lui &lui, const Request *pReq, const std::vector<u8> &payload)
{
    Answer(lui, pReq, payload.data(), payload.size());
}

/* The file service's answer to a read request, with the data given. */
std::vector<u8> FileAnswer(const Request &r, const u8 *pu8Data, size_t uLen)
{
    std::vector<u8> b;
    Put(b, 0, 2);
    if (r.payload.empty() || r.payload.size() < 1u + r.payload[0] + 6u) {
        return b;
    }
    b.insert(b.end(), r.payload.begin(), r.payload.begin() + 1 + r.payload[0] + 4);
    Put(b, static_cast<u16>(uLen), 2);
    b.insert(b.end(), pu8Data, pu8Data + uLen);
    return b;
}

Lui *SetUp()
{
    static Lui s_lui;
    if (!StartLui(&s_lui, kModules, sizeof(kModules) / sizeof(kModules[0])) ||
        LUI_RegisterCommonTextTable(kCommonTexts, sizeof(kCommonTexts) / sizeof(kCommonTexts[0]), 1) != 0) {
        return nullptr;
    }
    IvraGetPortResCfgInstance()->SetPortResTable(&kPortTable);
    s_lui.pParent = new CQuiet;
    return &s_lui;
}

void Enter(Lui &lui, CIvraMenuBase *pMenu)
{
    pMenu->SetParent(lui.pParent);
    CIvraMenuBase *pEnter = pMenu;
    lui.pFrame->EnterMenu(&pEnter, LUI_EVT_ENTER, nullptr);
    Settle(lui);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    static Lui *s_pLui = SetUp();
    if (s_pLui == nullptr || uSize < 2 || uSize - 2 > 0x2000u) {
        return 0;
    }
    Lui &lui = *s_pLui;
    const u8 u8Answer = static_cast<u8>(pData[0] % 6);
    const u8 u8Pick = pData[1];
    const u8 *pu8Payload = pData + 2;
    const size_t uLen = uSize - 2;
    CIvraMenuBase *pMenu = nullptr;

    if (u8Answer == 0 || u8Answer == 3) {
        CBarMenuPort *pPorts = new CBarMenuPort(0);
        pMenu = pPorts;
        Enter(lui, pPorts);
        const std::vector<Request> sent = Drain();
        if (u8Answer == 0) {
            Answer(lui, First(sent, IVRA_MSG_PORT_GET_INFO), pu8Payload, uLen);
        } else {
            /* a sound list, the port picked by byte 1 opened and changed; the change's answer fuzzed */
            const std::vector<u8> list = {0, 0, 0, 0, 2, 0, 0x01, 0xCC, 1, 0, 1, 2, 0, 0x05, 0xCC, 0, 0, 0, 1, 0};
            Answer(lui, First(sent, IVRA_MSG_PORT_GET_INFO), list);
            if ((u8Pick & 1) != 0) {
                Key(lui, LUI_KEY_DOWN);
            }
            Key(lui, LUI_KEY_ENTER);
            if ((u8Pick & 2) != 0) {
                Key(lui, LUI_KEY_DOWN);
            }
            Key(lui, LUI_KEY_ENTER);
            Key(lui, LUI_KEY_UP);
            Key(lui, LUI_KEY_ENTER);
            const std::vector<Request> change = Drain();
            const Request *pReq = First(change, IVRA_MSG_PORT_SET_COM_MODE);
            Answer(lui, (pReq != nullptr) ? pReq : First(change, IVRA_MSG_PORT_SET_PROTOCOL), pu8Payload, uLen);
        }
    } else if (u8Answer == 1 || u8Answer == 2) {
        pMenu = new CBarMenuPortocolSet(&kRows[u8Pick % kRowCount]);
        Enter(lui, pMenu);
        const std::vector<Request> sent = Drain();
        if (u8Answer == 1) {
            Answer(lui, First(sent, IVRA_MSG_PORT_GET_INFO), pu8Payload, uLen);
        } else {
            std::vector<u8> info(208, 0);
            info[0] = 20;
            info[4] = 2;
            info[6] = 5;
            Answer(lui, First(sent, IVRA_MSG_PORT_GET_INFO), info);
            Key(lui, LUI_KEY_DOWN);
            Key(lui, LUI_KEY_ENTER);
            Key(lui, LUI_KEY_UP, 1500);
            for (int i = 0; i < 24 && static_cast<CBarMenuPortocolSet *>(pMenu)->GetState() == 4; ++i) {
                Key(lui, LUI_KEY_ENTER);
            }
            Answer(lui, First(Drain(), IVRA_MSG_PORT_SET_LINK), pu8Payload, uLen);
        }
    } else {
        pMenu = new CBarMenuBattTest();
        Enter(lui, pMenu);
        const std::vector<Request> sent = Drain();
        const Request *pHead = First(sent, IVRA_MSG_EQ_PLUGIN_READ_FILE);
        if (u8Answer == 4) {
            Answer(lui, pHead, pu8Payload, uLen);
        } else if (pHead != nullptr) {
            u8 au8Head[LUI_BATT_TEST_HEAD_LEN] = {};
            au8Head[4] = static_cast<u8>(u8Pick % 40);
            Answer(lui, pHead, FileAnswer(*pHead, au8Head, sizeof(au8Head)));
            const std::vector<Request> records = Drain();
            const Request *pRecords = First(records, IVRA_MSG_EQ_PLUGIN_READ_FILE);
            if (pRecords != nullptr) {
                Answer(lui, pRecords, FileAnswer(*pRecords, pu8Payload, uLen));
            }
        }
    }
    for (u8 u8Key : {LUI_KEY_UP, LUI_KEY_ENTER, LUI_KEY_UP, LUI_KEY_DOWN, LUI_KEY_ENTER, LUI_KEY_DOWN, LUI_KEY_ESC}) {
        Key(lui, u8Key);
    }
    for (int i = 0; i < 12; ++i) {
        lui.pFrame->HandleEvents(LUI_BIT_TICK);
    }
    (void)Drain();

    CIvraMenuBase *pParent = lui.pParent;
    lui.pFrame->EnterMenu(&pParent, LUI_EVT_LEAVE, nullptr);
    lui.pFrame->ResetForTest();
    lui.pFrame->SetTaskIdForTest(lui.u32Task);
    delete pMenu;
    (void)Drain();
    return 0;
}
