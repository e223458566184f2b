#include "et_probix.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "board.h"
#include "drv_adc.h"
#include "drv_dido.h"
#include "drv_ids.h"
#include "drv_pwm.h"
#include "equip_base.h"
#include "et_answer.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_ms_et_comm.h"
#include "ivra_msg_types.h"
#include "ivra_private_info.h"
#include "ivra_public.h"
#include "ivra_sys_type_diff.h"
#include "ivra_system.h"
#include "qta.h"

#define LOG_ET(...) IVRA_LOG(IVRA_MODULE_MS_PLUGIN, IVRA_LOG_ERR, __VA_ARGS__)

const EtSubCmdRow g_astEtSubCmds[ET_SUBCMD_ROWS] = {
    {0x22, 195, &CMsProbix::GetSampleData},   {0x23, 17, &CMsProbix::GetDiState},
    {0x25, 21, &CMsProbix::CtrlDo},           {0x26, 7, &CMsProbix::CtrlExtDo},
    {0x2A, 8, &CMsProbix::CtrlPwm},           {0x2B, 19, &CMsProbix::GetFanSpeed},
    {0x2E, 54, &CMsProbix::ChangeSysType},    {0x2F, 3, &CMsProbix::RestoreFactory},
    {0x16, 28, &CMsProbix::GetTcuOutput},     {0x18, 19, &CMsProbix::GetAirconAlarm},
    {0x17, 4, &CMsProbix::GetResumeResult},   {0x14, 57, &CMsProbix::GetSysTypeName},
    {0x15, 4, &CMsProbix::GetSysDiffResult},  {0x19, 4, &CMsProbix::SetNorthLink},
    {0x30, 184, &CMsProbix::GetTcucOutput},   {0x31, 22, &CMsProbix::CtrlTcuc},
    {0x13, 10, &CMsProbix::GetSoftVersion},   {0x3A, 11, &CMsProbix::GetTcucAddrList},
};

const u16 g_au16EtRelayIds[13] = {0xBF10, 0xBF0A, 0xBF0B, 0xBF0C, 0xBF00, 0xBF01, 0xBF02,
                                  0xBF03, 0xBF04, 0xBF05, 0xBF06, 0xBF07, 0xBF15};
const u16 g_au16EtExtRelayIds[4] = {0xBF19, 0xBF1A, 0xBF1B, 0xBF1C};
const EtTcucCtrlRow g_astEtTcucCtrl[3] = {{0x2080, 2, 0, 1}, {0x2081, 2, 30, 100}, {0x2082, 2, 30, 100}};

namespace {

constexpr u16 kTypeAircon = 0x8009;
constexpr u16 kTypeTcuc = 0x8023;
constexpr u32 kPwmPeriod = 250;   /* compare value of 100 % */
constexpr u32 kFanFactor = 30;

void PutU32BE(u32 u32Value, u8 **ppu8)
{
    u8 *p = *ppu8;
    p[0] = static_cast<u8>(u32Value >> 24);
    p[1] = static_cast<u8>(u32Value >> 16);
    p[2] = static_cast<u8>(u32Value >> 8);
    p[3] = static_cast<u8>(u32Value);
    *ppu8 = p + 4;
}

/* The bit pattern of the f32 value, most significant byte first. */
void PutValue(float fValue, u8 **ppu8)
{
    u32 u32Bits = 0;
    memcpy(&u32Bits, &fValue, 4);
    PutU32BE(u32Bits, ppu8);
}

u16 PostTo(MsgHead *pstMsg, u16 u16Dst)
{
    const u16 u16Ret = IVRA_MsgPost(u16Dst, pstMsg, 1);
    if (u16Ret != 0) {
        IVRA_MsgFree(pstMsg);
    }
    return u16Ret;
}

/* The decimal number after the first occurrence of the tag that a digit
 * follows (a product name before the version, "ZEV V100...", has letters of
 * the tags too); false when there is none. */
bool NumberAfter(const char *pszText, const char *pszTag, u32 *pu32Out)
{
    const size_t uTag = strlen(pszTag);
    const char *p = strstr(pszText, pszTag);
    while (p != nullptr && !(p[uTag] >= '0' && p[uTag] <= '9')) {
        p = strstr(p + 1, pszTag);
    }
    if (p == nullptr) {
        return false;
    }
    p += uTag;
    u32 v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10u + static_cast<u32>(*p - '0');
        ++p;
    }
    *pu32Out = v;
    return true;
}

CIvraSysTypeDiff *SysTypeDiff()
{
    CIvraSysTypeDiff *pDiff = nullptr;
    return (CIvraSysTypeDiff::GetInstance(&pDiff, 0) == 0) ? pDiff : nullptr;
}

}  // namespace

void EtPackSubCmdHead(u8 **ppu8Cursor, u8 u8Code)
{
    (*ppu8Cursor)[0] = ET_OP_SUBCMD;
    (*ppu8Cursor)[1] = u8Code;
    *ppu8Cursor += 2;
}

CMsProbix *CMsProbix::GetInstance()
{
    static CMsProbix *s_pInstance = new (std::nothrow) CMsProbix;
    return s_pInstance;
}

void CMsProbix::ProcProbixCmd(const MsgHead *pstReq)
{
    LOG_ET("In ProcProbixCmd\n");
    if (pstReq->u16SrcModule != IVRA_MODULE_PORT_MSP1) {
        return;
    }
    u16 u16Len = 0;
    const u8 *pu8Data = EtRequestData(pstReq, &u16Len);
    if (u16Len < 2) {
        return;   /* no operation and control byte: nothing to answer */
    }
    const u8 u8Op = pu8Data[0];
    const u8 u8Ctrl = pu8Data[1];
    LOG_ET("u8OperCode = %x; u8CtrlByte = %x\n", u8Op, u8Ctrl);
    if (u8Op == ET_OP_SUBCMD) {
        ProcSubCmd(pu8Data + 2, static_cast<u16>(u16Len - 2), u8Ctrl);
    } else if (u8Op == ET_OP_MODE) {
        if (u8Ctrl == 0) {
            AnswerCmd(ET_OP_MODE, 0x00, false);
            (void)IVRA_SetPrivateFlags(0, 1);
            (void)DeleteFile(ET_RUN_LOG);
            (void)DeleteFile(ET_RUN_LOG_BACK);
            (void)QTA_TaskDelay(2000);
            LOG_ET("Quit Probix Mode\n");
            (void)IVRA_System("reboot");
        } else if (u8Ctrl == 0xAA) {
            AnswerCmd(ET_OP_MODE, 0xAA, false);
        } else {
            AnswerCmd(0, 0, true);
        }
    }
}

void CMsProbix::AnswerCmd(u8 u8B0, u8 u8B1, bool bFail)
{
    MsgHead *pstAns = EtAllocAnswer(3);
    if (pstAns == nullptr) {
        return;
    }
    u8 *pu8 = IVRA_MsgPayload(pstAns);
    EtPackFrameHead(&pu8, ET_DEV_TYPE_UNIT, ET_CMD_PROBIX, 3);
    if (bFail) {
        EtSetAnswerFail(pstAns);
    } else {
        pu8[0] = u8B0;
        pu8[1] = u8B1;
    }
    (void)EtPostAnswer(pstAns);
}

void CMsProbix::ProcSubCmd(const u8 *pu8Req, u16 u16ReqLen, u8 u8Code)
{
    const EtSubCmdRow *pstRow = nullptr;
    for (const EtSubCmdRow &row : g_astEtSubCmds) {
        if (row.u8Code == u8Code) {
            pstRow = &row;
            break;
        }
    }
    if (pstRow == nullptr) {
        AnswerCmd(0, 0, true);
        return;
    }
    MsgHead *pstAns = EtAllocAnswer(pstRow->u8AnswerLen);
    if (pstAns == nullptr) {
        return;
    }
    u8 *pu8 = IVRA_MsgPayload(pstAns);
    EtPackFrameHead(&pu8, ET_DEV_TYPE_UNIT, ET_CMD_PROBIX, pstRow->u8AnswerLen);
    EtPackSubCmdHead(&pu8, u8Code);
    (this->*pstRow->pfnHandler)(pu8Req, u16ReqLen, pu8, pstAns);
    (void)EtPostAnswer(pstAns);
}

void CMsProbix::GetSampleData(const u8 *, u16, u8 *pu8, MsgHead *)
{
    const CMsEtComm *pComm = CMsEtComm::GetInstance();
    if (pComm == nullptr) {
        return;
    }
    const float fRated = pComm->SysCfgFloat(0);
    for (u32 i = 0; i < ET_CURR_NUM; ++i) {
        float fCurr = 0.0f;
        if (fRated > 1.0f) {
            const float fAvg = m_sampling.CurrAverage(i);
            if (i == 4 && pComm->SysCfgInt(1) == 1) {
                fCurr = fAvg * pComm->SysCfgFloat(8) / pComm->SysCfgFloat(7);
            } else {
                fCurr = fAvg * pComm->SysCfgFloat(1) / fRated;
            }
        }
        PutValue(fCurr, &pu8);
    }
    PutValue(pComm->SysCfgFloat(2), &pu8);
    for (u32 w = 0; w < ET_VOLT_NUM; ++w) {
        PutValue(m_sampling.VoltAverage(w), &pu8);
    }
    for (u32 i = 0; i < ET_TEMP_NUM; ++i) {
        PutValue(m_sampling.TempAverage(i), &pu8);
    }
    *pu8++ = static_cast<u8>(pComm->SysCfgInt(0));
    PutValue(pComm->SysCfgFloat(3), &pu8);
    if (pComm->SysCfgInt(0) == 1) {
        for (u32 k = 4; k <= 6; ++k) {
            PutValue(pComm->SysCfgFloat(k), &pu8);
        }
        for (u32 k = 4; k <= 6; ++k) {
            *pu8++ = (pComm->SysCfgFloat(k) > 50.0f) ? 0 : 1;
        }
    }
}

void CMsProbix::GetDiState(const u8 *, u16, u8 *pu8, MsgHead *pstAns)
{
    for (u16 i = 0; i < 8; ++i) {
        const i32 r = DRV_AdcReadChannel(ADC0_ID, static_cast<u16>(13 + i));
        if (r < 0) {
            EtSetAnswerFail(pstAns);
            continue;   /* no byte for this input */
        }
        *pu8++ = (r != 0) ? 0xAA : 0x55;
    }
    u32 u32Word = 0;
    if (DRV_DiRead(&u32Word, 1) < 0) {
        EtSetAnswerFail(pstAns);
    } else {
        *pu8++ = ((u32Word & 1u) != 0) ? 0xAA : 0x55;
        *pu8++ = ((u32Word & 2u) != 0) ? 0xAA : 0x55;
    }
    *pu8++ = 0;
    const u32 au32Windows[3] = {7, 27, 28};
    for (u32 w : au32Windows) {
        *pu8++ = (m_sampling.VoltAverage(w) > 6.0f) ? 0xAA : 0x55;
    }
}

void CMsProbix::CtrlDo(const u8 *pu8Req, u16 u16ReqLen, u8 *pu8, MsgHead *pstAns)
{
    if (u16ReqLen < 15) {
        EtSetAnswerFail(pstAns);   /* no mask and 13 states: nothing is switched */
        return;
    }
    const u16 u16Mask = static_cast<u16>((pu8Req[0] << 8) | pu8Req[1]);
    memcpy(pu8, pu8Req, 15);
    for (u32 i = 0; i < 13; ++i) {
        if ((u16Mask & (1u << i)) == 0) {
            continue;
        }
        const u8 u8State = pu8Req[2 + i];
        if (u8State != 0xAA && u8State != 0x55) {
            EtSetAnswerFail(pstAns);
            LOG_ET("CtrlState[%d] Err!", i);
            continue;
        }
        const u16 u16Id = g_au16EtRelayIds[i];
        const bool bInverted = u16Id == 0xBF0A || u16Id == 0xBF0B || u16Id == 0xBF0C;
        const u8 u8On = ((u8State == 0xAA) != bInverted) ? 1 : 0;
        (void)DRV_DoWrite(u16Id, u8On);
        LOG_ET("DoSeq[%d], CtrlState[%d]", i, u8On);
    }
}

void CMsProbix::CtrlExtDo(const u8 *pu8Req, u16 u16ReqLen, u8 *pu8, MsgHead *pstAns)
{
    if (u16ReqLen < 4) {
        EtSetAnswerFail(pstAns);
        return;
    }
    memcpy(pu8, pu8Req, 4);
    for (u32 i = 0; i < 4; ++i) {
        const u8 u8State = pu8Req[i];
        if (u8State == 0xAA || u8State == 0x55) {
            const u8 u8On = (u8State == 0xAA) ? 1 : 0;
            (void)DRV_DoWrite(g_au16EtExtRelayIds[i], u8On);
            LOG_ET("DoExtSeq[%d], CtrlState[%d]", i, u8On);
        } else if (u8State != 0xFF) {
            EtSetAnswerFail(pstAns);
            LOG_ET("ExtCtrlState[%d] Err!", i);
        }
    }
}

void CMsProbix::CtrlPwm(const u8 *pu8Req, u16 u16ReqLen, u8 *pu8, MsgHead *pstAns)
{
    if (u16ReqLen < 3) {
        EtSetAnswerFail(pstAns);
        return;
    }
    memcpy(pu8, pu8Req, 3);
    /* a duty above 100 % is refused whole: neither channel is touched */
    if (pu8Req[1] > 100 || pu8Req[2] > 100) {
        EtSetAnswerFail(pstAns);
        LOG_ET("PWM duty err");
        return;
    }
    for (u8 c = 0; c < 2; ++c) {
        const u8 u8Enable = static_cast<u8>((pu8Req[0] >> c) & 1u);
        if (DRV_PwmOutputCtl(GPT0_ID, c, u8Enable) != 0) {
            EtSetAnswerFail(pstAns);
            LOG_ET("DRV_PwmOutputCtl err");
            continue;
        }
        const u32 u32Compare = static_cast<u32>(pu8Req[1 + c]) * kPwmPeriod / 100u;
        if (DRV_PwmDutyWrite(GPT0_ID, c, u32Compare) != 0) {
            EtSetAnswerFail(pstAns);
            LOG_ET("DRV_PwmDutyWrite err");
        } else {
            LOG_ET("PWM_Channel[%d], EnableCmd[%d], Compare[%d]", c, u8Enable, u32Compare);
        }
    }
}

void CMsProbix::GetFanSpeed(const u8 *, u16, u8 *pu8, MsgHead *pstAns)
{
    for (u8 i = 0; i < 4; ++i) {
        u32 u32Count = 0;
        if (DRV_CapRead(GPT0_ID, i, &u32Count) != 0) {
            LOG_ET("DRV_CapRead Err!");
            EtSetAnswerFail(pstAns);
            continue;   /* no bytes for this fan */
        }
        PutU32BE(u32Count * kFanFactor, &pu8);
        LOG_ET("Fan[%d] Speed[%d]!", i, u32Count * kFanFactor);
    }
}

void CMsProbix::ChangeSysType(const u8 *pu8Req, u16 u16ReqLen, u8 *pu8, MsgHead *pstAns)
{
    /* the name must end within the request */
    const void *pEnd = memchr(pu8Req, 0, u16ReqLen);
    if (pEnd == nullptr) {
        LOG_ET("sys name without end, %d bytes", u16ReqLen);
        EtSetAnswerFail(pstAns);
        return;
    }
    const u32 u32Len = static_cast<u32>(static_cast<const u8 *>(pEnd) - pu8Req);
    if (u32Len > ET_SYSNAME_MAX) {
        LOG_ET("sys name len %d", u32Len);
        EtSetAnswerFail(pstAns);
        return;
    }
    const CMsEtComm *pComm = CMsEtComm::GetInstance();
    char *pszName = (pComm != nullptr)
                        ? static_cast<char *>(QTA_MemAlloc_F(pComm->MemHandle(), 0, u32Len + 1, __FILE__, __LINE__))
                        : nullptr;
    if (pszName == nullptr) {
        LOG_ET("malloc fail  len(%d)", u32Len + 1);
        EtSetAnswerFail(pstAns);
        return;
    }
    memcpy(pszName, pu8Req, u32Len + 1);
    CIvraSysTypeDiff *pDiff = SysTypeDiff();
    if (pDiff == nullptr) {
        /* no type object: nothing can be applied, which the tester must learn */
        (void)QTA_MemFree_F(pComm->MemHandle(), pszName, __FILE__, __LINE__);
        EtSetAnswerFail(pstAns);
        return;
    }
    LOG_ET("Change Sys %s", pszName);
    const u16 u16Index = pDiff->GetTypeIndex(pszName);
    const u16 u16Ret = pDiff->SetSysType(u16Index, 0);
    LOG_ET("Change Sys Enum %d Ret = %d", u16Index, u16Ret);
    if (u16Ret != 0) {
        EtSetAnswerFail(pstAns);
    } else {
        m_u32SysTypeSet = 1;
        memcpy(pu8, pszName, u32Len + 1);
    }
    (void)QTA_MemFree_F(pComm->MemHandle(), pszName, __FILE__, __LINE__);
    (void)SetNorthComMode(1);
    (void)SetNorthProtocol(1);
    (void)SetNorthProtocol(2);
}

void CMsProbix::RestoreFactory(const u8 *, u16, u8 *, MsgHead *pstAns)
{
    if (ClearPsuGroupSig() != 0) {
        EtSetAnswerFail(pstAns);
    }
    (void)SetNorthProtocol(2);
    (void)SetNorthComMode(0);
    if (ResumeDefaultCfg() != 0) {
        EtSetAnswerFail(pstAns);
    }
    static const char *const kAlarmFiles[] = {"/mnt/log/alarmg_critical.ivra", "/mnt/log/alarmg_major.ivra",
                                              "/mnt/log/alarmg_minor.ivra", "/mnt/log/alarmg_warning.ivra",
                                              "/mnt/log/alarmg_active.ivra"};
    for (const char *pszPath : kAlarmFiles) {
        (void)DeleteFile(pszPath);
    }
}

void CMsProbix::GetTcuOutput(const u8 *, u16, u8 *pu8, MsgHead *)
{
    const CMsEtComm *pComm = CMsEtComm::GetInstance();
    const u16 u16Count = (pComm != nullptr) ? pComm->TcuCount() : 0;
    *pu8++ = static_cast<u8>(u16Count);
    for (u32 i = 0; i < ET_TCU_MAX; ++i) {
        for (u32 j = 0; j < ET_TCU_SIGS; ++j) {
            *pu8++ = (i < u16Count) ? static_cast<u8>(pComm->TcuValue(i, j)) : 0xFF;
        }
    }
}

void CMsProbix::GetAirconAlarm(const u8 *, u16, u8 *pu8, MsgHead *pstAns)
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        EtSetAnswerFail(pstAns);
        return;
    }
    const u16 n = pManager->GetTypeEquipNum(kTypeAircon);
    CIvraEquipmentBase *pEquip = nullptr;
    if (n == 0 || pManager->GetEquipByTypeIndex(kTypeAircon, 1, &pEquip) != 0 || pEquip == nullptr) {
        LOG_ET("EQ_Test: Get Equip Inst. error! Aircon");
        *pu8++ = 0;
        memset(pu8, 0xFF, 15);
        return;
    }
    *pu8++ = static_cast<u8>(n);
    u32 u32Value = 0;
    (void)pEquip->GetSigValue(0x1015, &u32Value);
    LOG_ET("EQ_Test: Aircon alarm %x", u32Value);
    for (u32 b = 0; b < 15; ++b) {
        *pu8++ = static_cast<u8>((u32Value >> b) & 1u);
    }
}

void CMsProbix::GetResumeResult(const u8 *, u16, u8 *pu8, MsgHead *)
{
    const CMsEtComm *pComm = CMsEtComm::GetInstance();
    *pu8 = (pComm != nullptr && pComm->PsuGroupResetResult() == 0 && pComm->ResumeResult() == 0) ? 0 : 1;
}

void CMsProbix::GetSysTypeName(const u8 *, u16, u8 *pu8, MsgHead *pstAns)
{
    CIvraSysTypeDiff *pDiff = SysTypeDiff();
    char szName[SYSTYPE_NAME_LEN + 1] = {};
    if (pDiff == nullptr || pDiff->GetCurTypeName(szName) != 0) {
        EtSetAnswerFail(pstAns);
        return;
    }
    pu8 += 3;
    const size_t uLen = strnlen(szName, ET_SYSNAME_MAX);
    memcpy(pu8, szName, uLen);
    pu8[uLen] = 0;
}

void CMsProbix::GetSysDiffResult(const u8 *, u16, u8 *pu8, MsgHead *)
{
    const CMsEtComm *pComm = CMsEtComm::GetInstance();
    *pu8 = (pComm != nullptr && pComm->SysDiffResult() == 0) ? 0x10 : 0x01;
}

void CMsProbix::SetNorthLink(const u8 *pu8Req, u16 u16ReqLen, u8 *, MsgHead *pstAns)
{
    const u8 u8Protocol = (u16ReqLen >= 1) ? pu8Req[0] : 0;
    const u16 u16ModeRet = SetNorthComMode(1);
    const u16 u16ProtoRet = SetNorthProtocol((u8Protocol == 2) ? 2 : 1);
    if (u16ModeRet != 0 || u16ProtoRet != 0) {
        EtSetAnswerFail(pstAns);   /* the port manager never got the request */
    }
}

void CMsProbix::GetTcucOutput(const u8 *, u16, u8 *pu8, MsgHead *)
{
    const CMsEtComm *pComm = CMsEtComm::GetInstance();
    const u16 u16Count = (pComm != nullptr) ? pComm->TcucCount() : 0;
    *pu8++ = static_cast<u8>(u16Count);
    u32 u32Left = 90;   /* the values the 181 data bytes hold */
    for (u32 i = 0; i < ET_TCUC_MAX && u32Left > 0; ++i) {
        for (u32 j = 0; j < ET_TCUC_SIGS && u32Left > 0; ++j, --u32Left) {
            IVRA_PutU16BE((i < u16Count) ? pComm->TcucValue(i, j) : 0xFFFF, &pu8);
        }
    }
}

void CMsProbix::CtrlTcuc(const u8 *pu8Req, u16 u16ReqLen, u8 *pu8, MsgHead *pstAns)
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        LOG_ET("Ctrl Tcuc fail");
        EtSetAnswerFail(pstAns);
        return;
    }
    u16 n = pManager->GetTypeEquipNum(kTypeTcuc);
    n = (n > 6) ? 6 : n;
    *pu8++ = static_cast<u8>(n);
    u32 u32At = 0;
    for (u16 k = 1; k <= n; ++k) {
        CIvraEquipmentBase *pEquip = nullptr;
        if (pManager->GetEquipByTypeIndex(kTypeTcuc, k, &pEquip) != 0 || pEquip == nullptr) {
            continue;
        }
        for (u32 j = 0; j < 3; ++j) {
            const u32 u32Size = (j == 0) ? 1u : 2u;
            if (u32At + u32Size > u16ReqLen) {
                EtSetAnswerFail(pstAns);   /* the request ends before this value */
                return;
            }
            const u16 u16Value =
                (j == 0) ? pu8Req[u32At] : static_cast<u16>((pu8Req[u32At] << 8) | pu8Req[u32At + 1]);
            u32At += u32Size;
                /* 0xFFFF leaves the signal as it is (reported 0) */
            const u16 r = (u16Value == 0xFFFF) ? 0 : CheckTcucValue(u16Value, j);
            if (r != 0) {
                *pu8++ = static_cast<u8>(r);
            } else if (u16Value == 0xFFFF) {
                *pu8++ = 0;
            } else {
                const u32 u32Value = u16Value;
                *pu8++ = static_cast<u8>(pEquip->SetSig(pEquip->GetEquipId(), g_astEtTcucCtrl[j].u16SigId, &u32Value));
            }
        }
    }
}

void CMsProbix::GetSoftVersion(const u8 *, u16, u8 *pu8, MsgHead *)
{
    const char *pszVersion = (m_pszVersion != nullptr) ? m_pszVersion : "";
    u32 u32Value = 0;
    if (NumberAfter(pszVersion, "V", &u32Value)) {
        IVRA_PutU16BE(static_cast<u16>(u32Value), &pu8);
    }
    if (NumberAfter(pszVersion, "R", &u32Value)) {
        IVRA_PutU16BE(static_cast<u16>(u32Value), &pu8);
    }
    if (NumberAfter(pszVersion, "C", &u32Value)) {
        *pu8++ = static_cast<u8>(u32Value);
    }
    if (NumberAfter(pszVersion, "SPC", &u32Value)) {
        IVRA_PutU16BE(static_cast<u16>(u32Value), &pu8);
    }
}

void CMsProbix::GetTcucAddrList(const u8 *, u16, u8 *pu8, MsgHead *pstAns)
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        EtSetAnswerFail(pstAns);
        return;
    }
    u16 n = pManager->GetTypeEquipNum(kTypeTcuc);
    n = (n > 8) ? 8 : n;
    u32 au32Addr[8] = {};
    u32 u32Found = 0;
    for (u16 k = 1; k <= n; ++k) {
        CIvraEquipmentBase *pEquip = nullptr;
        u32 u32Value = 0;
        if (pManager->GetEquipByTypeIndex(kTypeTcuc, k, &pEquip) != 0 || pEquip == nullptr ||
            pEquip->GetSigValue(0x1084, &u32Value) != 0) {
            continue;
        }
        u32 u32Pos = u32Found++;
        while (u32Pos > 0 && au32Addr[u32Pos - 1] > u32Value) {
            au32Addr[u32Pos] = au32Addr[u32Pos - 1];
            --u32Pos;
        }
        au32Addr[u32Pos] = u32Value;
    }
    for (u32 i = 0; i < 8; ++i) {
        pu8[i] = (i < u32Found) ? static_cast<u8>(au32Addr[i]) : 0xFF;
    }
}

u16 CMsProbix::SetNorthProtocol(u16 u16Protocol)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_MS_PLUGIN, IVRA_MSG_PORT_SET_PROTOCOL, 9, 6);
    u16 u16Ret = 1;
    if (pstMsg != nullptr) {
        u8 *pu8 = IVRA_MsgPayload(pstMsg);
        IVRA_PutU16LE(ET_NORTH_PORT, &pu8);
        IVRA_PutU16LE(u16Protocol, &pu8);
        IVRA_PutU16LE(1, &pu8);
        u16Ret = PostTo(pstMsg, IVRA_MODULE_PORT_MANAGER);
    }
    if (u16Ret != 0) {
        LOG_ET("EQ_SYS: Set north pro failure");
    }
    return u16Ret;
}

u16 CMsProbix::SetNorthComMode(u16 u16Mode)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_MS_PLUGIN, IVRA_MSG_PORT_SET_COM_MODE, 10, 4);
    u16 u16Ret = 1;
    if (pstMsg != nullptr) {
        u8 *pu8 = IVRA_MsgPayload(pstMsg);
        IVRA_PutU16LE(ET_NORTH_PORT, &pu8);
        IVRA_PutU16LE(u16Mode, &pu8);
        u16Ret = PostTo(pstMsg, IVRA_MODULE_PORT_MANAGER);
    }
    if (u16Ret != 0) {
        LOG_ET("EQ_SYS: Set north com mode failure");
    }
    return u16Ret;
}

u16 CMsProbix::ClearPsuGroupSig()
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_MS_PLUGIN, IVRA_MSG_EQ_SET_SIG, 7, 12);
    if (pstMsg == nullptr) {
        return 1;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    IVRA_PutU16LE(3, &pu8);
    IVRA_PutU16LE(1, &pu8);
    IVRA_PutU16LE(0x200A, &pu8);
    IVRA_PutU16LE(4, &pu8);
    const float fZero = 0.0f;
    memcpy(pu8, &fZero, 4);
    return PostTo(pstMsg, IVRA_MODULE_EQUIP_MANAGER);
}

u16 CMsProbix::ResumeDefaultCfg()
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_MS_PLUGIN, IVRA_MSG_EQ_RESTORE_DEFAULT, 8, 0);
    if (pstMsg == nullptr) {
        return 1;
    }
    const u16 u16Ret = PostTo(pstMsg, IVRA_MODULE_EQUIP_MANAGER);
    FILE *pFile = BRD_FOpen(IVRA_PRIVATE_INFO_PATH, "r+");
    if (pFile != nullptr) {
        fclose(pFile);
        if (BRD_Unlink(IVRA_PRIVATE_INFO_PATH) != 0) {
            return 1;
        }
    }
    return u16Ret;
}

u16 CMsProbix::DeleteFile(const char *pszPath)
{
    FILE *pFile = BRD_FOpen(pszPath, "r+");
    if (pFile == nullptr) {
        return 1;
    }
    fclose(pFile);
    char szCmd[127];
    snprintf(szCmd, sizeof(szCmd), "rm -f %s", pszPath);
    const int iStatus = IVRA_ShellStatus(szCmd);
    if (iStatus == -1) {
        LOG_ET("System err: %s", szCmd);
        return 1;
    }
    if (IVRA_ShellFailed(iStatus) != 0) {
        LOG_ET("System err : %s", szCmd);
        return 1;
    }
    return 0;
}

u16 CMsProbix::CheckTcucValue(u16 u16Value, u32 u32Row)
{
    if (u16Value == 0 || (u16Value >= g_astEtTcucCtrl[u32Row].u16Lowest && u16Value <= g_astEtTcucCtrl[u32Row].u16Highest)) {
        return 0;
    }
    LOG_ET("Val err");
    return 1;
}
