/*
 * Fuzz target: what reaches the alarm, performance, battery-test and label
 * services from outside. The first byte picks the road of the rest: the
 * data of one of their NMS commands (0x0503, 0x0505, 0x0206, 0x0C00), an
 * alarm report (0x308) or a period report (0x405), an answer of a manager
 * to one of their requests (0x302, 0x306, 0x313, 0x40B, 0x154, 0x109,
 * 0x201; the paged ones answered twice, the second time with the input's
 * second half), or the start parameters of an upload of file type 10, 2, 8
 * or 32.
 */
#include "bin_data_services.h"
#include "bin_service_fuzz_support.h"

using namespace binfuzz;

namespace {

constexpr u16 kAlarm = IVRA_MODULE_ALARM;
constexpr u16 kPerf = IVRA_MODULE_PERFORMANCE;

/* The newest request of a type at a module answered with the bytes. */
void AnswerAt(CBinFrame *pCore, u16 u16Module, u16 u16Type, const u8 *pu8, size_t uLen)
{
    Deliver(pCore, u16Module, u16Type, Taken(u16Module, u16Type), pu8, uLen);
}

const u8 kWhole[14] = {0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
const u8 kPerfParams[16] = {24, 5, 6, 0, 0, 0, 24, 5, 7, 0, 0, 0, 0, 0, 0, 0x42};
const u8 kSigList[] = {0, 2, 0x03, 0x01, 0, 2, 0x20, 0x01, 0x20, 0x02, 0x09, 0x99, 0, 1, 0x20, 0x03};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    static const bool s_bReady = SetUp();
    if (!s_bReady || uSize == 0 || uSize - 1 > 0xFF00u) {
        return 0;
    }
    Unit unit;
    CBinFrame *pCore = &unit.m_core;
    if (!unit.Start() || BinAlarmServiceInit(pCore) != 0 || BinPerformServiceInit(pCore) != 0 ||
        BinBattTestServiceInit(pCore) != 0 || BinElabelServiceInit(pCore) != 0) {
        return 0;
    }
    DrainAll();
    CBinAlarmService *pAlarm = CBinAlarmService::GetInstance();
    CBinPerformService *pPerf = CBinPerformService::GetInstance();
    CBinBattTestService *pBatt = CBinBattTestService::GetInstance();
    CBinElecLabel *pLabel = CBinElecLabel::GetInstance();
    const u8 *pu8 = pData + 1;
    const size_t uLen = uSize - 1;
    const size_t uHalf = uLen / 2;
    const FileTransfHead stHead = {BIN_CMD_FT_START_IN, 1, 0x0102, 0x0041, 0, 0};
    switch (pData[0] & 0x0F) {
    case 0: Command(pCore, BIN_CMD_ALM_SYNC, 0x0201, pu8, uLen); break;
    case 1: Command(pCore, BIN_CMD_ALM_CLEAR, 0x0202, pu8, uLen); break;
    case 2: Command(pCore, BIN_CMD_PERF_PERIOD_SET, 0x0203, pu8, uLen); break;
    case 3: Command(pCore, BIN_CMD_SIG_QUERY, 0x0204, pu8, uLen); break;
    case 4: Deliver(pCore, kAlarm, IVRA_MSG_ALM_REPORT, 0, pu8, uLen); break;
    case 5: Deliver(pCore, kPerf, IVRA_MSG_PERF_REPORT, 0, pu8, uLen); break;
    case 6: {
        const u8 au8Seq[4] = {0x12, 0x34, 0x56, 0x78};
        Command(pCore, BIN_CMD_ALM_SYNC, 0x0205, au8Seq, sizeof(au8Seq));
        AnswerAt(pCore, kAlarm, IVRA_MSG_ALM_GET_ACTIVE, pu8, uLen);
        break;
    }
    case 7: {
        const u8 au8Clear[6] = {0, 1, 0, 0, 0, 5};
        Command(pCore, BIN_CMD_ALM_CLEAR, 0x0206, au8Clear, sizeof(au8Clear));
        AnswerAt(pCore, kAlarm, IVRA_MSG_ALM_FORCE_FINISH, pu8, uLen);
        break;
    }
    case 8:
        (void)pAlarm->OnUploadStart(&stHead, sizeof(kWhole), kWhole);
        AnswerAt(pCore, kAlarm, IVRA_MSG_ALM_QUERY2, pu8, uHalf);
        AnswerAt(pCore, kAlarm, IVRA_MSG_ALM_QUERY2, pu8 + uHalf, uLen - uHalf);
        (void)pAlarm->OnUploadEnd(&stHead, 0);
        break;
    case 9:
        (void)pPerf->OnUploadStart(&stHead, sizeof(kPerfParams), kPerfParams);
        AnswerAt(pCore, kPerf, IVRA_MSG_PERF_GET_HISTORY, pu8, uHalf);
        AnswerAt(pCore, kPerf, IVRA_MSG_PERF_GET_HISTORY, pu8 + uHalf, uLen - uHalf);
        (void)pPerf->OnUploadEnd(&stHead, 0);
        break;
    case 10:
        (void)pBatt->OnUploadStart(&stHead, 0, nullptr);
        AnswerAt(pCore, kEquip, IVRA_MSG_EQ_PLUGIN_READ_FILE, pu8, uHalf);
        AnswerAt(pCore, kEquip, IVRA_MSG_EQ_PLUGIN_READ_FILE, pu8 + uHalf, uLen - uHalf);
        (void)pBatt->OnUploadEnd(&stHead, 0);
        break;
    case 11:
        Command(pCore, BIN_CMD_SIG_QUERY, 0x0207, kSigList, sizeof(kSigList));
        AnswerAt(pCore, kEquip, IVRA_MSG_EQ_GET_SIG_VALUES, pu8, uLen);
        break;
    case 12:
        (void)pLabel->OnUploadStart(&stHead, sizeof(kSigList), kSigList);
        AnswerAt(pCore, kEquip, IVRA_MSG_EQ_QUERY_SIG, pu8, uHalf);
        AnswerAt(pCore, kEquip, IVRA_MSG_EQ_QUERY_SIG, pu8 + uHalf, uLen - uHalf);
        (void)pLabel->OnUploadEnd(&stHead, 0);
        break;
    default: {
        /* the start parameters of an upload, then a tick for the time-outs */
        const u16 u16Len = static_cast<u16>(uLen);
        switch ((pData[0] >> 4) & 3) {
        case 0: (void)pAlarm->OnUploadStart(&stHead, u16Len, pu8); (void)pAlarm->OnUploadEnd(&stHead, 0); break;
        case 1: (void)pPerf->OnUploadStart(&stHead, u16Len, pu8); (void)pPerf->OnUploadEnd(&stHead, 0); break;
        case 2: (void)pBatt->OnUploadStart(&stHead, 0, nullptr); (void)pBatt->OnUploadEnd(&stHead, 1); break;
        default: (void)pLabel->OnUploadStart(&stHead, u16Len, pu8); (void)pLabel->OnUploadEnd(&stHead, 0); break;
        }
        pCore->OnTimer();
        break;
    }
    }
    DrainAll();
    return 0;
}
