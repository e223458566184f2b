/*
 * Fuzz target: what reaches the binary plug-in's core from outside. The
 * first byte picks the link state to reach first (0, 1 or 2, through a
 * login and a connect answer of the scripted kind) and what the rest is:
 * a port's notice as it comes (kinds, version, length and CRC as sent); a
 * frame with a right head and CRC around the rest as its body, so that the
 * gate and every core command handler read it; the time manager's notice
 * and answer; the answers of the user manager (password kind, login,
 * password change), of the equipment manager (connect query, registration
 * query), of the time manager (clock); or a signal report.
 */
#include <stddef.h>
#include <string.h>

#include <vector>

#include "fuzz_board.h"
#include "ivra_bin_plugin.h"
#include "ivra_log.h"
#include "msg_hand.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

// The core's requests to these modules wait in queues that the fuzz thread reads itself through
// Taken. SetUp registers the modules once per process, so the queues outlive the core of a single
// input and are emptied after each one.
const u16 kStandIns[] = {IVRA_MODULE_EQUIP_MANAGER, IVRA_MODULE_USER, IVRA_MODULE_TIME,
                         IVRA_MODULE_PORT_TCP_BIN, IVRA_MODULE_PORT_BIN_ADP_MSP, IVRA_MODULE_PORT_BIN_ADP_YDN};

void Idle(u32, u32, u32, u32)
{
    for (;;) {
        (void)QTA_TaskDelay(100000);
    }
}

// Runs once, through the static in the entry point. A false result is kept as well, and every
// later input then returns at once. The message manager has to be up before the modules are
// registered.
bool SetUp()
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
    return true;
}

BinPluginStartCfg Cfg()
{
    // Fields not set below stay zero. The site id signal 8576 is repeated byte by byte in the
    // report of case 10, so change both together.
    BinPluginStartCfg c{};
    c.u16SysEquipId = 1;
    c.u16SysEquipType = 0x8001;
    c.u8EsnPosition = 1;
    c.u16SigEsn = 4438;
    c.u16SigSiteId = 8576;
    c.u16SigAddrMode = 8569;
    c.u16SigAddr2 = 8514;
    c.u16SigServerIp0 = 8505;
    c.u16SigServerIp1 = 8512;
    c.u16SigSwVersion = 4468;
    c.u16SigServerPort = 8513;
    c.u16MspAdpModule = 16;
    c.u16TcpPortModule = 11;
    c.u16TimeSyncEnable = 1;
    c.u16FollowedSig = 0xFFFF;
    c.u16FollowedEquipId = 1;
    return c;
}

void Deliver(CBinFrame *pCore, u16 u16From, u16 u16Type, u16 u16Seq, const u8 *pu8, size_t uLen)
{
    // Sequence 0 goes with notices nobody asked for; an answer carries the sequence that Taken
    // read from the core's request.
    IVRA_MsgHand(u16From, u16Type, u16Seq, pu8, uLen,
                 [pCore](MsgHead *pstMsg) { (void)pCore->DispatchMessage(pstMsg); });
}

/* A whole frame around a body, as a port delivers it. */
std::vector<u8> Framed(const u8 *pu8Body, size_t uLen)
{
    // Five head bytes with the body length high byte first, then the body, then the CRC over the
    // body alone. A 4-byte body gives length bytes 0, 4 and a frame of 11 bytes.
    std::vector<u8> b = {1, 1, static_cast<u8>(uLen >> 8), static_cast<u8>(uLen), 0};
    b.insert(b.end(), pu8Body, pu8Body + uLen);
    const u16 u16Crc = BinCrc16(pu8Body, uLen);
    b.push_back(static_cast<u8>(u16Crc >> 8));
    b.push_back(static_cast<u8>(u16Crc));
    return b;
}
void Command(CBinFrame *pCore, u16 u16Port, u16 u16Cmd, const std::vector<u8> &data)
{
    // The body starts with the command and the fixed word 0x1234, both high byte first; a connect
    // has nothing after them.
    std::vector<u8> body = {static_cast<u8>(u16Cmd >> 8), static_cast<u8>(u16Cmd), 0x12, 0x34};
    body.insert(body.end(), data.begin(), data.end());
    const std::vector<u8> f = Framed(body.data(), body.size());
    Deliver(pCore, u16Port, IVRA_MSG_PORT_RECV, 0, f.data(), f.size());
}
/* The sequence of the newest message of a type waiting at a module (0 when none). */
u16 Taken(u16 u16Module, u16 u16Type)
{
    u16 u16Seq = 0;
    MsgHead *pstMsg = nullptr;
    // Empties the whole queue, freeing messages of other types too, so a second call finds only
    // what was sent after the first. Later matches overwrite earlier ones, which leaves the newest
    // sequence.
    while (IVRA_MsgRecv(u16Module, &pstMsg, 0) == 0 && pstMsg != nullptr) {
        if (pstMsg->u16MsgType == u16Type) {
            u16Seq = pstMsg->u16Sequence;
        }
        IVRA_MsgFree(pstMsg);
        pstMsg = nullptr;
    }
    return u16Seq;
}
std::vector<u8> Login(u16 u16Kind, const char *pszName, bool bNew)
{
    // The name length takes one byte, so a name may have at most 255 characters. With a name of n
    // characters the data is 38 + n bytes, or 72 + n with the new password block.
    std::vector<u8> d = {0, static_cast<u8>(u16Kind), 0, static_cast<u8>(strlen(pszName))};
    d.insert(d.end(), pszName, pszName + strlen(pszName));
    d.push_back(0);
    d.push_back(32);
    d.insert(d.end(), 32, 0x5A);
    if (bNew) {
        d.push_back(0);
        d.push_back(32);
        d.insert(d.end(), 32, 0x6B);
    }
    return d;
}
const u8 kOk[3] = {0, 0, 0};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    static const bool s_bReady = SetUp();
    // The zero test comes first because uSize - 1 would wrap. The limit keeps a framed input
    // within 16 bits: 0xFFF0 + 7 = 0xFFF7.
    if (!s_bReady || uSize == 0 || uSize - 1 > 0xFFF0u) {
        return 0;
    }
    const BinPluginStartCfg cfg = Cfg();
    CBinFrame core;
    CBinPortAgentMsp bay(IVRA_MODULE_PORT_BIN_ADP_YDN), bam(IVRA_MODULE_PORT_BIN_ADP_MSP);
    CBinPortAgentTcp tcp;
    tcp.SetEnables(1, 0);
    if (core.Prepare(&cfg) != 0) {
        return 0;
    }
    (void)core.RegisterPortAgent(&bay);
    (void)core.RegisterPortAgent(&tcp);
    (void)core.RegisterPortAgent(&bam);
    (void)tcp.Start(&core);
    core.StartTimeSync();
    const u8 u8Pwd[3] = {0, 0, 1};
    Deliver(&core, IVRA_MODULE_USER, IVRA_MSG_USR_GET_PSW_FORM, 0, u8Pwd, 3);
    // For example, 0x58 gives 5 % 3 = 2, so login and connect come first, and the low nibble then
    // picks case 8.
    const u8 u8State = static_cast<u8>((pData[0] >> 4) % 3);
    // State 2 passes through here too, as its connect follows the login. Taken must run between
    // the command and the answer to pick up the login request's sequence.
    if (u8State >= 1) {
        Command(&core, IVRA_MODULE_PORT_TCP_BIN, BIN_CMD_LOGIN, Login(1, BIN_NMS_ACCOUNT, false));
        Deliver(&core, IVRA_MODULE_USER, IVRA_MSG_USR_LOGIN_EX, Taken(IVRA_MODULE_USER, IVRA_MSG_USR_LOGIN_EX), kOk, 3);
    }
    if (u8State == 2) {
        Command(&core, IVRA_MODULE_PORT_TCP_BIN, BIN_CMD_CONNECT, {});
    }
    const u8 *pu8 = pData + 1;
    const size_t uLen = uSize - 1;
    const u16 u16Tcp = IVRA_MODULE_PORT_TCP_BIN;
    const u16 u16Bam = IVRA_MODULE_PORT_BIN_ADP_MSP;
    switch (pData[0] & 0x0F) {
    case 0: Deliver(&core, u16Tcp, IVRA_MSG_PORT_RECV, 0, pu8, uLen); break;
    case 1: Deliver(&core, u16Bam, IVRA_MSG_PORT_RECV, 0, pu8, uLen); break;
    case 2:
    case 3: {
        // The input supplies the command and word as its first four bytes. Selector 2 arrives on
        // the TCP port, 3 on the other.
        const std::vector<u8> f = Framed(pu8, uLen);
        Deliver(&core, (pData[0] & 1) != 0 ? u16Bam : u16Tcp, IVRA_MSG_PORT_RECV, 0, f.data(), f.size());
        break;
    }
    case 4: Deliver(&core, IVRA_MODULE_TIME, IVRA_MSG_TIME_CHANGED, 0, pu8, uLen); break;
    case 5: Deliver(&core, IVRA_MODULE_TIME, IVRA_MSG_TIME_GET_CFG, 0, pu8, uLen); break;
    case 6: Deliver(&core, IVRA_MODULE_USER, IVRA_MSG_USR_GET_PSW_FORM, 0, pu8, uLen); break;
    case 7:
        Command(&core, u16Tcp, BIN_CMD_LOGIN, Login(1, BIN_NMS_ACCOUNT, false));
        Deliver(&core, IVRA_MODULE_USER, IVRA_MSG_USR_LOGIN_EX, Taken(IVRA_MODULE_USER, IVRA_MSG_USR_LOGIN_EX), pu8, uLen);
        break;
    case 8:
        // The first Taken empties the user manager's queue, so the second sees only what the core
        // sends while handling the login answer.
        Command(&core, u16Tcp, BIN_CMD_CHANGE_PWD, Login(2, BIN_NMS_ACCOUNT, true));
        Deliver(&core, IVRA_MODULE_USER, IVRA_MSG_USR_LOGIN_EX, Taken(IVRA_MODULE_USER, IVRA_MSG_USR_LOGIN_EX), kOk, 3);
        Deliver(&core, IVRA_MODULE_USER, IVRA_MSG_USR_SET_PSW_LEVEL_EX,
                Taken(IVRA_MODULE_USER, IVRA_MSG_USR_SET_PSW_LEVEL_EX), pu8, uLen);
        break;
    case 9:
        core.ConnectAttempt(0xFFFF);
        Deliver(&core, IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_QUERY_SIG,
                Taken(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_QUERY_SIG), pu8, uLen);
        break;
    case 10: {
        // The signal id is low byte first here, unlike in frames: 0x80, 0x21 is 0x2180, or 8576.
        const u8 au8Report[10] = {1, 0, 1, 0, 0x80, 0x21, 2, 0, 'S', '1'};   /* site id 8576 */
        Deliver(&core, IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SIG_REPORT, 0, au8Report, sizeof(au8Report));
        Deliver(&core, IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_QUERY_SIG,
                Taken(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_QUERY_SIG), pu8, uLen);
        break;
    }
    case 11: Deliver(&core, IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SIG_REPORT, 0, pu8, uLen); break;
    case 12: {
        std::vector<u8> clock = {26, 12, 18, 7, 8, 9, 0};
        // Pads the seven bytes with 20 zeros.
        clock.resize(27, 0);
        Command(&core, u16Tcp, BIN_CMD_SET_CLOCK, clock);
        Deliver(&core, IVRA_MODULE_TIME, IVRA_MSG_TIME_SET_RECORD, Taken(IVRA_MODULE_TIME, IVRA_MSG_TIME_SET_RECORD),
                pu8, uLen);
        break;
    }
    // Selectors 13 to 15 tick the timer in the state reached; the rest of the input is not used.
    default: core.OnTimer(); break;
    }
    // Type 0 is passed only to empty the queues. A request left here could lend its sequence to
    // the next input, whose result would then depend on the order of runs.
    for (u16 u16Module : kStandIns) {
        (void)Taken(u16Module, 0);
    }
    return 0;
}
