/*
 * Fuzz target: the requests module 1 answers, as "EQMTASK" takes them from
 * its queue: the type and equipment lists, signal values and expressions,
 * set requests, subscriptions, equipment info, IO resources, the alarm
 * definitions (parameters, enables, relations) and the file service. An
 * input is a run of at most 8 messages {u8 type pick; u8 sender pick; u16
 * length; bytes}; the sender is a registered client, module 1 itself or a
 * module that is not registered. Module 1 holds two instances of the test
 * model and one with alarm definitions, and the relays of the IO table.
 * Between inputs the answers are drained and the file service's areas
 * emptied.
 */
#include <stddef.h>
#include <string.h>

#include "fuzz_alarm_callbacks.h"
#include "../tests/test_model.h"
#include "equip_alarm.h"
#include "equip_file_process.h"
#include "equip_plugin_reg.h"
#include "fuzz_board.h"
#include "io_resource_mgr.h"
#include "ivra_alarm_mgr_base.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "mcl_manager.h"
#include "msg_manager.h"

namespace {

// Picked by sender byte % 4, so the list has to keep four entries unless that modulo changes with
// it. SetUp registers each entry and each input ends by draining each one.
constexpr u16 kClients[] = {20, 21, 22, 41};
// Stays out of kClients and is not registered in SetUp, so requests also arrive from a sender that
// has no queue of its own here.
constexpr u16 kUnregistered = 60;
constexpr u16 kAlmType = 0x803C;

// The first byte of a message selects an entry modulo the table size, so inserting, removing or
// reordering entries changes what saved inputs mean.
const u16 kTypes[] = {
    IVRA_MSG_EQ_GET_TYPE_LIST,      IVRA_MSG_EQ_GET_EQUIP_LIST,    IVRA_MSG_EQ_GET_TYPE_EQUIPS,
    IVRA_MSG_EQ_DEVICE_NOTIFY,      IVRA_MSG_EQ_GET_RELATIONS,     IVRA_MSG_EQ_REG_EQUIP_CHANGE,
    IVRA_MSG_EQ_GET_SIG_VALUES,     IVRA_MSG_EQ_EVAL_EXPR,         IVRA_MSG_EQ_REG_TYPE_SIG,
    IVRA_MSG_EQ_REG_EQUIP_STATE,    IVRA_MSG_EQ_GET_EQUIP_INFO,    IVRA_MSG_EQ_REG_SHIELD,
    IVRA_MSG_EQ_REG_EQUIP_INFO,     IVRA_MSG_EQ_SET_ALARM_PARAM,   IVRA_MSG_EQ_SET_ALARM_ENABLE,
    IVRA_MSG_EQ_GET_ALARM_PARAM,    IVRA_MSG_EQ_GET_ALARM_ENABLE,  IVRA_MSG_EQ_SET_ALARM_ATTR,
    IVRA_MSG_EQ_GET_ALARM_ATTR,     IVRA_MSG_EQ_SET_ALARM_RELATION, IVRA_MSG_EQ_GET_ALARM_RELATION,
    IVRA_MSG_EQ_PLUGIN_CREATE_FILE, IVRA_MSG_EQ_PLUGIN_DELETE_FILE, IVRA_MSG_EQ_PLUGIN_WRITE_FILE,
    IVRA_MSG_EQ_PLUGIN_READ_FILE,   IVRA_MSG_EQ_PLUGIN_MOVE_FILE,  IVRA_MSG_EQ_IO_GET_RESOURCES,
    IVRA_MSG_EQ_IO_GET_STATE,       IVRA_MSG_EQ_IO_REG_STATUS,     IVRA_MSG_EQ_IO_SET_STATE,
    IVRA_MSG_EQ_IO_APPLY,           IVRA_MSG_EQ_QUERY_SIG,         IVRA_MSG_EQ_SET_SIG,
    IVRA_MSG_EQ_REG_EQUIP_SIG,      IVRA_MSG_EQ_RESTORE_DEFAULT,
};
constexpr u32 kTypeCount = sizeof(kTypes) / sizeof(kTypes[0]);

/* ---- an equipment with alarm definitions ---- */

constexpr u16 kLevel = 0x1001;
const u32 kLevelMax = 1000, kLevelMin = 0;
const EquipSigSampleAttr kLevelAttr = {kLevel, 0, &kLevelMax, &kLevelMin, nullptr, 0, 0};
const EquipSigDesc kAlarmSigs[] = {{kLevel, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kLevelAttr}};
// Follows the relation table layout, a u32 count and then that many entries, which
// ExprRelTableEntry reads through an untyped pointer.
struct ExprRefs {
    u32 u32Count;
    ExprValueRef astEntries[1];
};
// Equipment id 0 refers to the evaluating equipment itself, so the one entry names this instance's
// own kLevel.
const ExprRefs kRefs = {1, {{0, kLevel}}};
// The entries differ on purpose: one with two expressions, one with only the first, and one with
// neither expression nor flags. The count handed to InitEquipAlarmData has to match this table.
const EquipAlarmDesc kAlarms[] = {
    {0x0101, 1 | EQUIP_ALARM_FLAG_REPORT | EQUIP_ALARM_FLAG_DEFAULT_ENABLE, 5, 2, "GR SI0 50", "LN SI0 40"},
    {0x0102, 2 | EQUIP_ALARM_FLAG_DEFAULT_ENABLE, 0, 0, "GR SI0 80", nullptr},
    {0x0103, 3, 7, 9, nullptr, nullptr},
};

class CAlarmEquip : public CIvraEquipmentBase {
public:
    // Stores the identity (id, type, ordinal 1) first, and only when the base class has a data
    // object; the signal and alarm tables are set up after it.
    explicit CAlarmEquip(u16 u16EquipId) : CIvraEquipmentBase(nullptr, eqmtest::TestHandle())
    {
        EquipInfo stInfo = {u16EquipId, kAlmType, 1, {'a'}};
        if (GetData() != nullptr) {
            GetData()->StoreInfo(stInfo);
        }
        (void)InitEquipData(kAlarmSigs, 1, 1, &kRefs);
        (void)InitEquipAlarmData(kAlarms, 3, 0, nullptr);
    }
    // Reports success without storing anything, so a set request leaves this equipment's signal as
    // it was.
    u16 SetSig(u16, u16, const void *) override { return 0; }
    u16 Run() override { return 0; }
    u16 ProcEquipMsg(const MsgHead *) override { return 0; }
};

const AlarmMgrCallbacks &kCallbacks = fuzzsupport::kQuietAlarmCallbacks;

const u16 kRelays[] = {1, 2, 3};

// Returns null as soon as a required step fails, and the target then ignores its inputs. Results
// of the later registrations, from the relays on, are not checked.
CIvraEquipManager *SetUp()
{
    if (!zevfuzz::BoardReady() || IVRA_PrintInit(0x300000) != 0 || IVRA_MsgManagerInit() != 0) {
        return nullptr;
    }
    IVRA_LogControl(0, IVRA_LOG_ERR, IVRA_LOG_TO_FILE);
    CIvraEquipManager *pManager = GetEquipManager();
    // The || chain runs left to right and stops at the first failure, so the manager is
    // initialised before the plug-ins, IO resources and file service.
    if (pManager == nullptr || pManager->Init() != 0 || PluginRegEquipChangeInit() != 0 ||
        PluginRegTypeEquipSigInit() != 0 || PluginRegEquipSigInit() != 0 || PluginRegEquipShieldInit() != 0 ||
        PluginRegEquipChangeInfoInit() != 0 || IoResourceManagerInit() != 0 || EquipFileProcessInit() != 0) {
        return nullptr;
    }
    const u32 u32Task = CMclManager::GetInstance()->GetTaskId();
    for (u16 u16Module : kClients) {
        if (IVRA_MsgModuleReg(u16Module, u32Task, 0x40000000u, 512) != 0) {
            return nullptr;
        }
    }
    const IoResourceKind stRelays = {IORES_KIND_DO, 3, kRelays};
    (void)GetIoResource()->RegisterResources(1, &stRelays);
    CTypeEquipAlarm *pDefs = CTypeEquipAlarm::GetInstance();
    if (pDefs != nullptr) {
        (void)pDefs->SetAlarmCallbacks(&kCallbacks);
    }
    // Static, so the factory outlives this function; it covers both the test model's type and the
    // alarm type.
    static eqmtest::CTestFactory s_factory({eqmtest::kType, kAlmType});
    (void)pManager->RegisterFactory(&s_factory);
    (void)pManager->AddEquip(new eqmtest::CTestEquip(0x1001, eqmtest::TestHandle()));
    (void)pManager->AddEquip(new eqmtest::CTestEquip(0x1002, eqmtest::TestHandle()));
    (void)pManager->AddEquip(new CAlarmEquip(0x1003));
    return pManager;
}

// A received message belongs to the receiver and is freed here. The zero timeout ends the loop
// once the queue is empty.
void Drain(u16 u16Module)
{
    MsgHead *pstMsg = nullptr;
    while (IVRA_MsgRecv(u16Module, &pstMsg, 0) == 0) {
        IVRA_MsgFree(pstMsg);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    // Built on the first input and kept for the process, so manager state changed by one input is
    // still there for the next.
    static CIvraEquipManager *s_pManager = SetUp();
    if (s_pManager == nullptr) {
        return 0;
    }
    size_t uAt = 0;
    // uAt never passes uSize, because four header bytes are checked here and the length is clamped
    // below; the unsigned subtraction therefore cannot wrap.
    for (int iMsg = 0; iMsg < 8 && uSize - uAt >= 4; ++iMsg) {
        const u16 u16Type = kTypes[pData[uAt] % kTypeCount];
        const u8 u8Src = pData[uAt + 1];
        // Low byte first: 0x34 0x12 gives 0x1234.
        u16 u16Len = static_cast<u16>(pData[uAt + 2] | (pData[uAt + 3] << 8));
        uAt += 4;
        // A length beyond the input is cut to what is left. With 10 bytes and a length of 256, the
        // message gets 6 bytes and the loop ends.
        if (u16Len > uSize - uAt) {
            u16Len = static_cast<u16>(uSize - uAt);
        }
        // Remainder 6 gives module 1 itself and 7 the unregistered one; 0 to 5 give clients 20,
        // 21, 22, 41, 20, 21.
        const u16 u16Src = (u8Src % 8 == 6) ? IVRA_MODULE_EQUIP_MANAGER
                           : (u8Src % 8 == 7) ? kUnregistered
                                              : kClients[u8Src % 4];
        // The raw sender byte is passed on as well, so 0 and 8 share client 20 but still make
        // different messages.
        MsgHead *pstMsg = IVRA_MsgAlloc(u16Src, u16Type, u8Src, u16Len);
        if (pstMsg == nullptr) {
            break;
        }
        if (u16Len != 0) {
            memcpy(IVRA_MsgPayload(pstMsg), pData + uAt, u16Len);
        }
        uAt += u16Len;
        // A failed post leaves the message with the caller, who frees it. A posted one is
        // processed before the next is built, so later messages meet the state earlier ones left.
        if (IVRA_MsgPost(IVRA_MODULE_EQUIP_MANAGER, pstMsg, 0) != 0) {
            IVRA_MsgFree(pstMsg);
            break;
        }
        (void)s_pManager->ProcMsgQueue();
    }
    (void)s_pManager->OnTick();
    // Drained after the tick, so anything the tick queued for the clients is freed too and does
    // not fill their queues over many inputs.
    for (u16 u16Module : kClients) {
        Drain(u16Module);
    }
    for (const char *pszDir : {"/tmp/", "/mnt/usb/", "/mnt/log/"}) {
        zevfuzz::EmptyBoardDir(pszDir);
    }
    return 0;
}
