/*
 * Per-type alarm definitions: registration of a model's rows, the parameter
 * entries with their alarm files, the conversion of older alarm files, the
 * alarm-parameter messages and the operations on the enables and relations
 * of every instance that the configuration import needs.
 */
#include "equip_alarm.h"

#include <cstring>
#include <new>

#include <fcntl.h>
#include <unistd.h>

#include "board.h"
#include "equip_file_util.h"
#include "equip_mem.h"
#include "equip_msg_util.h"
#include "equip_result.h"
#include "io_resource_mgr.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "qta.h"

#define ALM_LOG(...) \
    IVRA_LogPrint(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, EQUIP_ALARM_LOG_SOURCE, __LINE__, __VA_ARGS__)

namespace {

CTypeEquipAlarm *g_pTypeEquipAlarm = nullptr;
u32 g_u32TypeEquipAlarmHandle = 0;   /* kept when the singleton is dropped: handles are never given back */

constexpr u32 kSetEntryLen = 10;      /* 0x0141: {alarm id; level; relay; generate delay; clear delay} */
constexpr u32 kAttrEntryLen = 10;     /* 0x0145: {alarm id; u32 first; u32 second} */
constexpr u32 kResultEntryLen = 4;    /* {alarm id; result} */
constexpr u32 kGetAnswerEntryLen = 10;

void PutKey16(u16 u16Value, u8 *pu8Key)
{
    u8 *p = pu8Key;
    IVRA_PutU16LE(u16Value, &p);
}

u16 Key16(const u8 *pu8Key)
{
    const u8 *p = pu8Key;
    u16 u16Value = 0;
    IVRA_GetU16LE(&p, &u16Value);
    return u16Value;
}

/* Sets up a record-file object of a kind with its computed name (or a given path) and head. The
 * naming key is {kind; type id (1 for the files of every type); 0; 1 for variable records}. */
u16 InitRecordFile(CEquipRecordFile *pFile, u16 u16Kind, u16 u16TypeId, const char *pszPath)
{
    if (pFile == nullptr || u16Kind >= EQUIP_RECORD_KIND_COUNT) {
        ALM_LOG("init record para null");
        return EQM_ERR_ALARM_INIT_NULL;
    }
    const EquipRecordDesc *pstDesc = &g_astEquipRecordDesc[u16Kind];
    const EquipRecordKey stKey = {u16Kind, u16TypeId, 0,
                                  static_cast<u16>((pstDesc->u16Layout == EQUIP_RECORD_LAYOUT_VARIABLE) ? 1 : 0)};
    char szName[EQUIP_RECORD_NAME_LEN] = {0};
    u8 au8Head[EQUIP_RECORD_HEAD_MAX] = {0};
    u16 u16Ret = EquipRecordMakeHeadAndName(pstDesc, &stKey, szName, au8Head);
    if (u16Ret != 0) {
        ALM_LOG("init record %#x", u16Ret);
    }
    return pFile->Init(pstDesc, &stKey, (pszPath != nullptr) ? pszPath : szName, au8Head);
}

bool FileThere(CEquipRecordFile *pFile)
{
    char szPath[EQUIP_RECORD_PATH_MAX] = {0};
    return pFile->GetPath(szPath) == 0;
}

/* Checks the file at a path against the object's head and layout (B, or A when bVariable). */
u16 CheckFileAt(CEquipRecordFile *pFile, const char *pszPath, bool bVariable)
{
    FILE *pStream = BRD_FOpen(pszPath, "r+");
    if (pStream == nullptr) {
        return EQM_ERR_FILE_OPEN;
    }
    const u16 u16Ret = bVariable ? pFile->CheckVarFile(pStream) : pFile->CheckFixedFile(pStream);
    fclose(pStream);
    return u16Ret;
}

/* Opens the object's file and checks it as layout B after cutting the tail a
 * power cut may have left; only a file whose head or count cannot be read is
 * replaced by an empty one. */
u16 RenewDamagedFixedFile(CEquipRecordFile *pFile)
{
    char szPath[EQUIP_RECORD_PATH_MAX] = {0};
    (void)pFile->GetPath(szPath);
    (void)pFile->CutTail();
    u16 u16Ret = CheckFileAt(pFile, szPath, false);
    if (u16Ret == 0) {
        return 0;
    }
    ALM_LOG("!%s %x", szPath, u16Ret);
    (void)pFile->Delete();
    u16Ret = pFile->Prepare();
    if (u16Ret != 0) {
        ALM_LOG("!%x", u16Ret);
    }
    return u16Ret;
}

/* The name beside a live file under which its replacement is built: "." + name + ".conv". */
u16 BesideTempPath(const char *pszLive, char *pszTemp)
{
    const char *pszSlash = strrchr(pszLive, '/');
    const int iDir = (pszSlash != nullptr) ? static_cast<int>(pszSlash - pszLive + 1) : 0;
    const int iLen = snprintf(pszTemp, EQUIP_RECORD_PATH_MAX, "%.*s.%s.conv", iDir, pszLive, pszLive + iDir);
    return (iLen > 0 && iLen < static_cast<int>(EQUIP_RECORD_PATH_MAX)) ? 0 : EQM_ERR_REC_NAME_LONG;
}

/* Puts a file built whole under its temporary name (u16Built the result of
 * building it) in place at once: synced, renamed over the live name, its
 * folder synced. A cut before the rename leaves the live name as it was; on
 * any failure the temporary file goes. 0, or the failure's code. */
u16 PutBuiltFileInPlace(u16 u16Built, const char *pszTemp, const char *pszLive)
{
    u16 u16Ret = u16Built;
    const int iFd = (u16Ret == 0) ? BRD_Open(pszTemp, O_RDONLY | O_CLOEXEC, 0) : -1;
    if (u16Ret == 0 && (iFd < 0 || fsync(iFd) != 0)) {
        u16Ret = EQM_ERR_COPY;
    }
    if (iFd >= 0) {
        close(iFd);
    }
    if (u16Ret == 0 && BRD_Rename(pszTemp, pszLive) != 0) {
        u16Ret = EQM_ERR_COPY;
    }
    if (u16Ret != 0) {
        (void)BRD_Unlink(pszTemp);
        return u16Ret;
    }
    return EquipSyncFolderOf(pszLive);
}

CIvraAlarmDefaultIf *AlarmDefaults()
{
    CIvraEquipManager *pManager = GetEquipManager();
    return (pManager != nullptr) ? pManager->GetAlarmDefaultIf() : nullptr;
}

CIvraRelayRegistryIf *RelayRegistry()
{
    CIvraEquipManager *pManager = GetEquipManager();
    return (pManager != nullptr) ? pManager->GetRelayRegistry() : nullptr;
}

}  // namespace

/* ---- packing ---- */

void EquipAlarmReportValue(CIvraEquipmentBase *pEquip, u16 u16AlarmId, u32 *pu32Value, u16 *pu16SubId)
{
    u8 au8Record[16] = {0};
    *pu32Value = 0;
    *pu16SubId = 0;
    if (pEquip == nullptr || pEquip->GetAlarmReportValue(u16AlarmId, au8Record) != 0) {
        return;
    }
    const u8 *p = au8Record;
    IVRA_GetU32LE(&p, pu32Value);
    IVRA_GetU16LE(&p, pu16SubId);
}

void EquipAlarmParamPack(const EquipAlarmParam *pstParam, u8 *pu8Out)
{
    u8 *p = pu8Out;
    IVRA_PutU16LE(pstParam->u16Relay, &p);
    IVRA_PutU16LE(pstParam->u16GenerateDelay, &p);
    IVRA_PutU16LE(pstParam->u16ClearDelay, &p);
    IVRA_PutU16LE(pstParam->u16Level, &p);
    IVRA_PutU32LE(pstParam->u32Attr1, &p);
    IVRA_PutU32LE(pstParam->u32Attr2, &p);
}

void EquipAlarmParamUnpack(const u8 *pu8In, EquipAlarmParam *pstParam)
{
    const u8 *p = pu8In;
    IVRA_GetU16LE(&p, &pstParam->u16Relay);
    IVRA_GetU16LE(&p, &pstParam->u16GenerateDelay);
    IVRA_GetU16LE(&p, &pstParam->u16ClearDelay);
    IVRA_GetU16LE(&p, &pstParam->u16Level);
    IVRA_GetU32LE(&p, &pstParam->u32Attr1);
    IVRA_GetU32LE(&p, &pstParam->u32Attr2);
}

/* ---- record callbacks ---- */

u16 CEquipAlarmParameterRecordInterface::OperateRecord(u32 u32Arg, EquipRecordView *pstView)
{
    return (m_pOwner != nullptr) ? m_pOwner->ApplyStoredParam(static_cast<u16>(u32Arg), pstView) : 0;
}

u16 CEquipAlarmTranferRecordInterface::OperateRecord(u32, EquipRecordView *pstView)
{
    if (m_pOwner == nullptr || m_pTarget == nullptr || pstView == nullptr || pstView->u16KeyLen != 2 ||
        pstView->u16DataLen < EQUIP_ALARM_OLD_PARAM_LEN) {
        return 0;
    }
    u8 au8Data[EQUIP_ALARM_PARAM_LEN] = {0};
    memcpy(au8Data, pstView->pu8Data, EQUIP_ALARM_OLD_PARAM_LEN);
    const u16 u16Ret = m_pTarget->SetFixed(pstView->pu8Key, au8Data);
    m_u16FirstFailure = (m_u16FirstFailure != 0) ? m_u16FirstFailure : u16Ret;
    return u16Ret;
}

u16 CEquipAlarmAttributeRecordInterface::OperateRecord(u32 u32Arg, EquipRecordView *pstView)
{
    if (m_pOwner == nullptr || m_pTarget == nullptr) {
        return 0;
    }
    const u16 u16Ret = m_pOwner->AddRelationFromRelay(m_pTarget, static_cast<u16>(u32Arg), pstView);
    m_u16FirstFailure = (m_u16FirstFailure != 0) ? m_u16FirstFailure : u16Ret;
    return u16Ret;
}

/* ---- singleton ---- */

CTypeEquipAlarm *CTypeEquipAlarm::GetExisting() { return g_pTypeEquipAlarm; }

CTypeEquipAlarm *GetTypeEquipAlarm(void) { return CTypeEquipAlarm::GetInstance(); }

CTypeEquipAlarm *CTypeEquipAlarm::GetInstance()
{
    if (g_pTypeEquipAlarm != nullptr) {
        return g_pTypeEquipAlarm;
    }
    if (g_u32TypeEquipAlarmHandle == 0 && QTA_HandleInitialize("TypeEquipAlarm", &g_u32TypeEquipAlarmHandle) != 0) {
        g_u32TypeEquipAlarmHandle = 0;
        return nullptr;
    }
    void *pBlock = QTA_MemAlloc_F(g_u32TypeEquipAlarmHandle, 0, sizeof(CTypeEquipAlarm), __FILE__, __LINE__);
    if (pBlock != nullptr) {
        g_pTypeEquipAlarm = new (pBlock) CTypeEquipAlarm(g_u32TypeEquipAlarmHandle);
    }
    return g_pTypeEquipAlarm;
}

void CTypeEquipAlarm::DropInstance()
{
    if (g_pTypeEquipAlarm == nullptr) {
        return;
    }
    CTypeEquipAlarm *pOld = g_pTypeEquipAlarm;
    g_pTypeEquipAlarm = nullptr;
    pOld->~CTypeEquipAlarm();
    (void)QTA_MemFree_F(g_u32TypeEquipAlarmHandle, pOld, __FILE__, __LINE__);
}

CTypeEquipAlarm::CTypeEquipAlarm(u32 u32MemHandle)
    : m_stCallbacks{},
      m_u16Types(0),
      m_astTypes{},
      m_stParamCallback(this),
      m_stTransferCallback(this),
      m_stAttrCallback(this),
      m_u32Handle(u32MemHandle)
{
    (void)InitRecordFile(&m_stEnableFile, EQUIP_RECORD_ALARM_ENABLE, 1, nullptr);
    if (FileThere(&m_stEnableFile)) {
        (void)RenewDamagedFixedFile(&m_stEnableFile);
    }
    (void)InitRecordFile(&m_stRelationFile, EQUIP_RECORD_ALARM_RELATION, 1, nullptr);
}

CTypeEquipAlarm::~CTypeEquipAlarm()
{
    for (u16 t = 0; t < m_u16Types; ++t) {
        TypeRecord &stType = m_astTypes[t];
        for (u32 b = 0; b < stType.u32Blocks; ++b) {
            AlarmBlock *pstBlock = stType.ppBlocks[b];
            for (u32 i = 0; i < 2u * pstBlock->u32Count; ++i) {
                SigExprFree(m_u32Handle, pstBlock->ppCodes[i]);
            }
            Free(pstBlock);
        }
        Free(stType.ppBlocks);
        stType.ppBlocks = nullptr;
        stType.u32Blocks = 0;
    }
}

void *CTypeEquipAlarm::Alloc(u32 u32Size) { return QTA_MemAlloc_F(m_u32Handle, 0, u32Size, __FILE__, __LINE__); }

void CTypeEquipAlarm::Free(void *p)
{
    if (p != nullptr) {
        (void)QTA_MemFree_F(m_u32Handle, p, __FILE__, __LINE__);
    }
}

u16 CTypeEquipAlarm::SetAlarmCallbacks(const void *pCallbacks)
{
    if (pCallbacks == nullptr) {
        return 1;
    }
    memcpy(&m_stCallbacks, pCallbacks, sizeof(m_stCallbacks));
    return 0;
}

u16 CTypeEquipAlarm::GetAlarmCallbacks(AlarmMgrCallbacks *pstOut) const
{
    if (pstOut == nullptr) {
        return 1;
    }
    *pstOut = m_stCallbacks;
    return 0;
}

/* ---- registration ---- */

CTypeEquipAlarm::TypeRecord *CTypeEquipAlarm::FindType(u16 u16TypeId)
{
    for (u16 t = 0; t < m_u16Types; ++t) {
        if (m_astTypes[t].u16TypeId == u16TypeId) {
            return &m_astTypes[t];
        }
    }
    return nullptr;
}

u16 CTypeEquipAlarm::AddBlock(TypeRecord *pstType, const EquipAlarmDesc *pstRows, u16 u16Count)
{
    for (u32 b = 0; b < pstType->u32Blocks; ++b) {
        const AlarmBlock *pstBlock = pstType->ppBlocks[b];
        for (u32 i = 0; i < pstBlock->u32Count; ++i) {
            if (pstBlock->pstRows[i].u16AlarmId == pstRows[0].u16AlarmId) {
                return 0;   /* the table is known to the type already */
            }
        }
    }
    static_assert(sizeof(AlarmBlock) % alignof(EquipAlarmParam) == 0 && sizeof(EquipAlarmParam) % alignof(SigExprCode *) == 0,
                  "parameters and codes follow the block head");
    AlarmBlock *pstBlock = static_cast<AlarmBlock *>(Alloc(
        sizeof(AlarmBlock) + static_cast<u32>(u16Count) * (sizeof(EquipAlarmParam) + 2u * sizeof(SigExprCode *))));
    if (pstBlock == nullptr) {
        ALM_LOG("memerr");
        return EQM_ERR_ALARM_BLOCK_MEMORY;
    }
    pstBlock->u32Count = u16Count;
    pstBlock->pstRows = pstRows;
    pstBlock->pstParams = reinterpret_cast<EquipAlarmParam *>(pstBlock + 1);
    pstBlock->ppCodes = reinterpret_cast<SigExprCode **>(pstBlock->pstParams + u16Count);
    for (u16 i = 0; i < u16Count; ++i) {
        const EquipAlarmDesc &stRow = pstRows[i];
        pstBlock->pstParams[i] = EquipAlarmParam{0,
                                                 stRow.u16GenerateDelay,
                                                 stRow.u16ClearDelay,
                                                 static_cast<u16>(stRow.u16Flags & EQUIP_ALARM_FLAG_LEVEL),
                                                 static_cast<u32>(stRow.u16Flags >> EQUIP_ALARM_FLAG_ATTR_SHIFT),
                                                 0};
    }
    AlarmBlock **ppBlocks = static_cast<AlarmBlock **>(Alloc((pstType->u32Blocks + 1) * sizeof(AlarmBlock *)));
    if (ppBlocks == nullptr) {
        ALM_LOG("memerr");
        Free(pstBlock);
        return EQM_ERR_NO_MEMORY;
    }
    for (u32 b = 0; b < pstType->u32Blocks; ++b) {
        ppBlocks[b] = pstType->ppBlocks[b];
    }
    /* compiled once for every instance of the type */
    for (u16 i = 0; i < u16Count; ++i) {
        pstBlock->ppCodes[2u * i] = SigExprCompile(m_u32Handle, pstRows[i].pszGenerateExpr);
        pstBlock->ppCodes[2u * i + 1u] = SigExprCompile(m_u32Handle, pstRows[i].pszClearExpr);
    }
    ppBlocks[pstType->u32Blocks] = pstBlock;
    Free(pstType->ppBlocks);
    pstType->ppBlocks = ppBlocks;
    ++pstType->u32Blocks;
    return 0;
}

u16 CTypeEquipAlarm::OpenTypeAlarmFile(CEquipRecordFile *pFile, u16 u16TypeId)
{
    u16 u16Ret = InitRecordFile(pFile, EQUIP_RECORD_ALARM_V2, u16TypeId, nullptr);
    if (u16Ret != 0) {
        return u16Ret;
    }
    CEquipRecordFile stOld;
    (void)InitRecordFile(&stOld, EQUIP_RECORD_ALARM, u16TypeId, nullptr);
    if (FileThere(pFile)) {
        return RenewDamagedFixedFile(pFile);
    }
    if (!FileThere(&stOld)) {
        return pFile->Prepare();
    }
    /* the older file is converted once and stays as it is */
    char szPath[EQUIP_RECORD_NAME_LEN] = {0};
    u16Ret = pFile->GetFileName(szPath);
    return (u16Ret == 0) ? ConvertIntoNewFile(&stOld, u16TypeId, szPath) : u16Ret;
}

void CTypeEquipAlarm::ApplySystemTypeAttrs(u16 u16TypeId, const EquipAlarmDesc *pstRows, u16 u16Count)
{
    CIvraAlarmDefaultIf *pDefaults = AlarmDefaults();
    if (pDefaults == nullptr) {
        return;
    }
    for (u16 i = 0; i < u16Count; ++i) {
        EquipAlarmDefaultAttr stAttr = {EQUIP_ALARM_KEEP, EQUIP_ALARM_KEEP, EQUIP_ALARM_KEEP, EQUIP_ALARM_KEEP};
        EquipAlarmParam *pstParam = nullptr;
        const EquipAlarmDesc *pstDesc = nullptr;
        if (pDefaults->GetDefaultAlarmAttr(u16TypeId, pstRows[i].u16AlarmId, &stAttr) != 0 ||
            FindAlarm(u16TypeId, pstRows[i].u16AlarmId, &pstParam, &pstDesc) != 0) {
            continue;
        }
        /* the system type's relay reaches the alarm through its relations */
        if (stAttr.u16GenerateDelay != EQUIP_ALARM_KEEP) {
            pstParam->u16GenerateDelay = stAttr.u16GenerateDelay;
        }
        if (stAttr.u16ClearDelay != EQUIP_ALARM_KEEP) {
            pstParam->u16ClearDelay = stAttr.u16ClearDelay;
        }
        if (stAttr.u16Level != EQUIP_ALARM_KEEP) {
            pstParam->u16Level = stAttr.u16Level;
        }
    }
}

u16 CTypeEquipAlarm::LoadStoredParams(TypeRecord *pstType)
{
    return pstType->stFile.ConvertKeys(&m_stParamCallback, pstType->u16TypeId);
}

u16 CTypeEquipAlarm::ApplyStoredParam(u16 u16TypeId, const EquipRecordView *pstView)
{
    if (pstView == nullptr || pstView->u16KeyLen != 2 || pstView->u16DataLen < EQUIP_ALARM_PARAM_LEN) {
        return 0;
    }
    const u16 u16AlarmId = Key16(pstView->pu8Key);
    EquipAlarmParam *pstParam = nullptr;
    const EquipAlarmDesc *pstDesc = nullptr;
    u16 u16Ret = FindAlarm(u16TypeId, u16AlarmId, &pstParam, &pstDesc);
    if (u16Ret == EQM_ERR_ALARM_TYPE_UNKNOWN) {
        return u16Ret;
    }
    if (u16Ret != 0) {
        ALM_LOG("ti0x%x ai0x%x 0x%x", u16TypeId, u16AlarmId, u16Ret);
        return 0;
    }
    EquipAlarmParam stStored = {};
    EquipAlarmParamUnpack(pstView->pu8Data, &stStored);
    if (stStored.u16ClearDelay != EQUIP_ALARM_KEEP) {
        pstParam->u16ClearDelay = stStored.u16ClearDelay;
    }
    if (stStored.u16GenerateDelay != EQUIP_ALARM_KEEP) {
        pstParam->u16GenerateDelay = stStored.u16GenerateDelay;
    }
    if (stStored.u16Level != EQUIP_ALARM_KEEP) {
        pstParam->u16Level = stStored.u16Level;
    }
    if (stStored.u16Relay != EQUIP_ALARM_KEEP) {
        pstParam->u16Relay = stStored.u16Relay;
    }
    if (stStored.u32Attr1 != EQUIP_ALARM_KEEP_ATTR) {
        pstParam->u32Attr1 = stStored.u32Attr1;
    }
    if (stStored.u32Attr2 != EQUIP_ALARM_KEEP_ATTR) {
        pstParam->u32Attr2 = stStored.u32Attr2;
    }
    return 0;
}

u16 CTypeEquipAlarm::AddTypeAlarms(u16 u16TypeId, const EquipAlarmDesc *pstRows, u16 u16Count)
{
    if (u16Count == 0 || pstRows == nullptr || u16TypeId == 0) {
        return EQM_ERR_ALARM_ARGS;
    }
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager != nullptr && pManager->GetTypeEquipNum(u16TypeId) != 0) {
        return 0;   /* an earlier instance of the type has registered them */
    }
    TypeRecord *pstType = FindType(u16TypeId);
    u16 u16Ret = 0;
    if (pstType == nullptr) {
        if (m_u16Types >= EQUIP_ALARM_MAX_TYPES) {
            ALM_LOG("ti0x%x full", u16TypeId);
            return EQM_ERR_ALARM_TYPES_FULL;
        }
        pstType = &m_astTypes[m_u16Types];
        u16Ret = AddBlock(pstType, pstRows, u16Count);
        if (u16Ret != 0) {
            return u16Ret;
        }
        pstType->u16TypeId = u16TypeId;
        (void)OpenTypeAlarmFile(&pstType->stFile, u16TypeId);
        ++m_u16Types;
    } else {
        (void)OpenTypeAlarmFile(&pstType->stFile, u16TypeId);
        u16Ret = AddBlock(pstType, pstRows, u16Count);
        if (u16Ret != 0) {
            return u16Ret;
        }
    }
    ApplySystemTypeAttrs(u16TypeId, pstRows, u16Count);
    u16Ret = LoadStoredParams(pstType);
    if (u16Ret != 0) {
        ALM_LOG("0x%x", u16Ret);
    }
    return u16Ret;
}

/* ---- lookups ---- */

u16 CTypeEquipAlarm::FindAlarm(u16 u16TypeId, u16 u16AlarmId, EquipAlarmParam **ppstParam,
                               const EquipAlarmDesc **ppstDesc)
{
    TypeRecord *pstType = FindType(u16TypeId);
    if (pstType == nullptr) {
        return EQM_ERR_ALARM_TYPE_UNKNOWN;
    }
    for (u32 b = 0; b < pstType->u32Blocks; ++b) {
        AlarmBlock *pstBlock = pstType->ppBlocks[b];
        for (u32 i = 0; i < pstBlock->u32Count; ++i) {
            if (pstBlock->pstRows[i].u16AlarmId == u16AlarmId) {
                if (ppstParam != nullptr) {
                    *ppstParam = &pstBlock->pstParams[i];
                }
                if (ppstDesc != nullptr) {
                    *ppstDesc = &pstBlock->pstRows[i];
                }
                return 0;
            }
        }
    }
    return 1;
}

u16 CTypeEquipAlarm::GetAlarmNum(u16 u16TypeId, u16 *pu16Count)
{
    TypeRecord *pstType = FindType(u16TypeId);
    if (pstType == nullptr) {
        return EQM_ERR_ALARM_TYPE_UNKNOWN;
    }
    u32 u32Count = 0;
    for (u32 b = 0; b < pstType->u32Blocks; ++b) {
        u32Count += pstType->ppBlocks[b]->u32Count;
    }
    if (pu16Count != nullptr) {
        *pu16Count = static_cast<u16>(u32Count);
    }
    return 0;
}

u16 CTypeEquipAlarm::GetAlarmByOrder(u16 u16TypeId, u16 u16Order, EquipAlarmParam **ppstParam,
                                     const EquipAlarmDesc **ppstDesc)
{
    TypeRecord *pstType = FindType(u16TypeId);
    if (pstType == nullptr) {
        return EQM_ERR_ALARM_TYPE_UNKNOWN;
    }
    if (u16Order == 0) {
        return 1;
    }
    u32 u32Left = u16Order - 1u;
    for (u32 b = 0; b < pstType->u32Blocks; ++b) {
        AlarmBlock *pstBlock = pstType->ppBlocks[b];
        if (u32Left < pstBlock->u32Count) {
            if (ppstParam != nullptr) {
                *ppstParam = &pstBlock->pstParams[u32Left];
            }
            if (ppstDesc != nullptr) {
                *ppstDesc = &pstBlock->pstRows[u32Left];
            }
            return 0;
        }
        u32Left -= pstBlock->u32Count;
    }
    return 1;
}

u16 CTypeEquipAlarm::GetAlarmRows(u16 u16TypeId, u32 u32Block, AlarmRowsView *pstView)
{
    TypeRecord *pstType = FindType(u16TypeId);
    if (pstType == nullptr) {
        return EQM_ERR_ALARM_TYPE_UNKNOWN;
    }
    if (pstView == nullptr || u32Block >= pstType->u32Blocks) {
        return 1;
    }
    const AlarmBlock *pstBlock = pstType->ppBlocks[u32Block];
    *pstView = {pstBlock->u32Count, pstBlock->pstRows, pstBlock->ppCodes};
    return 0;
}

u16 CTypeEquipAlarm::GetAlarmOrder(u16 u16TypeId, u16 u16AlarmId, u16 *pu16Order)
{
    TypeRecord *pstType = FindType(u16TypeId);
    if (pstType == nullptr) {
        return EQM_ERR_ALARM_TYPE_UNKNOWN;
    }
    u32 u32Order = 0;
    for (u32 b = 0; b < pstType->u32Blocks; ++b) {
        const AlarmBlock *pstBlock = pstType->ppBlocks[b];
        for (u32 i = 0; i < pstBlock->u32Count; ++i) {
            ++u32Order;
            if (pstBlock->pstRows[i].u16AlarmId == u16AlarmId) {
                if (pu16Order != nullptr) {
                    *pu16Order = static_cast<u16>(u32Order);
                }
                return 0;
            }
        }
    }
    return EQM_ERR_ALARM_ORDER_ABSENT;
}

u16 CTypeEquipAlarm::GetTypeList(u16 *pu16Types) const
{
    if (pu16Types == nullptr) {
        return 1;
    }
    for (u16 t = 0; t < m_u16Types; ++t) {
        pu16Types[t] = m_astTypes[t].u16TypeId;
    }
    return 0;
}

/* ---- parameters ---- */

u16 CTypeEquipAlarm::GetAlarmParam(u16 u16TypeId, u16 u16AlarmId, u8 *pu8Param8)
{
    EquipAlarmParam *pstParam = nullptr;
    u16 u16Ret = FindAlarm(u16TypeId, u16AlarmId, &pstParam, nullptr);
    if (u16Ret != 0 || pu8Param8 == nullptr) {
        return (u16Ret != 0) ? u16Ret : 1;
    }
    u8 au8All[EQUIP_ALARM_PARAM_LEN];
    EquipAlarmParamPack(pstParam, au8All);
    memcpy(pu8Param8, au8All, EQUIP_ALARM_OLD_PARAM_LEN);
    return 0;
}

u16 CTypeEquipAlarm::SetAlarmParam(u16 u16TypeId, u16 u16AlarmId, const EquipAlarmParam *pstParam)
{
    EquipAlarmParam *pstEntry = nullptr;
    u16 u16Ret = FindAlarm(u16TypeId, u16AlarmId, &pstEntry, nullptr);
    if (u16Ret != 0) {
        return u16Ret;
    }
    if (pstParam == nullptr) {
        return 1;
    }
    EquipAlarmParam stNew = *pstParam;
    if (stNew.u16Level == EQUIP_ALARM_KEEP) {
        stNew.u16Level = pstEntry->u16Level;
    }
    if (stNew.u16Relay == EQUIP_ALARM_KEEP) {
        stNew.u16Relay = pstEntry->u16Relay;
    }
    if (stNew.u16GenerateDelay == EQUIP_ALARM_KEEP) {
        stNew.u16GenerateDelay = pstEntry->u16GenerateDelay;
    }
    if (stNew.u16ClearDelay == EQUIP_ALARM_KEEP) {
        stNew.u16ClearDelay = pstEntry->u16ClearDelay;
    }
    stNew.u32Attr1 = pstEntry->u32Attr1;
    stNew.u32Attr2 = pstEntry->u32Attr2;
    u8 au8New[EQUIP_ALARM_PARAM_LEN];
    u8 au8Old[EQUIP_ALARM_PARAM_LEN];
    EquipAlarmParamPack(&stNew, au8New);
    EquipAlarmParamPack(pstEntry, au8Old);
    if (memcmp(au8New, au8Old, sizeof(au8New)) == 0) {
        return 0;
    }
    u8 au8Key[2];
    PutKey16(u16AlarmId, au8Key);
    u16Ret = FindType(u16TypeId)->stFile.SetFixed(au8Key, au8New);
    if (u16Ret != 0) {
        return u16Ret;
    }
    CIvraEquipManager *pManager = GetEquipManager();
    if (m_stCallbacks.pfnSetAlarmAttrs != nullptr && stNew.u16Level != pstEntry->u16Level && pManager != nullptr) {
        const u16 u16Num = pManager->GetTypeEquipNum(u16TypeId);
        for (u16 i = 1; i <= u16Num; ++i) {
            CIvraEquipmentBase *pEquip = nullptr;
            if (pManager->GetEquipByTypeIndex(u16TypeId, i, &pEquip) != 0 || pEquip == nullptr) {
                continue;
            }
            u32 u32Value = 0;
            EquipAlarmId stId = {pEquip->GetEquipId(), u16AlarmId, 0};
            EquipAlarmReportValue(pEquip, u16AlarmId, &u32Value, &stId.u16SubId);
            const u8 u8Level = static_cast<u8>(stNew.u16Level);
            (void)m_stCallbacks.pfnSetAlarmAttrs(&stId, &u8Level, 1);
        }
    }
    *pstEntry = stNew;
    return 0;
}

u16 CTypeEquipAlarm::SetAlarmRelay(u16 u16TypeId, u16 u16AlarmId, u16 u16Relay)
{
    EquipAlarmParam *pstEntry = nullptr;
    u16 u16Ret = FindAlarm(u16TypeId, u16AlarmId, &pstEntry, nullptr);
    if (u16Ret != 0) {
        return u16Ret;
    }
    if (pstEntry->u16Relay == u16Relay) {
        return 0;
    }
    pstEntry->u16Relay = u16Relay;
    u8 au8Key[2];
    u8 au8Data[EQUIP_ALARM_PARAM_LEN];
    PutKey16(u16AlarmId, au8Key);
    EquipAlarmParamPack(pstEntry, au8Data);
    u16 u16Sum = FindType(u16TypeId)->stFile.SetFixed(au8Key, au8Data);
    /* an older alarm file that is still there follows the relay */
    CEquipRecordFile stOld;
    (void)InitRecordFile(&stOld, EQUIP_RECORD_ALARM, u16TypeId, nullptr);
    if (FileThere(&stOld)) {
        u16Sum = static_cast<u16>(u16Sum + stOld.SetFixed(au8Key, au8Data));
    }
    return u16Sum;
}

u16 CTypeEquipAlarm::SetAlarmAttr(u16 u16TypeId, u16 u16AlarmId, u32 u32Attr1, u32 u32Attr2)
{
    EquipAlarmParam *pstEntry = nullptr;
    u16 u16Ret = FindAlarm(u16TypeId, u16AlarmId, &pstEntry, nullptr);
    if (u16Ret != 0) {
        return u16Ret;
    }
    pstEntry->u32Attr1 = u32Attr1;
    pstEntry->u32Attr2 = u32Attr2;
    u8 au8Key[2];
    u8 au8Data[EQUIP_ALARM_PARAM_LEN];
    PutKey16(u16AlarmId, au8Key);
    EquipAlarmParamPack(pstEntry, au8Data);
    return FindType(u16TypeId)->stFile.SetFixed(au8Key, au8Data);
}

/* ---- files ---- */

u16 CTypeEquipAlarm::DeleteTypeAlarmFile(u16 u16TypeId)
{
    TypeRecord *pstType = FindType(u16TypeId);
    return (pstType != nullptr) ? pstType->stFile.Delete() : EQM_ERR_ALARM_TYPE_UNKNOWN;
}

u16 CTypeEquipAlarm::DeleteTypeAlarmFiles()
{
    for (u16 t = 0; t < m_u16Types; ++t) {
        u16 u16Ret = m_astTypes[t].stFile.Delete();
        if (u16Ret != 0) {
            ALM_LOG("ti0x%x 0x%x ", m_astTypes[t].u16TypeId, u16Ret);
            return u16Ret;
        }
    }
    return 0;
}

u16 CTypeEquipAlarm::ResetTypeAlarms()
{
    u16 u16Sum = 0;
    for (u16 t = 0; t < m_u16Types; ++t) {
        CEquipRecordFile stNew;
        CEquipRecordFile stOld;
        const u16 u16TypeId = m_astTypes[t].u16TypeId;
        (void)InitRecordFile(&stNew, EQUIP_RECORD_ALARM_V2, u16TypeId, nullptr);
        (void)InitRecordFile(&stOld, EQUIP_RECORD_ALARM, u16TypeId, nullptr);
        /* a file that stays would bring its values back at the next start */
        if (stNew.Delete() != 0 || stOld.Delete() != 0) {
            ++u16Sum;
        }
    }
    return u16Sum;
}

u16 CTypeEquipAlarm::ReloadTypeAlarm(u16 u16TypeId)
{
    TypeRecord *pstType = FindType(u16TypeId);
    if (pstType == nullptr) {
        return EQM_ERR_ALARM_TYPE_UNKNOWN;
    }
    for (u32 b = 0; b < pstType->u32Blocks; ++b) {
        AlarmBlock *pstBlock = pstType->ppBlocks[b];
        for (u32 i = 0; i < pstBlock->u32Count; ++i) {
            const EquipAlarmDesc &stRow = pstBlock->pstRows[i];
            EquipAlarmParam &stParam = pstBlock->pstParams[i];
            stParam.u16Relay = 0;
            stParam.u16GenerateDelay = stRow.u16GenerateDelay;
            stParam.u16ClearDelay = stRow.u16ClearDelay;
            stParam.u16Level = static_cast<u16>(stRow.u16Flags & EQUIP_ALARM_FLAG_LEVEL);
        }
        ApplySystemTypeAttrs(u16TypeId, pstBlock->pstRows, static_cast<u16>(pstBlock->u32Count));
    }
    u16 u16Ret = LoadStoredParams(pstType);
    if (u16Ret != 0) {
        ALM_LOG("0x%x", u16Ret);
    }
    return 0;
}

u16 CTypeEquipAlarm::GetTypeAlarmFileName(u16 u16TypeId, char *pszPath)
{
    TypeRecord *pstType = FindType(u16TypeId);
    if (pstType == nullptr) {
        return EQM_ERR_ALARM_TYPE_UNKNOWN;
    }
    return pstType->stFile.GetFileName(pszPath);
}

u16 CTypeEquipAlarm::GetOldAlarmFileName(u16 u16TypeId, char *pszPath)
{
    const EquipRecordKey stKey = {EQUIP_RECORD_ALARM, u16TypeId, 0, 0};
    u8 au8Head[EQUIP_RECORD_HEAD_MAX] = {0};
    return EquipRecordMakeHeadAndName(&g_astEquipRecordDesc[EQUIP_RECORD_ALARM], &stKey, pszPath, au8Head);
}

u16 CTypeEquipAlarm::CheckTypeAlarmFile(u16 u16TypeId, const char *pszPath)
{
    if (pszPath == nullptr) {
        return EQM_ERR_REC_NAME_LONG;
    }
    TypeRecord *pstType = FindType(u16TypeId);
    if (pstType == nullptr) {
        return EQM_ERR_ALARM_TYPE_UNKNOWN;
    }
    FILE *pFile = BRD_FOpen(pszPath, "r+");
    if (pFile == nullptr) {
        return EQM_ERR_FILE_OPEN;
    }
    ALM_LOG("CheckTypeAlarm EquipType=%x", u16TypeId);
    u16 u16Ret = pstType->stFile.CheckFixedFile(pFile);
    fclose(pFile);
    return u16Ret;
}

u16 CTypeEquipAlarm::ConvertOldAlarmFile(u16 u16TypeId, const char *pszOldPath, const char *pszNewPath)
{
    if (pszOldPath == nullptr || pszNewPath == nullptr) {
        return 1;
    }
    CEquipRecordFile stOld;
    CEquipRecordFile stNew;
    (void)InitRecordFile(&stOld, EQUIP_RECORD_ALARM, u16TypeId, pszOldPath);
    (void)InitRecordFile(&stNew, EQUIP_RECORD_ALARM_V2, u16TypeId, pszNewPath);
    if (FileThere(&stNew)) {
        return 0;
    }
    if (!FileThere(&stOld)) {
        (void)stNew.Prepare();
        return 0;
    }
    (void)ConvertIntoNewFile(&stOld, u16TypeId, pszNewPath);
    return 0;
}

u16 CTypeEquipAlarm::ConvertIntoNewFile(CEquipRecordFile *pOld, u16 u16TypeId, const char *pszNewPath)
{
    /* the newer file is made under a temporary name and takes its name only
     * when complete: a conversion cut short runs again from the older file */
    char szTemp[EQUIP_RECORD_PATH_MAX] = {0};
    u16 u16Ret = BesideTempPath(pszNewPath, szTemp);
    if (u16Ret != 0) {
        ALM_LOG("convert %x %x", u16TypeId, u16Ret);
        return u16Ret;
    }
    CEquipRecordFile stTemp;
    (void)InitRecordFile(&stTemp, EQUIP_RECORD_ALARM_V2, u16TypeId, szTemp);
    (void)BRD_Unlink(szTemp);
    u16Ret = stTemp.Prepare();
    if (u16Ret == 0) {
        m_stTransferCallback.SetTarget(&stTemp);
        u16Ret = pOld->ConvertKeys(&m_stTransferCallback, 0);
        u16Ret = (u16Ret != 0) ? u16Ret : m_stTransferCallback.FirstFailure();
        m_stTransferCallback.SetTarget(nullptr);
    }
    u16Ret = PutBuiltFileInPlace(u16Ret, szTemp, pszNewPath);
    if (u16Ret != 0) {
        ALM_LOG("convert %x %x", u16TypeId, u16Ret);
    }
    return u16Ret;
}

/* ---- messages 0x0141, 0x0143, 0x0145, 0x0146 ---- */

u16 CTypeEquipAlarm::ProcAlarmCfgMsg(const MsgHead *pstMsg)
{
    if (pstMsg == nullptr) {
        return 1;
    }
    const u16 u16Type = pstMsg->u16MsgType;
    const bool bSet = u16Type == IVRA_MSG_EQ_SET_ALARM_PARAM || u16Type == IVRA_MSG_EQ_SET_ALARM_ATTR;
    const bool bGet = u16Type == IVRA_MSG_EQ_GET_ALARM_PARAM || u16Type == IVRA_MSG_EQ_GET_ALARM_ATTR;
    if (!bSet && !bGet) {
        return 1;
    }
    CPayloadReader reader(pstMsg);
    u16 u16TypeId = 0;
    u16 u16Count = 0;
    (void)reader.GetU16(&u16TypeId);
    (void)reader.GetU16(&u16Count);
    if (reader.Short()) {
        return EQM_ERR_MSG_SHORT;
    }
    if (u16Count == 0) {
        return bSet ? EQM_ERR_ALARM_SET_EMPTY : EQM_ERR_ALARM_GET_EMPTY;
    }
    const u32 u32EntryLen = bSet ? ((u16Type == IVRA_MSG_EQ_SET_ALARM_PARAM) ? kSetEntryLen : kAttrEntryLen) : 2u;
    const u8 *pu8Entries = reader.Take(u32EntryLen * u16Count);
    if (pu8Entries == nullptr) {
        return EQM_ERR_MSG_SHORT;
    }
    const u32 u32AnswerLen = bSet ? 6u + kResultEntryLen * u16Count : 4u + kGetAnswerEntryLen * u16Count;
    MsgHead *pstAnswer = EquipAllocAnswer(pstMsg, u32AnswerLen);
    if (pstAnswer == nullptr) {
        return bSet ? EQM_ERR_NO_MEMORY : EQM_ERR_MSG_ALLOC;
    }
    u8 *pu8At = IVRA_MsgPayload(pstAnswer);
    if (bSet) {
        IVRA_PutU16LE(0, &pu8At);
    }
    IVRA_PutU16LE(u16TypeId, &pu8At);
    IVRA_PutU16LE(u16Count, &pu8At);
    CPayloadReader entries(pu8Entries, u32EntryLen * u16Count);
    for (u16 i = 0; i < u16Count; ++i) {
        u16 u16AlarmId = 0;
        (void)entries.GetU16(&u16AlarmId);
        IVRA_PutU16LE(u16AlarmId, &pu8At);
        EquipAlarmParam *pstEntry = nullptr;
        const bool bFound = FindAlarm(u16TypeId, u16AlarmId, &pstEntry, nullptr) == 0;
        switch (u16Type) {
            case IVRA_MSG_EQ_SET_ALARM_PARAM: {
                EquipAlarmParam stParam = {};
                (void)entries.GetU16(&stParam.u16Level);
                (void)entries.GetU16(&stParam.u16Relay);
                (void)entries.GetU16(&stParam.u16GenerateDelay);
                (void)entries.GetU16(&stParam.u16ClearDelay);
                IVRA_PutU16LE(SetAlarmParam(u16TypeId, u16AlarmId, &stParam), &pu8At);
                break;
            }
            case IVRA_MSG_EQ_SET_ALARM_ATTR: {
                u8 au8Words[8] = {0};
                const u8 *pu8Words = entries.Take(8);
                memcpy(au8Words, pu8Words, sizeof(au8Words));
                const u8 *p = au8Words;
                u32 u32Attr1 = 0;
                u32 u32Attr2 = 0;
                IVRA_GetU32LE(&p, &u32Attr1);
                IVRA_GetU32LE(&p, &u32Attr2);
                IVRA_PutU16LE(SetAlarmAttr(u16TypeId, u16AlarmId, u32Attr1, u32Attr2), &pu8At);
                break;
            }
            case IVRA_MSG_EQ_GET_ALARM_PARAM:
                IVRA_PutU16LE(bFound ? pstEntry->u16Level : EQUIP_ALARM_KEEP, &pu8At);
                IVRA_PutU16LE(bFound ? pstEntry->u16Relay : EQUIP_ALARM_KEEP, &pu8At);
                IVRA_PutU16LE(bFound ? pstEntry->u16GenerateDelay : EQUIP_ALARM_KEEP, &pu8At);
                IVRA_PutU16LE(bFound ? pstEntry->u16ClearDelay : EQUIP_ALARM_KEEP, &pu8At);
                break;
            default:
                IVRA_PutU32LE(bFound ? pstEntry->u32Attr1 : EQUIP_ALARM_KEEP_ATTR, &pu8At);
                IVRA_PutU32LE(bFound ? pstEntry->u32Attr2 : EQUIP_ALARM_KEEP_ATTR, &pu8At);
                break;
        }
    }
    return EquipPostMsg(pstMsg->u16SrcModule, pstAnswer);
}

/* ---- enables and relations of every instance ---- */

u16 CTypeEquipAlarm::CheckEnableFile(const char *pszPath)
{
    if (pszPath == nullptr) {
        return EQM_ERR_REC_NAME_LONG;
    }
    return CheckFileAt(&m_stEnableFile, pszPath, false);
}

u16 CTypeEquipAlarm::ReloadRelations()
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        return 0;
    }
    for (u16 t = 0; t < m_u16Types; ++t) {
        const u16 u16TypeId = m_astTypes[t].u16TypeId;
        const u16 u16Num = pManager->GetTypeEquipNum(u16TypeId);
        for (u16 o = 1; o <= u16Num; ++o) {
            CIvraEquipmentBase *pEquip = pManager->FindEquipByTypeOrder(u16TypeId, o);
            CEquipBaseData *pData = (pEquip != nullptr) ? pEquip->GetData() : nullptr;
            if (pData != nullptr) {
                (void)pData->GetAlarmBlock().RebuildRelations();
            }
        }
    }
    return 0;
}

u16 CTypeEquipAlarm::ReleaseAlarmResource(u16 u16Resource)
{
    CIvraEquipManager *pManager = GetEquipManager();
    CIvraRelayRegistryIf *pRegistry = RelayRegistry();
    AlarmSigRef stRef = {};
    if (pManager == nullptr || pRegistry == nullptr || pRegistry->GetSigOfResource(&stRef, u16Resource) != 0) {
        return 0;
    }
    for (u16 t = 0; t < m_u16Types; ++t) {
        const u16 u16TypeId = m_astTypes[t].u16TypeId;
        const u16 u16Num = pManager->GetTypeEquipNum(u16TypeId);
        for (u16 o = 1; o <= u16Num; ++o) {
            CIvraEquipmentBase *pEquip = pManager->FindEquipByTypeOrder(u16TypeId, o);
            CEquipBaseData *pData = (pEquip != nullptr) ? pEquip->GetData() : nullptr;
            if (pData != nullptr) {
                (void)pData->GetAlarmBlock().ReleaseRelationsOf(&stRef);
            }
        }
    }
    return 0;
}

u16 CTypeEquipAlarm::AddRelationFromRelay(CEquipRecordFile *pRelations, u16 u16TypeId, const EquipRecordView *pstView)
{
    if (pRelations == nullptr || pstView == nullptr || pstView->u16KeyLen != 2 || pstView->u16DataLen < 2) {
        return 0;
    }
    const u16 u16AlarmId = Key16(pstView->pu8Key);
    const u16 u16Relay = Key16(pstView->pu8Data);
    u8 au8Key[8];
    u8 *p = au8Key;
    IVRA_PutU16LE(u16TypeId, &p);
    IVRA_PutU16LE(0, &p);
    IVRA_PutU16LE(u16AlarmId, &p);
    IVRA_PutU16LE(0, &p);
    u8 au8Data[2 + EQUIP_ALARM_RELATION_ENTRY_LEN] = {0};
    u16 u16Length = 2;
    CIvraRelayRegistryIf *pRegistry = RelayRegistry();
    AlarmSigRef stRef = {};
    if (u16Relay != 0 && pRegistry != nullptr && pRegistry->GetSigOfResource(&stRef, u16Relay) == 0) {
        p = au8Data;
        IVRA_PutU16LE(1, &p);
        IVRA_PutU16LE(stRef.u16EquipTypeId, &p);
        IVRA_PutU16LE(stRef.u16EquipId, &p);
        IVRA_PutU16LE(stRef.u16SigId, &p);
        IVRA_PutU16LE(EQUIP_ALARM_RELATION_ADD, &p);
        u16Length = sizeof(au8Data);
    }
    return pRelations->SetVar(au8Key, u16Length, au8Data);
}

u16 CTypeEquipAlarm::ConvertOldAlarmRelations(u16 u16TypeId, const char *pszOldPath, const char *pszRelationPath)
{
    if (pszOldPath == nullptr || pszRelationPath == nullptr) {
        return 1;
    }
    CEquipRecordFile stOld;
    CEquipRecordFile stRelations;
    (void)InitRecordFile(&stOld, EQUIP_RECORD_ALARM, u16TypeId, pszOldPath);
    (void)InitRecordFile(&stRelations, EQUIP_RECORD_ALARM_RELATION, 1, pszRelationPath);
    if (stRelations.Prepare() == 0 && FileThere(&stOld)) {
        m_stAttrCallback.SetTarget(&stRelations);
        (void)stOld.ConvertKeys(&m_stAttrCallback, u16TypeId);
        m_stAttrCallback.SetTarget(nullptr);
    }
    return 0;
}

u16 CTypeEquipAlarm::CheckImportRelationFile(const char *pszPath)
{
    if (pszPath == nullptr) {
        return EQM_ERR_REC_NAME_LONG;
    }
    u16 u16Ret = CheckFileAt(&m_stRelationFile, pszPath, true);
    if (u16Ret != 0) {
        return u16Ret;
    }
    char szLive[EQUIP_RECORD_NAME_LEN] = {0};
    (void)m_stRelationFile.GetFileName(szLive);
    u16Ret = m_stRelationFile.SetPath(pszPath, static_cast<u16>(strnlen(pszPath, EQUIP_RECORD_PATH_MAX)));
    if (u16Ret == 0) {
        u16Ret = CheckRelationContents();
        if (u16Ret != 0) {
            ALM_LOG("check im relation err=%x", u16Ret);
        }
    }
    (void)m_stRelationFile.SetPath(szLive, static_cast<u16>(strlen(szLive)));
    return u16Ret;
}

u16 CTypeEquipAlarm::CheckRelationContents()
{
    CIoResourceManager *pIo = GetIoResource();
    CIvraRelayRegistryIf *pRegistry = RelayRegistry();
    u16 u16Records = 0;
    u16 u16Ret = m_stRelationFile.GetVarCount(&u16Records);
    if (u16Ret != 0) {
        return u16Ret;
    }
    /* the (type, alarm) of every record, for the alarms the file leaves to the system type */
    u8 *pu8Covered = static_cast<u8 *>(EQM_ALLOC(4u * u16Records + 4u));
    if (pu8Covered == nullptr) {
        return EQM_ERR_NO_MEMORY;
    }
    u16 u16Result = 0;
    for (u16 i = 0; i < u16Records && u16Ret == 0; ++i) {
        u16 u16Length = 0;
        u16Ret = m_stRelationFile.GetVarLenByIndex(i, &u16Length);
        u8 *pu8Data = (u16Ret == 0) ? static_cast<u8 *>(EQM_ALLOC(u16Length + 1u)) : nullptr;
        if (u16Ret == 0 && pu8Data == nullptr) {
            u16Ret = EQM_ERR_NO_MEMORY;
        }
        u8 au8Key[8] = {0};
        if (u16Ret == 0) {
            u16Ret = m_stRelationFile.ReadVarByIndex(i, &u16Length, au8Key, pu8Data, u16Length);
        }
        if (u16Ret != 0) {
            if (pu8Data != nullptr) {
                EQM_FREE(pu8Data);
            }
            break;
        }
        const u8 *p = au8Key;
        u16 u16TypeId = 0;
        u16 u16Order = 0;
        u16 u16AlarmId = 0;
        IVRA_GetU16LE(&p, &u16TypeId);
        IVRA_GetU16LE(&p, &u16Order);
        IVRA_GetU16LE(&p, &u16AlarmId);
        memcpy(pu8Covered + 4u * i, au8Key, 2);
        memcpy(pu8Covered + 4u * i + 2, au8Key + 4, 2);
        u16 u16Record = 0;
        if (FindAlarm(u16TypeId, u16AlarmId, nullptr, nullptr) != 0) {
            ALM_LOG("ti=%x si=%x er=%x", u16TypeId, u16AlarmId, 1);
            u16Record = 1;
        }
        CPayloadReader reader(pu8Data, u16Length);
        u16 u16Entries = 0;
        if (u16Record == 0 && (!reader.GetU16(&u16Entries) || !reader.Has(EQUIP_ALARM_RELATION_ENTRY_LEN * u16Entries))) {
            u16Record = EQM_ERR_RELATION_SLOTS;
        }
        for (u16 e = 0; e < u16Entries && u16Record == 0; ++e) {
            AlarmSigRef stRef = {};
            u16 u16Operation = 0;
            (void)reader.GetU16(&stRef.u16EquipTypeId);
            (void)reader.GetU16(&stRef.u16EquipId);
            (void)reader.GetU16(&stRef.u16SigId);
            (void)reader.GetU16(&u16Operation);
            if (pIo == nullptr || pRegistry == nullptr) {
                u16Record = 1;
                break;
            }
            const u16 u16Resource = pRegistry->GetResourceOfSig(&stRef);
            u16 u16Mode = 0;
            u16 u16Mode1 = pIo->GetResourceMode(IORES_KIND_DO, u16Resource, &u16Mode);
            if (u16Mode1 != 0) {
                ALM_LOG("get relation reid=%#x  applytype=%#x err", u16Resource, IORES_KIND_DO);
                u16Record = u16Mode1;
            } else if (u16Mode != IORES_MODE_FREE && u16Mode != IORES_MODE_SHARED) {
                ALM_LOG("check relation mutex etid=%#x eid=%#x sid=%#x appt=%#x", stRef.u16EquipTypeId,
                        stRef.u16EquipId, stRef.u16SigId, u16Mode);
                u16Record = 1;
            }
        }
        EQM_FREE(pu8Data);
        if (u16Record != 0) {
            ALM_LOG("er=%#x", u16Record);
            if (u16Result == 0) {
                u16Result = u16Record;
            }
        }
    }
    if (u16Ret == 0) {
        u16Ret = CheckSystemTypeRelations(pu8Covered, u16Records);
    }
    EQM_FREE(pu8Covered);
    return (u16Ret != 0) ? u16Ret : u16Result;
}

u16 CTypeEquipAlarm::CheckSystemTypeRelations(const u8 *pu8Covered, u16 u16Records)
{
    CIvraEquipManager *pManager = GetEquipManager();
    CIoResourceManager *pIo = GetIoResource();
    CIvraRelayRegistryIf *pRegistry = RelayRegistry();
    if (pManager == nullptr) {
        return 0;
    }
    u16 u16Result = 0;
    for (u16 t = 0; t < m_u16Types; ++t) {
        const u16 u16TypeId = m_astTypes[t].u16TypeId;
        if (pManager->FindEquipByTypeOrder(u16TypeId, 1) == nullptr) {
            continue;
        }
        u16 u16Alarms = 0;
        (void)GetAlarmNum(u16TypeId, &u16Alarms);
        for (u16 o = 1; o <= u16Alarms; ++o) {
            const EquipAlarmDesc *pstRow = nullptr;
            if (GetAlarmByOrder(u16TypeId, o, nullptr, &pstRow) != 0) {
                continue;
            }
            bool bCovered = false;
            for (u16 i = 0; i < u16Records && !bCovered; ++i) {
                bCovered = Key16(pu8Covered + 4u * i) == u16TypeId && Key16(pu8Covered + 4u * i + 2) == pstRow->u16AlarmId;
            }
            if (bCovered) {
                continue;
            }
            AlarmRelationEntry astEntries[EQUIP_ALARM_SYSTYPE_RELATIONS_MAX];
            const u16 u16Entries = EquipAlarmSystemTypeRelations(u16TypeId, pstRow->u16AlarmId, astEntries,
                                                                 EQUIP_ALARM_SYSTYPE_RELATIONS_MAX);
            u16 u16Alarm = 0;
            if (pIo != nullptr && pRegistry == nullptr) {
                /* relays the system type gives cannot be told apart without the registry */
                CIvraAlarmDefaultIf *pDefaults = AlarmDefaults();
                EquipAlarmDefaultRelays stRelays = {};
                if (pDefaults != nullptr &&
                    pDefaults->GetDefaultAlarmRelays(u16TypeId, pstRow->u16AlarmId, &stRelays) == 0 &&
                    (stRelays.u16Relay != 0 || stRelays.u16RelayMask != 0)) {
                    u16Alarm = 1;
                }
            }
            for (u16 e = 0; e < u16Entries && u16Alarm == 0 && pIo != nullptr; ++e) {
                const AlarmSigRef stRef = {astEntries[e].u16EquipTypeId, astEntries[e].u16EquipId,
                                           astEntries[e].u16SigId};
                const u16 u16Resource = pRegistry->GetResourceOfSig(&stRef);
                u16 u16Mode = 0;
                u16 u16Got = pIo->GetResourceMode(IORES_KIND_DO, u16Resource, &u16Mode);
                if (u16Got != 0) {
                    ALM_LOG("res=%#x t=%#x !=%#x", u16Resource, IORES_KIND_DO, u16Got);
                    u16Alarm = u16Got;
                } else if (u16Mode != IORES_MODE_FREE && u16Mode != IORES_MODE_SHARED) {
                    ALM_LOG("t=%#x e=%#x s=%#x a=%#x", stRef.u16EquipTypeId, stRef.u16EquipId, stRef.u16SigId,
                            u16Mode);
                    u16Alarm = 1;
                }
            }
            if (u16Alarm != 0) {
                ALM_LOG("ti=%#x si=%#x !=%#x", u16TypeId, pstRow->u16AlarmId, u16Alarm);
                if (u16Result == 0) {
                    u16Result = u16Alarm;
                }
            }
        }
    }
    return u16Result;
}

/* ---- the system type's relations ---- */

u16 EquipAlarmSystemTypeRelations(u16 u16TypeId, u16 u16AlarmId, AlarmRelationEntry *pstOut, u16 u16Max)
{
    CIvraAlarmDefaultIf *pDefaults = AlarmDefaults();
    CIvraRelayRegistryIf *pRegistry = RelayRegistry();
    EquipAlarmDefaultRelays stRelays = {};
    if (pDefaults == nullptr || pRegistry == nullptr || pstOut == nullptr ||
        pDefaults->GetDefaultAlarmRelays(u16TypeId, u16AlarmId, &stRelays) != 0) {
        return 0;
    }
    u16 u16Count = 0;
    AlarmSigRef stRef = {};
    if (stRelays.u16Relay != 0) {
        if (u16Max > 0 && pRegistry->GetSigOfResource(&stRef, stRelays.u16Relay) == 0) {
            pstOut[u16Count++] = AlarmRelationEntry{stRef.u16EquipTypeId, stRef.u16EquipId, stRef.u16SigId, 0};
        }
        return u16Count;
    }
    /* bit i - 1 selects row i; the highest bit names the row beyond the table and adds nothing */
    const u16 u16Rows = pRegistry->GetResourceCount();
    for (u16 i = 1; i <= u16Rows && i <= 16 && u16Count < u16Max; ++i) {
        if ((stRelays.u16RelayMask & (1u << (i - 1))) == 0) {
            continue;
        }
        const u16 u16Resource = pRegistry->GetResourceByRow(i);
        if (u16Resource != 0 && pRegistry->GetSigOfResource(&stRef, u16Resource) == 0) {
            pstOut[u16Count++] = AlarmRelationEntry{stRef.u16EquipTypeId, stRef.u16EquipId, stRef.u16SigId, 0};
        }
    }
    return u16Count;
}

/* ---- the relation file ---- */

u16 CTypeEquipAlarm::PrepareRelationFile()
{
    char szPath[EQUIP_RECORD_PATH_MAX] = {0};
    if (m_stRelationFile.GetPath(szPath) == 0) {
        (void)m_stRelationFile.CutTail();
        FILE *pFile = BRD_FOpen(szPath, "r+");
        if (pFile == nullptr) {
            return EQM_ERR_FILE_OPEN;
        }
        u16 u16Ret = m_stRelationFile.CheckVarFile(pFile);
        fclose(pFile);
        if (u16Ret != 0) {
            ALM_LOG("!%s %x", szPath, u16Ret);
            (void)m_stRelationFile.Delete();
            u16Ret = m_stRelationFile.Prepare();
        }
        return u16Ret;
    }
    /* a missing relation file is built from the relays that the types' alarm
     * files hold, beside its name, and renamed into place whole: a build cut
     * short leaves no relation file, so the next start builds it again */
    char szLive[EQUIP_RECORD_NAME_LEN] = {0};
    char szTemp[EQUIP_RECORD_PATH_MAX] = {0};
    u16 u16Ret = m_stRelationFile.GetFileName(szLive);
    u16Ret = (u16Ret == 0) ? BesideTempPath(szLive, szTemp) : u16Ret;
    if (u16Ret != 0) {
        return u16Ret;
    }
    CEquipRecordFile stBuilt;
    (void)InitRecordFile(&stBuilt, EQUIP_RECORD_ALARM_RELATION, 1, szTemp);
    (void)BRD_Unlink(szTemp);
    u16Ret = stBuilt.Prepare();
    CIvraEquipManager *pManager = GetEquipManager();
    const u16 u16Types = (pManager != nullptr) ? pManager->GetEquipTypeNum(0) : 0;
    u16 *pu16Types = (u16Types != 0) ? static_cast<u16 *>(EQM_ALLOC(u16Types * sizeof(u16))) : nullptr;
    if (u16Ret == 0 && pu16Types != nullptr && pManager->GetEquipTypeList(0, pu16Types) == 0) {
        for (u16 i = 0; i < u16Types && u16Ret == 0; ++i) {
            CEquipRecordFile stAlarmFile;
            (void)OpenTypeAlarmFile(&stAlarmFile, pu16Types[i]);
            if (!FileThere(&stAlarmFile)) {
                continue;
            }
            m_stAttrCallback.SetTarget(&stBuilt);
            u16Ret = stAlarmFile.ConvertKeys(&m_stAttrCallback, pu16Types[i]);
            u16Ret = (u16Ret != 0) ? u16Ret : m_stAttrCallback.FirstFailure();
            m_stAttrCallback.SetTarget(nullptr);
        }
    }
    if (pu16Types != nullptr) {
        EQM_FREE(pu16Types);
    }
    u16Ret = PutBuiltFileInPlace(u16Ret, szTemp, szLive);
    if (u16Ret != 0) {
        ALM_LOG("!%s %x", szLive, u16Ret);
    }
    return u16Ret;
}
