/*
 * Fuzz target: the configuration import 0x0132 over a folder of export
 * files from outside the unit (a USB stick, the web bridge's upload). An
 * input is a run of at most 12 files {u8 name pick; u16 length; bytes}; the
 * pick names a settings export of a rank of the test type, a newer or older
 * alarm file of the alarm type, the relation or the enable file, or one of
 * them a second time under another stamp. The folder is imported into a
 * unit with two instances of the test model and one with alarm
 * definitions; the folder is emptied after each input.
 */
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include "fuzz_alarm_callbacks.h"
#include "../tests/test_model.h"
#include "board.h"
#include "equip_alarm.h"
#include "fuzz_board.h"
#include "fuzz_records.h"
#include "io_resource_mgr.h"
#include "ivra_alarm_mgr_base.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "mcl_manager.h"
#include "msg_manager.h"

namespace {

constexpr u16 kClient = 21;
constexpr u16 kAlmType = 0x803C;
const char *const kDir = "/tmp/imp/";
const char *const kNames[] = {
    "eqmg_equip_T8005N0001_2030010100.ivra", "eqmg_equip_T8005N0002_2030010100.ivra",
    "eqmg_equip_T803cN0001_2030010100.ivra", "eqmg_equip_almv2_803c_2030010100.ivra",
    "eqmg_equip_alm_803c_2030010100.ivra",   "eqmg_equip_almrelation_2030010100.ivra",
    "eqmg_equip_almenable_2030010100.ivra",  "eqmg_equip_T8005N0001_2030010200.ivra",
};
constexpr u32 kNameCount = sizeof(kNames) / sizeof(kNames[0]);

constexpr u16 kLevel = 0x1001;
const u32 kLevelMax = 1000, kLevelMin = 0;
const EquipSigSampleAttr kLevelAttr = {kLevel, 0, &kLevelMax, &kLevelMin, nullptr, 0, 0};
const EquipSigDesc kAlarmSigs[] = {{kLevel, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kLevelAttr}};
struct ExprRefs {
    u32 u32Count;
    ExprValueRef astEntries[1];
};
const ExprRefs kRefs = {1, {{0, kLevel}}};
const EquipAlarmDesc kAlarms[] = {
    {0x0101, 1 | EQUIP_ALARM_FLAG_REPORT | EQUIP_ALARM_FLAG_DEFAULT_ENABLE, 5, 2, "GR SI0 50", "LN SI0 40"},
    {0x0102, 2 | EQUIP_ALARM_FLAG_DEFAULT_ENABLE, 0, 0, "GR SI0 80", nullptr},
};

class CAlarmEquip : public CIvraEquipmentBase {
public:
    explicit CAlarmEquip(u16 u16EquipId) : CIvraEquipmentBase(nullptr, eqmtest::TestHandle())
    {
        EquipInfo stInfo = {u16EquipId, kAlmType, 1, {'a'}};
        if (GetData() != nullptr) {
            GetData()->StoreInfo(stInfo);
        }
        (void)InitEquipData(kAlarmSigs, 1, 1, &kRefs);
        (void)InitEquipAlarmData(kAlarms, 2, 0, nullptr);
    }
    u16 SetSig(u16, u16, const void *) override { return 0; }
    u16 Run() override { return 0; }
    u16 ProcEquipMsg(const MsgHead *) override { return 0; }
};

const AlarmMgrCallbacks &kCallbacks = fuzzsupport::kQuietAlarmCallbacks;

const u16 kRelays[] = {1, 2};

CIvraEquipManager *SetUp()
{
    if (!zevfuzz::BoardReady() || IVRA_PrintInit(0x300000) != 0 || IVRA_MsgManagerInit() != 0) {
        return nullptr;
    }
    IVRA_LogControl(0, IVRA_LOG_ERR, IVRA_LOG_TO_FILE);
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr || pManager->Init() != 0 || EquipConfigInit() != 0 || EquipImportConfigInit() != 0 ||
        IoResourceManagerInit() != 0 ||
        IVRA_MsgModuleReg(kClient, CMclManager::GetInstance()->GetTaskId(), 0x40000000u, 64) != 0) {
        return nullptr;
    }
    const IoResourceKind stRelays = {IORES_KIND_DO, 2, kRelays};
    (void)GetIoResource()->RegisterResources(1, &stRelays);
    CTypeEquipAlarm *pDefs = CTypeEquipAlarm::GetInstance();
    if (pDefs != nullptr) {
        (void)pDefs->SetAlarmCallbacks(&kCallbacks);
    }
    (void)pManager->AddEquip(new eqmtest::CTestEquip(0x1001, eqmtest::TestHandle()));
    (void)pManager->AddEquip(new eqmtest::CTestEquip(0x1002, eqmtest::TestHandle()));
    (void)pManager->AddEquip(new CAlarmEquip(0x1003));
    (void)BRD_MkdirAll(kDir, 0755);
    return pManager;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    static CIvraEquipManager *s_pManager = SetUp();
    if (s_pManager == nullptr) {
        return 0;
    }
    zevfuzz::EmptyBoardDir(kDir);
    zevfuzz::FuzzRecords files(pData, uSize);
    zevfuzz::FuzzRecord stFile;
    for (int iFile = 0; iFile < 12 && files.Next(&stFile, 1, 2); ++iFile) {
        const char *pszName = kNames[stFile.pu8Head[0] % kNameCount];
        char szPath[128];
        (void)snprintf(szPath, sizeof(szPath), "%s%s", kDir, pszName);
        (void)zevfuzz::PutBoardFile(szPath, stFile.pu8Data, stFile.uLen);
    }
    const u16 u16DirLen = static_cast<u16>(strlen(kDir));
    MsgHead *pstMsg = IVRA_MsgAlloc(kClient, IVRA_MSG_EQ_CFG_IMPORT, 1, static_cast<u16>(u16DirLen + 1));
    if (pstMsg == nullptr) {
        return 0;
    }
    u8 *p = IVRA_MsgPayload(pstMsg);
    *p = static_cast<u8>(u16DirLen);
    memcpy(p + 1, kDir, u16DirLen);
    if (IVRA_MsgPost(IVRA_MODULE_EQUIP_MANAGER, pstMsg, 0) != 0) {
        IVRA_MsgFree(pstMsg);
        return 0;
    }
    (void)s_pManager->ProcMsgQueue();
    MsgHead *pstAnswer = nullptr;
    while (IVRA_MsgRecv(kClient, &pstAnswer, 0) == 0) {
        IVRA_MsgFree(pstAnswer);
    }
    return 0;
}
