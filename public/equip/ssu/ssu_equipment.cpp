#include "ssu_equipment.h"

#include <cstring>

#include "equip_sig_access.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "ivra_sys_maintain_mgr.h"
#include "qta.h"

#define LOG_SE(level, ...) IVRA_LogPrint(IVRA_MODULE_EQUIP_MANAGER, (level), "ssu_equipment", __LINE__, __VA_ARGS__)

namespace {

constexpr u8 kReadEvery = 15;          /* runs between two reads: 1.5 s */
constexpr u8 kMaxUnanswered = 5;
constexpr u16 kLabelStepLimit = 10;
constexpr u16 kLabelPauseCalls = 1200;
constexpr u8 kRegFirst[2] = {SSU_CTRL_VALUES, 0x51};
constexpr u8 kRegLast[2] = {SSU_CTRL_VALUES, 0x83};
constexpr u32 kStatusOff = 1u << 9;
constexpr u32 kStatusMppt = 1u << 6;
constexpr u32 kStatusProt = 1u << 3;
constexpr u32 kStatusFault = 1u << 2;

/* The values a module that is not read loses. */
constexpr u16 kValueSigs[] = {0x1002, 0x1003, 0x1004, 0x1021, 0x101D, 0x101F, 0x1005, 0x1008, 0x1007, 0x100A, 0x101A};

struct SetRow {
    u16 u16SigId;
    u16 u16ProtoSig;
    u8 u8Kind;   /* 0 the value's low 16 bits in data 2-3; 1 float x 1024; 2 float / 100 x 1024 */
};
constexpr SetRow kSets[] = {
    {0x2001, 0x132, 0}, {0x2002, 0x133, 0}, {0x2003, 0x135, 0}, {0x2004, 0x100, 1}, {0x2005, 0x103, 2},
};

u32 ScaledU32(double dValue)
{
    if (!(dValue > 0.0)) {
        return 0;
    }
    return (dValue >= 4294967295.0) ? 0xFFFFFFFFu : static_cast<u32>(dValue);
}

}  // namespace

CSsuEquipment::CSsuEquipment(const EquipInfo *pstInfo, u32 u32MemHandle)
    : CIvraEquipmentBase(pstInfo, u32MemHandle), m_u32MemHandle(u32MemHandle)
{
}

CSsuEquipment::~CSsuEquipment()
{
    if (m_u32Registered != 0) {
        (void)PortReg(IVRA_MSG_PORT_UNREG, static_cast<u8>(m_u32RegAddr));
    }
}

u16 CSsuEquipment::Init(const SsuPortCfg *pstPort, const SsuSysSigRef *pstSys, u8 u8Addr)
{
    m_stPort = *pstPort;
    m_stSys = *pstSys;
    u16 u16Ret = InitEquipData(g_astSsuSigs, SSU_SIG_NUM, 1, g_pSsuRelTable);
    if (u16Ret != 0) {
        LOG_SE(IVRA_LOG_ERR, "Init Ssu Equip Data ERR!");
        return u16Ret;
    }
    u16Ret = InitEquipAlarmData(g_astSsuAlarms, SSU_ALARM_NUM, 1, nullptr);
    if (u16Ret != 0) {
        LOG_SE(IVRA_LOG_ERR, "Init Ssu Equip Alarm Data ERR!");
        return u16Ret;
    }
    InvalidateValues();
    (void)EquipSetU32(this, SSU_SIG_ADDR, u8Addr);
    m_u32RegAddr = u8Addr;
    if (u8Addr == SSU_RECOVERY_ADDR) {
        (void)EquipSetU32(this, SSU_SET_UPDATE_FAIL, 1);
    }
    EquipInfo stInfo = {};
    (void)GetEquipInfo(&stInfo);
    (void)EquipSetU32(this, SSU_SIG_SLOT, stInfo.u16Ordinal);
    m_pManager = GetEquipManager();
    if (m_pManager == nullptr) {
        return 1;
    }
    if (m_stPort.u16SummaryFlag == 1) {
        m_pSummary = Ssu_FindSummary(m_pManager, m_stPort.u16PortModule);
        if (m_pSummary == nullptr) {
            LOG_SE(IVRA_LOG_ERR, "SSU: Get SummaryEquip Instance ERR!");
            return 1;
        }
    }
    return 0;
}

void CSsuEquipment::InvalidateValues()
{
    for (u16 u16Sig : kValueSigs) {
        (void)SetSigInvalid(u16Sig);
    }
    const u8 au8Na[5] = {'N', 'A', 0, 0, 0};
    (void)SetSigValue(SSU_SIG_SW_VER, au8Na);
    (void)SetSigValue(SSU_SIG_HW_VER, au8Na);
}

u16 CSsuEquipment::PortReg(u16 u16MsgType, u8 u8Addr)
{
    u16 u16Sum = 0;
    for (u32 i = 0; i < 2; ++i) {
        PortRegInfo stInfo;
        EquipTool_CanInitRegInfo(&stInfo, kRegFirst[i], kRegLast[i], IVRA_MSG_PORT_CAN_SEND, GetEquipId(), 1,
                                 SSU_PROTOCOL, u8Addr);
        u16Sum = static_cast<u16>(u16Sum + IVRA_PortSendRegMsg(u16MsgType, IVRA_MODULE_EQUIP_MANAGER,
                                                               m_stPort.u16PortModule, &stInfo));
    }
    return u16Sum;
}

/* ---- the 100 ms step ---- */

u16 CSsuEquipment::Run()
{
    RegStep();
    if ((m_u8RunCount % kReadEvery) == 0) {
        CycleStep();
    }
    LabelStep();
    ++m_u8RunCount;
    return 0;
}

void CSsuEquipment::RegStep()
{
    const u32 u32Addr = EquipGetU32(this, SSU_SIG_ADDR, IVRA_INVALID_U32);
    if (m_u32Registered == 0) {
        if (u32Addr != IVRA_INVALID_U32 && u32Addr != SSU_RECOVERY_ADDR &&
            PortReg(IVRA_MSG_PORT_REG, static_cast<u8>(u32Addr)) == 0) {
            m_u32Registered = 1;
            m_u32RegAddr = u32Addr;
            (void)EquipSetU32(this, SSU_SET_UPDATE_FAIL, 0);
            EquipInfo stInfo = {};
            (void)GetEquipInfo(&stInfo);
            u8 au8Serial[SSU_SERIAL_LEN + 1] = {};
            memcpy(au8Serial, stInfo.au8Name, SSU_SERIAL_LEN);
            (void)SetSigValue(SSU_SIG_SERIAL, au8Serial);
            m_u8LabelState = SSU_LABEL_START;
        }
        return;
    }
    if (m_u32RegAddr != u32Addr && PortReg(IVRA_MSG_PORT_UNREG, static_cast<u8>(m_u32RegAddr)) == 0) {
        m_u32Registered = 0;
        m_u32RegAddr = u32Addr;
    }
}

void CSsuEquipment::CycleStep()
{
    const u32 u32Addr = EquipGetU32(this, SSU_SIG_ADDR, IVRA_INVALID_U32);
    if (u32Addr != IVRA_INVALID_U32 && u32Addr != SSU_RECOVERY_ADDR && m_u32Registered != 0) {
        (void)Ssu_SendFrame(m_stPort.u16PortModule, static_cast<u8>(u32Addr), SSU_CTRL_VALUES, 0, 0, 0);
        if (m_u8Unanswered < 0xFF) {
            ++m_u8Unanswered;
        }
    } else {
        InvalidateValues();
    }
    if (m_u8Unanswered > kMaxUnanswered) {
        InvalidateValues();
        m_u8Unanswered = kMaxUnanswered + 1;
        (void)EquipSetU32(this, SSU_SIG_COMM_FAIL, 1);
    } else if (u32Addr != SSU_RECOVERY_ADDR) {
        /* at the recovery address the factory judges the link by the frames it hears */
        (void)EquipSetU32(this, SSU_SIG_COMM_FAIL, 0);
    }
    const u32 u32Now = IVRA_GetCpuTickMs();
    const float fElapsed = (m_u32PvStamp == 0) ? 0.0f : static_cast<float>(u32Now - m_u32PvStamp) / 1000.0f;
    m_u32PvStamp = (u32Now == 0) ? 1 : u32Now;
    EvaluatePv(fElapsed);
    if (m_pManager != nullptr) {
        CIvraEquipmentBase *pSys = nullptr;
        if (m_pManager->GetEquipByTypeIndex(m_stSys.u16EquipType, 1, &pSys) == 0 && pSys != nullptr &&
            pSys->GetEquipId() == m_stSys.u16EquipId) {
            (void)EquipSetU32(this, 0x101C, EquipGetU32(pSys, m_stSys.u16SigId));
        }
        CIvraEquipmentBase *pSummary = Ssu_FindSummary(m_pManager, m_stPort.u16PortModule);
        (void)EquipSetU32(this, 0x1020, (pSummary != nullptr) ? EquipGetU32(pSummary, 0x100B) : 0u);
    }
}

void CSsuEquipment::EvaluatePv(float fElapsed)
{
    const u32 u32Volt = EquipGetU32(this, 0x1004, IVRA_INVALID_U32);
    const bool bValid = u32Volt != IVRA_INVALID_U32 && EquipGetU32(this, SSU_SIG_COMM_FAIL) == 0;
    const u32 u32Old = EquipGetU32(this, 0x101A, IVRA_INVALID_U32);
    const u32 u32New = Ssu_PvStep(&m_stPv, bValid, EquipGetFloat(this, 0x1004), fElapsed, u32Old);
    if (u32New != u32Old) {
        (void)EquipSetU32(this, 0x101A, u32New);
    }
}

/* ---- electronic label ---- */

void CSsuEquipment::LabelStep()
{
    CSysMaintainManager *pMaintain = SysMaintain_GetManager();
    if (pMaintain == nullptr || m_u8LabelState == SSU_LABEL_DONE) {
        return;
    }
    if (m_u8LabelState == SSU_LABEL_PAUSE) {
        if (++m_u16LabelSteps >= kLabelPauseCalls) {
            m_u16LabelSteps = 0;
            m_u8LabelState = SSU_LABEL_START;
        }
        return;
    }
    if (++m_u16LabelSteps >= kLabelStepLimit) {
        m_u16LabelSteps = 0;
        m_u8LabelState = SSU_LABEL_PAUSE;
        return;
    }
    const u16 u16Id = GetEquipId();
    if (m_u8LabelState == SSU_LABEL_START) {
        if (pMaintain->StartUpload(u16Id, 0) == 0) {
            m_u8LabelState = SSU_LABEL_LENGTH;
            m_u16LabelSteps = 0;
        }
        return;
    }
    if (m_u8LabelState == SSU_LABEL_LENGTH) {
        u16 u16Len = 0;
        const u16 u16Ret = pMaintain->GetUploadLen(u16Id, 0, &u16Len);
        if (u16Ret == 0) {
            m_u16LabelLen = u16Len;
            m_u16LabelSteps = 0;
            m_u8LabelState = SSU_LABEL_DATA;
        } else if (u16Ret == 2) {
            m_u8LabelState = SSU_LABEL_START;
        }
        return;
    }
    /* a label longer than the signal holds fails before anything is copied */
    if (m_u16LabelLen > SSU_ELABEL_LEN) {
        LOG_SE(IVRA_LOG_ERR, "SSU label len %d", m_u16LabelLen);
        m_u16LabelSteps = 0;
        m_u8LabelState = SSU_LABEL_PAUSE;
        return;
    }
    u8 *pu8Buf = static_cast<u8 *>(QTA_MemAlloc_F(m_u32MemHandle, 0, SSU_ELABEL_LEN, __FILE__, __LINE__));
    if (pu8Buf == nullptr) {
        return;
    }
    memset(pu8Buf, 0, SSU_ELABEL_LEN);
    const u16 u16Ret = pMaintain->GetUploadData(u16Id, 0, m_u16LabelLen, pu8Buf);
    if (u16Ret == 0) {
        m_u16LabelSteps = 0;
        m_u8LabelState = SSU_LABEL_DONE;
        (void)SetSigValue(SSU_SIG_ELABEL, pu8Buf);
    } else if (u16Ret == 2) {
        m_u8LabelState = SSU_LABEL_START;
    }
    QTA_MemFree_F(m_u32MemHandle, pu8Buf, __FILE__, __LINE__);
}

/* ---- frames of the module ---- */

u16 CSsuEquipment::ProcEquipMsg(const MsgHead *pstMsg)
{
    CanRecvFrame stFrame;
    if (!Ssu_ParseFrame(pstMsg, &stFrame)) {
        return 0;
    }
    return ProcFrame(stFrame);
}

u16 CSsuEquipment::ProcFrame(const CanRecvFrame &stFrame)
{
    if (Ssu_FrameAddr(stFrame) != EquipGetU32(this, SSU_SIG_ADDR, IVRA_INVALID_U32) ||
        EquipTool_CanGetErrCode(&stFrame) != 0) {
        return 0;
    }
    m_u8Unanswered = 0;
    const u16 u16ProtoSig = EquipTool_CanGetSigId(&stFrame);
    const u8 u8Control = Ssu_FrameControl(stFrame);
    if (u8Control == SSU_CTRL_VALUES) {
        ProcValue(u16ProtoSig, EquipTool_CanGetU32(&stFrame, 4));
    } else if (u8Control == SSU_CTRL_SET && u16ProtoSig == 0x132) {
        u8 u8Result = 0;
        (void)FinishSetSigRequest(0x2001, &u8Result, nullptr, 0);
    }
    return 0;
}

void CSsuEquipment::ProcValue(u16 u16ProtoSig, u32 u32Value)
{
    const float fX = static_cast<float>(u32Value) / 1024.0f;
    switch (u16ProtoSig) {
        case 0x175: (void)EquipSetFloat(this, 0x1002, fX); break;
        case 0x17F: (void)EquipSetFloat(this, 0x100A, fX); break;
        case 0x181: (void)EquipSetFloat(this, 0x1003, fX); break;
        case 0x172: (void)EquipSetFloat(this, 0x1021, fX); break;
        case 0x173: (void)EquipSetFloat(this, 0x101D, fX / 1000.0f); break;
        case 0x170: (void)EquipSetFloat(this, 0x101F, fX / 1000.0f); break;
        case 0x176: (void)EquipSetU32(this, 0x1007, u32Value >> 10); break;
        case 0x10E: (void)EquipSetU32(this, 0x1008, u32Value); break;
        case 0x178:
            (void)EquipSetFloat(this, 0x1004, (EquipGetU32(this, 0x1005) == 1 && fX < 10.0f) ? 0.0f : fX);
            break;
        case 0x183: ProcStatus(u32Value); break;
        default: break;
    }
}

void CSsuEquipment::ProcStatus(u32 u32Status)
{
    const u32 u32Off = ((u32Status & kStatusOff) != 0) ? 1u : 0u;
    (void)EquipSetU32(this, 0x1005, u32Off);
    (void)EquipSetU32(this, 0x2001, u32Off);
    (void)EquipSetU32(this, 0x1018, ((u32Status & kStatusMppt) != 0) ? 1u : 0u);
    struct Debounced {
        u16 u16SigId;
        u32 u32Mask;
        u8 *pu8Count;
    };
    const Debounced kRows[] = {{0x1015, kStatusFault, &m_u8FaultCount}, {0x1014, kStatusProt, &m_u8ProtCount}};
    for (const Debounced &r : kRows) {
        bool bChanged = false;
        const u32 u32Bit = ((u32Status & r.u32Mask) != 0) ? 1u : 0u;
        const u32 u32New = Ssu_Debounce(r.pu8Count, EquipGetU32(this, r.u16SigId, IVRA_INVALID_U32), u32Bit, &bChanged);
        if (bChanged) {
            (void)EquipSetU32(this, r.u16SigId, u32New);
            LOG_SE(IVRA_LOG_ERR, "SSU :Alarm u16SigID 0x%x u32AlarmValue %d", r.u16SigId, static_cast<int>(u32New));
        }
    }
    if (u32Off == 1 && EquipGetU32(this, SSU_SIG_COMM_FAIL) == 0) {
        (void)EquipSetFloat(this, 0x1002, 0.0f);
    }
}

/* ---- settings ---- */

u16 CSsuEquipment::SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue)
{
    if (u16EquipId != GetEquipId() || pValue == nullptr) {
        return 1;
    }
    const SetRow *pRow = nullptr;
    for (const SetRow &r : kSets) {
        if (r.u16SigId == u16SigId) {
            pRow = &r;
        }
    }
    if (pRow == nullptr) {
        LOG_SE(IVRA_LOG_WRN, "SSU Unknow SetSigId 0x%x", u16SigId);
        return 1;
    }
    const u32 u32Addr = EquipGetU32(this, SSU_SIG_ADDR, IVRA_INVALID_U32);
    if (u32Addr == IVRA_INVALID_U32 || u32Addr == 0) {
        return 1;
    }
    u32 u32Raw = 0;
    memcpy(&u32Raw, pValue, 4);
    float fValue = 0.0f;
    memcpy(&fValue, pValue, 4);
    u16 u16Word = 0;
    u32 u32Long = 0;
    if (pRow->u8Kind == 0) {
        u16Word = static_cast<u16>(u32Raw);
    } else if (pRow->u8Kind == 1) {
        u32Long = ScaledU32(static_cast<double>(fValue * 1024.0f));
    } else {
        u32Long = ScaledU32(static_cast<double>(fValue / 100.0f * 1024.0f));
    }
    return Ssu_SendFrame(m_stPort.u16PortModule, static_cast<u8>(u32Addr), SSU_CTRL_SET, pRow->u16ProtoSig, u16Word,
                         u32Long);
}

/* ---- maintenance ---- */

u16 CSsuEquipment::GetUpdateProtocol(u16 *pu16Rank)
{
    if (pu16Rank != nullptr) {
        *pu16Rank = (EquipGetU32(this, SSU_SIG_ADDR, IVRA_INVALID_U32) != SSU_RECOVERY_ADDR) ? 1 : 0;
    }
    return 0;
}

u16 CSsuEquipment::GetInfoItemNum(u16 *pu16Count)
{
    if (pu16Count == nullptr) {
        return 1;
    }
    *pu16Count = 1;
    return 0;
}

u16 CSsuEquipment::GetInfoItemLen(u16 u16ItemId, u16 *pu16Length)
{
    if (u16ItemId != 1 || pu16Length == nullptr) {
        return 1;
    }
    *pu16Length = SSU_INFO_LEN;
    return 0;
}

u16 CSsuEquipment::GetInfoItem(u16 u16ItemId, void *pItemArg)
{
    if (u16ItemId != 1 || pItemArg == nullptr) {
        return 1;
    }
    u8 *pu8 = static_cast<u8 *>(pItemArg);
    IVRA_PutU16LE(GetEquipId(), &pu8);
    *pu8++ = 0xB0;
    *pu8++ = 0xB0;
    *pu8++ = 0x00;
    *pu8++ = 0;
    IVRA_PutU16LE(SSU_PROTOCOL, &pu8);
    char acVer[32] = {};
    (void)GetSigValue(SSU_SIG_SW_VER, acVer);
    acVer[5] = '\0';
    IVRA_PutU16LE(m_stPort.u16PortModule, &pu8);
    IVRA_PutU16LE(10, &pu8);
    *pu8++ = static_cast<u8>(EquipGetU32(this, SSU_SIG_ADDR, IVRA_INVALID_U32));
    *pu8++ = static_cast<u8>(strnlen(acVer, 5));
    IVRA_PutU16LE(SSU_PROTOCOL, &pu8);
    memcpy(pu8, acVer, sizeof(acVer));
    pu8 += sizeof(acVer);
    IVRA_PutU16LE(SSU_SET_UPDATE_FAIL, &pu8);
    IVRA_PutU16LE(0, &pu8);
    IVRA_PutU32LE(EquipGetU32(this, SSU_SIG_IDENT_WORD, IVRA_INVALID_U32), &pu8);
    return 0;
}
