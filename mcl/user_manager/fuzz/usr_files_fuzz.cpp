/*
 * Fuzz target: the user-record, salt and user-log readers over arbitrary
 * files. The input is cut by its first two bytes into a record file, a
 * salt file and a user log (the third byte sends the log to the older log's
 * name instead); a starting user manager then reads and converts them, and
 * a page of the log, the account list and a login read them again.
 */
#include "ivra_usr_mgr.h"
#include "usr_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    if (!UsrFuzzReady() || uSize < 3) {
        return 0;
    }
    const u8 *pu8 = reinterpret_cast<const u8 *>(pData);
    const size_t uBody = uSize - 3;
    const size_t uCut1 = (uBody == 0) ? 0 : (static_cast<size_t>(pu8[0]) * 8) % (uBody + 1);
    const size_t uCut2 = uCut1 + ((uBody - uCut1 == 0) ? 0 : (static_cast<size_t>(pu8[1]) * 8) % (uBody - uCut1 + 1));
    zevfuzz::PutBoardFile(USR_RECORD_PATH, pu8 + 3, uCut1);
    zevfuzz::PutBoardFile(USR_SALT_PATH, pu8 + 3 + uCut1, uCut2 - uCut1);
    zevfuzz::RemoveBoardFile(IVRA_USER_LOG_PATH);
    zevfuzz::RemoveBoardFile(IVRA_USER_OLD_LOG_PATH);
    zevfuzz::PutBoardFile((pu8[2] & 1) ? IVRA_USER_OLD_LOG_PATH : IVRA_USER_LOG_PATH, pu8 + 3 + uCut2, uBody - uCut2);

    CUsrManager *pMgr = new CUsrManager;
    if (pMgr->Init(16, 3, static_cast<u16>(1 + pu8[2] % 50), nullptr) == 0) {
        pMgr->StopTimer();
        const u8 au8Page[4] = {0, 0, 20, 0};
        const u8 au8Login[26] = {'a', 'd', 'm', 'i', 'n', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                 '6', '4', '0', '2', '7', '5'};
        struct {
            u16 u16Type;
            const u8 *pu8Payload;
            u16 u16Len;
        } const requests[] = {{0x050A, au8Page, 4}, {0x0501, nullptr, 0}, {0x0502, au8Login, 26}, {0x0509, nullptr, 0}};
        for (const auto &r : requests) {
            MsgHead *pstMsg = IVRA_MsgAlloc(21, r.u16Type, 1, r.u16Len);
            if (pstMsg != nullptr) {
                if (r.u16Len != 0) {
                    memcpy(IVRA_MsgPayload(pstMsg), r.pu8Payload, r.u16Len);
                }
                (void)pMgr->HandleMessage(pstMsg);
                IVRA_MsgFree(pstMsg);
            }
        }
    }
    delete pMgr;
    return 0;
}
