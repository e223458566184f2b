/*
 * Fuzz target: the equipment manager's record files as the start finds them
 * on the board, whatever a power cut, a broken medium or an imported file
 * left there. The first byte picks the file: the equipment info list, the
 * instance settings of one equipment, the alarm definitions of a type (both
 * formats, the older one converted into the newer), the alarm enables or
 * the alarm relations; the rest is the file. Each is loaded as the start
 * loads it (tail repair, check, renewal) and then read and changed once;
 * a setting is also checked against the file once it has settled, and
 * another against the file as read.
 */
#include <fcntl.h>
#include <stddef.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

#include "board.h"
#include "equip_alarm.h"
#include "equip_base.h"
#include "equip_info_record.h"
#include "equip_record_file.h"
#include "equip_types.h"
#include "fuzz_board.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "msg_manager.h"
#include "../tests/test_model.h"

namespace {

constexpr u16 kAlmType = 0x8005;

bool SetUp()
{
    if (!zevfuzz::BoardReady() || IVRA_PrintInit(0x300000) != 0 || IVRA_MsgManagerInit() != 0) {
        return false;
    }
    IVRA_LogControl(0, IVRA_LOG_ERR, IVRA_LOG_TO_FILE);
    return GetEquipManager() != nullptr && GetEquipManager()->Init() == 0;
}

void Bind(CEquipRecordFile *pFile, u16 u16Kind, u16 u16TypeId, u16 u16VarFlag)
{
    const EquipRecordDesc *pstDesc = &g_astEquipRecordDesc[u16Kind];
    const EquipRecordKey stKey = {u16Kind, u16TypeId, 0, u16VarFlag};
    char szPath[EQUIP_RECORD_NAME_LEN] = {0};
    u8 au8Head[EQUIP_RECORD_HEAD_MAX] = {0};
    if (EquipRecordMakeHeadAndName(pstDesc, &stKey, szPath, au8Head) == 0) {
        (void)pFile->Init(pstDesc, &stKey, szPath, au8Head);
    }
}

/* The start's repair and check, then every record read and one written. */
void LoadRecords(u16 u16Kind, u16 u16TypeId, bool bVariable, const u8 *pu8Tail, size_t uTail)
{
    CEquipRecordFile file;
    Bind(&file, u16Kind, u16TypeId, bVariable ? 1 : 0);
    char szPath[EQUIP_RECORD_PATH_MAX] = {0};
    if (file.GetPath(szPath) != 0) {
        return;
    }
    (void)file.CutTail();
    FILE *pStream = BRD_FOpen(szPath, "r+");
    if (pStream == nullptr) {
        return;
    }
    const u16 u16Check = bVariable ? file.CheckVarFile(pStream) : file.CheckFixedFile(pStream);
    fclose(pStream);
    if (u16Check != 0) {
        (void)file.Delete();
        (void)file.Prepare();
    }
    u8 au8Key[EQUIP_RECORD_KEY_MAX] = {0};
    u8 au8Data[600] = {0};
    const u32 u32Key = file.GetDesc()->u16KeyLen;
    if (uTail >= u32Key) {
        memcpy(au8Key, pu8Tail, u32Key);
    }
    if (bVariable) {
        u16 u16Count = 0;
        (void)file.GetVarCount(&u16Count);
        for (u16 i = 0; i < u16Count && i < 64; ++i) {
            u16 u16Len = 0;
            (void)file.GetVarLenByIndex(i, &u16Len);
            (void)file.ReadVarByIndex(i, &u16Len, au8Key, au8Data, sizeof(au8Data));
        }
        u16 u16Len = 0;
        (void)file.GetVar(au8Key, &u16Len, au8Data, sizeof(au8Data));
        (void)file.SetVar(au8Key, 6, au8Data);
    } else {
        u16 u16Count = 0;
        (void)file.ReadFixedCount(&u16Count);
        (void)file.GetFixed(au8Key, au8Data);
        (void)file.SetFixed(au8Key, au8Data);
    }
}

void LoadInfoList()
{
    CEquipInfoRecord list;
    (void)list.Init();
    u16 u16Count = 0;
    (void)list.GetNum(&u16Count);
    for (u16 i = 1; i <= u16Count && i <= 64; ++i) {
        EquipInfo stInfo = {};
        (void)list.Get(i, &stInfo);
    }
    EquipInfo stNew = {0x1234, 0x8001, 1, {'n'}};
    (void)list.Add(&stNew);
    (void)list.Delete(1);
}

/* The file's stamp moved 5 s into the past (a different one each time), as a
 * file left alone: its check may then be answered from the file as read. */
void AgeBoardFile(const char *pszName)
{
    char szHost[BRD_PATH_MAX];
    if (BRD_MapPath(pszName, szHost, sizeof(szHost)) != 0) {
        return;
    }
    timespec stNow{};
    clock_gettime(CLOCK_REALTIME, &stNow);
    stNow.tv_sec -= 5;
    const timespec astTimes[2] = {stNow, stNow};
    (void)utimensat(AT_FDCWD, szHost, astTimes, 0);
}

void LoadSettings(const char *pszName)
{
    static eqmtest::CTestEquip *s_pEquip = new eqmtest::CTestEquip(0x1001, eqmtest::TestHandle());
    if (s_pEquip->GetData() != nullptr) {
        (void)s_pEquip->GetData()->ResumeFromRecord(0);
        const u32 u32Value = 42;
        (void)s_pEquip->SetSigValue(eqmtest::kSetU32, &u32Value);
        /* checked against the settled file, then against the file as read */
        AgeBoardFile(pszName);
        (void)s_pEquip->SetSigValue(eqmtest::kSetU32, &u32Value);
        (void)s_pEquip->SetSigValue(eqmtest::kSetU32, &u32Value);
        /* another setting, unchanged in memory: looked for in the whole file as read */
        s32 s32Other = 0;
        if (s_pEquip->GetSigValue(eqmtest::kSetS32, &s32Other) == 0) {
            (void)s_pEquip->SetSigValue(eqmtest::kSetS32, &s32Other);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    static const bool s_bReady = SetUp();
    if (!s_bReady || uSize == 0) {
        return 0;
    }
    zevfuzz::EmptyBoardDir("/home/sys_cfg/");
    const u8 u8Pick = pData[0] % 6;
    const u8 *pu8File = pData + 1;
    const size_t uFile = uSize - 1;
    char szName[EQUIP_RECORD_NAME_LEN] = {0};
    switch (u8Pick) {
        case 0:
            (void)zevfuzz::PutBoardFile(EQM_EQUIP_INFO_PATH, pu8File, uFile);
            LoadInfoList();
            break;
        case 1:
            (void)EquipCfgFileName(eqmtest::kType, 0x1001, szName);
            (void)zevfuzz::PutBoardFile(szName, pu8File, uFile);
            LoadSettings(szName);
            break;
        case 2:
            (void)snprintf(szName, sizeof(szName), "%s%04x%s", EQM_ALARM_V2_PREFIX, kAlmType, EQM_EQUIP_FILE_SUFFIX);
            (void)zevfuzz::PutBoardFile(szName, pu8File, uFile);
            LoadRecords(EQUIP_RECORD_ALARM_V2, kAlmType, false, pu8File, uFile);
            break;
        case 3: {
            /* the older format, converted into the newer one as the start does */
            char szNew[EQUIP_RECORD_NAME_LEN] = {0};
            (void)snprintf(szName, sizeof(szName), "%s%04x%s", EQM_ALARM_FILE_PREFIX, kAlmType, EQM_EQUIP_FILE_SUFFIX);
            (void)snprintf(szNew, sizeof(szNew), "%s%04x%s", EQM_ALARM_V2_PREFIX, kAlmType, EQM_EQUIP_FILE_SUFFIX);
            (void)zevfuzz::PutBoardFile(szName, pu8File, uFile);
            CTypeEquipAlarm *pDefs = CTypeEquipAlarm::GetInstance();
            if (pDefs != nullptr) {
                (void)pDefs->ConvertOldAlarmFile(kAlmType, szName, szNew);
            }
            LoadRecords(EQUIP_RECORD_ALARM_V2, kAlmType, false, pu8File, uFile);
            break;
        }
        case 4:
            (void)zevfuzz::PutBoardFile(EQM_ALARM_ENABLE_PATH, pu8File, uFile);
            LoadRecords(EQUIP_RECORD_ALARM_ENABLE, 1, false, pu8File, uFile);
            break;
        default:
            (void)zevfuzz::PutBoardFile(EQM_ALARM_RELATION_PATH, pu8File, uFile);
            LoadRecords(EQUIP_RECORD_ALARM_RELATION, 1, true, pu8File, uFile);
            break;
    }
    return 0;
}
