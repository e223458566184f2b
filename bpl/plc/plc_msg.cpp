/* Start, routing, tick and restore of the logic plug-in. */
#include "plc_msg.h"

#include <errno.h>
#include <string.h>

#include "board.h"
#include "equip_msg_util.h"
#include "ivra_cfg.h"
#include "ivra_msg_types.h"
#include "ivra_public.h"
#include "plc_log.h"

namespace {

// Ties the logic to the rest of the unit: it loads the commands, sorts messages by sender and runs
// the cycle. Tick stores the time, reacts to the function switch and has m_eval request fresh
// values; evaluation follows at once if nothing was requested, or from OnSystemMsg when the last
// answer is in. Equipment info and relay states cause new checks, then Rebuild. These methods
// share m_list, m_calc and m_eval and take no lock, so calls must not overlap.
constexpr u16 kCheckLoad = PLC_CHECK_TYPE | PLC_CHECK_REGISTER | PLC_CHECK_OUTPUT;   /* 0x0C10 */
// Registers are checked along with signals, because a command that loses its signal becomes
// invalid, and later commands can't use the register it writes.
constexpr u16 kCheckEquip = PLC_CHECK_REGISTER | PLC_CHECK_SIGNALS;                 /* 0x0600 */
constexpr u16 kRelayKind = 1;

u32 LittleEndian(const u8 *pu8, u16 u16Len)
{
    u32 u32Out = 0;
    for (u16 i = 0; i < u16Len && i < 4; ++i) {
        u32Out |= static_cast<u32>(pu8[i]) << (8u * i);
    }
    return u32Out;
}

}  // namespace

CPlcMsg::~CPlcMsg()
{
    m_list.DropAll(&m_ids, nullptr, nullptr);
}

void CPlcMsg::ReleaseHook(PlcCmd *pCmd, void *pArg)
{
    // pArg must be the CPlcMsg object; DropAll below passes this.
    static_cast<CPlcMsg *>(pArg)->m_calc.ReleaseRelay(pCmd->u32OutIndex, pCmd->u16Id);
}

void CPlcMsg::DropAll()
{
    m_list.DropAll(&m_ids, ReleaseHook, this);
}

u16 CPlcMsg::Init(u32 u32MemHandle, const PlcRelayRecord *pstParams, const PlcAlarmNameRecord *pstNames)
{
    if (pstParams == nullptr || pstNames == nullptr) {
        return 1;
    }
    m_u32MemHandle = u32MemHandle;
    m_stParams = *pstParams;
    // Comes before the copy loop, since m_aau16Pairs has PLC_RELAY_ROWS_MAX rows. With a count of
    // 0 the array may be null.
    if (pstParams->u16RelayCount > PLC_RELAY_ROWS_MAX || (pstParams->u16RelayCount != 0 && pstParams->pau16Pairs == nullptr)) {
        PLC_ERR("memerr");
        return 1;
    }
    for (u16 i = 0; i < pstParams->u16RelayCount; ++i) {
        m_aau16Pairs[i][0] = pstParams->pau16Pairs[i][0];
        m_aau16Pairs[i][1] = pstParams->pau16Pairs[i][1];
    }
    // The struct copy still held the caller's pointer. Pointing it to the object's own rows before
    // m_calc.Init means the caller's array needn't outlive this call.
    m_stParams.pau16Pairs = m_aau16Pairs;
    m_eval.Clear();
    m_calc.SetSystemPresent(false);
    m_ids.Clear();

    if (pstNames->pau8Names == nullptr || pstNames->u16Count != PLC_NAME_COUNT || pstNames->u16NameLen != PLC_NAME_LEN) {
        PLC_ERR("memerr");
        return 1;
    }
    /* a file that cannot be created or converted does not stop the unit:
     * its load fails below and the logic starts empty */
    (void)m_cfg.Init(&pstNames->pau8Names[0][0], pstNames->u16Count, pstNames->u16NameLen, pstNames->pfnSend);
    u16 u16Ret = m_calc.Init(IvraGetCfgInstance(), &m_stParams);
    if (u16Ret != 0) {
        PLC_DBG("Not ok return, u16Ret: %d!", u16Ret);
        return u16Ret;
    }
    LoadConfig();

    u16Ret = PlcPost(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_REG_EQUIP_CHANGE, 0, nullptr, 0);
    if (u16Ret != 0) {
        return u16Ret;
    }
    PLC_DBG("RegEquipChange SUCCESS");
    u16Ret = PlcPost(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_IO_REG_STATUS, 0, nullptr, 0);
    if (u16Ret != 0) {
        return u16Ret;
    }
    PLC_DBG("RegIOResourceStatus SUCCESS");
    /* the restore signal and the active-level settings of relay rows 1.. */
    u8 au8[6 + 2 * PLC_RELAY_ROWS_MAX] = {0};
    u8 *pu8 = au8;
    // Row 0 isn't sent and the restore signal takes its place, so the count equals the number of
    // rows. Three rows send the restore signal plus rows 1 and 2, 4 + 2 * 3 = 10 bytes. Without
    // rows the count is 1.
    const u16 u16Sigs = (m_stParams.u16RelayCount > 0) ? m_stParams.u16RelayCount : 1;
    IVRA_PutU16LE(m_stParams.u16EquipTypeId, &pu8);
    IVRA_PutU16LE(u16Sigs, &pu8);
    IVRA_PutU16LE(m_stParams.u16EnableSigId, &pu8);
    for (u16 i = 1; i < m_stParams.u16RelayCount; ++i) {
        IVRA_PutU16LE(m_aau16Pairs[i][0], &pu8);
    }
    u16Ret = PlcPost(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_REG_TYPE_SIG, 0, au8, static_cast<u16>(4u + 2u * u16Sigs));
    if (u16Ret != 0) {
        return u16Ret;
    }
    PLC_DBG("RegRestoreChange SUCCESS");
    return 0;
}

void CPlcMsg::LoadConfig()
{
    // Read into a separate object, so the current list stays until the outcome is known. After a
    // failed load the list is empty and m_u16FuncEnable keeps its value.
    PlcLoaded loaded;
    if (m_cfg.LoadFile(m_cfg.Path(), &loaded) != 0) {
        loaded.list.DropAll(nullptr, nullptr, nullptr);
        DropAll();
        PLC_WRN("Default Cfg file read err !");
    } else {
        DropAll();
        // DropAll ran first, so the old commands go through the release hook before the new ones
        // take their place.
        m_list.Swap(loaded.list);
        m_u16FuncEnable = loaded.u16FuncEnable;
        m_cfg.ApplyNames(loaded);
    }
    PLC_WRN("FuncEnable from cfg: %d", m_u16FuncEnable);
    m_list.AssignIds(&m_ids);
    // Signals are left out: at start the equipment list is empty and Lookup would fail. They
    // follow with kCheckEquip when the equipment info arrives.
    CheckAll(kCheckLoad);
    CheckAll(PLC_CHECK_OUTPUT);
}

void CPlcMsg::WriteRecord(u16 u16Pos, const PlcCmd *pCmd)
{
    if (m_cfg.WriteOne(u16Pos, pCmd) != 0) {
        WriteAll();
    }
}

void CPlcMsg::WriteAll()
{
    (void)m_cfg.WriteAll(m_list, m_u16FuncEnable);
}

/* ---- routing ---- */

void CPlcMsg::OnMessage(const MsgHead *pstMsg)
{
    if (pstMsg == nullptr) {
        return;
    }
    switch (pstMsg->u16SrcModule) {
    case IVRA_MODULE_EQUIP_MANAGER:
    case IVRA_MODULE_ALARM:
        OnSystemMsg(pstMsg);
        break;
    case IVRA_MODULE_WEB:
    case IVRA_MODULE_BIN:
        OnCommandMsg(pstMsg);
        break;
    default:
        break;   /* nobody else may edit the logic */
    }
}

void CPlcMsg::OnSystemMsg(const MsgHead *pstMsg)
{
    switch (pstMsg->u16MsgType) {
    case IVRA_MSG_EQ_REG_EQUIP_CHANGE:
        m_eval.OnEquipList(pstMsg);
        m_calc.SetSystemPresent(m_eval.HasEquip(m_stParams.u16EquipTypeId, m_stParams.u16EquipId));
        break;
    case IVRA_MSG_EQ_EQUIP_CHANGE: {
        /* words reported before the system equipment existed were lost */
        CPayloadReader reader(pstMsg);
        u16 u16Added = 0;
        u16 u16TypeId = 0;
        u16 u16EquipId = 0;
        if (reader.GetU16(&u16Added) && reader.GetU16(&u16TypeId) && reader.GetU16(&u16EquipId) && u16Added == 1 &&
            u16TypeId == m_stParams.u16EquipTypeId && u16EquipId == m_stParams.u16EquipId) {
            m_calc.RearmAlarmReports();
        }
        m_eval.OnEquipChange(pstMsg);
        m_calc.SetSystemPresent(m_eval.HasEquip(m_stParams.u16EquipTypeId, m_stParams.u16EquipId));
        break;
    }
    case IVRA_MSG_EQ_GET_SIG_VALUES:
        // OnSigValues stands on the left so that values are stored even with the function off. The
        // switch is tested here because it may have changed since the request.
        if (m_eval.OnSigValues(pstMsg, m_list) && m_u16FuncEnable != 0) {
            Evaluate();
        }
        break;
    case IVRA_MSG_EQ_GET_EQUIP_INFO:
        if (m_eval.OnEquipInfo(pstMsg)) {
            CheckAll(kCheckEquip);
            Rebuild();
        }
        break;
    case IVRA_MSG_ALM_GET_ACTIVE:
        if (m_eval.OnActiveAlarms(pstMsg, m_list) && m_u16FuncEnable != 0) {
            Evaluate();
        }
        break;
    case IVRA_MSG_EQ_IO_REG_STATUS:
        OnIoRegAnswer(pstMsg);
        break;
    case IVRA_MSG_EQ_IO_STATUS:
        OnIoStatus(pstMsg);
        break;
    case IVRA_MSG_EQ_SIG_REPORT:
        OnSigReport(pstMsg);
        break;
    default:
        PLC_INF("not be proc msg type : %d", pstMsg->u16MsgType);
        break;
    }
}

// When an answer starts the evaluation, the time used is that of the last Tick call, not of the
// answer.
void CPlcMsg::Evaluate()
{
    (void)m_eval.EvaluateAll(m_list, &m_calc, m_u32Tick);
}

/* ---- tick ---- */

void CPlcMsg::Tick(u32 u32Tick)
{
    m_u32Tick = u32Tick;
    m_calc.RebuildConfigured(m_list);
    // The first tick takes the present state as the previous one, so starting with the function on
    // doesn't count as switching it on.
    if (!m_bPrevKnown) {
        m_bPrevKnown = true;
        m_u16Prev = m_u16FuncEnable;
    }
    // Switching off releases the outputs and drops the delay histories once, then goes on to the
    // off branch below.
    if (m_u16Prev != 0 && m_u16FuncEnable == 0) {
        m_calc.ReleaseAll();
        CheckAll(PLC_CHECK_OUTPUT);
        for (PlcCmd *p = m_list.Head(); p != nullptr; p = p->pNext) {
            PlcFreeDelay(p->pDelay);
            p->pDelay = nullptr;
        }
    } else if (m_u16Prev == 0 && m_u16FuncEnable != 0) {
        CheckAll(PLC_CHECK_OUTPUT);
        Rebuild();
        // This tick just prepares; requests start with the next one. Without this assignment the
        // early return would repeat on each tick.
        m_u16Prev = m_u16FuncEnable;
        return;
    }
    m_u16Prev = m_u16FuncEnable;
    if (m_u16FuncEnable == 0) {
        m_calc.AdvanceAlarms();
        m_calc.ReleaseHeld();
        m_calc.ReportAlarms();
        return;
    }
    m_calc.ApplyOwnedFree();
    // Without signal or alarm inputs the evaluation runs here, ahead of the report. Otherwise it
    // runs when the answers arrive, after this tick's report.
    if (m_eval.RequestRefresh()) {
        Evaluate();
    }
    m_calc.ReportAlarms();
}

/* ---- reports of module 1 ---- */

void CPlcMsg::OnSigReport(const MsgHead *pstMsg)
{
    CPayloadReader reader(pstMsg);
    u16 u16EquipId = 0;
    u16 u16Count = 0;
    // Signal ids are compared below without their equipment, so reports about other equipment must
    // stop here.
    if (!reader.GetU16(&u16EquipId) || !reader.GetU16(&u16Count) || u16EquipId != m_stParams.u16EquipId) {
        return;
    }
    for (u16 i = 0; i < u16Count; ++i) {
        u16 u16SigId = 0;
        u16 u16Len = 0;
        if (!reader.GetU16(&u16SigId) || !reader.GetU16(&u16Len)) {
            return;
        }
        const u8 *pu8Value = reader.Take(u16Len);
        if (pu8Value == nullptr) {
            return;
        }
        // The value has already been taken, so skipping it leaves the reader at the next signal.
        if (u16Len != 4) {
            continue;   /* both signals read here are 4-byte values */
        }
        const u32 u32Value = LittleEndian(pu8Value, u16Len);
        // An id of 0 means that no restore signal is set. Restore writes 0 back to the signal, and
        // a report of that 0 does nothing here.
        if (u16SigId == m_stParams.u16EnableSigId && u16SigId != 0) {
            if (u32Value == 1) {
                Restore();
            }
        } else {
            (void)m_calc.SetActiveLevel(u16SigId, u32Value);
        }
    }
}

void CPlcMsg::OnIoState(u16 u16DevId, u16 u16State)
{
    const s32 s32Row = m_calc.SetIoState(u16DevId, u16State);
    // For a held relay just the owner's command is checked, and none if the row is negative or the
    // owner is 0. Other states have the whole list checked.
    if (u16State == PLC_IO_STATE_HELD) {
        const PlcRelay *pstRelay = (s32Row >= 0) ? m_calc.Relay(static_cast<u16>(s32Row)) : nullptr;
        PlcCmd *pCmd = (pstRelay != nullptr && pstRelay->u16Owner != 0) ? m_list.Find(pstRelay->u16Owner, nullptr) : nullptr;
        if (pCmd != nullptr) {
            Check(pCmd, PLC_CHECK_OUTPUT);
        }
    } else {
        CheckAll(PLC_CHECK_OUTPUT);
    }
    Rebuild();
}

void CPlcMsg::OnIoStatus(const MsgHead *pstMsg)
{
    CPayloadReader reader(pstMsg);
    u16 u16Kind = 0;
    u16 u16DevId = 0;
    u16 u16State = 0;
    if (!reader.GetU16(&u16Kind) || !reader.GetU16(&u16DevId) || !reader.GetU16(&u16State) || u16Kind != kRelayKind) {
        return;
    }
    OnIoState(u16DevId, u16State);
}

void CPlcMsg::OnIoRegAnswer(const MsgHead *pstMsg)
{
    CPayloadReader reader(pstMsg);
    u16 u16Result = 0;
    u16 u16Kinds = 0;
    if (!reader.GetU16(&u16Result)) {
        return;
    }
    if (u16Result != 0) {
        PLC_ERR("IO St Reg error !");
        return;
    }
    if (!reader.GetU16(&u16Kinds)) {
        return;
    }
    for (u16 k = 0; k < u16Kinds; ++k) {
        u16 u16Kind = 0;
        u16 u16Count = 0;
        if (!reader.GetU16(&u16Kind) || !reader.GetU16(&u16Count)) {
            return;
        }
        for (u16 i = 0; i < u16Count; ++i) {
            u16 u16DevId = 0;
            u16 u16State = 0;
            if (!reader.GetU16(&u16DevId) || !reader.GetU16(&u16State)) {
                return;
            }
            // Entries of other kinds are read and dropped, because the reader must pass them to
            // reach the next kind.
            if (u16Kind == kRelayKind) {
                OnIoState(u16DevId, u16State);
            }
        }
    }
}

/* ---- restore ---- */

void CPlcMsg::Restore()
{
    PLC_DBG("Restore Plc Cfg to default");
    // A file that doesn't exist counts as deleted. After another error the method stops before it
    // changes the list, the relays or the signal.
    if (BRD_Unlink(m_cfg.Path()) != 0 && errno != ENOENT) {
        PLC_ERR("! %d", errno);
        return;
    }
    /* a fresh file at once, holding the function switch as it stays, so
     * that later edits persist and a restart finds what memory holds */
    if (m_cfg.CreateOrConvert() == 0) {
        (void)m_cfg.WriteFuncEnable(m_u16FuncEnable);
    }
    DropAll();
    // LoadConfig may take the switch from the file, so it is saved here and put back: a restore
    // removes commands but doesn't turn the function on or off.
    const u16 u16Keep = m_u16FuncEnable;
    LoadConfig();
    m_u16FuncEnable = u16Keep;
    // Equipment id, count 1, signal id, length 4 and the value make 2 + 2 + 2 + 2 + 4 = 12 bytes.
    // Setting the signal to 0 lets a later 1 ask for another restore.
    u8 au8[12] = {0};
    u8 *pu8 = au8;
    IVRA_PutU16LE(m_stParams.u16EquipId, &pu8);
    IVRA_PutU16LE(1, &pu8);
    IVRA_PutU16LE(m_stParams.u16EnableSigId, &pu8);
    IVRA_PutU16LE(4, &pu8);
    IVRA_PutU32LE(0, &pu8);
    (void)PlcPost(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SET_SIG, 0, au8, sizeof(au8));
}
