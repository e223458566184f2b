/*
 * Fuzz target: what reaches the real-time monitor from outside. The first
 * byte picks the road of the rest: the definitions file as the monitor
 * finds it at start (then listed, subscribed to, unsubscribed from and its
 * values asked for); the data of one of its NMS commands (0x0102 .. 0x010A);
 * an answer of the equipment manager to a subscription or a values query;
 * or a signal report (the monitor's or not), followed by a batch.
 */
#include "bin_service_fuzz_support.h"

using namespace binfuzz;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    static const bool s_bReady = SetUp();
    if (!s_bReady || uSize == 0 || uSize - 1 > 0xFF00u) {
        return 0;
    }
    const u8 *pu8 = pData + 1;
    const size_t uLen = uSize - 1;
    const bool bFile = (pData[0] & 0x0F) >= 12;
    if (bFile) {
        if (!zevfuzz::PutBoardFile(BIN_RT_DEF_FILE, pu8, uLen)) {
            return 0;
        }
    } else {
        zevfuzz::RemoveBoardFile(BIN_RT_DEF_FILE);
    }
    Unit unit;
    if (!unit.Start()) {
        return 0;
    }
    CBinFrame *pCore = &unit.m_core;
    static const u16 kCmds[] = {0x0102, 0x0105, 0x0106, 0x0107, 0x0109, 0x010A};
    const u8 au8Sub[] = {1, 0x03, 0x01, 2, 0x10, 0x01, 0, 0, 0x10, 0x02, 0, 1};
    const u8 au8Unsub[] = {1, 0x03, 0x01, 1, 0x10, 0x01, 1, 0};
    const u8 au8Ok[2] = {0, 0};
    const u8 au8All[2] = {0xFF, 0xFF};
    switch (bFile ? 12 : pData[0] & 0x0F) {
    case 0:
    case 1:
    case 2: Command(pCore, kCmds[(pData[0] >> 4) % 6], 0x0201, pu8, uLen); break;
    case 3:
        Command(pCore, 0x0109, 0x0202, au8Sub, sizeof(au8Sub));
        unit.Answer(IVRA_MSG_EQ_REG_EQUIP_SIG, pu8, uLen);
        break;
    case 4:
        Command(pCore, 0x0109, 0x0203, au8Sub, sizeof(au8Sub));
        unit.Answer(IVRA_MSG_EQ_REG_EQUIP_SIG, au8Ok, 2);
        Command(pCore, 0x010A, 0x0204, nullptr, 0);
        unit.Answer(IVRA_MSG_EQ_GET_SIG_VALUES, pu8, uLen);
        break;
    case 5:
    case 6:
    case 7: {
        Command(pCore, 0x0109, 0x0205, au8Sub, sizeof(au8Sub));
        unit.Answer(IVRA_MSG_EQ_REG_EQUIP_SIG, au8Ok, 2);
        const u16 u16Seq = static_cast<u16>((pData[0] & 0x0F) == 5 ? 0 : pData[0]);
        Deliver(pCore, kEquip, IVRA_MSG_EQ_SIG_REPORT, u16Seq, pu8, uLen);
        Deliver(pCore, kEquip, IVRA_MSG_EQ_SIG_REPORT, 0, pu8, uLen);
        for (int i = 0; i < 23; ++i) {
            pCore->OnTimer();
        }
        const u8 au8Ack[1] = {static_cast<u8>(pData[0] >> 6)};
        Command(pCore, 0x0102, 0x0206, au8Ack, 1);
        break;
    }
    default:
        /* the definitions file found at start, used every way */
        Command(pCore, 0x0107, 0x0207, au8All, 2);
        Command(pCore, 0x0109, 0x0208, au8Sub, sizeof(au8Sub));
        unit.Answer(IVRA_MSG_EQ_REG_EQUIP_SIG, au8Ok, 2);
        Command(pCore, 0x0109, 0x0209, au8Unsub, sizeof(au8Unsub));
        pCore->OnTimer();
        Command(pCore, 0x0105, 0x020A, nullptr, 0);
        Command(pCore, 0x010A, 0x020B, nullptr, 0);
        Command(pCore, 0x0107, 0x020C, au8All, 2);
        break;
    }
    DrainAll();
    return 0;
}
