#include "ammeter_base.h"

#include <cmath>
#include <new>

#include "equip_sig_access.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_perf_mgr.h"

CModbusAmmeterBase::CModbusAmmeterBase(const EquipInfo *pstInfo, u16 u16PortModule, u32 u32MemHandle,
                                       const AmmeterModelCfg *pstCfg)
    : CIvraEquipmentBase(pstInfo, u32MemHandle), m_u16PortModule(u16PortModule), m_u32MemHandle(u32MemHandle),
      m_pstCfg(pstCfg)
{
}

CModbusAmmeterBase::~CModbusAmmeterBase()
{
    delete[] m_pfPrevious;
    m_pfPrevious = nullptr;
}

u16 CModbusAmmeterBase::AllocPrevious()
{
    delete[] m_pfPrevious;
    m_pfPrevious = new (std::nothrow) float[m_pstCfg->u16PerfRows];
    if (m_pfPrevious == nullptr) {
        return 1;
    }
    ForgetPrevious();
    return 0;
}

void CModbusAmmeterBase::ForgetPrevious()
{
    if (m_pfPrevious == nullptr) {
        return;
    }
    for (u16 i = 0; i < m_pstCfg->u16PerfRows; ++i) {
        m_pfPrevious[i] = -1.0f;
    }
}

u16 CModbusAmmeterBase::Run()
{
    /* 1. a delete request becomes the removal flag 11 runs later */
    u16 &u16Countdown = *m_pstCfg->pu16DeleteCountdown;
    if (m_u8DeleteRequested != 0) {
        ++u16Countdown;
        if (u16Countdown > AMMETER_DELETE_RUNS) {
            (void)EquipSetU32(this, m_pstCfg->u16RemoveSig, 1);
            u16Countdown = 0;
        }
    }
    /* 2. an unanswered request is given up after 50 runs */
    if (m_u16Waiting != 0) {
        ++m_u16WaitRuns;
        if (m_u16WaitRuns > AMMETER_WAIT_LIMIT) {
            EndWait();
        }
    }
    /* 3. the pause after a cycle, then one block every interval + 1 runs */
    ++m_u16StartDelay;
    if (m_u16StartDelay > AMMETER_START_DELAY) {
        ++m_u16IntervalRuns;
        if (m_u16IntervalRuns > m_u16QueryInterval) {
            m_u16IntervalRuns = 0;
            SendBlockQuery();
        }
    }
    /* 4. communication state */
    ++m_u32SilentRuns;
    u16 u16State = 0;
    if (m_u32SilentRuns >= AMMETER_SILENT_LIMIT) {
        u16State = 1;
        m_u16QueryInterval = AMMETER_INTERVAL_FAILED;
        if (m_u32BreakLog != 0) {
            IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "Addr %d Comm Break", m_u16Address);
            m_u32BreakLog = 0;
        }
        if ((m_u32SilentRuns % AMMETER_SILENT_LIMIT) == 0) {
            InvalidateDeviceSignals();
            ForgetPrevious();
            EndWait();
            m_u32SilentRuns = AMMETER_SILENT_LIMIT;
        }
    }
    (void)EquipSetU32(this, AMMETER_SIG_COMM, u16State);
    RunExtra();
    return 0;
}

void CModbusAmmeterBase::NextBlock()
{
    ++m_u16BlockIndex;
    if (m_u16BlockIndex >= m_u16BlockCount) {
        m_u16BlockIndex = 0;
        m_u16StartDelay = 0;
        m_u16IntervalRuns = AMMETER_INTERVAL;
    }
}

void CModbusAmmeterBase::MarkAnswered()
{
    m_u16QueryInterval = AMMETER_INTERVAL;
    m_u32SilentRuns = 0;
    m_u32BreakLog = 1;
}

MbRequest CModbusAmmeterBase::Request(u16 u16Register, u16 u16Count, u16 u16Tag, u8 u8FrameLen, u8 u8Function) const
{
    return MbRequest{u16Register, u16Count, GetEquipId(), AMMETER_TIMEOUT, u16Tag, u8FrameLen,
                     static_cast<u8>(m_u16Address), u8Function};
}

u16 CModbusAmmeterBase::SendSingle(u16 u16Register, u16 u16Count, u16 u16Tag, u8 u8Function)
{
    const MbRequest stReq = Request(u16Register, u16Count, u16Tag, 6, u8Function);
    const u16 u16Ret = EquipTool_MbSendReqFields(stReq, m_u16PortModule, m_u16Sequence, IVRA_MSG_PORT_MB_WRITE);
    if (u16Ret == 0) {
        ++m_u16Sequence;
    }
    return u16Ret;
}

void CModbusAmmeterBase::ReportPerformance(u16 u16SigId, float fValue)
{
    CIvraPerformanceMgrBase *pPerf = IvraGetPerformanceMgrInstance();
    for (u16 i = 0; i < m_pstCfg->u16PerfRows; ++i) {
        const AmmeterPerfRow &row = m_pstCfg->pstPerfRows[i];
        if (row.u16SigId != u16SigId) {
            continue;
        }
        float fReport = fValue;
        if (row.u8Kind == 3) {
            if (m_pfPrevious == nullptr) {
                continue;
            }
            const bool bHavePrevious = std::fabs(m_pfPrevious[i] + 1.0f) > 1e-5f;
            const float fPrevious = m_pfPrevious[i];
            m_pfPrevious[i] = fValue;
            if (!bHavePrevious) {
                continue;
            }
            fReport = fValue - fPrevious;
        }
        if (pPerf != nullptr) {
            const PerfReport stKey = {GetEquipId(), row.u16PerfId, row.u32PeriodMask};
            (void)pPerf->ReportValue(&stKey, row.u8Kind, &fReport, row.u8Class);
        }
    }
}

const u8 *Ammeter_ReadData(const MbReplyHead *pstHead, const u8 *pu8Cursor, u16 u16PayloadLen, u16 u16Expected,
                           u8 *pu8ByteCount)
{
    const u16 u16Have = EquipTool_MbReplyDataLen(pstHead, u16PayloadLen);
    if (pu8Cursor == nullptr || u16Have < 1) {
        return nullptr;
    }
    const u8 u8Count = pu8Cursor[0];
    if (u8Count > u16Have - 1 || (u8Count % 2) != 0 || (u16Expected != 0 && u8Count != u16Expected)) {
        return nullptr;
    }
    if (pu8ByteCount != nullptr) {
        *pu8ByteCount = u8Count;
    }
    return pu8Cursor + 1;
}
