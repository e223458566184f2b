/*
 * The version list of the tester's software update: the unit's three lines
 * built at start, and the south devices' lines, each made once the
 * equipment manager answered the device's version query and kept up by its
 * reports and the equipment changes (see ms_soft_update.h).
 */
#include <cstdio>
#include <cstring>
#include <new>

#include "board.h"
#include "ivra_archive.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_payload_reader.h"
#include "ms_plugin.h"
#include "ms_plugin_cmd_list.h"
#include "ms_soft_update.h"

// All messages of this list go out at error level, ordinary progress such as an added device
// included, so the level says nothing about how serious a line is.
#define VL_LOG(...) IVRA_LOG(IVRA_MODULE_MS_PLUGIN, IVRA_LOG_ERR, __VA_ARGS__)

namespace {

// Characters kept of the tool's first output line; the buffer is one byte larger for the
// terminator. A longer line is cut here and its rest is read away with the other output.
constexpr size_t kBspLineMax = 63;
constexpr u8 kDiffBinBase = 63;    /* a difference bin's number is its head's second byte less this */
const char kVersionMark[] = "version:";
const char kUnknownType[] = "Unknown";

// Builds a six-byte payload of three words, low byte first: u16First, 1, u16SigId. u16First is the
// equipment id when PollVersions asks for a version and the equipment type when OnVersionAnswer
// registers for reports. Failures are silent: a lost query is made good by a later tick.
void SendToEquipManager(u16 u16Type, u16 u16First, u16 u16SigId)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_MS_PLUGIN, u16Type, MS_SEQ_SOFT_UPDATE, 6);
    CMsPlugin *pPlugin = CMsPlugin::GetInstance();
    if (pstMsg == nullptr) {
        return;
    }
    // Until SendMsg is called the message still belongs to this function, so this exit has to free
    // it.
    if (pPlugin == nullptr) {
        IVRA_MsgFree(pstMsg);
        return;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u16 au16[3] = {u16First, 1, u16SigId};
    for (u16 u16Word : au16) {
        *pu8++ = static_cast<u8>(u16Word);
        *pu8++ = static_cast<u8>(u16Word >> 8);
    }
    (void)pPlugin->SendMsg(pstMsg, IVRA_MODULE_EQUIP_MANAGER);
}

/* The board software's version: the first line of the board tool "version"
 * after "version:", without blanks, tabs and line ends around it, upper case. */
bool ReadBspVersion(char *pszOut, size_t uCap)
{
    static const char *const s_apszVersion[] = {"version", nullptr};
    FILE *pPipe = BRD_PopenArgv(s_apszVersion, "r");
    if (pPipe == nullptr) {
        return false;
    }
    char acLine[kBspLineMax + 1] = {};
    const bool bRead = fgets(acLine, sizeof(acLine), pPipe) != nullptr;
    char acRest[256];
    // Reading the output to its end lets the tool finish writing; closing the pipe early could end
    // it with a broken pipe.
    while (fgets(acRest, sizeof(acRest), pPipe) != nullptr) {
    }
    (void)BRD_Pclose(pPipe);
    const char *pszAt = bRead ? strstr(acLine, kVersionMark) : nullptr;
    if (pszAt == nullptr) {
        return false;
    }
    // sizeof counts the terminator, so this steps over the mark's 8 characters, not 9.
    pszAt += sizeof(kVersionMark) - 1;
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    // The terminator is no blank, so the loop stops at the end of the text. If nothing but blanks
    // follow the mark, the version is empty and the function still returns true.
    while (isBlank(*pszAt)) {
        ++pszAt;
    }
    size_t uLen = strlen(pszAt);
    while (uLen > 0 && isBlank(pszAt[uLen - 1])) {
        --uLen;
    }
    // A version that does not fit is cut, not refused. uCap must be at least 1, as uCap - 1 is the
    // last index written.
    if (uLen >= uCap) {
        uLen = uCap - 1;
    }
    for (size_t i = 0; i < uLen; ++i) {
        const char c = pszAt[i];
        // Changes ASCII letters alone and does not depend on the locale: "v1.2b" becomes "V1.2B".
        pszOut[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    pszOut[uLen] = '\0';
    VL_LOG("BSP Ver %s", pszOut);
    return true;
}

// Looks a type name up in one product table; a null table counts as empty. The comparison is
// bounded by SYSTYPE_NAME_LEN, so a name that fills its field without a terminator is not read
// past.
bool InTable(const SysTypeDiffRow *pstRows, u16 u16Rows, const char *pszName)
{
    for (u16 i = 0; pstRows != nullptr && i < u16Rows; ++i) {
        if (strncmp(pstRows[i].szName, pszName, SYSTYPE_NAME_LEN) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

/* ---- entries and query nodes ---- */

MsSoftVerEntry *CMsSoftUpdate::NewEntry(u16 u16EquipTypeId, u16 u16EquipId)
{
    // Gives null when memory is short. The entry is in no list yet: the caller owns it until
    // AppendEntry, and has to delete it if it gives up before that.
    MsSoftVerEntry *pstEntry = new (std::nothrow) MsSoftVerEntry();
    if (pstEntry != nullptr) {
        pstEntry->u16EquipTypeId = u16EquipTypeId;
        pstEntry->u16EquipId = u16EquipId;
        pstEntry->u32State = MS_UPD_IDLE;
    }
    return pstEntry;
}

// Adds at the tail, so the lines keep the order in which they were made. First and last are either
// both null or both set, and the new entry's pNext must be null because it becomes the end of the
// list.
void CMsSoftUpdate::AppendEntry(MsSoftVerEntry *pstEntry)
{
    if (m_pstLastEntry == nullptr) {
        m_pstFirstEntry = pstEntry;
    } else {
        m_pstLastEntry->pNext = pstEntry;
    }
    m_pstLastEntry = pstEntry;
}

MsSoftVerEntry *CMsSoftUpdate::FindEntryRw(u16 u16EquipTypeId, u16 u16EquipId) const
{
    for (MsSoftVerEntry *p = m_pstFirstEntry; p != nullptr; p = p->pNext) {
        if (p->u16EquipTypeId == u16EquipTypeId && p->u16EquipId == u16EquipId) {
            return p;
        }
    }
    return nullptr;
}

const MsSoftVerEntry *CMsSoftUpdate::FindEntry(u16 u16EquipTypeId, u16 u16EquipId) const
{
    return FindEntryRw(u16EquipTypeId, u16EquipId);
}

// Takes the entry out of the list without freeing it; the caller goes on to DropEntry. An entry
// that is not in the list changes nothing.
void CMsSoftUpdate::UnlinkEntry(MsSoftVerEntry *pstEntry)
{
    MsSoftVerEntry *pstBefore = nullptr;
    for (MsSoftVerEntry *p = m_pstFirstEntry; p != nullptr; pstBefore = p, p = p->pNext) {
        // The continue still runs the loop's step, which moves pstBefore along; the singly linked
        // list has no other way back to the predecessor.
        if (p != pstEntry) {
            continue;
        }
        if (pstBefore == nullptr) {
            m_pstFirstEntry = p->pNext;
        } else {
            pstBefore->pNext = p->pNext;
        }
        // Removing the sole entry leaves both ends null, as it has neither a predecessor nor a
        // successor.
        if (m_pstLastEntry == p) {
            m_pstLastEntry = pstBefore;
        }
        // The cursor moves on to the next line, or it would point to an entry about to be freed.
        if (m_pstCursor == p) {
            m_pstCursor = p->pNext;
        }
        return;
    }
}

/* Frees an unlinked entry no task works on. A south device's update still
 * running at the maintenance service ends with it: its lock is released and
 * its work folder removed, or every later update of that lock would wait. */
void CMsSoftUpdate::DropEntry(MsSoftVerEntry *pstEntry)
{
    // OnEquipChange and SweepRemoved get here after UnlinkEntry and with u8Busy at 0. The lock and
    // the folder have to be dealt with before the delete, as both are found through the entry.
    if (pstEntry->u16EquipTypeId != MS_UPD_UNIT_TYPE && pstEntry->u32State.load() == MS_UPD_RUNNING) {
        MsSoftUpdate_Release(pstEntry->pu32Lock);
        char acDir[32];
        MsSoftUpdate_WorkDir(pstEntry->u16EquipTypeId, pstEntry->u16EquipId, acDir);
        (void)IVRA_RemoveTree(acDir);
        m_u32PollProgress = 0;
        VL_LOG("Soft Update EquipId 0x%X removed while updating", pstEntry->u16EquipId);
    }
    delete pstEntry;
}

void CMsSoftUpdate::AppendQuery(u16 u16EquipTypeId, u16 u16EquipId, const MsSoftUpdateCfgRow &stRow)
{
    /* a device already listed or asked for is not asked again */
    if (u16EquipId == 0 || FindEntryRw(u16EquipTypeId, u16EquipId) != nullptr) {
        return;
    }
    // The signal is part of the key here, so a type with two configuration rows gets two queries
    // for the same device.
    for (const MsVerQueryNode *p = m_pstFirstQuery; p != nullptr; p = p->pNext) {
        if (p->u16EquipTypeId == u16EquipTypeId && p->u16EquipId == u16EquipId && p->u16VerSigId == stRow.u16VerSigId) {
            return;
        }
    }
    MsVerQueryNode *pstNode = new (std::nothrow) MsVerQueryNode();
    if (pstNode == nullptr) {
        return;
    }
    pstNode->u16EquipTypeId = u16EquipTypeId;
    pstNode->u16EquipId = u16EquipId;
    pstNode->u16VerSigId = stRow.u16VerSigId;
    pstNode->u8Delay = stRow.u8QueryDelay;
    if (m_pstLastQuery == nullptr) {
        m_pstFirstQuery = pstNode;
    } else {
        m_pstLastQuery->pNext = pstNode;
    }
    m_pstLastQuery = pstNode;
    VL_LOG("Add Equip Test Soft Update Equip Info:EquipTypeId=0x%X,EquipID=0x%X,Time = 0x%X,VerSigId = 0x%X",
           u16EquipTypeId, u16EquipId, stRow.u8QueryDelay, stRow.u16VerSigId);
}

// Drops all queries of a device, whatever their signal, so the walk goes on after a match instead
// of returning as UnlinkEntry does.
void CMsSoftUpdate::RemoveQuery(u16 u16EquipTypeId, u16 u16EquipId)
{
    MsVerQueryNode *pstBefore = nullptr;
    MsVerQueryNode *p = m_pstFirstQuery;
    while (p != nullptr) {
        // Taken before the node may be deleted, since its pNext cannot be read afterwards.
        MsVerQueryNode *pstNext = p->pNext;
        if (p->u16EquipTypeId == u16EquipTypeId && p->u16EquipId == u16EquipId) {
            if (pstBefore == nullptr) {
                m_pstFirstQuery = pstNext;
            } else {
                pstBefore->pNext = pstNext;
            }
            if (m_pstLastQuery == p) {
                m_pstLastQuery = pstBefore;
            }
            delete p;
        } else {
            // The predecessor advances past nodes that stay; after a deletion it has to remain
            // where it is, or the next unlink would write into freed memory.
            pstBefore = p;
        }
        p = pstNext;
    }
}

/* A three-letter prefix by type and the value's first character. */
void CMsSoftUpdate::SetVersionText(MsSoftVerEntry *pstEntry, const u8 *pu8Value, u16 u16Len) const
{
    // Types other than the two below show as UNK. A 0x8002 device whose value starts with '2' gets
    // "PSU2".
    const char *pszPrefix = "UNK";
    if (pstEntry->u16EquipTypeId == 0x8002u) {
        pszPrefix = "PSU";
    } else if (pstEntry->u16EquipTypeId == 0x8023u) {
        pszPrefix = "TCU";
    }
    // Clearing the whole field terminates the text and removes the earlier version's character: an
    // empty value leaves just "PSU".
    memset(pstEntry->szVersion, 0, sizeof(pstEntry->szVersion));
    memcpy(pstEntry->szVersion, pszPrefix, 3);
    if (u16Len > 0) {
        pstEntry->szVersion[3] = static_cast<char>(pu8Value[0]);
    }
}

/* ---- the unit's lines ---- */

void CMsSoftUpdate::AddUnitLines()
{
    // Tries the lines in the order APP, BSP, Config, and a line that cannot be made is left out
    // without stopping the next. A product without a model name gives names that end in the
    // underscore, such as "APP_".
    const MsSoftUpdateProduct *pstProduct = Product();
    const char *pszModel = (pstProduct != nullptr && pstProduct->pszModel != nullptr) ? pstProduct->pszModel : "";
    MsSoftVerEntry *pstEntry = nullptr;
    if (pstProduct != nullptr && pstProduct->pszAppVersion != nullptr &&
        (pstEntry = NewEntry(MS_UPD_UNIT_TYPE, MS_UPD_COMP_APP)) != nullptr) {
        snprintf(pstEntry->szAttr, sizeof(pstEntry->szAttr), "APP");
        snprintf(pstEntry->szName, sizeof(pstEntry->szName), "APP_%s", pszModel);
        snprintf(pstEntry->szVersion, sizeof(pstEntry->szVersion), "%s", pstProduct->pszAppVersion);
        AppendEntry(pstEntry);
    }
    char acBsp[MS_UPD_VERSION_LEN];
    // The version is read before the entry is made, so a failed read leaves nothing to free.
    if (ReadBspVersion(acBsp, sizeof(acBsp)) && (pstEntry = NewEntry(MS_UPD_UNIT_TYPE, MS_UPD_COMP_BSP)) != nullptr) {
        snprintf(pstEntry->szAttr, sizeof(pstEntry->szAttr), "BSP");
        snprintf(pstEntry->szName, sizeof(pstEntry->szName), "BSP_%s", pszModel);
        snprintf(pstEntry->szVersion, sizeof(pstEntry->szVersion), "%s", acBsp);
        AppendEntry(pstEntry);
    }
    CIvraSysTypeDiff *pDiff = nullptr;
    char acType[SYSTYPE_NAME_LEN] = {};
    // NewEntry stands last in the condition: when an earlier test fails, no entry has been
    // allocated and the return loses nothing.
    if (CIvraSysTypeDiff::GetInstance(&pDiff, 0) != 0 || pDiff == nullptr || pDiff->GetCurTypeName(acType) != 0 ||
        acType[0] == '\0' || (pstEntry = NewEntry(MS_UPD_UNIT_TYPE, MS_UPD_COMP_CONFIG)) == nullptr) {
        return;
    }
    u32 u32Spc = 0;
    // An unknown type is not looked up, and a failed lookup counts as 0. Number 3 gives
    // "V000R000C00SPC003", number 0 gives "V000R000C00SPC000".
    if (strcmp(acType, kUnknownType) != 0 && GetDiffBinVersion(acType, &u32Spc) != 0) {
        u32Spc = 0;
    }
    snprintf(pstEntry->szAttr, sizeof(pstEntry->szAttr), "Config");
    snprintf(pstEntry->szName, sizeof(pstEntry->szName), "Config_%s_%s", acType, pszModel);
    snprintf(pstEntry->szVersion, sizeof(pstEntry->szVersion), "V000R000C00SPC%03u", static_cast<unsigned>(u32Spc));
    AppendEntry(pstEntry);
}

// Returns 0 with the number set, or 1 with it untouched. A file in MS_UPD_BIN_DIR decides first: a
// second head byte of 66 gives 66 - 63 = 3. If that file is too short or its byte is below 63, the
// result is 1 and the tables are not consulted. A type without a file that a product table lists
// has number 1.
u16 CMsSoftUpdate::GetDiffBinVersion(const char *pszName, u32 *pu32Number) const
{
    // The name becomes part of a path below, so it has to pass the name check before the path is
    // built.
    if (pszName == nullptr || pu32Number == nullptr || SysType_NameIsSafe(pszName) == 0) {
        return 1;
    }
    // sizeof of the directory already includes the terminator, which leaves room for a name of the
    // full SYSTYPE_NAME_LEN characters.
    char acPath[sizeof(MS_UPD_BIN_DIR) + SYSTYPE_NAME_LEN];
    snprintf(acPath, sizeof(acPath), "%s%s", MS_UPD_BIN_DIR, pszName);
    FILE *pFile = BRD_FOpen(acPath, "rb");
    if (pFile != nullptr) {
        u8 au8Head[SYSTYPE_HEAD_LEN];
        const size_t uRead = fread(au8Head, 1, sizeof(au8Head), pFile);
        fclose(pFile);
        /* a version byte below the base is no difference bin's: it gives no number */
        if (uRead != sizeof(au8Head) || au8Head[1] < kDiffBinBase) {
            return 1;
        }
        *pu32Number = static_cast<u32>(au8Head[1] - kDiffBinBase);
        VL_LOG("Diff bin ver %x", static_cast<unsigned>(*pu32Number));
        return 0;
    }
    const MsSoftUpdateProduct *pstProduct = Product();
    if (pstProduct != nullptr && (InTable(pstProduct->pstTypes, pstProduct->u16TypeRows, pszName) ||
                                  InTable(pstProduct->pstOldTypes, pstProduct->u16OldTypeRows, pszName))) {
        *pu32Number = 1;
        return 0;
    }
    return 1;
}

/* ---- the south devices ---- */

void CMsSoftUpdate::OnEquipList(const MsgHead *pstMsg)
{
    // The payload is {equipments, types, then per type: type, count, ids}. The first total is read
    // just to step over it. A payload that ends early stops the walk, and the queries queued until
    // then stay.
    if (m_pstCfg == nullptr || m_pstCfg->u32RowCount == 0) {
        return;
    }
    CPayloadReader rd(pstMsg);
    u16 u16Equips = 0;
    u16 u16Types = 0;
    if (!rd.GetU16(&u16Equips) || !rd.GetU16(&u16Types)) {
        return;
    }
    for (u16 t = 0; t < u16Types; ++t) {
        u16 u16Type = 0;
        u16 u16Count = 0;
        if (!rd.GetU16(&u16Type) || !rd.GetU16(&u16Count)) {
            return;
        }
        for (u16 k = 0; k < u16Count; ++k) {
            u16 u16Id = 0;
            if (!rd.GetU16(&u16Id)) {
                return;
            }
            // The configuration decides which devices are asked: each row of the type queues its
            // own query, and a type without a row is passed over.
            for (u32 r = 0; m_pstCfg->pstRows != nullptr && r < m_pstCfg->u32RowCount; ++r) {
                if (m_pstCfg->pstRows[r].u16EquipTypeId == u16Type) {
                    AppendQuery(u16Type, u16Id, m_pstCfg->pstRows[r]);
                }
            }
        }
    }
}

// One call is one tick. With a delay of 2 and the count at 0, ticks one and two stay silent and
// the third sends. The count is then held at delay + 1, so each later tick sends again until
// OnVersionAnswer or RemoveQuery takes the node away.
void CMsSoftUpdate::PollVersions()
{
    for (MsVerQueryNode *p = m_pstFirstQuery; p != nullptr; p = p->pNext) {
        // Stopping at 0xFF keeps the byte from wrapping to 0 and starting the delay over.
        if (p->u8Ticks < 0xFF) {
            ++p->u8Ticks;
        }
        if (p->u8Ticks > p->u8Delay) {
            p->u8Ticks = static_cast<u8>(p->u8Delay + 1);
            SendToEquipManager(IVRA_MSG_EQ_QUERY_SIG, p->u16EquipId, p->u16VerSigId);
        }
    }
}

// Turns a waiting query into a listed line. The payload is {result, equipment, count, signal,
// length, value}, and the first signal is the one used. On each early return the query node stays
// queued, so PollVersions repeats the question.
void CMsSoftUpdate::OnVersionAnswer(const MsgHead *pstMsg)
{
    CPayloadReader rd(pstMsg);
    u16 u16Result = 1;
    u16 u16Id = 0;
    u16 u16Count = 0;
    u16 u16SigId = 0;
    u16 u16Len = 0;
    if (!rd.GetU16(&u16Result) || u16Result != 0 || !rd.GetU16(&u16Id) || !rd.GetU16(&u16Count) || u16Count == 0 ||
        !rd.GetU16(&u16SigId) || !rd.GetU16(&u16Len)) {
        return;   /* the query goes out again on the next tick */
    }
    const u8 *pu8Value = rd.Take(u16Len);
    if (pu8Value == nullptr) {
        return;
    }
    MsVerQueryNode *pstBefore = nullptr;
    MsVerQueryNode *pstNode = m_pstFirstQuery;
    // The answer does not carry the equipment type, so the node is found by equipment and signal
    // and supplies the type.
    while (pstNode != nullptr && (pstNode->u16EquipId != u16Id || pstNode->u16VerSigId != u16SigId)) {
        pstBefore = pstNode;
        pstNode = pstNode->pNext;
    }
    if (pstNode == nullptr) {
        VL_LOG("QueryAndRevmovEquipListNode NULL");
        return;
    }
    const MsSoftUpdateCfgRow *pstRow = RowOf(pstNode->u16EquipTypeId);
    MsSoftVerEntry *pstEntry = NewEntry(pstNode->u16EquipTypeId, u16Id);
    // Either pointer may be the null one; deleting a null entry does nothing.
    if (pstRow == nullptr || pstEntry == nullptr) {
        delete pstEntry;
        return;
    }
    // Lock and version are filled in before the entry joins the list, so a listed south device is
    // complete from the start.
    pstEntry->pu32Lock = LockOf(*pstRow);
    SetVersionText(pstEntry, pu8Value, u16Len);
    AppendEntry(pstEntry);
    VL_LOG("Add Equip Test Soft Update Comp Info:EquipTypeId=0x%X,EquipID=0x%X,State = 0x%X,Ver = %s",
           pstEntry->u16EquipTypeId, u16Id, static_cast<unsigned>(pstEntry->u32State.load()), pstEntry->szVersion);
    // This sends the type, not the equipment id. It asks for reports of the version signal, which
    // OnSigReport handles. The node is still needed for its type here, so it is deleted last.
    SendToEquipManager(IVRA_MSG_EQ_REG_TYPE_SIG, pstNode->u16EquipTypeId, u16SigId);
    if (pstBefore == nullptr) {
        m_pstFirstQuery = pstNode->pNext;
    } else {
        pstBefore->pNext = pstNode->pNext;
    }
    if (m_pstLastQuery == pstNode) {
        m_pstLastQuery = pstBefore;
    }
    delete pstNode;
}

/* Only a reported version signal rebuilds a line's version. */
void CMsSoftUpdate::OnSigReport(const MsgHead *pstMsg)
{
    if (m_pstCfg == nullptr || m_pstCfg->pstRows == nullptr || m_pstCfg->u32RowCount == 0) {
        return;
    }
    CPayloadReader rd(pstMsg);
    u16 u16Id = 0;
    u16 u16Count = 0;
    if (!rd.GetU16(&u16Id) || !rd.GetU16(&u16Count)) {
        return;
    }
    for (u16 k = 0; k < u16Count; ++k) {
        u16 u16SigId = 0;
        u16 u16Len = 0;
        if (!rd.GetU16(&u16SigId) || !rd.GetU16(&u16Len)) {
            return;
        }
        // The value is taken even if no row knows its signal, or the next entry would be read from
        // the wrong offset.
        const u8 *pu8Value = rd.Take(u16Len);
        if (pu8Value == nullptr) {
            return;
        }
        for (u32 r = 0; r < m_pstCfg->u32RowCount; ++r) {
            const MsSoftUpdateCfgRow &stRow = m_pstCfg->pstRows[r];
            // A report names no type either, so each row with this signal lends its type for the
            // search. A device without a line yet is passed over.
            MsSoftVerEntry *pstEntry =
                (stRow.u16VerSigId == u16SigId) ? FindEntryRw(stRow.u16EquipTypeId, u16Id) : nullptr;
            if (pstEntry != nullptr) {
                SetVersionText(pstEntry, pu8Value, u16Len);
            }
        }
    }
}

void CMsSoftUpdate::OnEquipChange(const MsgHead *pstMsg)
{
    if (m_pstCfg == nullptr || m_pstCfg->pstRows == nullptr || m_pstCfg->u32RowCount == 0) {
        return;
    }
    CPayloadReader rd(pstMsg);
    u16 u16Added = 0;
    u16 u16Type = 0;
    u16 u16Id = 0;
    // 1 means added and 0 removed; other values are ignored before anything is changed.
    if (!rd.GetU16(&u16Added) || !rd.GetU16(&u16Type) || !rd.GetU16(&u16Id) || u16Added > 1) {
        return;
    }
    // A type with several rows runs this several times. For a removal that does no harm: later
    // rounds find the entry gone or mark it again.
    for (u32 r = 0; r < m_pstCfg->u32RowCount; ++r) {
        const MsSoftUpdateCfgRow &stRow = m_pstCfg->pstRows[r];
        if (stRow.u16EquipTypeId != u16Type) {
            continue;
        }
        if (u16Added == 1) {
            AppendQuery(u16Type, u16Id, stRow);
            continue;
        }
        MsSoftVerEntry *pstEntry = FindEntryRw(u16Type, u16Id);
        // While a task works on the entry it must stay linked and allocated, so it is just marked
        // and SweepRemoved frees it.
        if (pstEntry != nullptr && pstEntry->u8Busy.load() != 0) {
            pstEntry->u8Removal = 2;   /* freed on the first tick after its task ended */
        } else if (pstEntry != nullptr) {
            UnlinkEntry(pstEntry);
            DropEntry(pstEntry);
        }
        // Done whether or not a line existed, as a device removed before its first answer has only
        // a query.
        RemoveQuery(u16Type, u16Id);
        VL_LOG("Delete Equip In List:EquipId = 0x%X,EquipVerSigId = 0x%X", u16Id, stRow.u16VerSigId);
    }
}

// Finishes the removals that OnEquipChange had to put off. An entry still busy is left for a later
// call.
void CMsSoftUpdate::SweepRemoved()
{
    MsSoftVerEntry *p = m_pstFirstEntry;
    while (p != nullptr) {
        // DropEntry deletes p, so its successor is read first.
        MsSoftVerEntry *pstNext = p->pNext;
        if (p->u8Removal.load() != 0 && p->u8Busy.load() == 0) {
            UnlinkEntry(p);
            DropEntry(p);
        }
        p = pstNext;
    }
}
