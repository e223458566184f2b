/*
 * Fuzz target: the messages of module 24 as the master/slave plug-in's task
 * hands them to CMsMessageProcessor::ProcessMsg: frames and link reports of
 * the port task (module 10), its answers 0x617 and 0x61A, frames from a
 * module that is no port, and the managers' answers and reports (0x107,
 * 0x108, 0x109, 0x20A, 0x308, 0x105, 0x201, 0x202, 0x154, 0x302, 0xB06,
 * 0x61D). An input is a run of messages {u8 route; u8 sequence; u8 length;
 * bytes}: the route's low 4 bits pick source and type, bit 7 runs a tick
 * after the message; a sequence of 6 or more names one of the first four
 * pending commands. Each input starts from fresh lists and no pending
 * command; the restarts are counted, not made. Afterwards every equipment
 * list holds as many ids as its count says, at most 32.
 */
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ms_fuzz_support.h"
#include "ms_test_records.h"

namespace {

using msfuzz::Route;

const Route kRoutes[16] = {
    {mstest::kPort, IVRA_MSG_PORT_SEND},                {mstest::kPort, IVRA_MSG_PORT_SEND},
    {mstest::kPort, IVRA_MSG_PORT_GET_INFO},            {mstest::kPort, IVRA_MSG_PORT_SET_LINK},
    {IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_REG_EQUIP_CHANGE},
    {IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_EQUIP_CHANGE},
    {IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_SIG_VALUES},
    {IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SIG_REPORT},
    {IVRA_MODULE_ALARM, IVRA_MSG_ALM_REPORT},           {IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_RESTORE_DEFAULT},
    {IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_QUERY_SIG}, {IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SET_SIG},
    {IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_PLUGIN_READ_FILE},
    {IVRA_MODULE_TIME, IVRA_MSG_TIME_SET},              {IVRA_MODULE_PORT_MANAGER, IVRA_MSG_PORT_RESTORE_DEFAULT},
    {30, IVRA_MSG_PORT_SEND},
};
const u16 kPeers[] = {IVRA_MODULE_EQUIP_MANAGER, IVRA_MODULE_ALARM, IVRA_MODULE_USER, IVRA_MODULE_TIME,
                      IVRA_MODULE_PORT_MANAGER, mstest::kPort, 30};

u16 NoResume(u16, const char *) { return 0; }
void NoReboot(u16, const char *, u8) {}
u16 NoFlags(u8, s32) { return 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    static const bool s_bReady = msfuzz::StartPeers(kPeers, IVRA_MODULE_MS_PLUGIN);
    if (!s_bReady || uSize > 0x4000) {
        return 0;
    }
    CMsMessageProcessor *pProc = msfuzz::Bind(mstest::kCmds, &mstest::kPortCfg, &mstest::kEquipCfg);
    CMsPluginCmdList *pCmds = CMsPluginCmdList::GetInstance();
    pProc->SetRestartHooks({0, NoResume, NoReboot, NoFlags});
    pCmds->Reset();
    size_t uAt = 0;
    msfuzz::Step stStep{};
    while (msfuzz::NextStep(pData, uSize, &uAt, &stStep)) {
        const Route &route = kRoutes[stStep.u8Route & 0x0F];
        msfuzz::Post(pProc, route.u16Src, route.u16Type, stStep.u16Seq, stStep.pu8Data, stStep.uLen);
        if ((stStep.u8Route & 0x80) != 0) {
            (void)pProc->OnTick();
        }
        msfuzz::Drain(kPeers);
    }
    const MsEquipTypeList *pstLists = pProc->Lists();
    for (u16 i = 0; pstLists != nullptr && i < mstest::kTypes.u16Count; i++) {
        u16 u16Held = 0;
        for (u16 u16Id : pstLists[i].au16Ids) {
            u16Held = static_cast<u16>(u16Held + (u16Id != 0 ? 1 : 0));
        }
        if (pstLists[i].u16Count != u16Held || u16Held > MS_LIST_SLOTS) {
            __builtin_trap();
        }
    }
    pCmds->Reset();
    msfuzz::Drain(kPeers);
    return 0;
}
