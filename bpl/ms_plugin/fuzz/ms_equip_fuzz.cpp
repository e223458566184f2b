/*
 * Fuzz target: the equipment handler of the master/slave plug-in through
 * CMsMessageProcessor::ProcessMsg, with the command set of known field lists
 * (ms_equip_records.h): the master's query and set frames with any data, and
 * the equipment manager's answers the handler reads (0x109 values, 0x202 set
 * answers, 0x105, 0x154 file reads, 0x20A reports) beside the 0x201 and
 * 0x302 answers of the other handlers. An input is {u16 rectifier address
 * mask; u8 flags (bit 0: a battery group, bit 1: the change scan of signal
 * reports)} and then a run of messages
 * {u8 route; u8 sequence; u8 length; bytes}: a route below 16 is a request
 * frame of the route's command with the bytes as its data, 16 and above an
 * answer or report; bit 7 runs a tick after the message; a sequence of 6 or
 * more names one of the first four pending commands. Afterwards every frame
 * sent to the port has the length its head says, and every set request holds
 * at least one whole entry.
 */
#include <string>
#include <utility>
#include <vector>

#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ms_equip_msg.h"
#include "ms_equip_records.h"
#include "ms_fuzz_support.h"
#include "ms_test_frames.h"

namespace {

using msfuzz::Route;

const u8 kCodes[16] = {0x40, 0x41, 0x50, 0x51, 0x53, 0x76, 0x80, 0x83,
                       0x8C, 0x90, 0xA0, 0xAB, 0xAC, 0xC2, 0xF8, 0x02};

const Route kAnswers[8] = {
    {IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_SIG_VALUES}, {IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SET_SIG},
    {IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_PLUGIN_READ_FILE}, {IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SIG_REPORT},
    {IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_RESTORE_DEFAULT}, {IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_QUERY_SIG},
    {IVRA_MODULE_ALARM, IVRA_MSG_ALM_GET_ACTIVE},              {IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_EQUIP_CHANGE},
};
const MsSubscriptionCfg kScan = {1, 1, 0, &mstest::kWatched, mstest::kSubscribed};
const MsPluginEquipCfg kScanEquipCfg = {&mstest::kAddressSig, &kScan, mstest::kCaps, nullptr, &mstest::kTypes};
const u16 kPeers[] = {IVRA_MODULE_EQUIP_MANAGER, IVRA_MODULE_ALARM, IVRA_MODULE_USER, IVRA_MODULE_TIME,
                      IVRA_MODULE_PORT_MANAGER, mstest::kPort};

/* The frames and set requests the plug-in sent. */
void Check(u16 u16Module, const MsgHead *pstMsg)
{
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u16 u16Len = pstMsg->u16PayloadLen;
    if (u16Module == mstest::kPort && pstMsg->u16MsgType == IVRA_MSG_PORT_SEND && u16Len >= 4 && pu8[0] == 0x01 &&
        static_cast<u16>((pu8[2] << 8) | pu8[3]) + 4u != u16Len) {
        __builtin_trap();
    }
    if (u16Module == IVRA_MODULE_EQUIP_MANAGER && pstMsg->u16MsgType == IVRA_MSG_EQ_SET_SIG) {
        const u16 u16N = (u16Len >= 4) ? static_cast<u16>(pu8[2] | (pu8[3] << 8)) : 0;
        if (u16N == 0 || 4u + 8u * u16N > u16Len) {
            __builtin_trap();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    static const bool s_bReady = msfuzz::StartPeers(kPeers, IVRA_MODULE_MS_PLUGIN);
    if (!s_bReady || uSize < 3 || uSize > 0x4000) {
        return 0;
    }
    CMsMessageProcessor *pProc = msfuzz::Bind(mseqtest::kCmds, &mseqtest::kPortCfg,
                                              (pData[2] & 2) != 0 ? &kScanEquipCfg : &mstest::kEquipCfg);
    CMsPluginCmdList *pCmds = CMsPluginCmdList::GetInstance();
    CEquipMsgProcess::GetInstance()->ResetForTest();
    pCmds->Reset();
    msfuzz::Post(pProc, mstest::kPort, IVRA_MSG_PORT_SEND, 0, mstest::Bytes({0, 0, 9}));

    const u16 u16Mask = static_cast<u16>(pData[0] | (pData[1] << 8));
    std::vector<u16> ids;
    std::vector<std::pair<u16, u8>> addresses;
    for (u8 a = 0; a < 16; a++) {
        if ((u16Mask & (1u << a)) != 0) {
            ids.push_back(static_cast<u16>(21 + a));
            addresses.push_back({static_cast<u16>(21 + a), static_cast<u8>(a + 1)});
        }
    }
    std::vector<std::pair<u16, std::vector<u16>>> types = {{0x8001, {1}}, {0x8002, ids}, {0x8003, {3}}};
    if ((pData[2] & 1) != 0) {
        types.push_back({0x8004, {4}});
    }
    msfuzz::Post(pProc, IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_REG_EQUIP_CHANGE, 0, mstest::EquipList(types));
    if (!addresses.empty()) {
        msfuzz::Post(pProc, IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_SIG_VALUES, MS_SEQ_ADDRESS,
                     mstest::Addresses(addresses));
    }
    msfuzz::Drain(kPeers, Check);

    size_t uAt = 3;
    msfuzz::Step stStep{};
    while (msfuzz::NextStep(pData, uSize, &uAt, &stStep)) {
        const u8 u8Kind = stStep.u8Route & 0x1F;
        if (u8Kind < 16) {
            const std::string bytes(reinterpret_cast<const char *>(stStep.pu8Data), stStep.uLen);
            msfuzz::Post(pProc, mstest::kPort, IVRA_MSG_PORT_SEND, 0,
                         mstest::Frame(kCodes[u8Kind], stStep.u16Seq, bytes));
        } else {
            const Route &route = kAnswers[u8Kind & 0x07];
            msfuzz::Post(pProc, route.u16Src, route.u16Type, stStep.u16Seq, stStep.pu8Data, stStep.uLen);
        }
        if ((stStep.u8Route & 0x80) != 0) {
            (void)pProc->OnTick();
        }
        msfuzz::Drain(kPeers, Check);
    }
    pCmds->Reset();
    msfuzz::Drain(kPeers, Check);
    return 0;
}
