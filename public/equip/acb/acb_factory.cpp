/*
 * Finds the battery boards on the CAN bus and keeps the equipment manager's list of them in step
 * with the boards that answer. CreateEquip is the periodic side: it creates the group, then drives
 * a state machine that registers with the port, waits, queries the addresses, deletes silent
 * boards and goes on polling slowly. OnDeviceMsg is the receiving side: answers to the address
 * query create boards, move them or fill in their data. The two sides meet in the scan state and
 * in each board's address signal, which is invalidated before a scan and set again by an identity
 * answer.
 */
#include "acb_factory.h"

#include <cstring>
#include <new>

#include "acb_equipment.h"
#include "acb_group.h"
#include "acb_public.h"
#include "equip_sig_access.h"
#include "ivra_alarm_mgr_base.h"
#include "ivra_perf_mgr.h"
#include "ivra_public.h"
#include "ivra_sys_maintain_mgr.h"
#include "qta.h"

// Tags the log lines of this source with one module name; the level and the format arguments pass
// through.
#define LOG_AF(level, ...) ACB_LOG("acb_factory", (level), __VA_ARGS__)

namespace {

// Counts successful sends only, so a failed broadcast is repeated in the next step.
constexpr u16 kStartBroadcasts = 3;
// The wait lasts twelve steps: eleven that count and one that leaves the state.
constexpr u16 kWaitSteps = 11;
constexpr u16 kPollEvery = 30;
// Sent high byte first, so 0x135 becomes the data bytes 0x01 and 0x35.
constexpr u16 kStartItem = 0x135;
constexpr u8 kBroadcastAddr = 0;
// Identity answers whose 16-bit word is below this are ignored.
constexpr u16 kMinSerialS = 0xE000;
constexpr u32 kMaxMonth = 12;
constexpr u16 kRefusedText = 5;

// One character per value: 0 to 9 give digits and 10 onwards letters, so month 12 becomes 'C'.
char DigitChar(u32 u32V) { return static_cast<char>((u32V < 10) ? '0' + u32V : 'A' + (u32V - 10)); }

// ASCII letters and digits only, independent of the locale; an empty range counts as valid.
bool AllAlnum(const u8 *pu8, u32 u32Len)
{
    for (u32 i = 0; i < u32Len; ++i) {
        const u8 c = pu8[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Creates the factory and hands it to the equipment manager, which holds it once registration
// succeeds; after a refusal it is deleted here. Missing configuration or a count of zero means
// there is nothing to set up and returns 0, not an error. The count is only compared with zero,
// and the first port entry is the one used.
u16 Acb_RegFactory(u16 u16Count, const AcbPortCfg *pstPort, const AcbSysSigCfg *pstSys)
{
    if (pstPort == nullptr || pstSys == nullptr || u16Count == 0) {
        return 0;
    }
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        return 1;
    }
    CAcbFactory *pFactory = new (std::nothrow) CAcbFactory(pstPort, pstSys);
    if (pFactory == nullptr) {
        return 2;
    }
    const u16 u16Ret = pManager->RegisterFactory(pFactory);
    if (u16Ret != 0) {
        delete pFactory;
    }
    return u16Ret;
}

// Dereferences both pointers at once, so the caller must have ruled out null, as Acb_RegFactory
// does. The signal configuration is copied and need not outlive the call. A failed handle
// initialisation is only logged.
CAcbFactory::CAcbFactory(const AcbPortCfg *pstPort, const AcbSysSigCfg *pstSys)
    : m_usPortModule(pstPort->u16PortModule), m_usMaxBoardNum(pstPort->u16MaxBoardNum), m_stSysSigCfg(*pstSys)
{
    const u32 u32Err = QTA_HandleInitialize("AcbEquip", &m_uiMemHandle);
    if (u32Err != 0) {
        LOG_AF(IVRA_LOG_ERR, "%d", static_cast<int>(u32Err));
    }
    m_pEquipManager = GetEquipManager();
}

// Writes two entries, so the array needs room for as many types as GetTypeNum reports.
u16 CAcbFactory::GetTypeList(u16 *pu16Types)
{
    if (pu16Types == nullptr) {
        return 1;
    }
    pu16Types[0] = ACB_TYPE;
    pu16Types[1] = ACB_GROUP_TYPE;
    return 0;
}

u16 CAcbFactory::GetTypeNum(u16 *pu16Count)
{
    if (pu16Count == nullptr) {
        return 1;
    }
    *pu16Count = 2;
    return 0;
}

// Every state change goes through here, because each state counts from 0 and a scan has to begin
// at address 1.
void CAcbFactory::SetScanState(u16 u16State)
{
    m_usState = u16State;
    m_usCounter = 0;
    m_ucNextAddr = 1;
}

u16 CAcbFactory::SendFrame(u8 u8Addr, u8 u8Function, const u8 *pu8Data)
{
    return Acb_SendFrame(m_usPortModule, IVRA_MSG_PORT_SEND, ACB_PROTOCOL, u8Addr, u8Function, pu8Data);
}

// Registers the address query and the attention function with the port. The two results are added,
// so the caller sees 0 only if both succeeded and otherwise repeats both.
u16 CAcbFactory::RegisterKeys()
{
    const u16 u16A = Acb_PortReg(IVRA_MSG_PORT_REG, m_usPortModule, ACB_FN_ADDR_QUERY, IVRA_MSG_PORT_SEND, ACB_TYPE,
                                 ACB_PROTOCOL, 255);
    const u16 u16B = Acb_PortReg(IVRA_MSG_PORT_REG, m_usPortModule, ACB_FN_ATTENTION, IVRA_MSG_PORT_SEND, ACB_TYPE,
                                 ACB_PROTOCOL_RESET, 255);
    return static_cast<u16>(u16A + u16B);
}

// Queries one address per call. The call after the highest address only goes back to 1 and sends
// nothing, so a round over 4 addresses takes 5 calls.
void CAcbFactory::QueryNextAddr()
{
    if (m_ucNextAddr > m_usMaxBoardNum) {
        m_ucNextAddr = 1;
        return;
    }
    static const u8 kZero[8] = {};
    (void)SendFrame(m_ucNextAddr, ACB_FN_ADDR_QUERY, kZero);
    ++m_ucNextAddr;
}

/* ---- the periodic step ---- */

u16 CAcbFactory::CreateEquip()
{
    if (m_pEquipManager == nullptr) {
        m_pEquipManager = GetEquipManager();
        if (m_pEquipManager == nullptr) {
            return 1;
        }
    }
    CIvraEquipmentBase *pSys = nullptr;
    if (m_pEquipManager->GetEquipByTypeIndex(m_stSysSigCfg.u16SysEquipType, 1, &pSys) != 0 || pSys == nullptr) {
        return 1;
    }
    // On a site with another battery type the step ends here with success, leaving the scan state
    // as it is.
    if (EquipGetU32(pSys, m_stSysSigCfg.u16BattTypeSig, IVRA_INVALID_U32) != ACB_BATT_TYPE_LI) {
        return 0;
    }
    // The group must exist before the state machine runs, since the clean and poll states use its
    // rescan setting. A failed creation is tried again in the next step.
    if (m_pGroup == nullptr && CreateGroup() != 0) {
        return 1;
    }
    switch (m_usState) {
        case ACB_ST_REGISTER:
            // Counter 0 means the port keys are not registered yet; 1 to 3 count the broadcasts.
            if (m_usCounter == 0) {
                if (RegisterKeys() == 0) {
                    ++m_usCounter;
                }
            } else if (m_usCounter <= kStartBroadcasts) {
                const u8 au8Data[8] = {static_cast<u8>(kStartItem >> 8), static_cast<u8>(kStartItem), 0, 1, 0, 0, 0, 0};
                if (SendFrame(kBroadcastAddr, ACB_FN_CONTROL, au8Data) == 0) {
                    ++m_usCounter;
                }
            } else {
                SetScanState(ACB_ST_WAIT);
            }
            break;
        case ACB_ST_WAIT:
            if (m_usCounter < kWaitSteps) {
                ++m_usCounter;
            } else {
                // From here on a valid address means that the board has answered in this scan,
                // which is what CleanStep relies on.
                InvalidateAddresses();
                SetScanState(ACB_ST_SCAN);
            }
            break;
        case ACB_ST_SCAN:
            // Four steps per address with a query in every second one. With 4 boards that is 16
            // steps and 8 calls: addresses 1 to 4, the empty call that wraps, then 1 to 3 again.
            if (m_usCounter / 4u < m_usMaxBoardNum) {
                if ((m_usCounter % 2u) == 0) {
                    QueryNextAddr();
                }
                ++m_usCounter;
            } else {
                SetScanState(ACB_ST_CLEAN);
            }
            break;
        case ACB_ST_CLEAN:
            // Stays in this state until a pass deletes nothing. Only then is the rescan request
            // cleared, so one made during the scan is covered by it.
            if (!CleanStep()) {
                SetScanState(ACB_ST_POLL);
                (void)EquipSetU32(m_pGroup, ACBG_SET_RESCAN, 0);
            }
            break;
        default:
            // In the steady state one address is queried every 30 steps, which also finds boards
            // added later. The rescan setting is looked at in the same rhythm.
            if (++m_usCounter >= kPollEvery) {
                m_usCounter = 0;
                QueryNextAddr();
                if (EquipGetU32(m_pGroup, ACBG_SET_RESCAN) != 0) {
                    SetScanState(ACB_ST_WAIT);
                }
            }
            break;
    }
    return 0;
}

void CAcbFactory::InvalidateAddresses()
{
    const u16 u16Num = m_pEquipManager->GetTypeEquipNum(ACB_TYPE);
    for (u16 i = 1; i <= u16Num; ++i) {
        CIvraEquipmentBase *pBoard = nullptr;
        if (m_pEquipManager->GetEquipByTypeIndex(ACB_TYPE, i, &pBoard) == 0 && pBoard != nullptr) {
            (void)pBoard->SetSigInvalid(ACB_SIG_ADDR);
        }
    }
}

/* Deletes the boards nobody answered for; true when one went. */
bool CAcbFactory::CleanStep()
{
    bool bDeleted = false;
    // Runs from the last index down, so that removing a board does not shift those still to be
    // visited. A board that could not be deleted does not count, otherwise the clean state would
    // never end.
    for (u16 i = m_pEquipManager->GetTypeEquipNum(ACB_TYPE); i > 0; --i) {
        CIvraEquipmentBase *pBoard = nullptr;
        if (m_pEquipManager->GetEquipByTypeIndex(ACB_TYPE, i, &pBoard) == 0 && pBoard != nullptr &&
            EquipGetU32(pBoard, ACB_SIG_ADDR, IVRA_INVALID_U32) == IVRA_INVALID_U32 && DeleteBoard(pBoard) == 0) {
            bDeleted = true;
        }
    }
    return bDeleted;
}

// Looks a board up by its address signal, not its ordinal, so boards whose address was invalidated
// are not found until OnIdentity sets it again.
CIvraEquipmentBase *CAcbFactory::FindByAddr(u32 u32Addr)
{
    const u16 u16Num = m_pEquipManager->GetTypeEquipNum(ACB_TYPE);
    for (u16 i = 1; i <= u16Num; ++i) {
        CIvraEquipmentBase *pBoard = nullptr;
        if (m_pEquipManager->GetEquipByTypeIndex(ACB_TYPE, i, &pBoard) == 0 && pBoard != nullptr &&
            EquipGetU32(pBoard, ACB_SIG_ADDR, IVRA_INVALID_U32) == u32Addr) {
            return pBoard;
        }
    }
    return nullptr;
}

/* ---- frames of the boards ---- */

u16 CAcbFactory::OnDeviceMsg(const MsgHead *pstMsg)
{
    if (pstMsg == nullptr || pstMsg->u16SrcModule != m_usPortModule || m_pEquipManager == nullptr) {
        return 1;
    }
    IVRA_TraceRecvMsg(pstMsg, pstMsg->u16PayloadLen, __FILE__, __LINE__);
    AcbRecvFrame stFrame;
    const u16 u16Ret = Acb_DecodeFrame(IVRA_MsgPayload(pstMsg), pstMsg->u16PayloadLen, &stFrame);
    if (u16Ret != 0) {
        LOG_AF(IVRA_LOG_ERR, "%d", u16Ret);
        return 1;
    }
    /* nothing is created for a site without these boards */
    CIvraEquipmentBase *pSys = nullptr;
    if (m_pEquipManager->GetEquipByTypeIndex(m_stSysSigCfg.u16SysEquipType, 1, &pSys) != 0 || pSys == nullptr ||
        EquipGetU32(pSys, m_stSysSigCfg.u16BattTypeSig, IVRA_INVALID_U32) != ACB_BATT_TYPE_LI || m_pGroup == nullptr) {
        return 0;
    }
    // Reply code 3 or an attention frame restarts the scan from the wait state, even in the middle
    // of one.
    if (Acb_ReplyCode(stFrame) == 3 || stFrame.u8Function == ACB_FN_ATTENTION) {
        SetScanState(ACB_ST_WAIT);
        return 0;
    }
    if (stFrame.u8Function == ACB_FN_ADDR_QUERY && Acb_ReplyCode(stFrame) == 0) {
        (void)OnAddrItem(stFrame.au8Data, stFrame.u8Addr);
    }
    return 0;
}

// Replaces part of the board's name without a terminator; the caller keeps offset plus length
// inside au8Name. Writing only on a difference spares an update for every repeated answer.
void CAcbFactory::SetSerialText(CIvraEquipmentBase *pBoard, u32 u32At, const char *pcText, u32 u32Len)
{
    EquipInfo stInfo = {};
    (void)pBoard->GetEquipInfo(&stInfo);
    if (memcmp(stInfo.au8Name + u32At, pcText, u32Len) != 0) {
        memcpy(stInfo.au8Name + u32At, pcText, u32Len);
        (void)pBoard->SetEquipInfo(&stInfo);
    }
}

// Byte 1 selects the item, bytes 2-3 form a big-endian word and bytes 4-7 a big-endian long. Only
// item 2, the identity, can create a board; other items for an unknown address are dropped.
u16 CAcbFactory::OnAddrItem(const u8 *pu8Data, u8 u8Addr)
{
    const u16 u16Word = static_cast<u16>((pu8Data[2] << 8) | pu8Data[3]);
    const u32 u32Long = (static_cast<u32>(pu8Data[4]) << 24) | (static_cast<u32>(pu8Data[5]) << 16) |
                        (static_cast<u32>(pu8Data[6]) << 8) | pu8Data[7];
    const u8 u8Item = pu8Data[1];
    if (u8Item == 2) {
        const u32 u32Month = (u32Long >> 18) & 0xFu;
        if (u16Word < kMinSerialS || u32Month > kMaxMonth) {
            return 0;
        }
        // Must come before the lookup, as it may create the board or give it this address.
        OnIdentity(u8Addr, u16Word, u32Long);
        CIvraEquipmentBase *pBoard = FindByAddr(u8Addr);
        if (pBoard != nullptr) {
            char acText[8];
            // The long packs a 6-bit value from bit 22, the month from bit 18 and an 18-bit serial
            // below. 0x061404D2 holds 24, 5 and 1234 and gives "O5001234". The largest serial,
            // 262143, fits the six digits.
            acText[0] = DigitChar((u32Long >> 22) & 0x3Fu);
            acText[1] = DigitChar(u32Month);
            u32 u32Serial = u32Long & 0x3FFFFu;
            for (int i = 7; i >= 2; --i) {
                acText[i] = static_cast<char>('0' + u32Serial % 10u);
                u32Serial /= 10u;
            }
            SetSerialText(pBoard, 12, acText, 8);
        }
        return 0;
    }
    CIvraEquipmentBase *pBoard = FindByAddr(u8Addr);
    if (pBoard == nullptr) {
        return 0;
    }
    switch (u8Item) {
        case 1: (void)EquipSetU32(pBoard, ACB_SIG_ITEM1, u32Long); break;
        case 3:
        case 4:
            if (!AllAlnum(pu8Data + 2, 6)) {
                LOG_AF(IVRA_LOG_ERR, "%d", kRefusedText);
                return kRefusedText;
            }
            // Items 3 and 4 fill name bytes 0-5 and 6-11, and the identity text follows at 12,
            // making 20 characters.
            SetSerialText(pBoard, (u8Item == 3) ? 0u : 6u, reinterpret_cast<const char *>(pu8Data + 2), 6);
            break;
        case 5: {
            const u16 u16Major = static_cast<u16>((pu8Data[4] << 8) | pu8Data[5]);
            const u16 u16Minor = static_cast<u16>((pu8Data[6] << 8) | pu8Data[7]);
            (void)EquipSetU32(pBoard, ACB_SIG_ITEM5, u16Word);
            // Written without a dot: major 1 and minor 23 give "V123".
            const char acVer[5] = {'V', static_cast<char>('0' + u16Major), static_cast<char>('0' + (u16Minor / 10u) % 10u),
                                   static_cast<char>('0' + u16Minor % 10u), '\0'};
            (void)pBoard->SetSigValue(ACB_SIG_SW_VER, acVer);
            break;
        }
        case 6: (void)EquipSetU32(pBoard, ACB_SIG_SWITCH_ADDR, pu8Data[3]); break;
        case 8: (void)EquipSetU32(pBoard, ACB_SIG_RATED_CAP, u32Long); break;
        default: break;
    }
    return 0;
}

/* ---- identities, ids and boards ---- */

u16 CAcbFactory::AllocBoardEquipId(u8 u8Addr, u16 u16S, u32 u32T, u16 *pu16Id)
{
    u16 u16Num = 0;
    if (m_pEquipManager->GetEquipInfoRecordNum(&u16Num) != 0) {
        return 1;
    }
    for (u16 i = 1; i <= u16Num; ++i) {
        EquipInfo stRec = {};
        const u16 u16Err = m_pEquipManager->GetEquipInfoRecord(i, &stRec);
        if (u16Err != 0) {
            LOG_AF(IVRA_LOG_ERR, "%d", u16Err);
            continue;
        }
        // Stored records keep S and T as binary in the first six name bytes, low byte first,
        // matching the IVRA_Put calls below; 0xE001 is stored as 01 E0.
        const u16 u16RecS = static_cast<u16>(stRec.au8Name[0] | (stRec.au8Name[1] << 8));
        const u32 u32RecT = static_cast<u32>(stRec.au8Name[2]) | (static_cast<u32>(stRec.au8Name[3]) << 8) |
                            (static_cast<u32>(stRec.au8Name[4]) << 16) | (static_cast<u32>(stRec.au8Name[5]) << 24);
        if (stRec.u16EquipTypeId != ACB_TYPE || u16RecS != u16S || u32RecT != u32T) {
            continue;
        }
        *pu16Id = stRec.u16EquipId;
        // The identity keeps its equipment id when the board moves to another address; only the
        // ordinal changes, by deleting the record and adding the local copy. Returning right after
        // matters, as the deletion may renumber the records.
        if (stRec.u16Ordinal != u8Addr) {
            (void)m_pEquipManager->DeleteEquipInfoRecord(i);
            LOG_AF(IVRA_LOG_ERR, "EqNo.%d>%dR", stRec.u16Ordinal, u8Addr);
            stRec.u16Ordinal = u8Addr;
            (void)m_pEquipManager->AddEquipInfoRecord(&stRec);
        }
        return 0;
    }
    u16 u16Id = 0;
    const u16 u16Ret = m_pEquipManager->NewEquipId(&u16Id);
    if (u16Ret != 0) {
        return u16Ret;
    }
    EquipInfo stNew = {};
    stNew.u16EquipId = u16Id;
    stNew.u16EquipTypeId = ACB_TYPE;
    stNew.u16Ordinal = u8Addr;
    u8 *pu8 = stNew.au8Name;
    IVRA_PutU16LE(u16S, &pu8);
    IVRA_PutU32LE(u32T, &pu8);
    // A failed save does not stop the board from being created; the new id is returned all the
    // same.
    if (m_pEquipManager->AddEquipInfoRecord(&stNew) != 0) {
        LOG_AF(IVRA_LOG_WRN, "Save EquipInfo ERR");
    }
    LOG_AF(IVRA_LOG_ERR, "NEW Id:0x%x,S:0x%x %x", u16Id, u16S, u32T);
    *pu16Id = u16Id;
    return 0;
}

void CAcbFactory::OnIdentity(u8 u8Addr, u16 u16S, u32 u32T)
{
    u16 u16Id = 0;
    u16 u16Ret = AllocBoardEquipId(u8Addr, u16S, u32T, &u16Id);
    if (u16Ret != 0) {
        LOG_AF(IVRA_LOG_ERR, "%d", u16Ret);
        return;
    }
    CIvraEquipmentBase *pBoard = m_pEquipManager->FindEquip(u16Id);
    if (pBoard != nullptr) {
        const u32 u32Old = EquipGetU32(pBoard, ACB_SIG_ADDR, IVRA_INVALID_U32);
        // Nothing to do in normal polling. After a scan has invalidated the address the values
        // differ, and the code below makes it valid again.
        if (u32Old == u8Addr) {
            return;
        }
        LOG_AF(IVRA_LOG_ERR, "KAPH %d>%d", static_cast<int>(u32Old), u8Addr);
        (void)EquipSetU32(pBoard, ACB_SIG_ADDR, u8Addr);
        (void)EquipSetU32(pBoard, ACB_SET_ADDR_COPY, u8Addr);
        EquipInfo stInfo = {};
        (void)pBoard->GetEquipInfo(&stInfo);
        stInfo.u16Ordinal = u8Addr;
        (void)pBoard->SetEquipInfo(&stInfo);
        return;
    }
    /* another board used to have this address */
    for (u16 i = m_pEquipManager->GetTypeEquipNum(ACB_TYPE); i > 0; --i) {
        // Compares the ordinal and not the address signal, which may be invalid during a scan.
        CIvraEquipmentBase *pOld = nullptr;
        EquipInfo stOld = {};
        if (m_pEquipManager->GetEquipByTypeIndex(ACB_TYPE, i, &pOld) == 0 && pOld != nullptr &&
            pOld->GetEquipInfo(&stOld) == 0 && stOld.u16Ordinal == u8Addr) {
            (void)DeleteBoard(pOld);
        }
    }
    EquipInfo stInfo = {};
    stInfo.u16EquipId = u16Id;
    stInfo.u16EquipTypeId = ACB_TYPE;
    stInfo.u16Ordinal = u8Addr;
    u16Ret = CreateBoard(&stInfo, u8Addr);
    if (u16Ret == 0) {
        LOG_AF(IVRA_LOG_ERR, "Found KAPH %d", u8Addr);
    } else {
        LOG_AF(IVRA_LOG_ERR, "%d", u16Ret);
    }
    // A new board found while polling triggers a full scan; during a scan the running one simply
    // continues.
    if (m_usState == ACB_ST_POLL) {
        SetScanState(ACB_ST_WAIT);
    }
}

// The board belongs to this method until AddEquip succeeds, and any earlier failure deletes it. A
// failed maintenance registration is logged but does not undo the creation.
u16 CAcbFactory::CreateBoard(const EquipInfo *pstInfo, u8 u8Addr)
{
    CAcbEquipment *pBoard = new (std::nothrow) CAcbEquipment(pstInfo, m_uiMemHandle);
    if (pBoard == nullptr) {
        return 2;
    }
    u16 u16Ret = pBoard->Init(&m_stSysSigCfg, m_usPortModule, u8Addr);
    if (u16Ret == 0) {
        u16Ret = m_pEquipManager->AddEquip(pBoard);
    }
    if (u16Ret != 0) {
        delete pBoard;
        return u16Ret;
    }
    const u16 u16Err = SysMaintain_AddEquip(pstInfo->u16EquipId);
    if (u16Err != 0) {
        LOG_AF(IVRA_LOG_ERR, "%d", u16Err);
    }
    if (m_pGroup != nullptr) {
        (void)m_pEquipManager->SetEquipRelation(pstInfo->u16EquipId, m_pGroup->GetEquipId());
    }
    return 0;
}

u16 CAcbFactory::CreateGroup()
{
    EquipInfo stInfo = {};
    stInfo.u16EquipId = ACB_GROUP_ID;
    stInfo.u16EquipTypeId = ACB_GROUP_TYPE;
    CAcbGroup *pGroup = new (std::nothrow) CAcbGroup(&stInfo, m_uiMemHandle);
    if (pGroup == nullptr) {
        return 2;
    }
    u16 u16Ret = pGroup->Init(m_usMaxBoardNum, &m_stSysSigCfg);
    if (u16Ret == 0) {
        u16Ret = m_pEquipManager->AddEquip(pGroup);
    }
    if (u16Ret != 0) {
        delete pGroup;
        return u16Ret;
    }
    // Set only after the manager has accepted the group, so a null pointer makes CreateEquip try
    // again.
    m_pGroup = pGroup;
    SaveEquipInfoOnce(&stInfo);
    return 0;
}

// Avoids a duplicate record on every start by looking for the same id and type first. If the
// record count cannot be read, the record is added without that check.
void CAcbFactory::SaveEquipInfoOnce(const EquipInfo *pstInfo)
{
    u16 u16Num = 0;
    if (m_pEquipManager->GetEquipInfoRecordNum(&u16Num) == 0) {
        for (u16 i = 1; i <= u16Num; ++i) {
            EquipInfo stRec = {};
            if (m_pEquipManager->GetEquipInfoRecord(i, &stRec) == 0 && stRec.u16EquipId == pstInfo->u16EquipId &&
                stRec.u16EquipTypeId == pstInfo->u16EquipTypeId) {
                return;
            }
        }
    }
    if (m_pEquipManager->AddEquipInfoRecord(pstInfo) != 0) {
        LOG_AF(IVRA_LOG_ERR, "Save ERR");
    }
}

u16 CAcbFactory::DeleteBoard(CIvraEquipmentBase *pBoard)
{
    // Read first because the id is still needed for the log after the object is gone.
    const u16 u16Id = pBoard->GetEquipId();
    CIvraAlarmMgrBase *pAlarm = IvraGetAlarmMgrInstance();
    if (pAlarm != nullptr) {
        (void)pAlarm->RemoveEquipAlarms(u16Id);
    }
    CIvraPerformanceMgrBase *pPerf = IvraGetPerformanceMgrInstance();
    if (pPerf != nullptr) {
        (void)pPerf->RemoveEquip(u16Id);
    }
    (void)SysMaintain_DelEquip(u16Id);
    // Memory is freed only once the manager has let go of the board; if it refuses, the object
    // stays alive, though its alarm, performance and maintenance entries were already asked to be
    // removed.
    if (m_pEquipManager->DeleteEquip(pBoard) != 0) {
        return 1;
    }
    delete pBoard;
    LOG_AF(IVRA_LOG_ERR, "Del:0x%x", u16Id);
    return 0;
}
