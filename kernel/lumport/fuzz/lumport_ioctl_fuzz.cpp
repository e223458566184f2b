/*
 * The virtual UART module's ioctl handlers (their user-space build) over
 * arbitrary records: input byte 0 picks the port (0..9), byte 1 the code
 * (0xF401..0xF405), the next 24 bytes are the record; the rest is written
 * to the port as characters first. Nothing may read past the record or
 * hand more than 7 characters to the port.
 */
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "vs_core.h"

extern "C" {
int vs_copy_from_user(void *pDst, unsigned long ulSrc, unsigned long ulLen)
{
    memcpy(pDst, reinterpret_cast<const void *>(ulSrc), ulLen);
    return 0;
}
int vs_copy_to_user(unsigned long ulDst, const void *pSrc, unsigned long ulLen)
{
    memcpy(reinterpret_cast<void *>(ulDst), pSrc, ulLen);
    return 0;
}
int vs_may_inject(void) { return 1; }
void vs_rx_chars(unsigned int uiLine, const unsigned char *pucChars, unsigned int uiLen)
{
    if (uiLine >= VS_PORTS || uiLen > 7) {
        abort();
    }
    volatile unsigned char uc = 0;
    for (unsigned i = 0; i < uiLen; ++i) {
        uc = static_cast<unsigned char>(uc ^ pucChars[i]);
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t size)
{
    static bool s_bInit = (Com_Init() == 0);
    if (!s_bInit || size < 2 + sizeof(RWBUFK)) {
        return 0;
    }
    const unsigned uiLine = pData[0] % 10;
    const unsigned uiCode = 0xF401u + pData[1] % 5;
    RWBUFK *pRec = static_cast<RWBUFK *>(malloc(sizeof(RWBUFK)));
    memcpy(pRec, pData + 2, sizeof(RWBUFK));
    const size_t uRest = size - 2 - sizeof(RWBUFK);
    if (uiLine < VS_PORTS && uRest > 0) {
        unsigned char aucBuf[4096] = {0};
        const unsigned uiLen = static_cast<unsigned>(uRest < 4095 ? uRest : 4095);
        memcpy(aucBuf, pData + 2 + sizeof(RWBUFK), uiLen);
        unsigned uiTail = 0;
        vs_tx_chars_core(uiLine, aucBuf, sizeof(aucBuf), uiLen, &uiTail);
        vs_set_termios_core(uiLine, 9600u << (pData[1] >> 5), pData[1]);
    }
    vs_ioctl_core(uiLine, uiCode, reinterpret_cast<unsigned long>(pRec));
    free(pRec);
    /* keep the queues from staying full from one input to the next */
    for (unsigned i = 0; i < VS_PORTS; ++i) {
        BUF_T item;
        while (RingQM_PopFront(&s_ComMgr.m_ComIns[i].m_RingQM, &item) == 0) {
        }
    }
    return 0;
}
