/*
 * The command requests 0x0E01..0x0E09 of the web bridge and the file agent.
 * Every payload is read within its length, and a refused request changes
 * nothing; the senders have checked the user's rights before forwarding.
 */
#include <string.h>

#include <new>

#include "equip_msg_util.h"
#include "ivra_msg_types.h"
#include "ivra_public.h"
#include "plc_log.h"
#include "plc_msg.h"
#include "plc_requests.h"

namespace {

constexpr u16 kListStride = 52;   /* 48 bytes of an entry; the answer ends in 4 zero bytes per entry */
constexpr u16 kImportRefused = 2;

/* The input entry of the list answer (12 bytes). */
void PutInput(const PlcInput &stIn, const CPlcCalc &calc, u8 **ppu8)
{
    IVRA_PutU16LE(stIn.u16Type, ppu8);
    IVRA_PutU32LE(stIn.u32Param, ppu8);
    PlcValue stValue{};
    const u16 u16Missing = CPlcEval::Operand(stIn, calc, &stValue);
    if (stIn.u16Type == PLC_INPUT_TYPE_REGISTER) {
        PlcRegister stReg;
        if (calc.RegRead(stIn.u32Param, &stReg) != 0) {
            stReg = PlcRegister{0, IVRA_TYPE_U32, 0};
        }
        IVRA_PutU16LE(static_cast<u16>((stReg.u32Type & 0xFFu) << 8 | (stReg.u16Decimals & 0xFFu)), ppu8);
    } else {
        IVRA_PutU16LE(stIn.u16SigId, ppu8);
    }
    IVRA_PutU32LE((u16Missing == 0) ? stValue.u32Value : 0u, ppu8);
}

bool ReadU16s(const MsgHead *pstMsg, u16 *pu16A, u16 *pu16B)
{
    CPayloadReader reader(pstMsg);
    return reader.GetU16(pu16A) && (pu16B == nullptr || reader.GetU16(pu16B));
}

}  // namespace

void CPlcMsg::Answer(const MsgHead *pstReq, const u8 *pu8Payload, u16 u16Len) const
{
    (void)PlcPost(pstReq->u16SrcModule, pstReq->u16MsgType, pstReq->u16Sequence, pu8Payload, u16Len);
}

void CPlcMsg::AnswerCode(const MsgHead *pstReq, u16 u16Code) const
{
    u8 au8[2] = {static_cast<u8>(u16Code & 0xFFu), static_cast<u8>(u16Code >> 8)};
    Answer(pstReq, au8, sizeof(au8));
}

void CPlcMsg::OnCommandMsg(const MsgHead *pstMsg)
{
    switch (pstMsg->u16MsgType) {
    case IVRA_MSG_PLC_LIST:
        CmdList(pstMsg);
        break;
    case IVRA_MSG_PLC_ADD:
        CmdAdd(pstMsg);
        break;
    case IVRA_MSG_PLC_MODIFY:
        CmdModify(pstMsg);
        break;
    case IVRA_MSG_PLC_DELETE:
        CmdDelete(pstMsg);
        break;
    case IVRA_MSG_PLC_E05: {
        u8 au8[4] = {0, 0, static_cast<u8>(m_u16FuncEnable & 0xFFu), static_cast<u8>(m_u16FuncEnable >> 8)};
        Answer(pstMsg, au8, sizeof(au8));
        break;
    }
    case IVRA_MSG_PLC_FUNC_ENABLE:
        CmdFuncEnable(pstMsg);
        break;
    case IVRA_MSG_PLC_IMPORT:
        CmdImport(pstMsg);
        break;
    case IVRA_MSG_PLC_EXPORT:
        CmdExport(pstMsg);
        break;
    case IVRA_MSG_PLC_GET_ONE:
        CmdEnable(pstMsg);
        break;
    default:
        PLC_INF("not be proc msg type : %d", pstMsg->u16MsgType);
        break;
    }
}

void CPlcMsg::CmdList(const MsgHead *pstReq)
{
    const u16 u16N = m_list.Count();
    const u32 u32Len = 2u + static_cast<u32>(kListStride) * u16N;
    u8 *pu8Out = new (std::nothrow) u8[u32Len]();
    if (pu8Out == nullptr) {
        PLC_ERR("memerr");
        return;
    }
    u8 *pu8 = pu8Out;
    IVRA_PutU16LE(u16N, &pu8);
    for (const PlcCmd *p = m_list.Head(); p != nullptr; p = p->pNext) {
        IVRA_PutU16LE(p->u16Id, &pu8);
        IVRA_PutU16LE(p->u16Flags, &pu8);
        PutInput(p->stIn1, m_calc, &pu8);
        PutInput(p->stIn2, m_calc, &pu8);
        IVRA_PutU16LE(p->u16LogicType, &pu8);
        IVRA_PutU16LE(p->u16HystIsFloat, &pu8);
        IVRA_PutU32LE(p->u32Hyst, &pu8);
        IVRA_PutU16LE(p->u16OutType, &pu8);
        IVRA_PutU32LE(p->u32OutIndex, &pu8);
        u32 u32Type = 0;
        u16 u16Decimals = 0;
        u32 u32Value = 0;
        m_calc.OutputValue(p, &u32Type, &u16Decimals, &u32Value);
        IVRA_PutU16LE(static_cast<u16>((u32Type & 0xFFu) << 8 | (u16Decimals & 0xFFu)), &pu8);
        IVRA_PutU32LE(u32Value, &pu8);
    }
    Answer(pstReq, pu8Out, static_cast<u16>(u32Len));
    delete[] pu8Out;
}

void CPlcMsg::CmdAdd(const MsgHead *pstReq)
{
    PlcCmd stParsed{};
    PlcName stName;
    u16 u16Before = 0;
    if (PlcParseEdit(IVRA_MsgPayload(pstReq), pstReq->u16PayloadLen, &u16Before, &stParsed, &stName) != 0) {
        AnswerCode(pstReq, 1);
        return;
    }
    PlcCmd *pCmd = new (std::nothrow) PlcCmd(stParsed);
    if (pCmd == nullptr) {
        PLC_ERR("memerr");
        AnswerCode(pstReq, 1);
        return;
    }
    pCmd->u16Flags = 0;
    if (m_ids.Take(&pCmd->u16Id) != 0) {
        delete pCmd;
        AnswerCode(pstReq, 1);
        return;
    }
    if (u16Before != 0) {
        PlcCmd *pBefore = m_list.Find(u16Before, nullptr);
        if (pBefore == nullptr) {
            PLC_ERR("can not find cmd, id %d", u16Before);
            (void)m_ids.Free(pCmd->u16Id);
            delete pCmd;
            AnswerCode(pstReq, 1);
            return;
        }
        m_list.InsertBefore(pBefore, pCmd);
        Check(pCmd, PLC_CHECK_ALL);
        CheckAll(PLC_CHECK_REGISTER | PLC_CHECK_OUTPUT);
        WriteAll();
    } else {
        m_list.Append(pCmd);
        Check(pCmd, PLC_CHECK_ALL);
        WriteRecord(0, pCmd);
    }
    Rebuild();
    if (pCmd->u16OutType == PLC_OUTPUT_TYPE_CUSTOM_ALARM) {
        (void)m_cfg.SetName(static_cast<u16>(pCmd->u32OutIndex), stName.au8Text, stName.u32Len);
        m_calc.SendAlarmSettings(pCmd->u32OutIndex);
    }
    PLC_ERR("Add one cmd ok !");
    AnswerCode(pstReq, 0);
}

void CPlcMsg::CmdModify(const MsgHead *pstReq)
{
    PlcCmd stParsed{};
    PlcName stName;
    u16 u16Id = 0;
    if (PlcParseEdit(IVRA_MsgPayload(pstReq), pstReq->u16PayloadLen, &u16Id, &stParsed, &stName) != 0) {
        AnswerCode(pstReq, 1);
        return;
    }
    u16 u16Pos = 0;
    PlcCmd *pCmd = m_list.Find(u16Id, &u16Pos);
    if (pCmd == nullptr || u16Id == 0) {
        PLC_ERR("modify plc cmd, can not find cmd, id %d", u16Id);
        AnswerCode(pstReq, 1);
        return;
    }
    if (pCmd->u16OutType == PLC_OUTPUT_TYPE_DO &&
        (stParsed.u16OutType != PLC_OUTPUT_TYPE_DO || stParsed.u32OutIndex != pCmd->u32OutIndex)) {
        m_calc.ReleaseRelay(pCmd->u32OutIndex, pCmd->u16Id);
    }
    if (stParsed.stIn1.u16Type != pCmd->stIn1.u16Type || stParsed.stIn1.u32Param != pCmd->stIn1.u32Param ||
        stParsed.stIn1.u16SigId != pCmd->stIn1.u16SigId) {
        PlcFreeDelay(pCmd->pDelay);
        pCmd->pDelay = nullptr;
    }
    pCmd->stIn1 = stParsed.stIn1;
    pCmd->stIn2 = stParsed.stIn2;
    pCmd->u16LogicType = stParsed.u16LogicType;
    pCmd->u16OutType = stParsed.u16OutType;
    pCmd->u32OutIndex = stParsed.u32OutIndex;
    pCmd->u16HystIsFloat = stParsed.u16HystIsFloat;
    pCmd->u32Hyst = stParsed.u32Hyst;
    m_calc.ResetOutput(pCmd);
    Check(pCmd, PLC_CHECK_ALL);
    CheckAll(PLC_CHECK_REGISTER | PLC_CHECK_OUTPUT);
    WriteRecord(u16Pos, pCmd);
    Rebuild();
    if (pCmd->u16OutType == PLC_OUTPUT_TYPE_CUSTOM_ALARM) {
        (void)m_cfg.SetName(static_cast<u16>(pCmd->u32OutIndex), stName.au8Text, stName.u32Len);
    }
    PLC_ERR("Modify one cmd ok !");
    AnswerCode(pstReq, 0);
}

void CPlcMsg::CmdDelete(const MsgHead *pstReq)
{
    u16 u16Id = 0;
    PlcCmd *pCmd = (ReadU16s(pstReq, &u16Id, nullptr) && u16Id != 0) ? m_list.Unlink(u16Id) : nullptr;
    if (pCmd == nullptr) {
        PLC_ERR("delete plc cmd, can not find cmd, id %d", u16Id);
        AnswerCode(pstReq, 1);
        return;
    }
    if (pCmd->u16OutType == PLC_OUTPUT_TYPE_DO) {
        m_calc.ReleaseRelay(pCmd->u32OutIndex, pCmd->u16Id);
    }
    CheckAll(PLC_CHECK_REGISTER | PLC_CHECK_OUTPUT);
    (void)m_ids.Free(pCmd->u16Id);
    PlcFreeDelay(pCmd->pDelay);
    delete pCmd;
    WriteAll();
    Rebuild();
    PLC_ERR("Delete one cmd ok !");
    AnswerCode(pstReq, 0);
}

void CPlcMsg::CmdFuncEnable(const MsgHead *pstReq)
{
    u16 u16New = 0;
    if (!ReadU16s(pstReq, &u16New, nullptr)) {
        AnswerCode(pstReq, 1);
        return;
    }
    const u16 u16Old = m_u16FuncEnable;
    m_u16FuncEnable = u16New;
    (void)m_cfg.WriteFuncEnable(u16New);
    if (u16Old != u16New) {
        PLC_WRN("FuncEnable change from %d to %d", u16Old, u16New);
    }
    AnswerCode(pstReq, 0);
}

void CPlcMsg::ReportImport(u16 u16Result) const
{
    /* the import-result signal of the start-up parameters, when it names one */
    if (m_stParams.u16Reserved1 == 0) {
        return;
    }
    u8 au8[12] = {0};
    u8 *pu8 = au8;
    IVRA_PutU16LE(m_stParams.u16EquipId, &pu8);
    IVRA_PutU16LE(1, &pu8);
    IVRA_PutU16LE(m_stParams.u16Reserved1, &pu8);
    IVRA_PutU16LE(4, &pu8);
    IVRA_PutU32LE(u16Result, &pu8);
    (void)PlcPost(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SET_SIG, 0, au8, sizeof(au8));
}

void CPlcMsg::CmdImport(const MsgHead *pstReq)
{
    char szPath[PLC_PATH_BUF] = {0};
    if (PlcParsePath(IVRA_MsgPayload(pstReq), pstReq->u16PayloadLen, szPath, sizeof(szPath)) != 0) {
        PLC_ERR("import path refused");
        AnswerCode(pstReq, 1);
        return;
    }
    PlcLoaded *pLoaded = new (std::nothrow) PlcLoaded;
    if (pLoaded == nullptr) {
        PLC_ERR("memerr");
        AnswerCode(pstReq, 1);
        return;
    }
    if (m_cfg.LoadFile(szPath, pLoaded) != 0) {
        PLC_ERR("file %s not exist or format err", szPath);
        pLoaded->list.DropAll(nullptr, nullptr, nullptr);
        delete pLoaded;
        AnswerCode(pstReq, 1);
        ReportImport(1);
        return;
    }
    u16 au16Refused[PLC_CMD_MAX] = {0};
    u16 u16Refused = 0;
    if (pLoaded->u16FuncEnable != 0) {
        for (const PlcCmd *p = pLoaded->list.Head(); p != nullptr && u16Refused < PLC_CMD_MAX; p = p->pNext) {
            if (p->u16OutType != PLC_OUTPUT_TYPE_DO || (p->u16Flags & PLC_FLAG_ENABLED) == 0) {
                continue;
            }
            const s32 s32Row = m_calc.RowOf(p->u32OutIndex);
            const PlcRelay *pstRelay = (s32Row >= 0) ? m_calc.Relay(static_cast<u16>(s32Row)) : nullptr;
            if (pstRelay == nullptr || (pstRelay->s16IoState != 0 && pstRelay->s16IoState != PLC_IO_STATE_HELD)) {
                au16Refused[u16Refused++] = static_cast<u16>(p->u32OutIndex);
            }
        }
    }
    if (u16Refused != 0) {
        PLC_ERR("Some Do in the Cfg to import not valid !");
        u8 au8[4 + 2 * PLC_CMD_MAX] = {0};
        u8 *pu8 = au8;
        IVRA_PutU16LE(kImportRefused, &pu8);
        IVRA_PutU16LE(u16Refused, &pu8);
        for (u16 i = 0; i < u16Refused; ++i) {
            IVRA_PutU16LE(au16Refused[i], &pu8);
        }
        pLoaded->list.DropAll(nullptr, nullptr, nullptr);
        delete pLoaded;
        Answer(pstReq, au8, static_cast<u16>(4u + 2u * u16Refused));
        ReportImport(1);
        return;
    }
    DropAll();
    m_list.Swap(pLoaded->list);
    m_u16FuncEnable = pLoaded->u16FuncEnable;
    /* the names of an accepted import only */
    m_cfg.ApplyNames(*pLoaded);
    delete pLoaded;
    m_list.AssignIds(&m_ids);
    CheckAll(PLC_CHECK_ALL);
    Rebuild();
    WriteAll();
    PLC_ERR("Import file ok !");
    AnswerCode(pstReq, 0);
    ReportImport(0);
}

void CPlcMsg::CmdExport(const MsgHead *pstReq)
{
    char szPath[PLC_PATH_BUF] = {0};
    if (PlcParsePath(IVRA_MsgPayload(pstReq), pstReq->u16PayloadLen, szPath, sizeof(szPath)) != 0) {
        PLC_ERR("export path refused");
        AnswerCode(pstReq, 1);
        return;
    }
    AnswerCode(pstReq, PlcExportFile(m_cfg.Path(), szPath));
}

void CPlcMsg::CmdEnable(const MsgHead *pstReq)
{
    u16 u16Id = 0;
    u16 u16Disable = 0;
    if (!ReadU16s(pstReq, &u16Id, &u16Disable)) {
        AnswerCode(pstReq, 1);
        return;
    }
    u16 u16Pos = 0;
    PlcCmd *pCmd = (u16Id != 0) ? m_list.Find(u16Id, &u16Pos) : nullptr;
    if (pCmd == nullptr) {
        PLC_ERR("can not find cmd, id %d", u16Id);
        AnswerCode(pstReq, 1);
        return;
    }
    const bool bWas = (pCmd->u16Flags & PLC_FLAG_ENABLED) != 0;
    const bool bNow = u16Disable == 0;
    pCmd->u16Flags = static_cast<u16>(bNow ? (pCmd->u16Flags | PLC_FLAG_ENABLED) : (pCmd->u16Flags & ~PLC_FLAG_ENABLED));
    if (bWas && !bNow) {
        if (pCmd->u16OutType == PLC_OUTPUT_TYPE_DO) {
            m_calc.ReleaseRelay(pCmd->u32OutIndex, pCmd->u16Id);
        }
        if (pCmd->u16LogicType == PLC_LOGIC_TYPE_DELAY) {
            PlcFreeDelay(pCmd->pDelay);
            pCmd->pDelay = nullptr;
        }
    } else if (!bWas && bNow) {
        m_calc.ResetOutput(pCmd);
    }
    Check(pCmd, PLC_CHECK_OUTPUT);
    CheckAll(PLC_CHECK_REGISTER | PLC_CHECK_OUTPUT);
    WriteRecord(u16Pos, pCmd);
    Rebuild();
    AnswerCode(pstReq, 0);
}
