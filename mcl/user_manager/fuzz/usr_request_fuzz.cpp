/*
 * Fuzz target: the request handler of module 4 over arbitrary payloads.
 * The first byte picks the message type among the user manager's requests,
 * the second the sender (LCD, web bridge, network management or a foreign
 * module); the rest is the payload, as those peers would send it.
 */
#include "ivra_usr_mgr.h"
#include "usr_fuzz_support.h"

namespace {

const u16 kTypes[] = {0x0501, 0x0502, 0x0503, 0x0504, 0x0505, 0x0506, 0x0507, 0x0509, 0x050A, 0x050B, 0x050C,
                      0x050D, 0x050E, 0x050F, 0x0510, 0x0511, 0x0514, 0x0515, 0x0516, 0x0517, 0x0518, 0x0519};
const u16 kSenders[] = {20, 21, 28, 23};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    if (!UsrFuzzReady() || uSize < 2 || uSize > 0xFFFF) {
        return 0;
    }
    static CUsrManager *s_pMgr = nullptr;
    if (s_pMgr == nullptr) {
        s_pMgr = new CUsrManager;
        if (s_pMgr->Init(16, 3, 3000, nullptr) != 0) {
            abort();
        }
        s_pMgr->StopTimer();
    }
    const u16 u16Type = kTypes[pData[0] % (sizeof(kTypes) / sizeof(kTypes[0]))];
    const u16 u16Src = kSenders[pData[1] % 4];
    MsgHead *pstMsg = IVRA_MsgAlloc(u16Src, u16Type, 1, static_cast<u16>(uSize - 2));
    if (pstMsg == nullptr) {
        return 0;
    }
    memcpy(IVRA_MsgPayload(pstMsg), pData + 2, uSize - 2);
    (void)s_pMgr->HandleMessage(pstMsg);
    IVRA_MsgFree(pstMsg);
    if (pData[0] == 0xFF) {
        (void)s_pMgr->OnMinute();
    }
    return 0;
}
