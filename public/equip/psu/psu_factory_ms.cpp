/*
 * Finds rectifiers on the MS link and shares out their polling. CreateEquip is the periodic entry:
 * at one interval it arms the poll of one communicating rectifier, at another it moves the address
 * scan one step. The scan only sends; OnDeviceMsg takes the replies, gathers them in one record
 * per address, and the information reply turns that record into an update of a known rectifier or
 * a new one. m_usCurrAddr and m_eState are shared between the scan and the reply path, which
 * restarts the search after a failed reply. Init must succeed first, since it allocates the
 * records and the command list.
 */
#include "psu_factory_ms.h"

#include <cstring>
#include <new>

#include "equip_sig_access.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "ivra_sys_maintain_mgr.h"
#include "psu_group_equip.h"
#include "qta.h"

#define LOG_FM(level, ...) IVRA_LogPrint(IVRA_MODULE_EQUIP_MANAGER, (level), "psu_factory_ms", __LINE__, __VA_ARGS__)

namespace {

// These intervals count CreateEquip ticks. The longer upload interval thins out the polls while an
// electronic label is busy; the scan interval stays the same.
constexpr u32 kScanEvery = 5;
constexpr u32 kPollEvery = 4;
constexpr u32 kPollEveryUpload = 6;
/* Reply data needed: the class byte 3, the AC-input byte 43, the second date's last byte 9;
 * an information reply longer than 44 also carries the type code (45) and efficiency (46). */
constexpr u16 kClassData = 4;
constexpr u16 kBarcodeData = 44;
constexpr u16 kInfoData = 10;
// Compared with the length field of the frame, whereas the Data constants count the bytes
// available behind the head. The length field is two larger than the data, so the 47 bytes of a
// long reply need a length of at least 49.
constexpr u16 kInfoLongLen = 44;
constexpr u16 kInfoLongData = 47;
constexpr u16 kSerialAt = 21;
constexpr u16 kAcInAt = 43;

// The repeat count is the number of places the command gets in one full cycle of the command list.
struct CmdRow {
    u16 u16Cmd;
    u16 u16Repeat;
};
/* clang-format off */
const CmdRow kCmdRows[] = {
    {PSU_MS_CMD_STATUS, 1},
    {PSU_MS_CMD_ANALOG, 1},
    {PSU_MS_CMD_OUTPUT, 1},
};
// Each row holds the first and last command of a range; a single command is written as a range
// with equal ends.
const u16 kRegRanges[3][2] = {
    {PSU_MS_CMD_ANNOUNCE, PSU_MS_CMD_INFO},
    {PSU_MS_CMD_BARCODE,  PSU_MS_CMD_BARCODE},
    {PSU_MS_CMD_CLASS,    PSU_MS_CMD_CLASS},
};
/* clang-format on */

/* Up to two decimal digits of the text at the offset. */
u8 Decimal(const u8 *pu8)
{
    // The second character is read only if the first is a digit, so no terminator is needed: "07"
    // gives 7, "9-" gives 9 and "-1" gives 0. Two digits give at most 99, which fits the u8.
    u32 u32Value = 0;
    for (int i = 0; i < 2 && pu8[i] >= '0' && pu8[i] <= '9'; ++i) {
        u32Value = u32Value * 10u + static_cast<u32>(pu8[i] - '0');
    }
    return static_cast<u8>(u32Value);
}

}  // namespace

CPsuFactoryMs::CPsuFactoryMs(const PsuPortCfg *pstPort, const PsuSysSigCfg *pstSys)
    : m_pPortCfg(pstPort), m_pSysSigCfg(pstSys)
{
}

CPsuFactoryMs::~CPsuFactoryMs()
{
    // Only the two arrays are freed here. Rectifiers made by CreatePsu were passed to the
    // equipment manager and are not touched.
    delete[] m_pAddrInfo;
    m_pAddrInfo = nullptr;
    delete[] m_pusCmdList;
    m_pusCmdList = nullptr;
}

u16 CPsuFactoryMs::Init()
{
    const u32 u32Err = QTA_HandleInitialize("PSU_MS", &m_uiMemHandle);
    if (u32Err != 0) {
        LOG_FM(IVRA_LOG_ERR, "%X", static_cast<unsigned>(u32Err));
        return 1;
    }
    // Registration comes before the table exists. A reply arriving in between is refused by
    // OnDeviceMsg, which checks m_pAddrInfo for null.
    const u16 u16Reg = RegCmdRanges();
    if (u16Reg != 0) {
        LOG_FM(IVRA_LOG_ERR, "%X", u16Reg);
        return 1;
    }
    delete[] m_pAddrInfo;
    // An address count of 0 takes the same error path as a failed allocation, so a factory without
    // addresses does not start.
    m_pAddrInfo = (m_pPortCfg->u8AddrCount != 0) ? new (std::nothrow) PsuMsAddrInfo[m_pPortCfg->u8AddrCount] : nullptr;
    if (m_pAddrInfo == nullptr) {
        LOG_FM(IVRA_LOG_ERR, "memerr");
        return 1;
    }
    // A zeroed record means that nothing has been received yet. OnInfoReply relies on this when it
    // tests for class 0, and it clears the record again after use.
    memset(static_cast<void *>(m_pAddrInfo), 0, sizeof(PsuMsAddrInfo) * m_pPortCfg->u8AddrCount);
    if (BuildCmdList() != 0) {
        return 1;
    }
    // The result is not checked here because CreateEquip fetches the manager again while it is
    // null.
    m_pEquipManager = GetEquipManager();
    return 0;
}

u16 CPsuFactoryMs::RegCmdRanges()
{
    for (const auto &range : kRegRanges) {
        MsRegInfo stInfo;
        // Stops at the first range that fails and returns its code; ranges registered before it
        // stay registered.
        const u16 u16Ret = EquipTool_MsRegCmdRange(
            EquipTool_MsInitRegInfo(&stInfo, 255, range[0], range[1], IVRA_MSG_PORT_SEND, PSU_TYPE),
            m_pPortCfg->u16PortModule);
        if (u16Ret != 0) {
            return u16Ret;
        }
    }
    return 0;
}

u16 CPsuFactoryMs::BuildCmdList()
{
    u16 u16Len = 0, u16Rounds = 0;
    for (const CmdRow &row : kCmdRows) {
        u16Len = static_cast<u16>(u16Len + row.u16Repeat);
        u16Rounds = (row.u16Repeat > u16Rounds) ? row.u16Repeat : u16Rounds;
    }
    delete[] m_pusCmdList;
    m_pusCmdList = new (std::nothrow) u16[u16Len];
    if (m_pusCmdList == nullptr) {
        LOG_FM(IVRA_LOG_ERR, "memerr");
        return 1;
    }
    m_usCmdNum = 0;
    // Goes through the rows once per round and takes those with repeats left, which spreads a
    // repeated command over the cycle instead of bunching it. With the present counts of 1 the
    // list is status, analog, output; a status count of 2 would give status, analog, output,
    // status.
    for (u16 k = 0; k < u16Rounds; ++k) {
        for (const CmdRow &row : kCmdRows) {
            if (row.u16Repeat > k) {
                LOG_FM(IVRA_LOG_WRN, "Cmd[%02d]: 0x%X", m_usCmdNum, row.u16Cmd);
                m_pusCmdList[m_usCmdNum++] = row.u16Cmd;
            }
        }
    }
    return 0;
}

// The caller's array must have room for two entries, the number GetTypeNum reports. The two
// methods have to be changed together.
u16 CPsuFactoryMs::GetTypeList(u16 *pu16Types)
{
    if (pu16Types == nullptr) {
        return 1;
    }
    pu16Types[0] = PSU_TYPE;
    pu16Types[1] = PSU_GROUP_TYPE;
    return 0;
}

u16 CPsuFactoryMs::GetTypeNum(u16 *pu16Count)
{
    if (pu16Count == nullptr) {
        return 1;
    }
    *pu16Count = 2;
    return 0;
}

/* ---- the periodic step ---- */

u16 CPsuFactoryMs::CreateEquip()
{
    if (Psu_CreateGroupEquip(m_pSysSigCfg) != 0) {
        return 1;
    }
    if (m_pEquipManager == nullptr) {
        m_pEquipManager = GetEquipManager();
    }
    // A command count of 0 must stop here, because AssignQueries takes the command index modulo
    // that count.
    if (m_pEquipManager == nullptr || m_pAddrInfo == nullptr || m_usCmdNum == 0) {
        return 1;
    }
    // Returning before the counter is raised freezes the tick, so polling and scanning resume at
    // the same point of their intervals once nothing is busy.
    if (Psu_AnyBusy(m_pEquipManager) == 1) {
        return 0;
    }
    const u32 u32Every = AnyElabelBusy() ? kPollEveryUpload : kPollEvery;
    // Polling tests the tick before the increment and scanning after it. Entering with tick 4, for
    // example, arms a poll, raises the tick to 5 and runs a scan step in the same call.
    if ((m_uiTick % u32Every) == 0) {
        LOG_FM(IVRA_LOG_WRN, "assQ");
        AssignQueries();
    }
    ++m_uiTick;
    if ((m_uiTick % kScanEvery) == 0) {
        ScanStep();
    }
    return 0;
}

bool CPsuFactoryMs::AnyElabelBusy()
{
    const u16 u16Num = m_pEquipManager->GetTypeEquipNum(PSU_TYPE);
    for (u16 i = 1; i <= u16Num; ++i) {
        CIvraEquipmentBase *pEquip = nullptr;
        if (m_pEquipManager->GetEquipByTypeIndex(PSU_TYPE, i, &pEquip) == 0 &&
            EquipGetU32(pEquip, PSU_SIG_ELABEL_BUSY) == 1) {
            return true;
        }
    }
    return false;
}

// Arms at most one rectifier per call. m_usPollPos counts only rectifiers whose communication is
// good, so lost ones take no turn, and all of them get the same command before the list moves on.
void CPsuFactoryMs::AssignQueries()
{
    const u16 u16Num = m_pEquipManager->GetTypeEquipNum(PSU_TYPE);
    u16 u16Seen = 0;
    u16 u16Armed = 0;
    for (u16 i = 1; i <= u16Num && u16Armed == 0; ++i) {
        CIvraEquipmentBase *pEquip = nullptr;
        if (m_pEquipManager->GetEquipByTypeIndex(PSU_TYPE, i, &pEquip) != 0) {
            continue;
        }
        CEquipMsPsu *pPsu = dynamic_cast<CEquipMsPsu *>(pEquip);
        if (pPsu == nullptr || EquipGetU32(pPsu, PSU_SIG_COMM) != PSU_COMM_OK) {
            continue;
        }
        if (u16Seen == m_usPollPos) {
            pPsu->ArmPoll(m_pusCmdList[m_usCmdIndex]);
            u16Armed = i;
            ++m_usPollPos;
        }
        ++u16Seen;
    }
    // The round ends when the last index was armed or nobody was left to arm. With three
    // rectifiers and the third lost, the first two calls arm 1 and 2, and the third call arms none
    // and only advances the command.
    if (u16Armed == 0 || u16Armed == u16Num) {
        m_usPollPos = 0;
        m_usCmdIndex = static_cast<u16>((m_usCmdIndex + 1u) % m_usCmdNum);
    }
}

void CPsuFactoryMs::NextAddr()
{
    m_usCurrAddr = (m_usCurrAddr < m_pPortCfg->u8AddrCount) ? static_cast<u16>(m_usCurrAddr + 1) : 0;
}

// Performs one send per step without waiting for the reply: search, class, barcode, information.
// At one step every 5 ticks an address takes 20 ticks unless a failed reply cuts it short. The
// information request must stay last, because its reply uses up what the class and barcode replies
// have stored.
void CPsuFactoryMs::ScanStep()
{
    LOG_FM(IVRA_LOG_WRN, "m_eState: %d, CurrAddr: %d[%d]", static_cast<int>(m_eState), m_usCurrAddr,
           static_cast<int>(m_uiTick));
    const u16 u16Port = m_pPortCfg->u16PortModule;
    const u8 u8Addr = static_cast<u8>(m_usCurrAddr);
    switch (m_eState) {
        case PSU_MS_SEARCH: {
            const u16 u16Prev = (m_usCurrAddr == 0) ? static_cast<u16>(m_pPortCfg->u8AddrCount - 1) : static_cast<u16>(m_usCurrAddr - 1);
            (void)EquipTool_MsSearchAddr(static_cast<u8>(u16Prev), static_cast<u8>(u16Port));
            (void)EquipTool_MsSearchAddr(u8Addr, static_cast<u8>(u16Port));
            m_eState = PSU_MS_READ_TYPE;
            break;
        }
        case PSU_MS_READ_TYPE:
            (void)EquipTool_MsSendCmd(u8Addr, PSU_MS_CMD_CLASS, u16Port);
            m_eState = PSU_MS_READ_BARCODE;
            break;
        case PSU_MS_READ_BARCODE:
            (void)EquipTool_MsSendCmd(u8Addr, PSU_MS_CMD_BARCODE, u16Port);
            m_eState = PSU_MS_READ_INFO;
            break;
        default:
            (void)EquipTool_MsSendCmd(u8Addr, PSU_MS_CMD_INFO, u16Port);
            NextAddr();
            m_eState = PSU_MS_SEARCH;
            break;
    }
}

/* ---- replies ---- */

u16 CPsuFactoryMs::OnDeviceMsg(const MsgHead *pstMsg)
{
    // Messages from another port's module are refused, so several factories can tell their replies
    // apart.
    if (pstMsg == nullptr || pstMsg->u16SrcModule != m_pPortCfg->u16PortModule || m_pAddrInfo == nullptr) {
        return 1;
    }
    MsRecvFrameHead stHead;
    const u8 *pu8Data = EquipTool_MsParseFrameHead(IVRA_MsgPayload(pstMsg), pstMsg->u16PayloadLen, &stHead);
    if (pu8Data == nullptr) {
        return 1;
    }
    LOG_FM(IVRA_LOG_WRN, "State[%d] Addr: %d, Cmd: 0x%X Len: %d, ConType[%d]", static_cast<int>(m_eState),
           stHead.u8Address, stHead.u16CmdWord, stHead.u16Length, stHead.u8ConnType);
    /* the data present, never more than the frame's own length claims */
    u16 u16Have = static_cast<u16>(pstMsg->u16PayloadLen - MS_TOOL_RECV_HEAD);
    // The length field counts two bytes besides the data, so 46 leaves 44, just enough for a
    // barcode reply. Below 2 the subtraction would wrap to a value near 65535 and lift the limit,
    // hence the 0.
    const u16 u16Claim = (stHead.u16Length >= 2) ? static_cast<u16>(stHead.u16Length - 2) : 0;
    u16Have = (u16Claim < u16Have) ? u16Claim : u16Have;
    /* an announcement is acknowledged; our own acknowledgement coming back undelivered is not */
    if (stHead.u16CmdWord == PSU_MS_CMD_ANNOUNCE && stHead.u8ConnType == 0) {
        (void)EquipTool_MsSendCmd(stHead.u8Address, PSU_MS_CMD_ANNOUNCE, m_pPortCfg->u16PortModule);
        return 0;
    }
    if (stHead.u8ConnType == 0 && u16Have < 3) {
        return 1;   /* too short to carry a result byte: dropped */
    }
    // A nonzero connection type is tested first, so the result byte is read only when the length
    // check above has covered it.
    if (stHead.u8ConnType != 0 || pu8Data[2] != 0) {
        // A failure ends the scan of this address early and starts the search at the next. A
        // failed reply from another address, such as an ordinary poll, must not disturb the scan.
        if (stHead.u8Address == m_usCurrAddr) {
            NextAddr();
            m_eState = PSU_MS_SEARCH;
        }
        return 1;
    }
    // This bound has to come before the indexing below, as the address is taken from the frame and
    // the table has exactly u8AddrCount records.
    if (stHead.u8Address >= m_pPortCfg->u8AddrCount) {
        return 1;
    }
    PsuMsAddrInfo *pstRec = &m_pAddrInfo[stHead.u8Address];
    switch (stHead.u16CmdWord) {
        case PSU_MS_CMD_CLASS:
            if (u16Have < kClassData) {
                return 1;
            }
            pstRec->u8Class = pu8Data[3];
            break;
        case PSU_MS_CMD_BARCODE:
            if (u16Have < kBarcodeData) {
                return 1;
            }
            OnBarcodeReply(pstRec, pu8Data);
            break;
        case PSU_MS_CMD_INFO:
            if (u16Have < kInfoData || (stHead.u16Length > kInfoLongLen && u16Have < kInfoLongData)) {
                return 1;
            }
            pstRec->u8Addr = stHead.u8Address;
            OnInfoReply(pstRec, pu8Data, stHead.u16Length);
            break;
        default: break;
    }
    return 0;
}

void CPsuFactoryMs::OnBarcodeReply(PsuMsAddrInfo *pstRec, const u8 *pu8Data)
{
    // The record needs PSU_SERIAL_LEN + 1 characters for the terminator. The 44 bytes checked by
    // the caller cover the copy only while the serial length is at most 23, since it starts at
    // byte 21.
    memcpy(pstRec->acSerial, pu8Data + kSerialAt, PSU_SERIAL_LEN);
    pstRec->acSerial[PSU_SERIAL_LEN] = '\0';
    pstRec->au8Date[0] = Decimal(pu8Data + 8);
    pstRec->au8Date[1] = Decimal(pu8Data + 11);
    pstRec->au8Date[2] = Decimal(pu8Data + 14);
    pstRec->u8AcIn = pu8Data[kAcInAt];
}

void CPsuFactoryMs::OnInfoReply(PsuMsAddrInfo *pstRec, const u8 *pu8Data, u16 u16Length)
{
    pstRec->u8SwMajor = pu8Data[3];
    pstRec->u8SwMinor = pu8Data[4];
    pstRec->u8HwIndex = pu8Data[5];
    pstRec->u8Identity = pu8Data[6];
    memcpy(pstRec->au8Date2, pu8Data + 7, 3);
    // In a shorter reply these two bytes are absent, and the fields keep the 0 from the cleared
    // record.
    if (u16Length > kInfoLongLen) {
        pstRec->u8Sfid = pu8Data[45];
        pstRec->u8EffIndex = pu8Data[46];
    }
    // No class reply has been stored for this address since the record was last cleared, or it
    // reported 0; class 1 is assumed.
    if (pstRec->u8Class == 0) {
        pstRec->u8Class = 1;
    }
    (void)UpdateOrCreatePsu(pstRec);
    // Cleared even if the update or creation failed, so that no class or serial is carried over to
    // another rectifier answering at this address. The next scan of the address fills the record
    // anew.
    memset(static_cast<void *>(pstRec), 0, sizeof(*pstRec));
}

// The bus address alone decides whether a rectifier is known; a different serial at the same
// address updates the existing object and does not create a second one.
u16 CPsuFactoryMs::UpdateOrCreatePsu(const PsuMsAddrInfo *pstRec)
{
    LOG_FM(IVRA_LOG_WRN, "Psu: Addr: %d, [%d, %d, V%X%02d]", pstRec->u8Addr, pstRec->u8Class, pstRec->u8Sfid,
           pstRec->u8SwMajor, pstRec->u8SwMinor);
    const u16 u16Num = m_pEquipManager->GetTypeEquipNum(PSU_TYPE);
    for (u16 i = 1; i <= u16Num; ++i) {
        CIvraEquipmentBase *pEquip = nullptr;
        if (m_pEquipManager->GetEquipByTypeIndex(PSU_TYPE, i, &pEquip) != 0) {
            continue;
        }
        CEquipMsPsu *pPsu = dynamic_cast<CEquipMsPsu *>(pEquip);
        if (pPsu != nullptr && EquipGetU32(pPsu, PSU_SIG_ADDR, IVRA_INVALID_U32) == pstRec->u8Addr) {
            LOG_FM(IVRA_LOG_WRN, "Update Psu!");
            return pPsu->SyncInfo(pstRec);
        }
    }
    return CreatePsu(pstRec);
}

// Prefers the id stored for the same type and slot, so a rectifier returning to its slot keeps its
// id. A new one is requested if no stored id fits or the records cannot be counted, and 0xFFFF
// means that this failed too.
u16 CPsuFactoryMs::GetEquipIdForSlot(const EquipInfo *pstInfo)
{
    u16 u16Num = 0;
    if (m_pEquipManager->GetEquipInfoRecordNum(&u16Num) != 0) {
        u16Num = 0;
    }
    for (u16 i = 1; i <= u16Num; ++i) {
        EquipInfo stRec = {};
        if (m_pEquipManager->GetEquipInfoRecord(i, &stRec) != 0) {
            LOG_FM(IVRA_LOG_ERR, "Err");
            continue;
        }
        /* a stored id that a present instance already holds is not given twice */
        if (stRec.u16Ordinal == pstInfo->u16Ordinal && stRec.u16EquipTypeId == pstInfo->u16EquipTypeId &&
            m_pEquipManager->FindEquip(stRec.u16EquipId) == nullptr) {
            return stRec.u16EquipId;
        }
    }
    u16 u16Id = 0xFFFF;
    if (m_pEquipManager->NewEquipId(&u16Id) != 0) {
        return 0xFFFF;
    }
    return u16Id;
}

u16 CPsuFactoryMs::CreatePsu(const PsuMsAddrInfo *pstRec)
{
    CIvraEquipmentBase *pGroupEquip = nullptr;
    if (m_pEquipManager->GetEquipByTypeIndex(PSU_GROUP_TYPE, 1, &pGroupEquip) != 0 || pGroupEquip == nullptr) {
        return 1;
    }
    EquipInfo stInfo = {};
    stInfo.u16EquipTypeId = PSU_TYPE;
    // Without a port-specific mapping, slots are the addresses shifted by one: address 0 becomes
    // slot 1.
    stInfo.u16Ordinal = (m_pPortCfg->pfnAddrToSlot != nullptr) ? m_pPortCfg->pfnAddrToSlot(pstRec->u8Addr)
                                                               : static_cast<u16>(pstRec->u8Addr + 1u);
    stInfo.u16EquipId = GetEquipIdForSlot(&stInfo);
    LOG_FM(IVRA_LOG_WRN, "Create Psu: 0x%X, Slot: %d, Date: 20%02d-%02d-%02d, Esn: %s", stInfo.u16EquipId,
           stInfo.u16Ordinal, pstRec->au8Date[0], pstRec->au8Date[1], pstRec->au8Date[2], pstRec->acSerial);
    CEquipMsPsu *pPsu = new (std::nothrow) CEquipMsPsu(&stInfo, m_pPortCfg->u16PortModule, m_uiMemHandle);
    if (pPsu == nullptr) {
        LOG_FM(IVRA_LOG_WRN, "memerr");
        return 1;
    }
    u16 u16Ret = pPsu->Init();
    if (u16Ret == 0) {
        u16Ret = m_pEquipManager->AddEquip(pPsu);
    }
    if (u16Ret != 0) {
        // The manager has not accepted the object at this point, so deleting it is all the cleanup
        // done here.
        delete pPsu;
        return u16Ret;
    }
    (void)pPsu->SyncInfo(pstRec);
    (void)Psu_SyncEquipInfoRecord(&stInfo);
    (void)SysMaintain_AddEquip(stInfo.u16EquipId);
    CEquipPsuGroup *pGroup = dynamic_cast<CEquipPsuGroup *>(pGroupEquip);
    if (pGroup != nullptr) {
        pGroup->SetLink(PSU_LINK_MS, m_pPortCfg->u16PortModule);
    }
    // A port may supply its own rule for the parent; otherwise the rectifier is placed under the
    // group.
    u16Ret = (m_pPortCfg->pfnParent != nullptr) ? m_pPortCfg->pfnParent(stInfo.u16EquipId)
                                                : m_pEquipManager->SetEquipRelation(stInfo.u16EquipId, PSU_GROUP_ID);
    if (u16Ret != 0) {
        // From here on the object is known elsewhere. The address registration, the manager entry
        // and the maintenance entry are withdrawn before the delete, as they would otherwise refer
        // to a freed object.
        Psu_UnregMsAddr(m_pPortCfg->u16PortModule, pPsu);
        (void)m_pEquipManager->DeleteEquip(pPsu);
        (void)SysMaintain_DelEquip(stInfo.u16EquipId);
        delete pPsu;
        return u16Ret;
    }
    return 0;
}
