/*
 * Fuzz target: what reaches the configuration service from outside. The
 * first byte picks the road of the rest: the data of one of its NMS
 * commands (0x0302 .. 0x030E), an answer of the equipment manager to one of
 * its requests (the equipment list, a query, a set, the relations, an
 * upload's query), an equipment change or a signal report, or the
 * downloaded configuration file that 0x0303 then applies record by record
 * (every set answered as applied or with the next input byte as result).
 */
#include "bin_service_fuzz_support.h"

using namespace binfuzz;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    static const bool s_bReady = SetUp();
    if (!s_bReady || uSize == 0 || uSize - 1 > 0xFF00u) {
        return 0;
    }
    zevfuzz::RemoveBoardFile(BIN_CFG_DOWN_FILE);
    zevfuzz::RemoveBoardFile(BIN_CFG_UP_FILE);
    Unit unit;
    if (!unit.Start()) {
        return 0;
    }
    CBinFrame *pCore = &unit.m_core;
    CBinConfigService *pSvc = CBinConfigService::GetInstance();
    const u8 *pu8 = pData + 1;
    const size_t uLen = uSize - 1;
    static const u16 kCmds[] = {0x0302, 0x0303, 0x0304, 0x0306, 0x0309, 0x030B, 0x030D, 0x030E};
    const u8 au8Query[4] = {0x80, 0x03, 0x03, 0x01};
    switch (pData[0] & 0x0F) {
    case 0:
    case 1: Command(pCore, kCmds[(pData[0] >> 4) % 8], 0x0101, pu8, uLen); break;
    case 2:
        Command(pCore, 0x0304, 0x0102, au8Query, sizeof(au8Query));
        unit.Answer(IVRA_MSG_EQ_QUERY_SIG, pu8, uLen);
        break;
    case 3: {
        const u8 au8Set[] = {0x80, 0x03, 0x03, 0x01, 2, 0x20, 0x01, 2, 0, 2, 0x12, 0x34, 0x20, 0x02, 9, 0, 3, 'a', 'b', 'c'};
        Command(pCore, 0x0306, 0x0103, au8Set, sizeof(au8Set));
        unit.Answer(IVRA_MSG_EQ_SET_SIG, pu8, uLen);
        break;
    }
    case 4:
        Command(pCore, 0x030D, 0x0104, nullptr, 0);
        unit.Answer(IVRA_MSG_EQ_GET_RELATIONS, pu8, uLen);
        break;
    case 5: Deliver(pCore, kEquip, IVRA_MSG_EQ_EQUIP_CHANGE, 0, pu8, uLen); break;
    case 6: Deliver(pCore, kEquip, IVRA_MSG_EQ_SIG_REPORT, 0, pu8, uLen); break;
    case 7: {
        /* an upload: the first query answered with the input */
        FileTransfHead stHead = {BIN_CMD_FT_START_IN, 1, 0x0102, 0x0031, BIN_FILE_TYPE_CFG_UP, 0};
        u8 u8Direction = 0;
        (void)pSvc->OnFileStart(&stHead, &u8Direction);
        unit.Answer(IVRA_MSG_EQ_QUERY_SIG, pu8, uLen);
        unit.Answer(IVRA_MSG_EQ_QUERY_SIG, pu8, uLen);
        (void)pSvc->OnFileEnd(&stHead, 0);
        break;
    }
    default: {
        /* the downloaded file applied */
        if (!zevfuzz::PutBoardFile(BIN_CFG_DOWN_FILE, pu8, uLen)) {
            return 0;
        }
        const FileTransfHead stHead = {BIN_CMD_FT_START_IN, 1, 0x0102, 0x0032, BIN_FILE_TYPE_CFG_DOWN, 0};
        (void)pSvc->OnFileEnd(&stHead, 0);
        Command(pCore, 0x0303, 0x0105, nullptr, 0);
        for (size_t i = 0; i < 2000; ++i) {
            const u16 u16Seq = Taken(kEquip, IVRA_MSG_EQ_SET_SIG);
            if (u16Seq == 0) {
                break;
            }
            const u8 u8Pick = pu8[i % uLen];
            const u8 au8Applied[2] = {0x27, 0x21};
            const u8 au8Other[6] = {static_cast<u8>(u8Pick & 3), 0, 0x01, 0x03, 1, 0};
            if ((u8Pick & 0xC0) == 0) {
                Deliver(pCore, kEquip, IVRA_MSG_EQ_SET_SIG, u16Seq, au8Other, sizeof(au8Other));
            } else {
                Deliver(pCore, kEquip, IVRA_MSG_EQ_SET_SIG, u16Seq, au8Applied, sizeof(au8Applied));
            }
        }
        break;
    }
    }
    DrainAll();
    return 0;
}
