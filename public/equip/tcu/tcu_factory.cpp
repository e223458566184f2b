#include "tcu_factory.h"

#include <new>

#include "equip_sig_access.h"
#include "ivra_alarm_mgr_base.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "qta.h"
#include "tcu_equipment.h"

#define LOG_TF(level, ...) IVRA_LogPrint(IVRA_MODULE_EQUIP_MANAGER, (level), "tcu_factory", __LINE__, __VA_ARGS__)

namespace {

constexpr u16 kProbeEvery = 20;

/* The units in instance order: one per MS address of the port at most. */
constexpr u16 kMaxListed = 32;
struct UnitList {
    CTcuMSImp *ap[kMaxListed];
    u16 u16Num;
    CTcuMSImp **begin() { return ap; }
    CTcuMSImp **end() { return ap + u16Num; }
    size_t size() const { return u16Num; }
    bool empty() const { return u16Num == 0; }
    CTcuMSImp *operator[](size_t i) const { return ap[i]; }
};

UnitList Units(CIvraEquipManager *pManager)
{
    UnitList out = {{}, 0};
    const u16 u16Num = pManager->GetTypeEquipNum(IVRA_EQUIP_TYPE_TCU);
    for (u16 i = 1; i <= u16Num && out.u16Num < kMaxListed; ++i) {
        CIvraEquipmentBase *pEquip = nullptr;
        if (pManager->GetEquipByTypeIndex(IVRA_EQUIP_TYPE_TCU, i, &pEquip) == 0) {
            CTcuMSImp *pUnit = dynamic_cast<CTcuMSImp *>(pEquip);
            if (pUnit != nullptr) {
                out.ap[out.u16Num++] = pUnit;
            }
        }
    }
    return out;
}

u32 AddrOf(CIvraEquipmentBase *pUnit) { return EquipGetU32(pUnit, TCU_SIG_ADDR, IVRA_INVALID_U32); }

void SetSlot(CIvraEquipmentBase *pUnit, u16 u16Slot)
{
    EquipInfo stInfo = {};
    if (pUnit->GetEquipInfo(&stInfo) == 0 && stInfo.u16Ordinal != u16Slot) {
        stInfo.u16Ordinal = u16Slot;
        (void)pUnit->SetEquipInfo(&stInfo);
    }
}

u16 SlotOf(CIvraEquipmentBase *pUnit)
{
    EquipInfo stInfo = {};
    (void)pUnit->GetEquipInfo(&stInfo);
    return stInfo.u16Ordinal;
}

}  // namespace

u16 Tcu_RegFactory(u16 u16Count, const EquipPortCfg *pstPorts)
{
    if (pstPorts == nullptr || u16Count != 1 || pstPorts->u16LastAddr < pstPorts->u16FirstAddr) {
        LOG_TF(IVRA_LOG_ERR, "EQ_TCU:Para ERR");
        return 1;
    }
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        LOG_TF(IVRA_LOG_ERR, "EQ_TCU:EquipManager Is NULL");
        return 1;
    }
    CTcuEquipFactory *pFactory = new (std::nothrow) CTcuEquipFactory(pstPorts);
    if (pFactory == nullptr) {
        LOG_TF(IVRA_LOG_ERR, "memerr");
        return 1;
    }
    const u16 u16Ret = pManager->RegisterFactory(pFactory);
    if (u16Ret != 0) {
        delete pFactory;
    }
    return u16Ret;
}

CTcuEquipFactory::CTcuEquipFactory(const EquipPortCfg *pstPort)
    : m_stPort(*pstPort), m_u8NextProbe(static_cast<u8>(pstPort->u16LastAddr))
{
    if (QTA_HandleInitialize("Tcu_factory", &m_u32MemHandle) != 0) {
        LOG_TF(IVRA_LOG_INF, "EQ_TCU: Initialize FactoryHandle Failed!\n");
    }
}

u16 CTcuEquipFactory::GetTypeList(u16 *pu16Types)
{
    if (pu16Types == nullptr) {
        return 1;
    }
    pu16Types[0] = IVRA_EQUIP_TYPE_TCU;
    return 0;
}

u16 CTcuEquipFactory::GetTypeNum(u16 *pu16Count)
{
    if (pu16Count == nullptr) {
        return 1;
    }
    *pu16Count = 1;
    return 0;
}

u16 CTcuEquipFactory::CreateEquip()
{
    if (m_u16RegPending != 0) {
        MsRegInfo stReg;
        EquipTool_MsInitRegInfo(&stReg, 0xFF, TCU_CMD_ANNOUNCE, TCU_CMD_VERSION, IVRA_MSG_PORT_SEND,
                                IVRA_EQUIP_TYPE_TCU);
        (void)EquipTool_MsRegCmdRange(&stReg, m_stPort.u16PortModule);
        m_u16RegPending = 0;
    }
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager != nullptr && IvraGetAlarmMgrInstance() != nullptr) {
        RemoveMarked(pManager);
    }
    m_u16Calls = static_cast<u16>((m_u16Calls + 1) % kProbeEvery);
    if (m_u16Calls != 1 || pManager == nullptr) {
        return 0;
    }
    UnitList units = Units(pManager);
    if (units.size() >= TCU_MAX_UNITS) {
        return 0;
    }
    /* one run over the instances: a present unit at the next address moves it on */
    for (CTcuMSImp *pUnit : units) {
        if (AddrOf(pUnit) == m_u8NextProbe) {
            ++m_u8NextProbe;
        }
    }
    (void)EquipTool_MsSendCmd(m_u8NextProbe, TCU_CMD_VERSION, m_stPort.u16PortModule);
    ++m_u8NextProbe;
    if (m_u8NextProbe > m_stPort.u16LastAddr) {
        m_u8NextProbe = static_cast<u8>(m_stPort.u16FirstAddr);
    }
    return 0;
}

void CTcuEquipFactory::RemoveMarked(CIvraEquipManager *pManager)
{
    for (CTcuMSImp *pUnit : Units(pManager)) {
        if (EquipGetU32(pUnit, TCU_SET_REMOVAL_MARK) != 1) {
            continue;
        }
        const u8 u8Addr = static_cast<u8>(AddrOf(pUnit));
        (void)IvraGetAlarmMgrInstance()->RemoveEquipAlarms(pUnit->GetEquipId());
        if (pManager->DeleteEquip(pUnit) != 0) {
            return;
        }
        (void)EquipTool_MsUnregAddrs(m_stPort.u16PortModule, &u8Addr, 1);
        delete pUnit;
        SlotsAfterRemoval(pManager, u8Addr);
        return;
    }
}

u16 CTcuEquipFactory::OnDeviceMsg(const MsgHead *pstMsg)
{
    TcuAnswer stAnswer;
    if (!Tcu_ParseAnswer(pstMsg, &stAnswer) || stAnswer.stHead.u8ConnType != 0) {
        return 1;
    }
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        return 1;
    }
    const u16 u16Cmd = stAnswer.stHead.u16CmdWord;
    if (u16Cmd != TCU_CMD_ANNOUNCE && u16Cmd != TCU_CMD_VERSION) {
        return 0;
    }
    const u8 u8Addr = stAnswer.stHead.u8Address;
    /* only addresses of the port's range are units of this port */
    if (u8Addr < m_stPort.u16FirstAddr || u8Addr > m_stPort.u16LastAddr) {
        return 1;
    }
    TcuCreateInfo stCreate = {0xFF, 0xFF, u8Addr, 0, m_stPort.u16PortModule, 0, 0xFF};
    if (u16Cmd == TCU_CMD_ANNOUNCE) {
        (void)EquipTool_MsSendCmd(u8Addr, TCU_CMD_ANNOUNCE, m_stPort.u16PortModule);
        const u8 *d = stAnswer.pu8Data;
        if (stAnswer.u16DataLen >= 19) {
            stCreate.u8PcbVer = d[6];
            stCreate.u8SubVerId = d[14];
            stCreate.u32BoardId = (static_cast<u32>(d[15]) << 24) | (static_cast<u32>(d[16]) << 16) |
                                  (static_cast<u32>(d[17]) << 8) | d[18];
        }
    }
    for (CTcuMSImp *pUnit : Units(pManager)) {
        if (AddrOf(pUnit) == u8Addr) {
            if (u16Cmd == TCU_CMD_VERSION) {
                (void)pUnit->ProcEquipMsg(pstMsg);
            }
            return 0;
        }
    }
    return CreateUnit(pManager, stCreate);
}

/* ---- creation ---- */

u16 CTcuEquipFactory::SlotForNew(CIvraEquipManager *pManager, u8 u8Addr)
{
    UnitList units = Units(pManager);
    if (units.empty()) {
        return 0;
    }
    if (units.size() == 1) {
        const bool bLower = u8Addr < AddrOf(units[0]);
        SetSlot(units[0], bLower ? 2 : 1);
        return bLower ? 1 : 2;
    }
    u16 u16AtOrBelow = 0;
    for (CTcuMSImp *pUnit : units) {
        if (AddrOf(pUnit) > u8Addr) {
            SetSlot(pUnit, static_cast<u16>(SlotOf(pUnit) + 1));
        } else {
            ++u16AtOrBelow;
        }
    }
    return static_cast<u16>(1 + u16AtOrBelow);
}

void CTcuEquipFactory::SlotsAfterRemoval(CIvraEquipManager *pManager, u8 u8Addr)
{
    UnitList units = Units(pManager);
    if (units.size() == 1) {
        SetSlot(units[0], 0);
        return;
    }
    for (CTcuMSImp *pUnit : units) {
        if (AddrOf(pUnit) > u8Addr && SlotOf(pUnit) > 0) {
            SetSlot(pUnit, static_cast<u16>(SlotOf(pUnit) - 1));
        }
    }
}

u16 CTcuEquipFactory::AddUnit(CIvraEquipManager *pManager, CTcuMSImp *pUnit)
{
    if (pManager == nullptr) {
        LOG_TF(IVRA_LOG_ERR, "pEquipManager is NULL");
        delete pUnit;
        return 1;
    }
    u16 u16Ret = pUnit->Init();
    if (u16Ret != 0) {
        LOG_TF(IVRA_LOG_ERR, "Init Error");
        delete pUnit;
        return u16Ret;
    }
    u16Ret = pManager->AddEquip(pUnit);
    if (u16Ret != 0) {
        LOG_TF(IVRA_LOG_ERR, "EquipRegister Error");
        delete pUnit;
    }
    return u16Ret;
}

u16 CTcuEquipFactory::CreateUnit(CIvraEquipManager *pManager, const TcuCreateInfo &stCreate)
{
    u16 u16Num = 0;
    u16 u16Ret = 1;
    bool bFound = false;
    bool bSearched = pManager->GetEquipInfoRecordNum(&u16Num) == 0;
    EquipInfo stRec = {};
    for (u16 i = 1; bSearched && i <= u16Num; ++i) {
        if (pManager->GetEquipInfoRecord(i, &stRec) != 0) {
            LOG_TF(IVRA_LOG_INF, " Error num = %d!", i);
            bSearched = false;
            break;
        }
        if (stRec.u16EquipTypeId == IVRA_EQUIP_TYPE_TCU && stRec.au8Name[0] == stCreate.u8Addr &&
            pManager->FindEquip(stRec.u16EquipId) == nullptr) {
            bFound = true;
            break;
        }
    }
    if (bSearched) {
        const UnitList before = Units(pManager);
        u16 au16Slots[kMaxListed] = {};
        for (size_t i = 0; i < before.size(); ++i) {
            au16Slots[i] = SlotOf(before[i]);
        }
        const u16 u16Slot = SlotForNew(pManager, stCreate.u8Addr);
        EquipInfo stInfo = {};
        if (bFound) {
            stInfo = stRec;
            stInfo.u16Ordinal = u16Slot;
        } else {
            stInfo.u16EquipTypeId = IVRA_EQUIP_TYPE_TCU;
            stInfo.u16Ordinal = u16Slot;
            stInfo.au8Name[0] = stCreate.u8Addr;
            u16Ret = pManager->NewEquipId(&stInfo.u16EquipId);
        }
        if (bFound || u16Ret == 0) {
            CTcuMSImp *pUnit = new (std::nothrow) CTcuMSImp(&stInfo, &stCreate, m_u32MemHandle);
            u16Ret = (pUnit == nullptr) ? 1 : AddUnit(pManager, pUnit);
            if (pUnit == nullptr) {
                LOG_TF(IVRA_LOG_ERR, bFound ? "memerr" : "pEquipManager is NULL");
            } else if (u16Ret != 0) {
                LOG_TF(IVRA_LOG_ERR, "Init Equip Info ERROR");
            } else if (!bFound) {
                EquipInfo stSaved = stInfo;
                stSaved.u16Ordinal = 0;
                u16Ret = pManager->AddEquipInfoRecord(&stSaved);
                if (u16Ret != 0 && pManager->DeleteEquip(pUnit) == 0) {
                    delete pUnit;
                }
            }
        }
        /* a unit that was not created leaves the others' numbers as they were */
        if (u16Ret != 0) {
            for (size_t i = 0; i < before.size(); ++i) {
                SetSlot(before[i], au16Slots[i]);
            }
        }
    }
    if (u16Ret != 0) {
        LOG_TF(IVRA_LOG_ERR, "EQ_TCU Creat fail");
    }
    return u16Ret;
}
