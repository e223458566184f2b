/*
 * The equipment manager's answers to plug-ins, menus and north interfaces:
 * which equipment types and instances exist, their relations and equipment
 * info, the current values of listed signals, the values of expressions,
 * the alarm enables and relations of single equipment, and the factory
 * reset of all equipment configuration. Each handler builds its own answer
 * (type and sequence of the request, to its source) and returns a code that
 * the dispatch logs. A request whose counts and lengths do not fit its
 * payload changes nothing; it is refused as its handler refuses any request
 * it cannot serve, or dropped where that handler answers nothing.
 */
#include <cstring>

#include "board.h"
#include "equip_alarm.h"
#include "equip_fac_obj_manage.h"
#include "equip_mem.h"
#include "equip_msg_process.h"
#include "equip_msg_util.h"
#include "equip_record_file.h"
#include "equip_report_process.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "sig_expression.h"

namespace {

#define EQM_LOG_ERR(...) IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, __VA_ARGS__)

constexpr u32 kInfoEntryLen = 24;       /* u16 equipment id; u16 ordinal; u8 name[20] */
constexpr u32 kExprAnswerEntry = 8;     /* u16 code; u16 data type; u8 value[4] */
constexpr u32 kAlarmSetEntry = 5;       /* u16 equipment id; u16 alarm id; u8 enable */
constexpr u32 kAlarmKeyEntry = 4;       /* u16 equipment id; u16 alarm id */
constexpr u32 kAlarmResultEntry = 6;    /* u16 equipment id; u16 alarm id; u16 result */
constexpr u16 kNoRelations = 0xFFFF;

/* The hex digits that begin the type id of every equipment type (8 to f),
 * so of every settings file; "a" also takes the alarm files. The equipment
 * list "eqmg_equip_info.ivra" is kept. */
const char kRestoreTypeDigits[] = {'8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};

/* An owned buffer on the manager's memory handle. */
class CWorkBuffer {
public:
    explicit CWorkBuffer(u32 u32Size) : m_p(static_cast<u8 *>(EQM_ALLOC(u32Size != 0 ? u32Size : 1))) {}
    ~CWorkBuffer()
    {
        if (m_p != nullptr) {
            EQM_FREE(m_p);
        }
    }
    CWorkBuffer(const CWorkBuffer &) = delete;
    CWorkBuffer &operator=(const CWorkBuffer &) = delete;
    u8 *Get() const { return m_p; }
    template <typename T>
    T *As() const
    {
        return reinterpret_cast<T *>(m_p);
    }

private:
    u8 *m_p;
};

/* The records of every present instance, in table order. */
u16 PresentInfos(const CEquipManagerFacAndObjManage &tables, EquipInfo *pstOut)
{
    u16 u16Count = tables.GetEquipNum();
    for (u16 i = 0; i < u16Count; ++i) {
        CIvraEquipmentBase *pEquip = tables.GetEquipByIndex(i);
        pstOut[i] = {};
        if (pEquip != nullptr) {
            (void)pEquip->GetEquipInfo(&pstOut[i]);
        }
    }
    return u16Count;
}

/* Removes the entries of a board folder whose names begin with the prefix; false when one could not go. */
bool RemoveMatching(const char *pszDir, const char *pszPrefix)
{
    DIR *pDir = BRD_OpenDir(pszDir);
    if (pDir == nullptr) {
        return true;   /* no folder, nothing to remove */
    }
    const size_t uPrefixLen = strlen(pszPrefix);
    bool bAll = true;
    for (dirent *pstEntry = readdir(pDir); pstEntry != nullptr; pstEntry = readdir(pDir)) {
        /* the names come from the folder itself and hold no "/": the path stays in it */
        if (strncmp(pstEntry->d_name, pszPrefix, uPrefixLen) != 0) {
            continue;
        }
        char szPath[BRD_PATH_MAX];
        int iLen = snprintf(szPath, sizeof(szPath), "%s%s", pszDir, pstEntry->d_name);
        if (iLen <= 0 || iLen >= static_cast<int>(sizeof(szPath)) || BRD_Unlink(szPath) != 0) {
            bAll = false;
        }
    }
    closedir(pDir);
    return bAll;
}

}  // namespace

/* ---- 0x0101 ---- */

u16 CEquipManagerMsgProcess::ProcGetTypeList(const MsgHead *pstMsg)
{
    const u16 u16All = m_pTables->GetEquipTypeNum(pstMsg->u16SrcModule);
    CWorkBuffer types(static_cast<u32>(u16All) * sizeof(u16));
    if (types.Get() == nullptr) {
        return EQM_ERR_NO_MEMORY;
    }
    u16 u16Count = 0;
    u16 u16Ret = m_pTables->GetUniqueEquipTypeList(pstMsg->u16SrcModule, &u16Count, types.As<u16>());
    if (u16Ret != 0) {
        return (u16Ret == EQM_ERR_NO_MEMORY) ? u16Ret : 1;
    }
    MsgHead *pstAnswer = EquipAllocAnswer(pstMsg, 2u + 4u * u16Count);
    if (pstAnswer == nullptr) {
        return EQM_ERR_MSG_ALLOC;
    }
    u8 *pu8At = IVRA_MsgPayload(pstAnswer);
    IVRA_PutU16LE(u16Count, &pu8At);
    for (u16 i = 0; i < u16Count; ++i) {
        IVRA_PutU16LE(types.As<u16>()[i], &pu8At);
        IVRA_PutU16LE(0, &pu8At);
    }
    return EquipPostMsg(pstMsg->u16SrcModule, pstAnswer);
}

/* ---- 0x0102 (and the answer of 0x0107) ---- */

u16 CEquipManagerMsgProcess::ProcGetEquipList(const MsgHead *pstMsg)
{
    const u16 u16Present = m_pTables->GetEquipNum();
    if (u16Present > EQM_MAX_EQUIPS) {
        return EQM_ERR_TOO_MANY_EQUIPS;
    }
    const u16 u16All = m_pTables->GetEquipTypeNum(pstMsg->u16SrcModule);
    CWorkBuffer types(static_cast<u32>(u16All) * sizeof(u16));
    if (types.Get() == nullptr) {
        return EQM_ERR_NO_MEMORY;
    }
    u16 u16Count = 0;
    u16 u16Ret = m_pTables->GetUniqueEquipTypeList(pstMsg->u16SrcModule, &u16Count, types.As<u16>());
    if (u16Ret != 0) {
        return u16Ret;
    }
    if (u16Count == 0) {
        return EQM_ERR_NO_VISIBLE_TYPE;
    }
    MsgHead *pstAnswer = EquipAllocAnswer(pstMsg, 4u + 4u * u16Count + 2u * u16Present);
    if (pstAnswer == nullptr) {
        return EQM_ERR_MSG_ALLOC;
    }
    u8 *pu8At = IVRA_MsgPayload(pstAnswer);
    IVRA_PutU16LE(u16Present, &pu8At);
    IVRA_PutU16LE(u16Count, &pu8At);
    for (u16 i = 0; i < u16Count; ++i) {
        (void)m_pTables->PutTypeGroup(types.As<u16>()[i], &pu8At);
    }
    return EquipPostMsg(pstMsg->u16SrcModule, pstAnswer);
}

/* ---- 0x0103 ---- */

u16 CEquipManagerMsgProcess::ProcGetTypeEquips(const MsgHead *pstMsg)
{
    u16 u16TypeId = 0;
    if (!EquipMsgFirstU16(pstMsg, &u16TypeId)) {
        return EQM_ERR_MSG_SHORT;
    }
    const u16 u16Count = m_pTables->GetTypeEquipNum(u16TypeId);
    if (u16Count >= EQM_MAX_EQUIPS) {
        return EQM_ERR_TYPE_EQUIPS_FULL;
    }
    MsgHead *pstAnswer = EquipAllocAnswer(pstMsg, 4u + 2u * u16Count);
    if (pstAnswer == nullptr) {
        return EQM_ERR_MSG_ALLOC;
    }
    u8 *pu8At = IVRA_MsgPayload(pstAnswer);
    (void)m_pTables->PutTypeGroup(u16TypeId, &pu8At);
    return EquipPostMsg(pstMsg->u16SrcModule, pstAnswer);
}

/* ---- 0x0105 ---- */

u16 CEquipManagerMsgProcess::DeleteEquipFiles()
{
    /* The files are removed through the board's file services, name by name
     * within /home/sys_cfg/, rather than by a shell pattern: nothing else
     * can be reached, and a name cannot act as a command. */
    for (char cDigit : kRestoreTypeDigits) {
        char szPrefix[sizeof(EQM_RESTORE_PREFIX) + 1];
        (void)snprintf(szPrefix, sizeof(szPrefix), "%s%c", EQM_RESTORE_PREFIX, cDigit);
        if (!RemoveMatching(EQM_RESTORE_DIR, szPrefix)) {
            EQM_LOG_ERR("del %s err", szPrefix);
        }
    }
    return 0;
}

u16 CEquipManagerMsgProcess::ProcRestoreDefault(const MsgHead *pstMsg)
{
    CTypeEquipAlarm *pAlarms = CTypeEquipAlarm::GetExisting();
    if (pAlarms == nullptr) {
        return EQM_ERR_NO_ALARM_DEFS;
    }
    (void)DeleteEquipFiles();
    CEquipRecordFile *pEnable = pAlarms->GetEnableRecordFile();
    CEquipRecordFile *pRelation = pAlarms->GetRelationRecordFile();
    u16 u16Sum = static_cast<u16>(((pEnable != nullptr) ? pEnable->Delete() : 0) +
                                  ((pRelation != nullptr) ? pRelation->Delete() : 0) + pAlarms->ResetTypeAlarms());
    if (u16Sum != 0) {
        EQM_LOG_ERR("0x%x", u16Sum);
        (void)EquipAnswerCode(pstMsg, 1);
        return u16Sum;
    }
    u16 u16Ret = pAlarms->DeleteTypeAlarmFiles();
    if (u16Ret != 0) {
        EQM_LOG_ERR("0x%x", u16Ret);
        (void)EquipAnswerCode(pstMsg, 1);
        return u16Ret;
    }
    for (u16 i = 0; i < m_pTables->GetEquipNum(); ++i) {
        CIvraEquipmentBase *pEquip = m_pTables->GetEquipByIndex(i);
        CEquipBaseData *pData = (pEquip != nullptr) ? pEquip->GetData() : nullptr;
        u16Ret = (pData != nullptr) ? pData->ProcMsg(pstMsg) : EQM_ERR_EQUIP_ABSENT;
        if (u16Ret != 0) {
            EQM_LOG_ERR("ei0x%x 0x%x", (pEquip != nullptr) ? pEquip->GetEquipId() : 0, u16Ret);
            (void)EquipAnswerCode(pstMsg, 1);
            return u16Ret;
        }
    }
    return EquipAnswerCode(pstMsg, 0);
}

/* ---- 0x0106 ---- */

u16 CEquipManagerMsgProcess::ProcGetRelations(const MsgHead *pstMsg)
{
    const u16 u16Count = m_pTables->GetEquipNum();
    MsgHead *pstAnswer = EquipAllocAnswer(pstMsg, 2u + 4u * u16Count);
    if (pstAnswer == nullptr) {
        return EQM_ERR_MSG_ALLOC;
    }
    u8 *pu8At = IVRA_MsgPayload(pstAnswer);
    IVRA_PutU16LE(u16Count, &pu8At);
    m_pTables->PutRelations(&pu8At);
    return EquipPostMsg(pstMsg->u16SrcModule, pstAnswer);
}

/* ---- 0x0107 ---- */

u16 CEquipManagerMsgProcess::ProcRegEquipChange(const MsgHead *pstMsg)
{
    u16 u16Ret = (m_pReport != nullptr) ? m_pReport->Register(EQM_REPORT_EQUIP_CHANGE, pstMsg)
                                        : EQM_ERR_REPORT_SLOT_EMPTY;
    if (u16Ret == 0) {
        /* the new subscriber starts from the present list */
        (void)ProcGetEquipList(pstMsg);
    }
    return 0;
}

/* ---- 0x0109 ---- */

u16 CEquipManagerMsgProcess::ProcGetSigValues(const MsgHead *pstMsg)
{
    CPayloadReader reader(pstMsg);
    u16 u16Count = 0;
    if (!reader.GetU16(&u16Count)) {
        return EQM_ERR_MSG_SHORT;
    }
    if (u16Count == 0) {
        return EQM_ERR_VALUES_EMPTY;
    }
    const u8 *pu8Pairs = reader.Take(4u * u16Count);
    if (pu8Pairs == nullptr) {
        (void)EquipAnswerCode(pstMsg, 1);
        return EQM_ERR_MSG_SHORT;
    }
    u32 u32Len = 4;
    CPayloadReader pairs(pu8Pairs, 4u * u16Count);
    for (u16 i = 0; i < u16Count; ++i) {
        u16 u16EquipId = 0;
        u16 u16SigId = 0;
        (void)pairs.GetU16(&u16EquipId);
        (void)pairs.GetU16(&u16SigId);
        CIvraEquipmentBase *pEquip = m_pTables->FindEquip(u16EquipId);
        const EquipSigDesc *pstDesc = nullptr;
        u16 u16Ret = (pEquip != nullptr) ? pEquip->GetSigDesc(u16SigId, &pstDesc) : EQM_ERR_EQUIP_ABSENT;
        if (u16Ret == 0) {
            u32Len += 6u + pstDesc->u16Length;
            if (u32Len > 0xFFFFu) {
                u16Ret = EQM_ERR_MSG_ALLOC;   /* more values than one answer can carry */
            }
        }
        if (u16Ret != 0) {
            (void)EquipAnswerCode(pstMsg, 1);
            return u16Ret;
        }
    }
    MsgHead *pstAnswer = EquipAllocAnswer(pstMsg, u32Len);
    if (pstAnswer == nullptr) {
        return EQM_ERR_MSG_ALLOC;
    }
    u8 *pu8At = IVRA_MsgPayload(pstAnswer);
    IVRA_PutU16LE(0, &pu8At);
    IVRA_PutU16LE(u16Count, &pu8At);
    pairs = CPayloadReader(pu8Pairs, 4u * u16Count);
    for (u16 i = 0; i < u16Count; ++i) {
        u16 u16EquipId = 0;
        u16 u16SigId = 0;
        (void)pairs.GetU16(&u16EquipId);
        (void)pairs.GetU16(&u16SigId);
        CIvraEquipmentBase *pEquip = m_pTables->FindEquip(u16EquipId);
        const EquipSigDesc *pstDesc = nullptr;
        if (pEquip == nullptr || pEquip->GetSigDesc(u16SigId, &pstDesc) != 0) {
            IVRA_MsgFree(pstAnswer);
            (void)EquipAnswerCode(pstMsg, 1);
            return 1;
        }
        IVRA_PutU16LE(u16EquipId, &pu8At);
        IVRA_PutU16LE(u16SigId, &pu8At);
        IVRA_PutU16LE(pstDesc->u16Length, &pu8At);
        (void)pEquip->GetSigValue(u16SigId, pu8At);
        pu8At += pstDesc->u16Length;
    }
    return EquipPostMsg(pstMsg->u16SrcModule, pstAnswer);
}

/* ---- 0x010A ---- */

u16 CEquipManagerMsgProcess::ProcEvalExpr(const MsgHead *pstMsg)
{
    if (m_pExpr == nullptr) {
        return EQM_ERR_NO_EVALUATOR;
    }
    CPayloadReader reader(pstMsg);
    u16 u16Count = 0;
    u16 u16EquipId = 0;
    (void)reader.GetU16(&u16Count);
    (void)reader.GetU16(&u16EquipId);
    if (reader.Short()) {
        return EQM_ERR_MSG_SHORT;
    }
    if (u16Count == 0) {
        return EQM_ERR_EXPR_REQ_EMPTY;
    }
    /* every text is looked at before any is evaluated: a request with a text
     * above 300 bytes or beyond the payload is not answered at all */
    const CPayloadReader texts = reader;
    for (u16 i = 0; i < u16Count; ++i) {
        u16 u16Len = 0;
        if (!reader.GetU16(&u16Len)) {
            return EQM_ERR_MSG_SHORT;
        }
        if (u16Len > EQM_EXPR_TEXT_MAX) {
            return EQM_ERR_EXPR_REQ_LONG;
        }
        if (reader.Take(u16Len) == nullptr) {
            return EQM_ERR_MSG_SHORT;
        }
    }
    MsgHead *pstAnswer = EquipAllocAnswer(pstMsg, 4u + kExprAnswerEntry * u16Count);
    if (pstAnswer == nullptr) {
        return EQM_ERR_MSG_ALLOC;
    }
    u8 *pu8At = IVRA_MsgPayload(pstAnswer);
    IVRA_PutU16LE(u16Count, &pu8At);
    IVRA_PutU16LE(u16EquipId, &pu8At);
    reader = texts;
    for (u16 i = 0; i < u16Count; ++i) {
        u16 u16Len = 0;
        (void)reader.GetU16(&u16Len);
        char szText[EQM_EXPR_TEXT_MAX + 1] = {};
        memcpy(szText, reader.Take(u16Len), u16Len);
        ExprValueCell stCell = {};
        if (m_pExpr->Evaluate(szText, u16EquipId, &stCell) == 0) {
            IVRA_PutU16LE(0, &pu8At);
            IVRA_PutU16LE(static_cast<u16>(stCell.u32Type), &pu8At);
            IVRA_PutU32LE(stCell.u32Value, &pu8At);
        } else {
            IVRA_PutU16LE(1, &pu8At);
            pu8At += kExprAnswerEntry - 2;
        }
    }
    return EquipPostMsg(pstMsg->u16SrcModule, pstAnswer);
}

/* ---- 0x010D ---- */

u16 CEquipManagerMsgProcess::AnswerInfoGroups(const MsgHead *pstMsg, u16 u16Source, const EquipInfo *pstRecords,
                                              u16 u16Records, const u16 *pu16Types, u16 u16Types)
{
    u32 u32Len = 6u + 4u * u16Types;
    for (u16 t = 0; t < u16Types; ++t) {
        for (u16 i = 0; i < u16Records; ++i) {
            u32Len += (pstRecords[i].u16EquipTypeId == pu16Types[t]) ? kInfoEntryLen : 0u;
        }
    }
    MsgHead *pstAnswer = EquipAllocAnswer(pstMsg, u32Len);
    if (pstAnswer == nullptr) {
        return EQM_ERR_MSG_ALLOC;
    }
    u8 *pu8At = IVRA_MsgPayload(pstAnswer);
    IVRA_PutU16LE(0, &pu8At);
    IVRA_PutU16LE(u16Source, &pu8At);
    IVRA_PutU16LE(u16Types, &pu8At);
    for (u16 t = 0; t < u16Types; ++t) {
        u16 u16Ret = CEquipManagerFacAndObjManage::PutTypeInfoGroup(pu16Types[t], pstRecords, u16Records, &pu8At);
        if (u16Ret != 0) {
            IVRA_MsgFree(pstAnswer);
            return u16Ret;
        }
    }
    return EquipPostMsg(pstMsg->u16SrcModule, pstAnswer);
}

u16 CEquipManagerMsgProcess::ProcGetEquipInfo(const MsgHead *pstMsg)
{
    CPayloadReader reader(pstMsg);
    u16 u16TypeId = 0;
    u16 u16Source = 0;
    (void)reader.GetU16(&u16TypeId);
    (void)reader.GetU16(&u16Source);
    if (reader.Short()) {
        (void)EquipAnswerCode(pstMsg, 1);
        return EQM_ERR_MSG_SHORT;
    }
    if (u16Source == 0) {
        EquipInfo astPresent[EQM_MAX_EQUIPS];
        const u16 u16Present = PresentInfos(*m_pTables, astPresent);
        if (u16TypeId != 0) {
            u16 u16Ret = m_pTables->IsEquipTypeRegistered(u16TypeId);
            if (u16Ret != 0) {
                (void)EquipAnswerCode(pstMsg, u16Ret);
                return EQM_ERR_INFO_REQ;
            }
            return AnswerInfoGroups(pstMsg, u16Source, astPresent, u16Present, &u16TypeId, 1);
        }
        /* only here the module's shield applies */
        const u16 u16All = m_pTables->GetEquipTypeNum(pstMsg->u16SrcModule);
        CWorkBuffer types(static_cast<u32>(u16All) * sizeof(u16));
        u16 u16Count = 0;
        u16 u16Ret = (types.Get() != nullptr)
                         ? m_pTables->GetUniqueEquipTypeList(pstMsg->u16SrcModule, &u16Count, types.As<u16>())
                         : EQM_ERR_NO_MEMORY;
        return (u16Ret != 0) ? u16Ret
                             : AnswerInfoGroups(pstMsg, u16Source, astPresent, u16Present, types.As<u16>(), u16Count);
    }
    u16 u16Records = 0;
    EquipInfo *pstList = nullptr;
    if (m_pTables->LoadEquipInfoList(&u16Records, &pstList) != 0 || pstList == nullptr || u16Records == 0) {
        if (pstList != nullptr) {
            EQM_FREE(pstList);
        }
        (void)EquipAnswerCode(pstMsg, 1);
        return EQM_ERR_INFO_REQ;
    }
    u16 u16Ret = 0;
    if (u16TypeId != 0) {
        u16Ret = AnswerInfoGroups(pstMsg, u16Source, pstList, u16Records, &u16TypeId, 1);
    } else {
        /* one group per type id, in order of first appearance in the list */
        CWorkBuffer types(static_cast<u32>(u16Records) * sizeof(u16));
        u16 u16Types = 0;
        for (u16 i = 0; types.Get() != nullptr && i < u16Records; ++i) {
            bool bSeen = false;
            for (u16 j = 0; j < u16Types && !bSeen; ++j) {
                bSeen = types.As<u16>()[j] == pstList[i].u16EquipTypeId;
            }
            if (!bSeen) {
                types.As<u16>()[u16Types++] = pstList[i].u16EquipTypeId;
            }
        }
        u16Ret = (types.Get() != nullptr)
                     ? AnswerInfoGroups(pstMsg, u16Source, pstList, u16Records, types.As<u16>(), u16Types)
                     : EQM_ERR_NO_MEMORY;
    }
    EQM_FREE(pstList);
    if (u16Ret == EQM_ERR_MSG_ALLOC) {
        (void)EquipAnswerCode(pstMsg, 1);   /* the persisted list is more than one answer can carry */
    }
    return u16Ret;
}

/* ---- 0x0142, 0x0144 ---- */

u16 CEquipManagerMsgProcess::ProcAlarmEnableMsg(const MsgHead *pstMsg)
{
    const bool bSet = pstMsg->u16MsgType == IVRA_MSG_EQ_SET_ALARM_ENABLE;
    CPayloadReader reader(pstMsg);
    u16 u16Count = 0;
    if (!reader.GetU16(&u16Count)) {
        return EQM_ERR_MSG_SHORT;
    }
    if (u16Count == 0) {
        return EQM_ERR_ALARM_REQ_EMPTY;
    }
    const u32 u32EntryLen = bSet ? kAlarmSetEntry : kAlarmKeyEntry;
    const u8 *pu8Entries = reader.Take(u32EntryLen * u16Count);
    if (pu8Entries == nullptr) {
        return EQM_ERR_MSG_SHORT;
    }
    /* the answer is had before anything is set */
    MsgHead *pstAnswer = EquipAllocAnswer(pstMsg, 2u + (bSet ? kAlarmResultEntry : kAlarmSetEntry) * u16Count);
    if (pstAnswer == nullptr) {
        return EQM_ERR_MSG_ALLOC;
    }
    u8 *pu8At = IVRA_MsgPayload(pstAnswer);
    IVRA_PutU16LE(u16Count, &pu8At);
    CPayloadReader entries(pu8Entries, u32EntryLen * u16Count);
    for (u16 i = 0; i < u16Count; ++i) {
        u16 u16EquipId = 0;
        u16 u16AlarmId = 0;
        (void)entries.GetU16(&u16EquipId);
        (void)entries.GetU16(&u16AlarmId);
        IVRA_PutU16LE(u16EquipId, &pu8At);
        IVRA_PutU16LE(u16AlarmId, &pu8At);
        if (bSet) {
            u8 u8Enable = 0;
            (void)entries.GetU8(&u8Enable);
            u16 u16Ret = SetEquipAlarmEnable(u16EquipId, u16AlarmId, u8Enable);
            if (u16Ret != 0) {
                EQM_LOG_ERR("0x%x", u16Ret);
            }
            IVRA_PutU16LE(u16Ret, &pu8At);
        } else {
            u8 u8Enable = 255;
            (void)GetEquipAlarmEnable(u16EquipId, u16AlarmId, &u8Enable);
            *pu8At++ = u8Enable;
        }
    }
    return EquipPostMsg(pstMsg->u16SrcModule, pstAnswer);
}

/* ---- 0x0147 ---- */

u16 CEquipManagerMsgProcess::ProcSetAlarmRelation(const MsgHead *pstMsg)
{
    CPayloadReader reader(pstMsg);
    u16 u16Count = 0;
    if (!reader.GetU16(&u16Count)) {
        return EQM_ERR_MSG_SHORT;
    }
    /* the whole request must be there before any relation changes */
    const CPayloadReader entries = reader;
    for (u16 i = 0; i < u16Count; ++i) {
        u16 u16Skip = 0;
        u16 u16Relations = 0;
        (void)reader.GetU16(&u16Skip);
        (void)reader.GetU16(&u16Skip);
        (void)reader.GetU16(&u16Relations);
        if (reader.Take(EQUIP_ALARM_RELATION_ENTRY_LEN * u16Relations) == nullptr) {
            return EQM_ERR_MSG_SHORT;
        }
    }
    MsgHead *pstAnswer = EquipAllocAnswer(pstMsg, 2u + kAlarmResultEntry * u16Count);
    if (pstAnswer == nullptr) {
        return EQM_ERR_MSG_ALLOC;
    }
    u8 *pu8At = IVRA_MsgPayload(pstAnswer);
    IVRA_PutU16LE(u16Count, &pu8At);
    reader = entries;
    for (u16 i = 0; i < u16Count; ++i) {
        u16 u16EquipId = 0;
        u16 u16AlarmId = 0;
        u16 u16Relations = 0;
        (void)reader.GetU16(&u16EquipId);
        (void)reader.GetU16(&u16AlarmId);
        (void)reader.GetU16(&u16Relations);
        const u8 *pu8Relations = reader.Take(EQUIP_ALARM_RELATION_ENTRY_LEN * u16Relations);
        IVRA_PutU16LE(u16EquipId, &pu8At);
        IVRA_PutU16LE(u16AlarmId, &pu8At);
        if (u16Relations == 0) {
            IVRA_PutU16LE(0, &pu8At);
            continue;
        }
        u16 u16Sum = 0;
        CPayloadReader relations(pu8Relations, EQUIP_ALARM_RELATION_ENTRY_LEN * u16Relations);
        for (u16 j = 0; j < u16Relations; ++j) {
            u16 u16TypeId = 0;
            u16 u16Unused = 0;
            u16 u16SigId = 0;
            (void)relations.GetU16(&u16TypeId);
            (void)relations.GetU16(&u16Unused);
            (void)relations.GetU16(&u16SigId);
            (void)relations.GetU16(&u16Unused);
            CIvraEquipmentBase *pFirst = m_pTables->FindEquipByTypeOrder(u16TypeId, 1);
            u16 u16Length = 0;
            u16 u16Check = (pFirst != nullptr) ? pFirst->GetSigLength(u16SigId, &u16Length) : EQM_ERR_EQUIP_ABSENT;
            u16Sum = static_cast<u16>(u16Sum + u16Check);
            if (u16Sum != 0) {
                EQM_LOG_ERR("0x%x,Tid=0x%x Sid=0x%x", u16Sum, u16TypeId, u16SigId);
            }
        }
        u16 u16Result = 1;
        if (u16Sum == 0) {
            CWorkBuffer copy(EQUIP_ALARM_RELATION_ENTRY_LEN * u16Relations);
            CEquipBaseData *pData = m_pTables->GetEquipData(u16EquipId);
            if (copy.Get() == nullptr) {
                u16Result = EQM_ERR_MSG_ALLOC;
                EQM_LOG_ERR("0x%x", u16Result);
            } else if (pData == nullptr) {
                u16Result = EQM_ERR_EQUIP_ABSENT;
            } else {
                memcpy(copy.Get(), pu8Relations, EQUIP_ALARM_RELATION_ENTRY_LEN * u16Relations);
                u16Result = pData->GetAlarmBlock().SetAlarmRelations(u16EquipId, u16AlarmId, u16Relations, copy.Get());
                if (u16Result != 0) {
                    EQM_LOG_ERR("0x%x", u16Result);
                }
            }
        }
        IVRA_PutU16LE(u16Result, &pu8At);
    }
    return EquipPostMsg(pstMsg->u16SrcModule, pstAnswer);
}

/* ---- 0x0148 ---- */

u16 CEquipManagerMsgProcess::ProcGetAlarmRelation(const MsgHead *pstMsg)
{
    CPayloadReader reader(pstMsg);
    u16 u16Count = 0;
    (void)reader.GetU16(&u16Count);
    const u8 *pu8Keys = reader.Take(kAlarmKeyEntry * u16Count);
    if (pu8Keys == nullptr) {
        return EQM_ERR_MSG_SHORT;
    }
    u32 u32Len = 2u + kAlarmResultEntry * u16Count;
    CPayloadReader keys(pu8Keys, kAlarmKeyEntry * u16Count);
    for (u16 i = 0; i < u16Count; ++i) {
        u16 u16EquipId = 0;
        u16 u16AlarmId = 0;
        (void)keys.GetU16(&u16EquipId);
        (void)keys.GetU16(&u16AlarmId);
        CEquipBaseData *pData = m_pTables->GetEquipData(u16EquipId);
        AlarmRelationHeadInfo stHead = {};
        u16 u16Ret = (pData != nullptr) ? pData->GetAlarmBlock().GetAlarmRelationHead(u16EquipId, u16AlarmId, &stHead)
                                        : EQM_ERR_EQUIP_ABSENT;
        if (u16Ret != 0) {
            EQM_LOG_ERR("0x%x", u16Ret);
            continue;
        }
        u32Len += EQUIP_ALARM_RELATION_ENTRY_LEN * stHead.u16Count;
        if (u32Len > 0xFFFFu) {
            return EQM_ERR_RELATION_ANSWER_LONG;
        }
    }
    MsgHead *pstAnswer = EquipAllocAnswer(pstMsg, u32Len);
    if (pstAnswer == nullptr) {
        return EQM_ERR_MSG_ALLOC;
    }
    u8 *pu8At = IVRA_MsgPayload(pstAnswer);
    const u8 *pu8End = pu8At + u32Len;
    IVRA_PutU16LE(u16Count, &pu8At);
    keys = CPayloadReader(pu8Keys, kAlarmKeyEntry * u16Count);
    for (u16 i = 0; i < u16Count; ++i) {
        u16 u16EquipId = 0;
        u16 u16AlarmId = 0;
        (void)keys.GetU16(&u16EquipId);
        (void)keys.GetU16(&u16AlarmId);
        IVRA_PutU16LE(u16EquipId, &pu8At);
        IVRA_PutU16LE(u16AlarmId, &pu8At);
        CEquipBaseData *pData = m_pTables->GetEquipData(u16EquipId);
        AlarmRelationHeadInfo stHead = {};
        /* the room of this entry's relations: what the later entries' heads leave */
        u32 u32Room = static_cast<u32>(pu8End - pu8At) - 2u - kAlarmResultEntry * (u16Count - i - 1u);
        bool bRead = pData != nullptr &&
                     pData->GetAlarmBlock().GetAlarmRelationHead(u16EquipId, u16AlarmId, &stHead) == 0 &&
                     EQUIP_ALARM_RELATION_ENTRY_LEN * stHead.u16Count <= u32Room &&
                     pData->GetAlarmBlock().GetAlarmRelationData(u16EquipId, u16AlarmId, pu8At + 2) == 0;
        IVRA_PutU16LE(bRead ? stHead.u16Count : kNoRelations, &pu8At);
        if (bRead) {
            pu8At += EQUIP_ALARM_RELATION_ENTRY_LEN * stHead.u16Count;
        }
    }
    return EquipPostMsg(pstMsg->u16SrcModule, pstAnswer);
}
