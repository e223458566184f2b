/*
 * Finds the SSU modules on each CAN port and keeps the equipment manager's list in step with them.
 * CreateEquip drives one state machine per port, which registers for frames, waits, broadcasts two
 * settings, runs a discovery pass and then supervises. OnDeviceMsg feeds the same scanners with
 * the answers, and these create modules, refresh addresses or send the machine back to waiting.
 * The two paths meet in the address signal: a pass invalidates it, an identity answer writes it
 * again, and RemoveLost deletes the modules where it stayed invalid.
 */
#include "ssu_factory.h"

#include <cstring>
#include <new>

#include "equip_sig_access.h"
#include "ivra_alarm_mgr_base.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_perf_mgr.h"
#include "ivra_public.h"
#include "ivra_sys_maintain_mgr.h"
#include "qta.h"
#include "ssu_equipment.h"
#include "ssu_summary.h"

#define LOG_SF(level, ...) IVRA_LogPrint(IVRA_MODULE_EQUIP_MANAGER, (level), "ssu_factory", __LINE__, __VA_ARGS__)

namespace {

// Counted from 1 after a successful registration, so three more calls pass and the fourth changes
// the state.
constexpr u8 kRegTriesBeforeWait = 3;
// The count runs from 0 through 15, so the state changes on the 17th call, after about 1.7 s.
constexpr u16 kWaitCalls = 15;
// One pass in calls: 0 to 9 invalidate the addresses, 10, 20, 30 and 40 send a query, and from 50
// on lost modules are removed. The last query thus leaves ten calls, about 1 s, for answers.
constexpr u16 kPassInvalidate = 10;
constexpr u16 kPassQueryEvery = 10;
constexpr u16 kPassEnd = 50;
constexpr u16 kSuperviseEvery = 50;
constexpr u16 kRecoveryCycles = 3;
constexpr u16 kBroadcastList[] = {0x135, 0x132};   /* indicator steady, all on */
// Lies above any slot a port may be configured with, so the module at the recovery address never
// shares a slot with a normal one.
constexpr u16 kRecoverySlot = 0xFFFF;

struct RegRow {
    u8 u8Protocol;
    u8 u8Control;
};
// Both rows must be registered: identity answers fill the module list, and rediscovery requests
// arrive under the bus protocol.
constexpr RegRow kRegs[] = {{SSU_PROTOCOL, SSU_CTRL_IDENTITY}, {SSU_PROTOCOL_BUS, SSU_CTRL_REDISCOVER}};

}  // namespace

/* ---- registration ---- */

u16 Ssu_RegFactory(u16 u16Count, const SsuPortCfg *pstItems, const SsuSysSigRef *pstSys)
{
    // The count is checked before the loop reads the items, and a null system reference is refused
    // because it is dereferenced below.
    if (pstItems == nullptr || pstSys == nullptr || u16Count == 0 || u16Count > SSU_MAX_PORTS) {
        return 3;
    }
    for (u16 i = 0; i < u16Count; ++i) {
        if (pstItems[i].u16HighestSlot > SSU_MAX_SLOT) {
            return 3;
        }
    }
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        return 1;
    }
    CSsuFactory *pFactory = new (std::nothrow) CSsuFactory(u16Count, pstItems, *pstSys);
    if (pFactory == nullptr) {
        return 2;
    }
    // The manager keeps the factory only on success; after a refusal it still belongs to this
    // function and is deleted here.
    const u16 u16Ret = pManager->RegisterFactory(pFactory);
    if (u16Ret != 0) {
        delete pFactory;
    }
    return u16Ret;
}

CSsuFactory::CSsuFactory(u16 u16Count, const SsuPortCfg *pstItems, const SsuSysSigRef &stSys)
{
    // A constructor cannot return an error, so on failure the factory stays without scanners and
    // its methods skip the null entries.
    const u32 u32Err = QTA_HandleInitialize("SsuEquip", &m_u32MemHandle);
    if (u32Err != 0) {
        LOG_SF(IVRA_LOG_ERR, "%d", static_cast<int>(u32Err));
        return;
    }
    for (u16 i = 0; i < u16Count && i < SSU_MAX_PORTS; ++i) {
        // The scanner copies the port item and the system references, so the caller's array need
        // not outlive the registration.
        m_apScanners[i] = new (std::nothrow) CSsuPortScanner(pstItems[i], m_u32MemHandle, stSys);
        if (m_apScanners[i] == nullptr) {
            LOG_SF(IVRA_LOG_ERR, "No memory space!");
        }
    }
}

CSsuFactory::~CSsuFactory()
{
    for (CSsuPortScanner *&p : m_apScanners) {
        delete p;
        p = nullptr;
    }
}

u16 CSsuFactory::CreateEquip()
{
    for (CSsuPortScanner *p : m_apScanners) {
        if (p != nullptr) {
            p->Step();
        }
    }
    return 0;
}

u16 CSsuFactory::OnDeviceMsg(const MsgHead *pstMsg)
{
    CanRecvFrame stFrame;
    // Also rejects a null message, which makes the access to u16SrcModule below valid.
    if (!Ssu_ParseFrame(pstMsg, &stFrame)) {
        return 0;
    }
    for (CSsuPortScanner *p : m_apScanners) {
        if (p != nullptr && p->PortModule() == pstMsg->u16SrcModule) {
            (void)p->OnFrame(stFrame);
        }
    }
    return 0;
}

u16 CSsuFactory::GetTypeList(u16 *pu16Types)
{
    if (pu16Types == nullptr) {
        return 1;
    }
    // The caller's array needs room for the two entries that GetTypeNum reports.
    pu16Types[0] = IVRA_EQUIP_TYPE_SSU;
    pu16Types[1] = IVRA_EQUIP_TYPE_SSU_SUMMARY;
    return 0;
}

u16 CSsuFactory::GetTypeNum(u16 *pu16Count)
{
    if (pu16Count == nullptr) {
        return 1;
    }
    *pu16Count = 2;
    return 0;
}

/* ---- the scanner's discovery ---- */

CSsuPortScanner::CSsuPortScanner(const SsuPortCfg &stPort, u32 u32MemHandle, const SsuSysSigRef &stSys)
    : m_stPort(stPort), m_u32MemHandle(u32MemHandle), m_pManager(GetEquipManager()), m_stSys(stSys)
{
}

void CSsuPortScanner::Step()
{
    // The states run in the order register, wait, broadcast, pass, supervise, which is not their
    // numeric order: broadcast is 3 and pass is 2.
    switch (m_u16State) {
        case SSU_SCAN_REGISTER: RegisterStep(); break;
        case SSU_SCAN_WAIT: WaitStep(); break;
        case SSU_SCAN_BROADCAST: BroadcastStep(); break;
        case SSU_SCAN_PASS: PassStep(); break;
        default: SuperviseStep(); break;
    }
}

void CSsuPortScanner::RegisterStep()
{
    // Zero means not registered yet: both rows are sent again on every call until both succeed in
    // the same call.
    if (m_u8RegTries == 0) {
        u32 u32Sum = 0;
        for (const RegRow &r : kRegs) {
            PortRegInfo stInfo;
            EquipTool_CanInitRegInfo(&stInfo, r.u8Control, r.u8Control, IVRA_MSG_PORT_SEND, IVRA_EQUIP_TYPE_SSU, 1,
                                     r.u8Protocol, 255);
            u32Sum += IVRA_PortSendRegMsg(IVRA_MSG_PORT_REG, IVRA_MODULE_EQUIP_MANAGER, m_stPort.u16PortModule, &stInfo);
        }
        // The results are added up, so one failing row is enough to keep the sum from being 0.
        if (u32Sum == 0) {
            m_u8RegTries = 1;
        }
    } else if (m_u8RegTries <= kRegTriesBeforeWait) {
        ++m_u8RegTries;
    } else {
        m_u16State = SSU_SCAN_WAIT;
    }
}

void CSsuPortScanner::WaitStep()
{
    if (m_u16WaitCount <= kWaitCalls) {
        ++m_u16WaitCount;
        return;
    }
    m_u16WaitCount = 0;
    m_u16State = SSU_SCAN_BROADCAST;
}

void CSsuPortScanner::BroadcastStep()
{
    // The 2 is the length of kBroadcastList and must follow it. One frame goes out per call; the
    // third call resets the counters for a fresh pass.
    if (m_u8BroadcastIndex < 2) {
        (void)Ssu_SendFrame(m_stPort.u16PortModule, SSU_BROADCAST_ADDR, SSU_CTRL_SET, kBroadcastList[m_u8BroadcastIndex],
                            0, 0);
        ++m_u8BroadcastIndex;
        return;
    }
    m_u8BroadcastIndex = 0;
    m_u16PassCount = 0;
    m_u16State = SSU_SCAN_PASS;
}

u16 CSsuPortScanner::SendIdentityQuery()
{
    return Ssu_SendFrame(m_stPort.u16PortModule, SSU_BROADCAST_ADDR, SSU_CTRL_IDENTITY, 0, 0, 0);
}

void CSsuPortScanner::PassStep()
{
    // Repeating this for ten calls also wipes addresses written by answers that arrive late from
    // before the pass, so that only answers from then on count.
    if (m_u16PassCount < kPassInvalidate) {
        // Without a manager the number is 0 and the loop, which uses the pointer unchecked, does
        // not run. Type indexes start at 1.
        const u16 u16Num = (m_pManager != nullptr) ? m_pManager->GetTypeEquipNum(IVRA_EQUIP_TYPE_SSU) : 0;
        for (u16 i = 1; i <= u16Num; ++i) {
            CIvraEquipmentBase *pEquip = nullptr;
            if (m_pManager->GetEquipByTypeIndex(IVRA_EQUIP_TYPE_SSU, i, &pEquip) == 0 &&
                Ssu_PortOf(pEquip) == m_stPort.u16PortModule) {
                (void)pEquip->SetSigInvalid(SSU_SIG_ADDR);
            }
        }
        ++m_u16PassCount;
        return;
    }
    if (m_u16PassCount < kPassEnd) {
        if ((m_u16PassCount % kPassQueryEvery) == 0) {
            (void)SendIdentityQuery();
        }
        ++m_u16PassCount;
        return;
    }
    // The count stays at 50 while something was removed or a removal failed, so the check repeats
    // on the next call until nothing is left to remove.
    if (RemoveLost() == 0) {
        m_u16PassCount = 0;
        m_u16State = SSU_SCAN_SUPERVISE;
    }
}

void CSsuPortScanner::SuperviseStep()
{
    // Every 50th call, about 5 s, a query also finds modules plugged in since the last pass.
    if (++m_u16CycleCount < kSuperviseEvery) {
        return;
    }
    m_u16CycleCount = 0;
    (void)SendIdentityQuery();
    SuperviseRecovery();
}

void CSsuPortScanner::SuperviseRecovery()
{
    // Each frame from the recovery address resets the count. Three cycles without one are
    // tolerated; the fourth, after about 20 s, marks the module as failed.
    CIvraEquipmentBase *pModule = Ssu_FindBySig(m_pManager, m_stPort.u16PortModule, SSU_SIG_ADDR, SSU_RECOVERY_ADDR);
    if (pModule == nullptr) {
        return;
    }
    ++m_u16RecoveryCount;
    if (m_u16RecoveryCount > kRecoveryCycles) {
        // Held at the limit, so the next cycle exceeds it again and the counter cannot wrap back
        // to a good state.
        m_u16RecoveryCount = kRecoveryCycles;
        (void)EquipSetU32(pModule, SSU_SIG_COMM_FAIL, 1);
    } else {
        (void)EquipSetU32(pModule, SSU_SIG_COMM_FAIL, 0);
    }
}

u16 CSsuPortScanner::RemoveLost()
{
    u32 u32Result = 0;
    for (;;) {
        // The search reads each address with IVRA_INVALID_U32 as the fallback, so looking for that
        // value yields the modules whose address is still invalid.
        CIvraEquipmentBase *pEquip = Ssu_FindBySig(m_pManager, m_stPort.u16PortModule, SSU_SIG_ADDR, IVRA_INVALID_U32);
        if (pEquip == nullptr) {
            break;
        }
        EquipInfo stInfo = {};
        (void)pEquip->GetEquipInfo(&stInfo);
        const u16 u16Id = pEquip->GetEquipId();
        LOG_SF(IVRA_LOG_ERR, "Del SSU:0x%x@%d", u16Id, stInfo.u16Ordinal);
        // Alarms, performance data and the maintenance entry are keyed by the id, so they go
        // before the equipment itself.
        CIvraAlarmMgrBase *pAlarm = IvraGetAlarmMgrInstance();
        if (pAlarm != nullptr) {
            (void)pAlarm->RemoveEquipAlarms(u16Id);
        }
        CIvraPerformanceMgrBase *pPerf = IvraGetPerformanceMgrInstance();
        if (pPerf != nullptr) {
            (void)pPerf->RemoveEquip(u16Id);
        }
        (void)SysMaintain_DelEquip(u16Id);
        // The object may be deleted only once the manager has dropped it. After a refusal the loop
        // must end, as the search would return the same module forever.
        const u16 u16Ret = m_pManager->DeleteEquip(pEquip);
        u32Result += u16Ret;
        if (u16Ret != 0) {
            break;   /* still registered: tried again at the next call */
        }
        delete pEquip;
        ++u32Result;
    }
    // Limited because a plain cast would turn 0x10000 into 0, which PassStep takes as finished.
    return static_cast<u16>((u32Result > 0xFFFFu) ? 0xFFFFu : u32Result);
}

/* ---- frames ---- */

u16 CSsuPortScanner::OnFrame(const CanRecvFrame &stFrame)
{
    const u8 u8Protocol = Ssu_FrameProtocol(stFrame);
    if (u8Protocol != SSU_PROTOCOL && u8Protocol != SSU_PROTOCOL_BUS) {
        return 1;
    }
    // Created ahead of any module so that CreateModule can relate modules to it. On an error the
    // frame is dropped and the next one tries again.
    if (m_pSummary == nullptr && m_stPort.u16SummaryFlag == 1) {
        const u16 u16Ret = CreateSummary();
        if (u16Ret != 0) {
            return u16Ret;
        }
    }
    // Tested before the reply code and control: frames from this address take part neither in
    // rediscovery nor in identity handling.
    if (Ssu_FrameAddr(stFrame) == SSU_RECOVERY_ADDR) {
        m_u16RecoveryCount = 0;
        OnRecoveryFrame();
        return 0;
    }
    const u8 u8Reply = EquipTool_CanGetErrCode(&stFrame);
    // Ignored during registration, since leaving that state early would skip it; from any other
    // state the discovery starts again with the wait.
    if (u8Reply == SSU_REPLY_RESTART || Ssu_FrameControl(stFrame) == SSU_CTRL_REDISCOVER) {
        if (m_u16State != SSU_SCAN_REGISTER) {
            m_u16State = SSU_SCAN_WAIT;
        }
        return 0;
    }
    if (Ssu_FrameControl(stFrame) == SSU_CTRL_IDENTITY && u8Reply == 0) {
        OnIdentity(stFrame);
    }
    return 0;
}

void CSsuPortScanner::OnRecoveryFrame()
{
    // A module marked as failed in its update is taken to be the one now answering at 126, so it
    // keeps its slot and id. Without such a module one is created at the recovery slot.
    CIvraEquipmentBase *pFailed = Ssu_FindBySig(m_pManager, m_stPort.u16PortModule, SSU_SET_UPDATE_FAIL, 1);
    if (pFailed != nullptr) {
        (void)EquipSetU32(pFailed, SSU_SIG_ADDR, SSU_RECOVERY_ADDR);
        return;
    }
    GetOrCreate(SSU_RECOVERY_ADDR, kRecoverySlot);
}

void CSsuPortScanner::OnIdentity(const CanRecvFrame &stFrame)
{
    const u8 u8Addr = Ssu_FrameAddr(stFrame);
    const u8 u8Id = static_cast<u8>(EquipTool_CanGetSigId(&stFrame) & 0xFFu);
    const u8 *pu8Data = stFrame.au8Data;
    // This part alone carries the slot and may create a module. The other parts look the module up
    // by address and are dropped while it is unknown; a later query brings them again.
    if (u8Id == 6) {
        u16 u16Slot = 0;
        // Without slots from the hardware address everything maps to slot 0, so the port holds a
        // single module.
        if (m_stPort.u16SlotFromHw == 1) {
            u16Slot = Ssu_SlotFromHwAddr(EquipTool_CanGetU16(&stFrame, 2));
            if (u16Slot > m_stPort.u16HighestSlot) {
                LOG_SF(IVRA_LOG_ERR, "SSU Wrong Hard Addr %d", u16Slot);
                return;
            }
        }
        GetOrCreate(u8Addr, u16Slot);
        return;
    }
    CIvraEquipmentBase *pModule = Ssu_FindBySig(m_pManager, m_stPort.u16PortModule, SSU_SIG_ADDR, u8Addr);
    if (pModule == nullptr) {
        return;
    }
    EquipInfo stInfo = {};
    (void)pModule->GetEquipInfo(&stInfo);
    switch (u8Id) {
        case 1: (void)EquipSetU32(pModule, SSU_SIG_IDENT_WORD, EquipTool_CanGetU32(&stFrame, 4)); break;
        // The rated current is the low 10 bits in steps of 0.5: a raw 100 gives 50.0. The same
        // frame holds serial characters 12 to 19.
        case 2:
            (void)EquipSetFloat(pModule, SSU_SIG_RATED_CURR,
                                static_cast<float>(EquipTool_CanGetU16(&stFrame, 2) & 0x3FFu) * 0.5f);
            Ssu_SerialTail(EquipTool_CanGetU32(&stFrame, 4), stInfo.au8Name);
            (void)pModule->SetEquipInfo(&stInfo);
            break;
        case 3:
        case 4:
            // Part 3 fills characters 0 to 5 and part 4 characters 6 to 11. The info was read
            // first, so the other characters survive the write.
            if (Ssu_SerialPartOk(pu8Data + 2)) {
                memcpy(&stInfo.au8Name[(u8Id == 3) ? 0 : 6], pu8Data + 2, 6);
                (void)pModule->SetEquipInfo(&stInfo);
            }
            break;
        case 5: {
            u8 au8Text[5] = {};
            Ssu_SwVersionText(pu8Data[4], pu8Data[5], au8Text);
            (void)pModule->SetSigValue(SSU_SIG_SW_VER, au8Text);
            Ssu_HwVersionText(pu8Data[2], au8Text);
            (void)pModule->SetSigValue(SSU_SIG_HW_VER, au8Text);
            break;
        }
        default: break;
    }
}

void CSsuPortScanner::GetOrCreate(u8 u8Addr, u16 u16Slot)
{
    // The slot identifies a module, not the address: one that returns under a new address keeps
    // its object and only has the address updated. An invalidated address differs from any u8 and
    // is thus restored here.
    CIvraEquipmentBase *pModule = Ssu_FindBySlot(m_pManager, m_stPort.u16PortModule, u16Slot);
    if (pModule != nullptr) {
        if (EquipGetU32(pModule, SSU_SIG_ADDR, IVRA_INVALID_U32) != u8Addr) {
            (void)EquipSetU32(pModule, SSU_SIG_ADDR, u8Addr);
        }
        LOG_SF(IVRA_LOG_DBG, "Get SSU:%d>%d@%d", static_cast<int>(EquipGetU32(pModule, SSU_SIG_ADDR, IVRA_INVALID_U32)),
               u8Addr, u16Slot);
        return;
    }
    EquipInfo stInfo = {};
    stInfo.u16EquipTypeId = IVRA_EQUIP_TYPE_SSU;
    stInfo.u16Ordinal = u16Slot;
    const u16 u16Ret = CreateModule(stInfo, u8Addr);
    if (u16Ret != 0) {
        LOG_SF(IVRA_LOG_ERR, "%d", u16Ret);
    }
    // A new module during supervision starts a full pass, which queries all identity parts again.
    // In the other states a pass is running or still to come.
    if (m_u16State == SSU_SCAN_SUPERVISE) {
        m_u16State = SSU_SCAN_PASS;
        m_u16PassCount = 0;
        LOG_SF(IVRA_LOG_ERR, "Get SSU:%d@%d Requery", u8Addr, u16Slot);
    }
}

u16 CSsuPortScanner::EquipIdFor(EquipInfo *pstInfo)
{
    u16 u16Num = 0;
    if (m_pManager->GetEquipInfoRecordNum(&u16Num) != 0) {
        return 1;
    }
    // Reusing the recorded id for the same type, ordinal and first name byte lets a module in a
    // known slot keep its id.
    for (u16 i = 1; i <= u16Num; ++i) {
        EquipInfo stRec = {};
        if (m_pManager->GetEquipInfoRecord(i, &stRec) != 0) {
            continue;
        }
        /* a record whose id is in use (a module of another port) cannot give it again */
        if (stRec.u16EquipTypeId == pstInfo->u16EquipTypeId && stRec.u16Ordinal == pstInfo->u16Ordinal &&
            stRec.au8Name[0] == pstInfo->au8Name[0] && m_pManager->FindEquip(stRec.u16EquipId) == nullptr) {
            pstInfo->u16EquipId = stRec.u16EquipId;
            return 0;
        }
    }
    const u16 u16Ret = m_pManager->NewEquipId(&pstInfo->u16EquipId);
    // A failed save is only logged; the module still gets its id, but no record is there to find
    // it by later.
    if (u16Ret == 0 && m_pManager->AddEquipInfoRecord(pstInfo) != 0) {
        LOG_SF(IVRA_LOG_ERR, "Save Equip Info Err");
    }
    return u16Ret;
}

u16 CSsuPortScanner::CreateModule(const EquipInfo &stInfoIn, u8 u8Addr)
{
    // Checked first because EquipIdFor uses the manager unchecked.
    if (m_pManager == nullptr) {
        return 1;
    }
    EquipInfo stInfo = stInfoIn;
    u16 u16Ret = EquipIdFor(&stInfo);
    if (u16Ret != 0) {
        return u16Ret;
    }
    CSsuEquipment *pModule = new (std::nothrow) CSsuEquipment(&stInfo, m_u32MemHandle);
    if (pModule == nullptr) {
        return 2;
    }
    // Init must succeed before the manager sees the module; if either step fails the object is
    // still owned here.
    u16Ret = pModule->Init(&m_stPort, &m_stSys, u8Addr);
    if (u16Ret == 0) {
        u16Ret = m_pManager->AddEquip(pModule);
    }
    if (u16Ret != 0) {
        delete pModule;
        return u16Ret;
    }
    if (m_pSummary != nullptr) {
        (void)m_pManager->SetEquipRelation(stInfo.u16EquipId, m_pSummary->GetEquipId());
    }
    (void)SysMaintain_AddEquip(stInfo.u16EquipId);
    LOG_SF(IVRA_LOG_ERR, "Create SSU:0x%x %d", stInfo.u16EquipId, stInfo.u16Ordinal);
    return 0;
}

u16 CSsuPortScanner::CreateSummary()
{
    if (m_pManager == nullptr) {
        return 1;
    }
    EquipInfo stInfo = {};
    stInfo.u16EquipId = SSU_SUMMARY_ID;
    stInfo.u16EquipTypeId = IVRA_EQUIP_TYPE_SSU_SUMMARY;
    // Ssu_FindSummary recognises the port's summary by this byte.
    stInfo.au8Name[0] = static_cast<u8>(m_stPort.u16PortModule);
    CSsuSummary *pSummary = new (std::nothrow) CSsuSummary(&stInfo, m_u32MemHandle);
    if (pSummary == nullptr) {
        return 2;
    }
    u16 u16Ret = pSummary->Init(&m_stPort, &m_stSys);
    if (u16Ret == 0) {
        u16Ret = m_pManager->AddEquip(pSummary);
    }
    if (u16Ret != 0) {
        delete pSummary;
        return u16Ret;
    }
    // Set only after the manager accepted it, so a failed attempt leaves the pointer null and is
    // repeated.
    m_pSummary = pSummary;
    return 0;
}
