#include "ammeter_factory.h"

#include <cstring>
#include <new>

#include "equip_sig_access.h"
#include "ivra_alarm_mgr_base.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_perf_mgr.h"
#include "qta.h"

#define LOG_AF(level, ...) IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, (level), __VA_ARGS__)

namespace {

constexpr u16 kCallsPerProbe = 100;

}  // namespace

CModbusAmmeterFactory::CModbusAmmeterFactory(const AmmeterFactoryCfg *pstCfg, const EquipPortCfg *pstPort)
    : m_pstCfg(pstCfg), m_stPort(*pstPort),
      m_u16AddrCount(static_cast<u16>(pstPort->u16LastAddr - pstPort->u16FirstAddr + 1))
{
    if (QTA_HandleInitialize(pstCfg->pszHandleName, &m_u32MemHandle) != 0) {
        m_u8Failed = 1;
        if (pstCfg->bAcLogs) {
            LOG_AF(IVRA_LOG_ERR, "AcAmmeter Handle Failed!\n");
        } else {
            LOG_AF(IVRA_LOG_INF, "Ammeter Handle Failed!\n");
        }
    }
    m_pu16Found = new (std::nothrow) u16[m_u16AddrCount];
    if (m_pu16Found == nullptr) {
        m_u8Failed = 1;
        if (!pstCfg->bAcLogs) {
            LOG_AF(IVRA_LOG_INF, "malloc Failed!\n");
        }
        return;
    }
    memset(m_pu16Found, 0, sizeof(u16) * m_u16AddrCount);
}

CModbusAmmeterFactory::~CModbusAmmeterFactory()
{
    delete[] m_pu16Found;
    m_pu16Found = nullptr;
}

u16 CModbusAmmeterFactory::GetTypeList(u16 *pu16Types)
{
    if (pu16Types == nullptr) {
        return 1;
    }
    pu16Types[0] = m_pstCfg->u16Type;
    return 0;
}

u16 CModbusAmmeterFactory::GetTypeNum(u16 *pu16Count)
{
    if (pu16Count == nullptr) {
        return 1;
    }
    *pu16Count = 1;
    return 0;
}

u16 CModbusAmmeterFactory::CreateEquip()
{
    if (m_u8Failed != 0) {
        return Err(AMMETER_ERR_UNUSABLE);
    }
    RemoveLostDevice();
    ++m_u16Calls;
    if (m_u16Calls < kCallsPerProbe) {
        return 0;
    }
    m_u16Calls = 0;
    return Discover();
}

void CModbusAmmeterFactory::RemoveLostDevice()
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        return;
    }
    const u16 u16Num = pManager->GetTypeEquipNum(m_pstCfg->u16Type);
    for (u16 i = 1; i <= u16Num; ++i) {
        CIvraEquipmentBase *pEquip = nullptr;
        if (pManager->GetEquipByTypeIndex(m_pstCfg->u16Type, i, &pEquip) != 0 || pEquip == nullptr) {
            continue;
        }
        if (EquipGetU32(pEquip, m_pstCfg->u16RemoveSig) != 1) {
            continue;
        }
        const u16 u16EquipId = pEquip->GetEquipId();
        CIvraAlarmMgrBase *pAlarm = IvraGetAlarmMgrInstance();
        if (pAlarm != nullptr) {
            (void)pAlarm->RemoveEquipAlarms(u16EquipId);
        }
        DisablePerformance(u16EquipId);
        EquipInfo stInfo = {};
        (void)pEquip->GetEquipInfo(&stInfo);
        ClearFound(stInfo.au8Name[0]);
        if (pManager->DeleteEquip(pEquip) == 0) {
            delete pEquip;
        }
        return;
    }
}

void CModbusAmmeterFactory::DisablePerformance(u16 u16EquipId)
{
    u16 u16Items = 0;
    for (u16 r = 0; r < m_pstCfg->u16PerfRows; ++r) {
        for (u32 bit = 0; bit < 32; ++bit) {
            u16Items = static_cast<u16>(u16Items + ((m_pstCfg->pstPerfRows[r].u32PeriodMask >> bit) & 1u));
        }
    }
    PerfValueKey *pstKeys = new (std::nothrow) PerfValueKey[u16Items];
    u8 *pu8Enable = new (std::nothrow) u8[u16Items];
    CIvraPerformanceMgrBase *pPerf = IvraGetPerformanceMgrInstance();
    if (pstKeys != nullptr && pu8Enable != nullptr && pPerf != nullptr) {
        u16 n = 0;
        for (u16 r = 0; r < m_pstCfg->u16PerfRows; ++r) {
            const AmmeterPerfRow &row = m_pstCfg->pstPerfRows[r];
            for (u32 bit = 0; bit < 32; ++bit) {
                if (((row.u32PeriodMask >> bit) & 1u) != 0) {
                    pstKeys[n] = PerfValueKey{u16EquipId, row.u16PerfId, static_cast<u8>(bit), row.u8Class};
                    pu8Enable[n] = 0;
                    ++n;
                }
            }
        }
        if (pPerf->SetCollected(pstKeys, pu8Enable, n) != 0) {
            if (m_pstCfg->bAcLogs) {
                LOG_AF(IVRA_LOG_ERR, "ModifyEnable Failed!\n");
            } else {
                LOG_AF(IVRA_LOG_WRN, "ModifyEnable Fail");
            }
        }
    }
    delete[] pstKeys;
    delete[] pu8Enable;
}

void CModbusAmmeterFactory::ClearFound(u16 u16Address)
{
    for (u16 i = 0; i < m_u16AddrCount; ++i) {
        if (m_pu16Found[i] == u16Address && u16Address != 0) {
            m_pu16Found[i] = 0;
        }
    }
}

u16 CModbusAmmeterFactory::Discover()
{
    for (u16 k = 0; k < m_u16AddrCount; ++k) {
        const u16 u16Index = static_cast<u16>((k + m_u16NextProbe) % m_u16AddrCount);
        if (m_pu16Found[u16Index] != 0) {
            continue;
        }
        const u16 u16Reg = m_pstCfg->u16DiscoverRegister;
        const MbRequest stReq = {u16Reg, 1, m_pstCfg->u16Type, AMMETER_TIMEOUT, u16Reg, 6,
                                 static_cast<u8>(m_stPort.u16FirstAddr + u16Index), 3};
        const u16 u16Ret = EquipTool_MbSendReq(&stReq, m_stPort.u16PortModule, m_u16Sequence, IVRA_MSG_PORT_MB_QUERY);
        if (m_pstCfg->bCountSequence) {
            ++m_u16Sequence;
        }
        m_u16NextProbe = static_cast<u16>((u16Index + 1) % m_u16AddrCount);
        return u16Ret;
    }
    if (m_u8ReportAllFound != 0) {
        LOG_AF(IVRA_LOG_ERR, "%s", m_pstCfg->pszAllFound);
        m_u8ReportAllFound = 0;
    }
    return 0;
}

u16 CModbusAmmeterFactory::OnDeviceMsg(const MsgHead *pstMsg)
{
    if (pstMsg == nullptr || pstMsg->u16MsgType != IVRA_MSG_PORT_MB_QUERY) {
        return m_pstCfg->bOtherTypeIsError ? Err(AMMETER_ERR_OTHER_TYPE) : 0;
    }
    if (m_u8Failed != 0) {
        return Err(AMMETER_ERR_UNUSABLE);
    }
    IVRA_TraceRecvMsg(pstMsg, pstMsg->u16PayloadLen, __FILE__, __LINE__);
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    MbReplyHead stHead;
    if (EquipTool_MbGetReplyHead(&pu8, pstMsg->u16PayloadLen, &stHead) != 0) {
        return Err(AMMETER_ERR_PORT);
    }
    if (stHead.u8Result != MB_RESULT_OK) {
        if (m_pstCfg->bAcLogs && stHead.u8Result != MB_RESULT_TIMEOUT) {
            LOG_AF(IVRA_LOG_ERR, "Modbus Recv Err Code: %02X", stHead.u8Result);
        }
        return Err(AMMETER_ERR_PORT);
    }
    /* the byte count of the read answer, only when the answer holds it */
    if (stHead.u8Function != 3 || EquipTool_MbReplyDataLen(&stHead, pstMsg->u16PayloadLen) < 1) {
        return 0;
    }
    const u8 u8ByteCount = pu8[0];
    const u8 u8Address = stHead.u8Slave;
    const bool bCountOk = (m_pstCfg->u8ByteCount == 0) ? (u8ByteCount != 0) : (u8ByteCount == m_pstCfg->u8ByteCount);
    if (u8Address < m_stPort.u16FirstAddr || u8Address > m_stPort.u16LastAddr || !bCountOk ||
        m_pu16Found[u8Address - m_stPort.u16FirstAddr] != 0) {
        return 0;
    }
    const u16 u16Ret = CreateForAddress(u8Address);
    if (u16Ret != 0) {
        if (m_pstCfg->bAcLogs) {
            LOG_AF(IVRA_LOG_ERR, "creat eq fail = %d", u16Ret);
        } else {
            LOG_AF(IVRA_LOG_ERR, "proc msg err = 0x%x", u16Ret);
        }
    }
    return u16Ret;
}

u16 CModbusAmmeterFactory::FindRecord(u8 u8Address, EquipInfo *pstInfo, u16 *pu16Matches)
{
    *pu16Matches = 0;
    CIvraEquipManager *pManager = GetEquipManager();
    u16 u16Num = 0;
    if (pManager == nullptr || pManager->GetEquipInfoRecordNum(&u16Num) != 0) {
        return 0;
    }
    for (u16 n = 1; n <= u16Num; ++n) {
        EquipInfo stRecord = {};
        const u16 u16Ret = pManager->GetEquipInfoRecord(n, &stRecord);
        if (u16Ret != 0) {
            if (!m_pstCfg->bAcLogs) {
                return u16Ret;
            }
            LOG_AF(IVRA_LOG_INF, " Error num = %d!", n);
            LOG_AF(IVRA_LOG_ERR, "GetEquipStatus Err");
            break;
        }
        if (stRecord.u16EquipTypeId != m_pstCfg->u16Type || stRecord.au8Name[0] != u8Address) {
            continue;
        }
        *pstInfo = stRecord;
        ++*pu16Matches;
        if (m_pstCfg->bFirstRecord) {
            break;
        }
    }
    return 0;
}

u16 CModbusAmmeterFactory::CreateForAddress(u8 u8Address)
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        return Err(AMMETER_ERR_NO_MANAGER);
    }
    EquipInfo stInfo = {};
    u16 u16Matches = 0;
    const u16 u16Find = FindRecord(u8Address, &stInfo, &u16Matches);
    if (u16Find != 0) {
        return u16Find;
    }
    if (u16Matches > 1) {
        /* two records claim the address: no guess which id is the device's */
        return 0;
    }
    if (u16Matches == 1) {
        return StartInstance(&stInfo, u8Address, false);
    }
    stInfo = EquipInfo{};
    stInfo.u16EquipTypeId = m_pstCfg->u16Type;
    stInfo.au8Name[0] = u8Address;
    const u16 u16Id = pManager->NewEquipId(&stInfo.u16EquipId);
    if (u16Id != 0 && m_pstCfg->bNewIdErrorEnds) {
        return u16Id;
    }
    return StartInstance(&stInfo, u8Address, true);
}

u16 CModbusAmmeterFactory::StartInstance(const EquipInfo *pstInfo, u8 u8Address, bool bNew)
{
    CIvraEquipManager *pManager = GetEquipManager();
    CModbusAmmeterBase *pEquip = m_pstCfg->pfnCreate(pstInfo, m_stPort.u16PortModule, m_u32MemHandle);
    if (pEquip == nullptr) {
        return Err(AMMETER_ERR_NO_MANAGER);
    }
    u16 u16Ret = pEquip->Init(u8Address);
    if (u16Ret == 0) {
        u16Ret = pManager->AddEquip(pEquip);
    }
    if (u16Ret != 0) {
        delete pEquip;
        return u16Ret;
    }
    const u16 u16Index = static_cast<u16>(u8Address - m_stPort.u16FirstAddr);
    m_pu16Found[u16Index] = u8Address;
    if (m_pstCfg->bAcLogs) {
        LOG_AF(IVRA_LOG_DBG, "Find AC Ammeter,Addr:%d", u8Address);
    }
    if (!bNew) {
        return 0;
    }
    u16Ret = pManager->AddEquipInfoRecord(pstInfo);
    if (u16Ret != 0) {
        /* without its record the id would not be kept: undo, and probe the address again */
        if (pManager->DeleteEquip(pEquip) == 0) {
            delete pEquip;
        }
        m_pu16Found[u16Index] = 0;
    }
    return u16Ret;
}

u16 Ammeter_RegFactory(const AmmeterFactoryCfg *pstCfg, u16 u16Count, const EquipPortCfg *pstPort)
{
    const u16 u16Base = pstCfg->u16ErrBase;
    if (pstPort == nullptr || u16Count != 1 || pstPort->u16LastAddr < pstPort->u16FirstAddr ||
        pstPort->u16LastAddr > 0xFF) {
        return static_cast<u16>(u16Base + AMMETER_ERR_PARAMETER);
    }
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        return static_cast<u16>(u16Base + AMMETER_ERR_NO_MANAGER);
    }
    CModbusAmmeterFactory *pFactory = new (std::nothrow) CModbusAmmeterFactory(pstCfg, pstPort);
    if (pFactory == nullptr) {
        return static_cast<u16>(u16Base + AMMETER_ERR_NO_MEMORY);
    }
    const u16 u16Ret = pManager->RegisterFactory(pFactory);
    if (u16Ret != 0) {
        delete pFactory;
    }
    return u16Ret;
}
