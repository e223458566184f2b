/* The temperature-control scheduler. */
#include "tc_scheduler.h"

#include <new>

#include "ivra_msg_types.h"
#include "ivra_public.h"
#include "qta.h"
#include "tc_values.h"

namespace {
// A slot counts as free when its device pointer is null; the other fields are not checked for
// that.
const TcDeviceSlot kFreeSlot = {nullptr, TC_NO_ID, TC_NO_ID, TC_NO_ID, TC_NO_ID};
}

CTempCtlScheduler::CTempCtlScheduler() : m_stHeater(kFreeSlot)
{
    for (TcDeviceSlot &stSlot : m_astFans) {
        stSlot = kFreeSlot;
    }
    for (TcDeviceSlot &stSlot : m_astAcs) {
        stSlot = kFreeSlot;
    }
}

CTempCtlScheduler::~CTempCtlScheduler()
{
    /* the unit keeps its scheduler for ever; a test's goes with everything it made */
    auto Drop = [this](TcDeviceSlot &stSlot) {
        if (stSlot.pDevice != nullptr) {
            // The signal manager must let go of the device before it is deleted, or it would keep
            // a dangling pointer.
            if (m_pSignals != nullptr) {
                (void)m_pSignals->RemoveDevice(stSlot.u16EquipType, stSlot.u16EquipId, stSlot.pDevice);
            }
            delete stSlot.pDevice;
            stSlot.pDevice = nullptr;
        }
    };
    for (TcDeviceSlot &stSlot : m_astFans) {
        Drop(stSlot);
    }
    Drop(m_stHeater);
    for (TcDeviceSlot &stSlot : m_astAcs) {
        Drop(stSlot);
    }
    // The basic parameters go after all devices, because each device was attached to them in
    // CreateDevice.
    if (m_pBasic != nullptr) {
        if (m_pSignals != nullptr) {
            (void)m_pSignals->RemoveDevice(TC_NO_ID, TC_NO_ID, m_pBasic);
        }
        delete m_pBasic;
        m_pBasic = nullptr;
    }
    while (m_pstRegs != nullptr) {
        // The next pointer is saved before the record that holds it is freed. Records exist only
        // after Init has set m_pSignals, so the handle is available here.
        TcEquipRegistration *pstNext = m_pstRegs->pNext;
        (void)QTA_MemFree_F(m_pSignals->MemHandle(), m_pstRegs, __FILE__, __LINE__);
        m_pstRegs = pstNext;
    }
}

// Keeps one record for each pair of equipment type and kind, however many subscription rows name
// it. A new record starts without an equipment id and as shared equipment; Init may then mark it
// as a device type. If memory runs out, the pair is logged and left out.
void CTempCtlScheduler::AddRegistration(u16 u16Type, u16 u16Kind)
{
    for (const TcEquipRegistration *p = m_pstRegs; p != nullptr; p = p->pNext) {
        if (p->u16EquipType == u16Type && p->u16Kind == u16Kind) {
            return;
        }
    }
    void *pMem = QTA_MemAlloc_F(m_pSignals->MemHandle(), 0, sizeof(TcEquipRegistration), __FILE__, __LINE__);
    if (pMem == nullptr) {
        TC_LOG(IVRA_LOG_ERR, "memerr");
        return;
    }
    TcEquipRegistration *pstReg = static_cast<TcEquipRegistration *>(pMem);
    *pstReg = {m_pstRegs, u16Type, TC_NO_ID, u16Kind, 0};
    m_pstRegs = pstReg;
}

u16 CTempCtlScheduler::Init(CBplSignalManager *pSignals, const TcPluginInitPara *pstPara)
{
    if (pSignals == nullptr) {
        return 1;
    }
    m_pSignals = pSignals;
    // Without a start-up record Init still succeeds, but no type is registered and BindEquip finds
    // nothing to bind.
    if (pstPara == nullptr) {
        return 0;
    }
    for (u16 r = 0; pstPara->pstRows != nullptr && r < pstPara->u16RowCount; ++r) {
        AddRegistration(pstPara->pstRows[r].u16EquipTypeId, pstPara->pstRows[r].u16ManagerKind);
    }
    // This pass needs the finished list, since it only marks records that exist. A pair that no
    // subscription row mentions has no effect.
    for (u16 i = 0; pstPara->pstPairs != nullptr && i < pstPara->u16PairCount; ++i) {
        for (TcEquipRegistration *p = m_pstRegs; p != nullptr; p = p->pNext) {
            if (p->u16Kind == pstPara->pstPairs[i].u16Kind && p->u16EquipType == pstPara->pstPairs[i].u16EquipType) {
                p->u8DeviceType = 1;
            }
        }
    }
    return 0;
}

void CTempCtlScheduler::OnMsg(const MsgHead *pstMsg)
{
    const u8 *pu8Payload = IVRA_MsgPayload(pstMsg);
    if (pstMsg->u16MsgType == IVRA_MSG_EQ_REG_EQUIP_CHANGE) {
        OnEquipList(pu8Payload, pstMsg->u16PayloadLen);
    } else if (pstMsg->u16MsgType == IVRA_MSG_EQ_EQUIP_CHANGE) {
        OnEquipChange(pu8Payload, pstMsg->u16PayloadLen);
    }
    // Binding only sets the flag, so a list with many equipments leads to one subscription round
    // after the whole message is handled.
    if (m_u8Resubscribe != 0) {
        (void)m_pSignals->SendSubscriptions();
        m_u8Resubscribe = 0;
        TC_LOG(IVRA_LOG_INF, "!");
    }
}

// Reads a total and a type count, then for each type its number, an id count and the ids, all as
// 16-bit little-endian values. One type with two ids takes 12 bytes: 8 are left after the head, 4
// after the type's own head, and 0 after both ids. The total is only tested for zero; the counts
// and the bytes left steer the loops.
void CTempCtlScheduler::OnEquipList(const u8 *pu8Payload, u16 u16Length)
{
    /* a list cut short is taken as far as it is whole */
    if (u16Length < 4) {
        return;
    }
    const u8 *pu8Cursor = pu8Payload;
    u16 u16Total = 0, u16Types = 0;
    IVRA_GetU16LE(&pu8Cursor, &u16Total);
    IVRA_GetU16LE(&pu8Cursor, &u16Types);
    if (u16Total == 0) {
        return;
    }
    u32 u32Left = u16Length - 4u;
    for (u16 t = 0; t < u16Types; ++t) {
        if (u32Left < 4) {
            return;
        }
        u16 u16Type = 0, u16Count = 0;
        IVRA_GetU16LE(&pu8Cursor, &u16Type);
        IVRA_GetU16LE(&pu8Cursor, &u16Count);
        u32Left -= 4;
        for (u16 i = 0; i < u16Count; ++i) {
            // The bytes left are checked before each read, so a count larger than the payload
            // cannot lead past its end. Equipment read up to that point stays bound.
            if (u32Left < 2) {
                return;
            }
            u16 u16Id = 0;
            IVRA_GetU16LE(&pu8Cursor, &u16Id);
            u32Left -= 2;
            if (AddEquip(u16Type, u16Id) != 0) {
                TC_LOG(IVRA_LOG_ERR, "%#x", u16Type);
            }
        }
    }
}

void CTempCtlScheduler::OnEquipChange(const u8 *pu8Payload, u16 u16Length)
{
    if (u16Length < 6) {
        return;
    }
    const u8 *pu8Cursor = pu8Payload;
    u16 u16Added = 0, u16Type = 0, u16Id = 0;
    IVRA_GetU16LE(&pu8Cursor, &u16Added);
    IVRA_GetU16LE(&pu8Cursor, &u16Type);
    IVRA_GetU16LE(&pu8Cursor, &u16Id);
    // Any value other than 1 is taken as a removal.
    if (u16Added == 1) {
        (void)AddEquip(u16Type, u16Id);
    } else {
        RemoveEquip(u16Type, u16Id);
    }
}

u16 CTempCtlScheduler::CreateBasicPara()
{
    CTempCtlBasicPara *pBasic = new (std::nothrow) CTempCtlBasicPara;
    if (pBasic == nullptr) {
        return 1;
    }
    // m_pBasic is set only after Init succeeds. After a failure it stays null, and the next
    // AddEquip tries again.
    if (pBasic->Init(m_pSignals) != 0) {
        delete pBasic;
        return 1;
    }
    m_pBasic = pBasic;
    TC_LOG(IVRA_LOG_INF, "%p", static_cast<void *>(pBasic));
    return 0;
}

u16 CTempCtlScheduler::AddEquip(u16 u16Type, u16 u16EquipId)
{
    if (m_pBasic == nullptr) {
        (void)CreateBasicPara();
    }
    // Devices are attached to the basic parameters, so nothing is bound without them. This is the
    // only failure reported to the caller; a device that could not be created does not show in the
    // result.
    if (m_pBasic == nullptr) {
        return 1;
    }
    BindEquip(u16Type, u16EquipId);
    return 0;
}

// Handles each record of this type, as one type can serve several kinds. A device type gets its
// own manager object, while shared equipment is handed to the managers that already exist.
void CTempCtlScheduler::BindEquip(u16 u16Type, u16 u16EquipId)
{
    for (TcEquipRegistration *p = m_pstRegs; p != nullptr; p = p->pNext) {
        if (p->u16EquipType != u16Type) {
            continue;
        }
        if (p->u8DeviceType != 0) {
            (void)CreateDevice(u16Type, u16EquipId, p->u16Kind);
        } else {
            // The id is kept so that BindDeviceToKnown can give this equipment to a device created
            // later. With that, equipment and device may arrive in either order.
            p->u16EquipId = u16EquipId;
            BindKindRows(p);
        }
        m_u8Resubscribe = 1;
    }
}

bool CTempCtlScheduler::HasDeviceFor(u16 u16Type, u16 u16EquipId) const
{
    auto Holds = [&](const TcDeviceSlot &s) {
        return s.pDevice != nullptr && s.u16EquipType == u16Type && s.u16EquipId == u16EquipId;
    };
    if (Holds(m_stHeater)) {
        return true;
    }
    for (const TcDeviceSlot &s : m_astFans) {
        if (Holds(s)) {
            return true;
        }
    }
    for (const TcDeviceSlot &s : m_astAcs) {
        if (Holds(s)) {
            return true;
        }
    }
    return false;
}

// Finds a free slot, creates and initializes the manager, registers it for its signals and then
// fills the slot. The slot is written only after Init succeeds, so a failure leaves it free for
// another attempt. Returns 1 when the equipment already has a device, no slot fits, or creation
// fails.
u16 CTempCtlScheduler::CreateDevice(u16 u16Type, u16 u16EquipId, u16 u16Kind)
{
    /* an equipment reported again (in the list and as an addition) keeps its one device */
    if (HasDeviceFor(u16Type, u16EquipId)) {
        return 1;
    }
    TcDeviceSlot *pstSlot = nullptr;
    u16 u16Index = 0;
    if (u16Kind == TC_KIND_HEATER) {
        pstSlot = (m_stHeater.pDevice == nullptr) ? &m_stHeater : nullptr;
    } else if (u16Kind == TC_KIND_FAN) {
        for (u16 i = 0; i < TC_FAN_SLOTS && pstSlot == nullptr; ++i) {
            if (m_astFans[i].pDevice == nullptr) {
                pstSlot = &m_astFans[i];
                u16Index = i;
            }
        }
    } else if (u16Kind == TC_KIND_AC_RELAY || u16Kind == TC_KIND_AC_MODBUS) {
        for (u16 i = 0; i < TC_AC_SLOTS && pstSlot == nullptr; ++i) {
            if (m_astAcs[i].pDevice == nullptr) {
                pstSlot = &m_astAcs[i];
                u16Index = i;
            }
        }
    }
    // Covers both full slots and a kind that has no slots. Unknown kinds therefore never reach the
    // last branch below, which takes whatever is neither heater nor fan as an air conditioner.
    if (pstSlot == nullptr) {
        return 1;
    }
    CTCDeviceManagerBase *pDevice = nullptr;
    if (u16Kind == TC_KIND_HEATER) {
        pDevice = new (std::nothrow) CHeaterManager;
    } else if (u16Kind == TC_KIND_FAN) {
        pDevice = new (std::nothrow) CFanManager;
    } else {
        pDevice = new (std::nothrow) CAirConditionManager;
    }
    if (pDevice == nullptr) {
        return 1;
    }
    if (pDevice->Init(m_pSignals) != 0) {
        delete pDevice;
        return 1;
    }
    pDevice->SetEquipId(u16EquipId);
    pDevice->Attach(m_pBasic, u16Kind);
    (void)m_pSignals->InsertDevice(u16Type, u16EquipId, u16Kind, pDevice);
    TC_LOG(IVRA_LOG_INF, "%d %p", u16Kind, static_cast<void *>(pDevice));
    *pstSlot = {pDevice, u16Type, u16EquipId, u16Kind, u16Index};
    // Shared equipment reported before this device existed was not bound to it then, so it is
    // bound now.
    BindDeviceToKnown(pDevice, u16Kind);
    return 0;
}

void CTempCtlScheduler::BindDeviceToKnown(CTCDeviceManagerBase *pDevice, u16 u16Kind)
{
    for (const TcEquipRegistration *p = m_pstRegs; p != nullptr; p = p->pNext) {
        // A record whose id is still TC_NO_ID has not been reported yet; BindKindRows will bind it
        // when it is.
        if (p->u8DeviceType == 0 && p->u16Kind == u16Kind && p->u16EquipId != TC_NO_ID) {
            (void)m_pSignals->InsertDevice(p->u16EquipType, p->u16EquipId, u16Kind, pDevice);
        }
    }
}

void CTempCtlScheduler::BindKindRows(const TcEquipRegistration *pstReg)
{
    const u16 u16Type = pstReg->u16EquipType;
    const u16 u16Id = pstReg->u16EquipId;
    const u16 u16Kind = pstReg->u16Kind;
    if (u16Kind == TC_KIND_BASIC) {
        (void)m_pSignals->InsertDevice(u16Type, u16Id, u16Kind, m_pBasic);
    } else if (u16Kind == TC_KIND_HEATER) {
        // With no heater yet there is nothing to bind; the stored id serves when the heater is
        // created.
        if (m_stHeater.pDevice != nullptr) {
            (void)m_pSignals->InsertDevice(u16Type, u16Id, u16Kind, m_stHeater.pDevice);
        }
    } else if (u16Kind == TC_KIND_AC_RELAY) {
        for (const TcDeviceSlot &s : m_astAcs) {
            // Relay and Modbus air conditioners share these slots, so the kind must be compared.
            // Fan slots hold a single kind and need no such test.
            if (s.pDevice != nullptr && s.u16Kind == TC_KIND_AC_RELAY) {
                (void)m_pSignals->InsertDevice(u16Type, u16Id, u16Kind, s.pDevice);
            }
        }
    } else if (u16Kind == TC_KIND_FAN) {
        for (const TcDeviceSlot &s : m_astFans) {
            if (s.pDevice != nullptr) {
                (void)m_pSignals->InsertDevice(u16Type, u16Id, u16Kind, s.pDevice);
            }
        }
    }
}

void CTempCtlScheduler::RemoveEquip(u16 u16Type, u16 u16EquipId)
{
    TC_LOG(IVRA_LOG_ERR, "%#x %#x", u16Type, u16EquipId);
    // Equipment of other types keeps its device and slot when it is reported as removed.
    if (u16Type != TC_TYPE_MODBUS_AC) {
        return;
    }
    for (TcDeviceSlot &s : m_astAcs) {
        if (s.pDevice != nullptr && s.u16EquipId == u16EquipId) {
            (void)m_pSignals->RemoveDevice(TC_TYPE_MODBUS_AC, u16EquipId, s.pDevice);
            delete s.pDevice;
            // The null pointer frees the slot for CreateDevice and makes Run pass over it.
            s.pDevice = nullptr;
            s.u16EquipId = 0;
            return;
        }
    }
}

// The first fan device with a nonzero state decides the answer, and later slots are not asked.
// With no such device the result is 0, meaning no failure.
u32 CTempCtlScheduler::FansFailed() const
{
    for (const TcDeviceSlot &s : m_astFans) {
        if (s.pDevice != nullptr && s.pDevice->GetState() != 0) {
            return s.pDevice->IsDeviceFault();
        }
    }
    return 0;
}

// The heater and then the air conditioners can each veto the fans; if none does, the basic
// parameters decide. Devices whose state is 0 have no say. The caller must make sure that m_pBasic
// exists.
u32 CTempCtlScheduler::FanPermission() const
{
    // The cast holds because CreateDevice puts only a CHeaterManager into this slot.
    const CHeaterManager *pHeater = static_cast<const CHeaterManager *>(m_stHeater.pDevice);
    if (pHeater != nullptr && pHeater->GetState() != 0 && pHeater->AllowsFans() == 0) {
        return 0;
    }
    for (const TcDeviceSlot &s : m_astAcs) {
        if (s.pDevice != nullptr && s.pDevice->GetState() != 0 &&
            static_cast<CAirConditionManager *>(s.pDevice)->AllowsFans() == 0) {
            return 0;
        }
    }
    return m_pBasic->FanNeededWithoutAc();
}

void CTempCtlScheduler::Run()
{
    // The first three calls only count, from 0 up to 3, and the fourth is the first to do any
    // work. The counter then stops, so it cannot wrap round and bring the wait back.
    if (m_u16Runs <= 2) {
        m_u16Runs++;   /* time for the first values to arrive */
        return;
    }
    if (m_pBasic == nullptr) {
        return;
    }
    // The basic parameters run first, even when the function is disabled, because the enable value
    // and the decisions below are read from them.
    m_pBasic->Run();
    if (m_pBasic->GetValue(TC_BP_ENABLE) != 1) {
        TC_LOG(IVRA_LOG_INF, "Tc Sch Ret");
        return;
    }
    if (m_stHeater.pDevice != nullptr && m_stHeater.pDevice->GetState() != 0) {
        m_stHeater.pDevice->SetSchedulerInput(0);
        m_stHeater.pDevice->Run();
    }
    // Taken once before any air conditioner runs, so all of them get the same answer in this pass.
    const u32 u32FansFailed = FansFailed();
    const u32 u32AcConfigured = m_pBasic->GetValue(TC_BP_AC_CONFIGURED);
    // This setting goes to every air conditioner present, including those whose state is 0 and
    // which are not run below.
    for (TcDeviceSlot &s : m_astAcs) {
        if (s.pDevice != nullptr) {
            static_cast<CAirConditionManager *>(s.pDevice)->SetAcConfigured(u32AcConfigured);
        }
    }
    for (TcDeviceSlot &s : m_astAcs) {
        if (s.pDevice != nullptr && s.pDevice->GetState() != 0) {
            s.pDevice->SetSchedulerInput(u32FansFailed);
            s.pDevice->Run();
        }
    }
    // The fans come last so that their permission reflects what the heater and the air
    // conditioners decided in this same pass. If the heater has just switched on in automatic
    // control with both temperatures measured, the fans are refused at once and not one pass
    // later.
    for (TcDeviceSlot &s : m_astFans) {
        const u32 u32Permission = FanPermission();
        if (s.pDevice != nullptr && s.pDevice->GetState() != 0) {
            s.pDevice->SetSchedulerInput(u32Permission);
            s.pDevice->Run();
        }
    }
}
