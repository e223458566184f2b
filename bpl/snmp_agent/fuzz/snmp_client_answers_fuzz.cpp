/*
 * Fuzz target: the SNMP agent's request client reading the other modules'
 * answers. An input is {u8 operation; u8 argument; answer payload...}: the
 * operation's request is answered with the payload (type and sequence of
 * the request), for the operations whose answers the client decodes:
 *   0 0x101 type list        1 0x103 equipment of a type   2 0x107 start list
 *   3 0x10A one expression   4 0x10A both limits           5 0x10D ordinal
 *   6 0x143 one level        7 0x143 a type's levels       8 0x154 head, then records
 *   9 0x201 one signal (the argument picks its data type)   10 0x201 a batch
 *   11 0x202 a set's result  12 0x302 active alarms        13 0x201 the version
 * Whatever the answer, outputs stay within their buffers: texts terminated
 * within 128 bytes, at most 50 types, 100 ids a type, 36 battery records.
 */
#include <stdlib.h>
#include <string.h>

#include <string>

#include "fuzz_board.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "msg_manager.h"
#include "snmp_msg.h"
#include "tests/snmp_script.h"
#include "tests/snmp_test_model.h"

namespace {

// Operation 9 indexes this list with its argument modulo the 15 entries, so argument 17 picks
// entry 2, kU16. Reordering or resizing it changes which signal an existing input exercises.
const u16 kSignals[] = {snmptest::kU8,   snmptest::kS8,   snmptest::kU16,  snmptest::kS16,    snmptest::kU32,
                        snmptest::kEnum, snmptest::kS32,  snmptest::kFloat, snmptest::kTime,  snmptest::kDate,
                        snmptest::kIp,   snmptest::kText, snmptest::kRaw,  snmptest::kFloat2, snmptest::kSetIp};

// Plays one client operation against a scripted peer and aborts when an accepted result breaks its
// limits. Outputs of a failed call are mostly not judged, since the client may refuse an answer.
void Run(u8 u8Op, u8 u8Arg, const std::string &answer)
{
    CSnmpMsg *pMsg = CSnmpMsg::GetInstance();
    // The client is one instance shared by all runs, so it is reset first to keep an input's
    // outcome from depending on earlier ones.
    pMsg->Reset();
    pMsg->SetSignalDiffer(u8Arg & 1);
    std::string second;   /* the records' answer of operation 8 */
    std::string first = answer;
    // Byte 0 only places the split and goes into neither answer. With 10 bytes and a first byte of
    // 13, the split is 3: bytes 1 to 3 answer the first request and bytes 4 to 9 the second. The
    // modulo keeps 1 + uSplit within the string, as substr throws beyond its end.
    if (u8Op == 8 && answer.size() >= 2) {
        const size_t uSplit = static_cast<u8>(answer[0]) % answer.size();
        first = answer.substr(1, uSplit);
        second = answer.substr(1 + uSplit);
    }
    bool bFirst = true;
    // The first request gets the first payload and later ones the second, which is empty unless a
    // split was made. The lambda holds references, so these locals must be declared before the
    // peer to outlive it.
    snmptest::ScriptedPeer peer([&](const snmptest::Request &) {
        const std::string &payload = bFirst ? first : second;
        bFirst = false;
        return snmptest::Reply(payload);
    });
    u8 au8Value[128];
    memset(au8Value, 0xAA, sizeof(au8Value));
    // Selectors wrap, so 20 runs operation 6, and the default is never reached.
    switch (u8Op % 14) {
        case 0: {
            u16 au16Types[SNMP_MAX_TYPES];
            u16 u16Count = 0;
            if (pMsg->GetTypeList(au16Types, &u16Count) == 0 && u16Count > SNMP_MAX_TYPES) {
                abort();
            }
            break;
        }
        case 1: {
            const u16 *pu16Ids = nullptr;
            if (pMsg->GetTypeEquipIds(snmptest::kModelType, &pu16Ids) > SNMP_TYPE_LIST_IDS) {
                abort();
            }
            break;
        }
        case 2: {
            // This list is handed straight to the client instead of coming through the peer. The
            // message belongs to this function, which frees it before looking the lists up.
            MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_REG_EQUIP_CHANGE, 1,
                                            static_cast<u16>(answer.size()));
            if (pstMsg == nullptr) {
                return;
            }
            memcpy(IVRA_MsgPayload(pstMsg), answer.data(), answer.size());
            pMsg->TakeEquipList(pstMsg, nullptr, nullptr);
            IVRA_MsgFree(pstMsg);
            for (u16 t = 0x8000; t < 0x8100; ++t) {
                const SnmpTypeEquipList *pList = pMsg->FindTypeList(t);
                if (pList != nullptr && pList->count > SNMP_TYPE_LIST_IDS) {
                    abort();
                }
            }
            break;
        }
        case 3: {
            s32 s32Value = 0;
            (void)pMsg->EvalExpression("SI0", 7, &s32Value, u8Arg % 4);
            break;
        }
        case 4: {
            // The limits call names only a type and a signal, so the type is given an equipment
            // beforehand.
            pMsg->AddTypeEquip(snmptest::kModelType, 7);
            u32 u32Upper = 0;
            u32 u32Lower = 0;
            pMsg->EvalSignalLimits(snmptest::kModelType, snmptest::kSetExpr, &u32Upper, &u32Lower);
            break;
        }
        case 5: {
            u16 u16Ordinal = 0;
            (void)pMsg->GetEquipOrdinal(snmptest::kModelType, u8Arg, &u16Ordinal);
            break;
        }
        case 6: {
            u16 u16Level = 0;
            // An accepted level is 1 to 4 or 255; a 0 or a 5 aborts.
            if (pMsg->GetAlarmLevel(snmptest::kAlarmA, &u16Level) == 0 && u16Level != 255 && (u16Level < 1 || u16Level > 4)) {
                abort();
            }
            break;
        }
        case 7: {
            SnmpAlarmLevel astLevels[3] = {{snmptest::kAlarmA, 0}, {snmptest::kAlarmB, 0}, {snmptest::kAlarmC, 0}};
            SnmpAlarmLevelMap stMap = {snmptest::kModelType, 3, astLevels};
            (void)pMsg->LoadAlarmLevels(&stMap);
            break;
        }
        case 8: {
            // The head must be loaded first, because its count tells the next call how many
            // records to request.
            if (pMsg->LoadBattTestHead() != 0) {
                break;
            }
            if (pMsg->GetBattTestCount() > SNMP_BATT_SLOTS) {
                abort();
            }
            (void)pMsg->LoadBattTestRecords(pMsg->GetBattTestCount());
            // Orders run from 0 to 40 to try values outside the 36 records too; null is a valid
            // reply.
            for (u16 u16Order = 0; u16Order <= 40; ++u16Order) {
                const u8 *pu8Record = pMsg->FindBattTestRecord(u16Order);
                if (pu8Record != nullptr) {
                    // Reading the last byte proves the whole record is readable, and volatile
                    // keeps the compiler from dropping the read.
                    volatile u8 u8Last = pu8Record[SNMP_BATT_RECORD_LEN - 1];
                    (void)u8Last;
                }
            }
            break;
        }
        case 9: {
            const u16 u16Sig = kSignals[u8Arg % (sizeof(kSignals) / sizeof(kSignals[0]))];
            (void)pMsg->QuerySignal(SnmpSigDesc{snmptest::kModelType, 7, u16Sig}, au8Value);
            break;
        }
        case 10: {
            SnmpSigCache astSigs[4] = {{snmptest::kU32, {}}, {snmptest::kIp, {}}, {snmptest::kText, {}}, {snmptest::kEnum, {}}};
            // The count stays between 1 and 4, the size of the array: argument 6 gives 3, so the
            // first three signals are queried.
            SnmpSigBatch stBatch = {7, static_cast<u16>(1 + u8Arg % 4), astSigs};
            (void)pMsg->QueryEquipSignals(snmptest::kModelType, &stBatch);
            break;
        }
        case 11: {
            u16 u16Seq = 0;
            const SnmpSigDesc stDesc = {snmptest::kModelType, 7, snmptest::kSetU32};
            // The result is asked for with the sequence the set returned, hence only after a
            // successful set.
            if (pMsg->SetSignalValue(stDesc, u8Arg, &u16Seq) == 0) {
                (void)pMsg->GetSetResult(stDesc, u16Seq);
            }
            break;
        }
        case 12: {
            u16 u16Count = 0;
            if (pMsg->LoadActiveAlarms(&u16Count) == 0) {
                if (u16Count != pMsg->GetActiveAlarmCount()) {
                    abort();
                }
                for (u16 i = 0; i < u16Count; ++i) {
                    // The search is bounded by the field's length, so a missing terminator is
                    // detected without reading past it.
                    if (memchr(pMsg->GetActiveAlarm(i)->startTime, 0, SNMP_ALARM_TIME_LEN) == nullptr) {
                        abort();
                    }
                }
            }
            break;
        }
        case 13: {
            char szVersion[SNMP_VERSION_LEN];
            if (pMsg->GetSoftwareVersion(szVersion) == 0 && memchr(szVersion, 0, SNMP_VERSION_LEN) == nullptr) {
                abort();
            }
            break;
        }
        default: break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8 *pData, size_t uSize)
{
    // Set up once per process, stopping at the first step that fails; every input is then ignored.
    static const bool s_bReady = zevfuzz::BoardReady() && IVRA_PrintInit(0x100000) == 0 && IVRA_MsgManagerInit() == 0;
    if (!s_bReady || uSize < 2) {
        return 0;
    }
    static bool s_bItems = false;
    if (!s_bItems) {
        snmptest::RegisterModelItems();
        s_bItems = true;
    }
    // The explicit length keeps zero bytes in the answer, and a two-byte input gives an empty one.
    Run(pData[0], pData[1], std::string(reinterpret_cast<const char *>(pData + 2), uSize - 2));
    return 0;
}
