/*
 * Fuzz target: what the managers post to the north Modbus slave. An input is
 * a run of records {u8 kind; u8 length; payload} (tools/fuzz/fuzz_records.h),
 * each handed to the engine as its task would take it: the equipment list and
 * its changes, equipment information, alarm reports and the active list, the
 * system information, signal reports, values, set and clock results and
 * statistics. Every 8th record is a read request of the port, so that what
 * the messages left is read back through the register map. Every answer to
 * the port must be a whole frame (its length byte counts what follows).
 */
#include "fuzz_records.h"
#include "ivra_msg_types.h"
#include "nmodbus_fuzz_peers.h"
#include "nmodbus_lists.h"
#include "nmodbus_msg_process.h"

namespace {

using nmbfuzz::Hand;
using nmbfuzz::kPeers;
using nmbfuzz::kPort;

struct Kind {
    u16 u16Src;
    u16 u16Type;
};
const Kind kKinds[] = {
    {1, IVRA_MSG_EQ_REG_EQUIP_CHANGE}, {1, IVRA_MSG_EQ_EQUIP_CHANGE},  {1, IVRA_MSG_EQ_GET_EQUIP_INFO},
    {1, IVRA_MSG_EQ_REG_TYPE_SIG},     {1, IVRA_MSG_EQ_SIG_REPORT},    {1, IVRA_MSG_EQ_QUERY_SIG},
    {1, IVRA_MSG_EQ_GET_SIG_VALUES},   {1, IVRA_MSG_EQ_SET_SIG},       {2, IVRA_MSG_ALM_REG_REPORT},
    {2, IVRA_MSG_ALM_REPORT},          {2, IVRA_MSG_ALM_GET_ACTIVE},   {3, IVRA_MSG_PERF_GET},
    {3, IVRA_MSG_PERF_GET_RECORDS},    {7, IVRA_MSG_TIME_SET},         {kPort, IVRA_MSG_PORT_SET_LINK},
    {kPort, IVRA_MSG_PORT_REG},
};

/* What the engine sent: the port's answers checked whole, the rest dropped. */
void Drain()
{
    for (u16 u16Module : kPeers) {
        MsgHead *pstMsg = nullptr;
        while (IVRA_MsgRecv(u16Module, &pstMsg, 0) == 0 && pstMsg != nullptr) {
            if (u16Module == kPort && pstMsg->u16MsgType == IVRA_MSG_PORT_RECV) {
                const u8 *pu8 = IVRA_MsgPayload(pstMsg);
                if (pstMsg->u16PayloadLen < 1 || pu8[0] != pstMsg->u16PayloadLen - 1) {
                    __builtin_trap();
                }
            }
            IVRA_MsgFree(pstMsg);
            pstMsg = nullptr;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8 *pData, size_t uSize)
{
    static const bool s_bReady = nmbfuzz::StartPeers();
    if (!s_bReady) {
        return 0;
    }
    CNModbusMsgProcess *pProc = CNModbusMsgProcess::GetInstance();
    CNModbusEquipManage::GetInstance()->Reset();
    CNModbusAlarmManage::GetInstance()->Reset();
    pProc->BindForTest({kPort, 0xCC01});
    zevfuzz::FuzzRecords records(pData, uSize);
    zevfuzz::FuzzRecord rec;
    for (unsigned uNo = 1; records.Next(&rec, 1); ++uNo) {
        if (uNo % 8 == 0) {
            /* a read of the slave at address 33: the record's first bytes choose the start and count */
            u8 au8Frame[2 + 6] = {0, 6, 33, 3, 0, 0, 0, 1};
            for (size_t i = 0; i < rec.uLen && i < 4; i++) {
                au8Frame[4 + i] = rec.pu8Data[i];
            }
            au8Frame[6] = 0;
            au8Frame[7] = static_cast<u8>(au8Frame[7] % 125 + 1);
            Hand(pProc, kPort, IVRA_MSG_PORT_RECV, 0, au8Frame, sizeof(au8Frame));
        } else {
            const Kind &k = kKinds[rec.pu8Head[0] % (sizeof(kKinds) / sizeof(kKinds[0]))];
            Hand(pProc, k.u16Src, k.u16Type, pProc->Sequence(), rec.pu8Data, rec.uLen);
        }
        Drain();
    }
    Drain();
    return 0;
}
