/*
 * Fuzz target: the NMS's file-transfer frames as the session manager and
 * both carriers read them. A core with the session manager started (its
 * module registered once), logged in and connected on the TLS port, with an
 * owner of file type 51 that answers every start at once (download to a
 * board file, or upload of a small one, by the first byte). The rest of the input is a series of
 * records {command selector, u8 length, body data}: start out-band or
 * in-band, suspend, resume, abort, acknowledgement, data request, data
 * block (answering the unit's last data request when the selector's high
 * bit is set) or a tick. The out-band sessions are never ticked into a
 * connection: only their start frame and server block are read.
 */
#include <stddef.h>
#include <string.h>

#include <string>
#include <vector>

#include "bin_file_transfer.h"
#include "board.h"
#include "fuzz_board.h"
#include "fuzz_records.h"
#include "ivra_bin_plugin.h"
#include "ivra_log.h"
#include "msg_hand.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

const u16 kStandIns[] = {IVRA_MODULE_EQUIP_MANAGER, IVRA_MODULE_USER, IVRA_MODULE_TIME,
                         IVRA_MODULE_PORT_TCP_BIN, IVRA_MODULE_PORT_BIN_ADP_MSP, IVRA_MODULE_PORT_BIN_ADP_YDN};
const u16 kCommands[] = {0x0B01, 0x0B07, 0x0B02, 0x0B09, 0x0B08, 0x0B04, 0x0B05, 0x0B06};

void Idle(u32, u32, u32, u32)
{
    for (;;) {
        (void)QTA_TaskDelay(100000);
    }
}

u32 g_u32Task = 0;

bool SetUp()
{
    if (!zevfuzz::BoardReady() || IVRA_PrintInit(0x300000) != 0 || IVRA_MsgManagerInit() != 0) {
        return false;
    }
    IVRA_LogControl(IVRA_MODULE_BIN, IVRA_LOG_ERR, IVRA_LOG_TO_FILE);
    if (QTA_TaskCreate("PEERS", &g_u32Task, Idle, 20, 0, 0, nullptr) != 0) {
        return false;
    }
    for (u16 u16Module : kStandIns) {
        if (IVRA_MsgModuleReg(u16Module, g_u32Task, 0x1, 64) != 0) {
            return false;
        }
    }
    FILE *pFile = BRD_FOpen("/home/fuzz_up", "wb");
    if (pFile == nullptr) {
        return false;
    }
    const char acText[] = "a small file to upload, a little longer than nothing";
    fwrite(acText, 1, sizeof(acText), pFile);
    fclose(pFile);
    return true;
}

class FuzzOwner : public IFileTransfUser {
public:
    u16 OnStart(const FileTransfHead *pstHead, u16, const u8 *, u8 *pu8Direction, u32 *) override
    {
        *pu8Direction = u8Direction;
        (void)CFileTransfSessionMgr::GetInstance()->SetSessionFile(pstHead, 0,
                                                                    u8Direction == 1 ? "/home/fuzz_down" : "/home/fuzz_up");
        return 0;
    }
    u16 OnEnd(const FileTransfHead *, u8) override { return 0; }
    u8 u8Direction = 1;
};

BinPluginStartCfg Cfg()
{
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
    c.u16FollowedSig = 0xFFFF;
    c.u16FollowedEquipId = 1;
    c.u16MaxSessions = 5;
    c.u32MaxInBandSize = 4096;
    return c;
}

void Deliver(CBinFrame *pCore, u16 u16From, u16 u16Type, u16 u16Seq, const u8 *pu8, size_t uLen)
{
    IVRA_MsgHand(u16From, u16Type, u16Seq, pu8, uLen,
                 [pCore](MsgHead *pstMsg) { (void)pCore->DispatchMessage(pstMsg); });
}

void Command(CBinFrame *pCore, u16 u16Cmd, u16 u16Word, const u8 *pu8Data, size_t uLen)
{
    std::vector<u8> body = {static_cast<u8>(u16Cmd >> 8), static_cast<u8>(u16Cmd), static_cast<u8>(u16Word >> 8),
                            static_cast<u8>(u16Word)};
    body.insert(body.end(), pu8Data, pu8Data + uLen);
    std::vector<u8> f = {1, 1, static_cast<u8>(body.size() >> 8), static_cast<u8>(body.size()), 0};
    f.insert(f.end(), body.begin(), body.end());
    const u16 u16Crc = BinCrc16(body.data(), body.size());
    f.push_back(static_cast<u8>(u16Crc >> 8));
    f.push_back(static_cast<u8>(u16Crc));
    Deliver(pCore, IVRA_MODULE_PORT_TCP_BIN, IVRA_MSG_PORT_RECV, 0, f.data(), f.size());
}

/* Takes what waits at a module; the word of the unit's last data request (0 when none). */
u16 Drain(u16 u16Module)
{
    u16 u16Word = 0;
    MsgHead *pstMsg = nullptr;
    while (IVRA_MsgRecv(u16Module, &pstMsg, 0) == 0 && pstMsg != nullptr) {
        const u8 *p = IVRA_MsgPayload(pstMsg);
        if (pstMsg->u16MsgType == IVRA_MSG_PORT_SEND && pstMsg->u16PayloadLen >= 8 && p[4] == 0x0B && p[5] == 0x05) {
            u16Word = static_cast<u16>((p[6] << 8) | p[7]);
        }
        IVRA_MsgFree(pstMsg);
        pstMsg = nullptr;
    }
    return u16Word;
}

u16 TakenSeq(u16 u16Module, u16 u16Type)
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    static const bool s_bReady = SetUp();
    if (!s_bReady || uSize == 0) {
        return 0;
    }
    static FuzzOwner s_owner;
    s_owner.u8Direction = pData[0] & 1;
    const BinPluginStartCfg cfg = Cfg();
    CBinFrame core;
    CBinPortAgentTcp tcp;
    tcp.SetEnables(1, 0);
    /* of the core's start only what file transfer needs: its module stays registered once */
    if (core.Prepare(&cfg) != 0 || core.RegisterPortAgent(&tcp) != 0 || FileTransf_RegisterInBand() != 0 ||
        BinFileTransfSessionInit(&core) != 0) {
        __builtin_trap();   /* the set-up must hold for every input */
    }
    (void)FileTransf_RegisterOutBand();
    CFileTransfSessionMgr *pMgr = CFileTransfSessionMgr::GetInstance();
    (void)pMgr->RegisterUser(51, &s_owner);
    const u8 au8Pwd[3] = {0, 0, 1};
    Deliver(&core, IVRA_MODULE_USER, IVRA_MSG_USR_GET_PSW_FORM, 0, au8Pwd, 3);
    const std::string account = BIN_NMS_ACCOUNT;
    std::vector<u8> login = {0, 1, 0, static_cast<u8>(account.size())};
    login.insert(login.end(), account.begin(), account.end());
    login.push_back(0);
    login.push_back(32);
    login.insert(login.end(), 32, 0x5A);
    Command(&core, BIN_CMD_LOGIN, 1, login.data(), login.size());
    const u8 au8Ok[3] = {0, 0, 0};
    Deliver(&core, IVRA_MODULE_USER, IVRA_MSG_USR_LOGIN_EX, TakenSeq(IVRA_MODULE_USER, IVRA_MSG_USR_LOGIN_EX), au8Ok, 3);
    Command(&core, BIN_CMD_CONNECT, 2, nullptr, 0);
    u16 u16LastReq = Drain(IVRA_MODULE_PORT_TCP_BIN);
    /* the first byte is the owner's direction */
    zevfuzz::FuzzRecords steps(pData, uSize, 1);
    zevfuzz::FuzzRecord stStep;
    while (steps.Next(&stStep, 1)) {
        const u8 u8Sel = stStep.pu8Head[0];
        if ((u8Sel & 0x0F) >= 8) {
            /* ticks of in-band sessions only: an out-band one would connect */
            bool bOutBand = false;
            for (u8 i = 0; i < pMgr->SlotCount(); ++i) {
                const CFileTransfSession *p = pMgr->Slot(i);
                bOutBand = bOutBand || (p != nullptr && p->Head().u16Command == 0x0B01 && p->State() == BIN_FT_TRANSFER);
            }
            if (!bOutBand) {
                core.OnTimer();
            }
        } else {
            const u16 u16Cmd = kCommands[u8Sel & 0x07];
            const u16 u16Word = ((u8Sel & 0x80) != 0) ? u16LastReq : static_cast<u16>(0x4000 + stStep.uOffset);
            Command(&core, u16Cmd, u16Word, stStep.pu8Data, stStep.uLen);
        }
        const u16 u16Req = Drain(IVRA_MODULE_PORT_TCP_BIN);
        if (u16Req != 0) {
            u16LastReq = u16Req;
        }
    }
    for (u16 u16Module : kStandIns) {
        (void)Drain(u16Module);
    }
    return 0;
}
