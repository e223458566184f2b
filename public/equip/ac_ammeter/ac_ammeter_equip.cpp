#include "ac_ammeter_equip.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "equip_sig_access.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_public.h"

#define LOG_AC(level, ...) IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, (level), __VA_ARGS__)

namespace {

u16 g_u16AcDeleteCountdown = 0;

const AmmeterModelCfg kAcModel = {AC_SIG_REMOVE, g_astAcPerfRows, AC_AMMETER_PERF_ROWS, &g_u16AcDeleteCountdown};

constexpr u16 kVersionTag = 0x100;      /* block 3, which some devices do not have */
constexpr u16 kCfgFirstReg = 0x300;
constexpr u16 kResetAnswers = 3;

/* Register writes of the settings. */
struct WriteMapRow {
    u16 u16Register;
    u16 u16SigId;
};
const WriteMapRow kWriteMap[] = {
    {0x300, 0x2001}, {0x301, 0x2002}, {0x303, 0x2003}, {0x304, 0x2004},
    {0x307, 0x2005}, {0x308, 0x2006}, {0x302, 0x2007}, {0x309, 0x2007},
};

/* The required values of configuration registers 0x300 + index; -1: only stored. */
const s32 kRequired[AC_AMMETER_CFG_REGS] = {-1, 0, -1, 0, -1, 1, -1, 1, 10};

u16 SettingOfRegister(u16 u16Register)
{
    for (const WriteMapRow &row : kWriteMap) {
        if (row.u16Register == u16Register) {
            return row.u16SigId;
        }
    }
    return 0;
}

u16 RegisterOfSetting(u16 u16SigId)
{
    for (const WriteMapRow &row : kWriteMap) {
        if (row.u16SigId == u16SigId) {
            return row.u16Register;
        }
    }
    return 0;
}

u16 GetBE16(const u8 *pu8) { return static_cast<u16>((pu8[0] << 8) | pu8[1]); }

}  // namespace

u16 &CAcAmmeterEquipment::DeleteCountdown()
{
    return g_u16AcDeleteCountdown;
}

CAcAmmeterEquipment::CAcAmmeterEquipment(const EquipInfo *pstInfo, u16 u16PortModule, u32 u32MemHandle)
    : CModbusAmmeterBase(pstInfo, u16PortModule, u32MemHandle, &kAcModel)
{
    m_u16BlockCount = AC_AMMETER_BLOCKS;
}

CModbusAmmeterBase *AcAmmeter_Create(const EquipInfo *pstInfo, u16 u16PortModule, u32 u32MemHandle)
{
    return new (std::nothrow) CAcAmmeterEquipment(pstInfo, u16PortModule, u32MemHandle);
}

u16 CAcAmmeterEquipment::Init(u16 u16Address)
{
    m_u16Address = u16Address;
    u16 u16Ret = InitEquipData(g_astAcAmmeterSigs, AC_AMMETER_SIG_NUM, 1, g_pAcAmmeterRelTable);
    if (u16Ret != 0) {
        LOG_AC(IVRA_LOG_ERR, "init sig fail = 0x%x", u16Ret);
        return u16Ret;
    }
    u16Ret = InitEquipAlarmData(g_astAcAmmeterAlarms, 1, 1, nullptr);
    if (u16Ret != 0) {
        LOG_AC(IVRA_LOG_ERR, "init alm fail = 0x%x", u16Ret);
        return u16Ret;
    }
    u32 u32Channels = 0;
    u16Ret = GetSigValue(AC_SIG_CHANNELS, &u32Channels);
    if (u16Ret != 0) {
        LOG_AC(IVRA_LOG_ERR, "comput add err = 0x%x", u16Ret);
        return u16Ret;
    }
    if (u32Channels >= 1 && u32Channels <= 4) {
        m_u16BlockCount = static_cast<u16>(u32Channels + 4);
    }
    return (AllocPrevious() == 0) ? 0 : AC_ERR_NO_MEMORY;
}

void CAcAmmeterEquipment::SendBlockQuery()
{
    if (m_u16Waiting != 0) {
        return;
    }
    const AcBlock &stBlock = g_astAcBlocks[m_u16BlockIndex];
    const MbRequest stReq = Request(stBlock.u16FirstReg, stBlock.u16RegCount, stBlock.u16FirstReg, 6, 3);
    if (EquipTool_MbSendReq(&stReq, m_u16PortModule, m_u16Sequence, IVRA_MSG_PORT_MB_WRITE) != 0) {
        LOG_AC(IVRA_LOG_ERR, "SendQueryMsg2MB Err");
        return;
    }
    ++m_u16Sequence;
    m_u16Waiting = 1;
}

void CAcAmmeterEquipment::InvalidateDeviceSignals()
{
    for (u16 i = 0; i < AC_AMMETER_SIG_NUM; ++i) {
        const u16 u16SigId = g_astAcAmmeterSigs[i].u16SigId;
        if (u16SigId > AMMETER_SIG_COMM && u16SigId <= AC_SIG_MODEL) {
            (void)SetSigInvalid(u16SigId);
        }
    }
}

u16 CAcAmmeterEquipment::WriteRegister(u16 u16Register, u16 u16Value)
{
    return SendSingle(u16Register, u16Value, u16Register, 6);
}

u16 CAcAmmeterEquipment::SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue)
{
    (void)u16EquipId;
    if (pValue == nullptr) {
        return 1;
    }
    u32 u32Value = 0;
    const EquipSigDesc *pstDesc = nullptr;
    if (GetSigDesc(u16SigId, &pstDesc) == 0 && pstDesc != nullptr && pstDesc->u8DataType == IVRA_TYPE_U16) {
        u16 u16Value = 0;
        memcpy(&u16Value, pValue, 2);
        u32Value = u16Value;
    } else {
        memcpy(&u32Value, pValue, 4);
    }
    switch (u16SigId) {
    case AC_SIG_ENERGY_RESET: {
        m_u16ResetAnswers = 0;
        const u16 u16A = WriteRegister(0x302, 1);
        const u16 u16B = WriteRegister(0x309, 0);
        const u16 u16C = WriteRegister(0x302, 0);
        return static_cast<u16>(u16A + u16B + u16C);
    }
    case AC_SIG_CHANNELS:
        if (u32Value >= 1 && u32Value <= 4) {
            m_u16BlockCount = static_cast<u16>(u32Value + 4);
        }
        return 0;
    case AC_SIG_DELETE:
        m_u8DeleteRequested = 1;
        return 0;
    default:
        break;
    }
    const u16 u16Register = RegisterOfSetting(u16SigId);
    if (u16Register == 0) {
        return 0;
    }
    return WriteRegister(u16Register, static_cast<u16>(u32Value));
}

u16 CAcAmmeterEquipment::ProcEquipMsg(const MsgHead *pstMsg)
{
    if (pstMsg == nullptr) {
        return 1;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    MbReplyHead stHead;
    const u16 u16Len = pstMsg->u16PayloadLen;
    if (EquipTool_MbGetReplyHead(&pu8, u16Len, &stHead) != 0) {
        return AC_ERR_PORT;
    }
    EndWait();
    bool bGood = false;
    u16 u16Ret = 0;
    if (stHead.u8Result == MB_RESULT_OK && stHead.u8Slave != m_u16Address) {
        u16Ret = AC_ERR_PORT;   /* another device's frame under this key */
    } else if (stHead.u8Function == 3) {
        u16Ret = ReadAnswer(stHead, pu8, u16Len, &bGood);
    } else if (stHead.u8Function == 6) {
        bGood = EquipTool_MbReplyDataLen(&stHead, u16Len) >= 4;
        u16Ret = WriteAnswer(stHead, &bGood);
    }
    if (stHead.u8Result == MB_RESULT_OK) {
        if (bGood) {
            MarkAnswered();
        }
    } else if (stHead.u8Result != MB_RESULT_TIMEOUT) {
        if (stHead.u16Tag == kVersionTag) {
            MarkAnswered();
            NextBlock();
            (void)EquipSetU32(this, AC_SIG_MODEL, 0xFFFF);
            u8 au8Text[AC_TEXT_LEN] = {'-', '-'};
            (void)SetSigValue(AC_SIG_VERSION, au8Text);
        }
        LOG_AC(IVRA_LOG_INF, "FromPort:RegAddr[%04x] ErrCode[%02d]", stHead.u16Tag, stHead.u8Result);
    }
    return u16Ret;
}

u16 CAcAmmeterEquipment::ReadAnswer(const MbReplyHead &stHead, const u8 *pu8Cursor, u16 u16PayloadLen, bool *pbGood)
{
    if (stHead.u8Result != MB_RESULT_OK) {
        if (stHead.u8Result != MB_RESULT_TIMEOUT) {
            LOG_AC(IVRA_LOG_ERR, "Modbus Recv Err Code: %02X", stHead.u8Result);
        }
        return AC_ERR_PORT;
    }
    const AcBlock *pstBlock = nullptr;
    for (u16 b = 0; b < AC_AMMETER_BLOCKS; ++b) {
        if (g_astAcBlocks[b].u16FirstReg == stHead.u16Tag) {
            pstBlock = &g_astAcBlocks[b];
        }
    }
    if (pstBlock == nullptr) {
        return 1;
    }
    /* all of the block's registers, or nothing of it */
    const u8 *pu8Data = Ammeter_ReadData(&stHead, pu8Cursor, u16PayloadLen, static_cast<u16>(2 * pstBlock->u16RegCount),
                                         nullptr);
    if (pu8Data == nullptr) {
        return AC_ERR_PORT;
    }
    *pbGood = true;
    NextBlock();
    u16 u16Offset = 0;
    for (u16 r = 0; r < pstBlock->u16RowCount; ++r) {
        const AcRow &row = pstBlock->pstRows[r];
        if (FillRow(row, r, pu8Data + u16Offset) != 0) {
            LOG_AC(IVRA_LOG_ERR, "FillOneSampSig Err,Index %d", r);
        }
        u16Offset = static_cast<u16>(u16Offset + ((row.u8Kind == AC_ROW_U32) ? 4 : 2));
    }
    return 0;
}

u16 CAcAmmeterEquipment::FillRow(const AcRow &row, u16 u16RowIndex, const u8 *pu8Data)
{
    (void)u16RowIndex;
    if (row.u8Kind == AC_ROW_CFG) {
        const u16 u16Value = GetBE16(pu8Data);
        m_au16Cfg[row.u16SigId] = u16Value;
        const s32 s32Required = kRequired[row.u16SigId];
        if (s32Required >= 0 && u16Value != static_cast<u16>(s32Required)) {
            IVRA_LOG(IVRA_MODULE_PLC, IVRA_LOG_DBG, "write sigid[0x%04x]:[%d]", row.u16SigId, s32Required);
            (void)WriteRegister(static_cast<u16>(kCfgFirstReg + row.u16SigId), static_cast<u16>(s32Required));
        }
        return 0;
    }
    const EquipSigDesc *pstDesc = nullptr;
    if (GetSigDesc(row.u16SigId, &pstDesc) != 0 || pstDesc == nullptr) {
        return AC_ERR_UNKNOWN;
    }
    if (row.u8Kind == AC_ROW_VERSION) {
        if (pstDesc->u8DataType != IVRA_TYPE_RAW || pstDesc->u16Length < AC_TEXT_LEN) {
            return AC_ERR_KIND;
        }
        const u16 u16V = GetBE16(pu8Data);
        char acText[AC_TEXT_LEN] = {};
        snprintf(acText, sizeof(acText), "V%01d.%01d.%02d", u16V / 1000, (u16V % 1000) / 10, u16V % 100);
        return SetSigValue(row.u16SigId, acText);
    }
    u32 u32Raw = GetBE16(pu8Data);
    double dRaw = u32Raw;
    if (row.u8Kind == AC_ROW_S16) {
        dRaw = static_cast<s16>(u32Raw);
    } else if (row.u8Kind == AC_ROW_U32) {
        u32Raw = (u32Raw << 16) | GetBE16(pu8Data + 2);
        dRaw = u32Raw;
    }
    if (pstDesc->u8DataType == IVRA_TYPE_FLOAT) {
        double dValue = dRaw * static_cast<double>(row.fFactor);
        if ((row.u8Flags & AC_RATIO_I) != 0) {
            dValue *= m_au16Cfg[8];
        }
        if ((row.u8Flags & AC_RATIO_U) != 0) {
            dValue *= m_au16Cfg[7];
        }
        if ((row.u8Flags & AC_ROUND) != 0) {
            dValue = static_cast<double>(static_cast<s64>(dValue + 0.5));
        }
        const float fValue = static_cast<float>(dValue);
        const u16 u16Ret = SetSigValue(row.u16SigId, &fValue);
        ReportPerformance(row.u16SigId, fValue);
        return u16Ret;
    }
    if ((row.u8Kind == AC_ROW_U16 && pstDesc->u8DataType == IVRA_TYPE_U16) ||
        (row.u8Kind == AC_ROW_U32 && pstDesc->u8DataType == IVRA_TYPE_U32)) {
        return SetSigValue(row.u16SigId, &u32Raw);
    }
    return AC_ERR_KIND;
}

u16 CAcAmmeterEquipment::WriteAnswer(const MbReplyHead &stHead, bool *pbGood)
{
    const u16 u16SigId = SettingOfRegister(stHead.u16Tag);
    if (u16SigId == 0) {
        *pbGood = false;
        LOG_AC(IVRA_LOG_ERR, "wrong addr = %d", stHead.u16Tag);
        return AC_ERR_UNKNOWN;
    }
    u8 u8Result = (stHead.u8Result == MB_RESULT_OK && *pbGood) ? 0 : 1;
    if (u16SigId == AC_SIG_ENERGY_RESET) {
        if (u8Result != 0) {
            m_u16ResetAnswers = 0;
        } else if (++m_u16ResetAnswers < kResetAnswers) {
            return 0;
        } else {
            m_u16ResetAnswers = 0;
        }
    }
    return FinishSetSigRequest(u16SigId, &u8Result, nullptr, 0);
}
