/*
 * CFp_CanToSer_Write over arbitrary frames from the bus: each 16 input
 * bytes are one frame as the CAN socket gives it. Heartbeats fill the board
 * table, data frames reach a recording port side; nothing may read past a
 * frame or hand a port more than 8 data bytes.
 */
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "lpd_link.h"
#include "lpd_log.h"

namespace {

int RecordIoctl(int, unsigned int, RWBUFK *pRec)
{
    if (pRec->buf.can_dlc > 8) {
        abort();
    }
    return 0;
}

long NoSend(int, const void *, unsigned long) { return 16; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t size)
{
    static CFp s_fp;
    static CRwS s_rws;
    static CRwC s_rwc;
    static bool s_bInit = false;
    if (!s_bInit) {
        SetLogLevel(3);
        memset(&s_rws, 0, sizeof(s_rws));
        memset(&s_rwc, 0, sizeof(s_rwc));
        static const CRwS_Operators kOps = {CRwS_WriteSerial};
        s_rws.ops = &kOps;
        s_rws.m_pfnIoctl = RecordIoctl;
        for (int &fd : s_rws.m_fdArray) {
            fd = 3;
        }
        s_rws.m_fdArray[4] = -1;
        s_rwc.m_pfnSend = NoSend;
        s_bInit = true;
    }
    CFp_Init(&s_fp, &s_rws, &s_rwc);
    for (size_t uAt = 0; uAt + sizeof(BUF_T) <= size; uAt += sizeof(BUF_T)) {
        BUF_T frame;
        memcpy(&frame, pData + uAt, sizeof(frame));
        CFp_CanToSer_Write(&s_fp, &frame);
        /* and the item side over the same bytes */
        CFp_SerToCan_Write(&s_fp, &frame);
    }
    return 0;
}
