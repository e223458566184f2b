/*
 * Support of the fuzz targets of the configuration service and the
 * real-time monitor: stand-ins for the modules the plug-in talks to, a small
 * registry and definition table, a core started with a connected link on
 * the TLS port, and frames and answers handed to it as its task would.
 */
#ifndef BIN_SERVICE_FUZZ_SUPPORT_H
#define BIN_SERVICE_FUZZ_SUPPORT_H

#include <stddef.h>
#include <string.h>

#include <vector>

#include "bin_services.h"
#include "fuzz_board.h"
#include "ivra_bin_plugin.h"
#include "ivra_cfg.h"
#include "ivra_log.h"
#include "msg_hand.h"
#include "msg_manager.h"
#include "qta.h"

namespace binfuzz {

constexpr u16 kEquip = IVRA_MODULE_EQUIP_MANAGER;
constexpr u16 kTcp = IVRA_MODULE_PORT_TCP_BIN;
const u16 kStandIns[] = {IVRA_MODULE_EQUIP_MANAGER, IVRA_MODULE_USER, IVRA_MODULE_TIME,
                         IVRA_MODULE_PORT_TCP_BIN, IVRA_MODULE_PORT_BIN_ADP_MSP, IVRA_MODULE_PORT_BIN_ADP_YDN,
                         IVRA_MODULE_ALARM, IVRA_MODULE_PERFORMANCE};

inline const CfgSettingItem kSets[] = {
    {0x2001, CFG_BITS(0x04, CFG_TYPE_U16), 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {0x2002, CFG_BITS(0x08, CFG_TYPE_TEXT), 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {0x2003, CFG_BITS(0x04, CFG_TYPE_FLOAT), 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};
inline const CfgTypeRecord kRecord = {0x8003, 1, nullptr, nullptr, 0, nullptr, 3, kSets};
inline const BinRtStaticSig kStatic[] = {{0x8003, 0x1004, 1}};
inline const BinRtDeadband kBands[] = {{0x8003, 0x1001, BinRtFloatBits(0.5f), 8}, {0x8003, 0x1002, 2, 7}, {0x8003, 0x1003, 1, 5}};
inline const BinRtDefRow kTable[] = {{1, 3, kStatic, kBands}};

inline void Idle(u32, u32, u32, u32)
{
    for (;;) {
        (void)QTA_TaskDelay(100000);
    }
}

inline bool SetUp()
{
    if (!zevfuzz::BoardReady() || IVRA_PrintInit(0x300000) != 0 || IVRA_MsgManagerInit() != 0) {
        return false;
    }
    IVRA_LogControl(IVRA_MODULE_BIN, IVRA_LOG_ERR, IVRA_LOG_TO_FILE);
    u32 u32Task = 0;
    if (QTA_TaskCreate("PEERS", &u32Task, Idle, 20, 0, 0, nullptr) != 0) {
        return false;
    }
    for (u16 u16Module : kStandIns) {
        if (IVRA_MsgModuleReg(u16Module, u32Task, 0x1, 64) != 0) {
            return false;
        }
    }
    return IvraGetCfgInstance()->RegisterItem(&kRecord) == 0;
}

inline BinPluginStartCfg Cfg()
{
    BinPluginStartCfg c{};
    c.u16SysEquipId = 1;
    c.u16SysEquipType = 0x8001;
    c.u16MspAdpModule = IVRA_MODULE_PORT_BIN_ADP_MSP;
    c.u16TcpPortModule = kTcp;
    c.u16FollowedSig = 0xFFFF;
    c.u16MaxSessions = 2;
    c.u16RtSubMax = 50;
    c.u16RtDefCount = 1;
    c.pRtDefTable = kTable;
    return c;
}

inline void Deliver(CBinFrame *pCore, u16 u16From, u16 u16Type, u16 u16Seq, const u8 *pu8, size_t uLen)
{
    IVRA_MsgHand(u16From, u16Type, u16Seq, pu8, uLen,
                 [pCore](MsgHead *pstMsg) { (void)pCore->DispatchMessage(pstMsg); });
}

/* A frame of the NMS with a right head and CRC around command, word and data. */
inline void Command(CBinFrame *pCore, u16 u16Cmd, u16 u16Word, const u8 *pu8Data, size_t uLen)
{
    std::vector<u8> body = {static_cast<u8>(u16Cmd >> 8), static_cast<u8>(u16Cmd), static_cast<u8>(u16Word >> 8),
                            static_cast<u8>(u16Word)};
    body.insert(body.end(), pu8Data, pu8Data + uLen);
    std::vector<u8> f = {1, 1, static_cast<u8>(body.size() >> 8), static_cast<u8>(body.size()), 0};
    f.insert(f.end(), body.begin(), body.end());
    const u16 u16Crc = BinCrc16(body.data(), body.size());
    f.push_back(static_cast<u8>(u16Crc >> 8));
    f.push_back(static_cast<u8>(u16Crc));
    Deliver(pCore, kTcp, IVRA_MSG_PORT_RECV, 0, f.data(), f.size());
}

/* The sequence of the newest message of a type waiting at a module (0 when none); the rest is dropped. */
inline u16 Taken(u16 u16Module, u16 u16Type)
{
    u16 u16Seq = 0;
    MsgHead *pstMsg = nullptr;
    while (IVRA_MsgRecv(u16Module, &pstMsg, 0) == 0 && pstMsg != nullptr) {
        if (pstMsg->u16MsgType == u16Type) {
            u16Seq = pstMsg->u16Sequence;
        }
        IVRA_MsgFree(pstMsg);
        pstMsg = nullptr;
    }
    return u16Seq;
}

inline void DrainAll()
{
    for (u16 u16Module : kStandIns) {
        (void)Taken(u16Module, 0xFFFF);
    }
}

/* The core with the steps of its start that the services need (the message
 * module is registered once for the whole run), logged in and connected on the TLS port, with the equipment
 * 0x301 and 0x302 of type 0x8003 listed. */
class Unit {
public:
    bool Start()
    {
        const BinPluginStartCfg cfg = Cfg();
        m_tcp.SetEnables(1, 0);
        if (m_core.Prepare(&cfg) != 0 || m_core.RegisterPortAgent(&m_tcp) != 0 || m_core.CheckCfgInfo() != 0 ||
            m_tcp.Start(&m_core) != 0 || BinFileTransfSessionInit(&m_core) != 0 || BinConfigServiceInit(&m_core) != 0 ||
            BinRealtimeMonitorInit(&m_core) != 0) {
            return false;
        }
        const u16 u16List = Taken(kEquip, IVRA_MSG_EQ_REG_EQUIP_CHANGE);
        const u8 au8Pwd[3] = {0, 0, 1};
        Deliver(&m_core, IVRA_MODULE_USER, IVRA_MSG_USR_GET_PSW_FORM, 0, au8Pwd, 3);
        const char *pszName = BIN_NMS_ACCOUNT;
        std::vector<u8> login = {0, 1, 0, static_cast<u8>(strlen(pszName))};
        login.insert(login.end(), pszName, pszName + strlen(pszName));
        login.push_back(0);
        login.push_back(32);
        login.insert(login.end(), 32, 0x5A);
        Command(&m_core, BIN_CMD_LOGIN, 1, login.data(), login.size());
        const u8 au8Ok[3] = {0, 0, 0};
        Deliver(&m_core, IVRA_MODULE_USER, IVRA_MSG_USR_LOGIN_EX, Taken(IVRA_MODULE_USER, IVRA_MSG_USR_LOGIN_EX), au8Ok, 3);
        Command(&m_core, BIN_CMD_CONNECT, 20001, nullptr, 0);
        const u8 au8List[] = {2, 0, 1, 0, 0x03, 0x80, 2, 0, 0x01, 0x03, 0x02, 0x03};
        Deliver(&m_core, kEquip, IVRA_MSG_EQ_REG_EQUIP_CHANGE, u16List, au8List, sizeof(au8List));
        DrainAll();
        return m_core.LinkState() == BIN_LINK_CONNECTED;
    }
    /* The newest request of a type at module 1 answered with the bytes. */
    void Answer(u16 u16Type, const u8 *pu8, size_t uLen)
    {
        Deliver(&m_core, kEquip, u16Type, Taken(kEquip, u16Type), pu8, uLen);
    }
    CBinFrame m_core;
    CBinPortAgentTcp m_tcp;
};

}  // namespace binfuzz

#endif
