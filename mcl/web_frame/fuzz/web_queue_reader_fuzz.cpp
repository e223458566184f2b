/*
 * Fuzz target: the web bridge's reader of queue messages from web_server and
 * its reassembly of fragments. An input is a run of queue texts, each
 * {u16 little-endian length; bytes} (the length is cut to what is left; the
 * reader refuses a text longer than a queue message): the first is read as
 * the message, the rest are the further fragments in queue order. A message
 * read whole is written again and must read back equal.
 */
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "fuzz_board.h"
#include "ivra_log.h"
#include "ivra_web.h"
#include "msg_manager.h"

namespace {

struct Cursor {
    const u8 *p;
    size_t uLeft;
};

s32 Next(void *pCtx, u8 *pText, u32 u32Size)
{
    Cursor *pCur = static_cast<Cursor *>(pCtx);
    if (pCur->uLeft < 2) {
        return -1;
    }
    size_t uLen = static_cast<size_t>(pCur->p[0] | (pCur->p[1] << 8));
    pCur->p += 2;
    pCur->uLeft -= 2;
    if (uLen > pCur->uLeft) {
        uLen = pCur->uLeft;
    }
    const size_t uCopy = (uLen < u32Size) ? uLen : u32Size;
    memcpy(pText, pCur->p, uCopy);
    pCur->p += uLen;
    pCur->uLeft -= uLen;
    return static_cast<s32>(uLen);
}

struct Texts {
    u8 au8Buf[70000];
    size_t uLen;
};

bool Collect(void *pCtx, const u8 *pText, u32 u32Len)
{
    Texts *pOut = static_cast<Texts *>(pCtx);
    if (pOut->uLen + u32Len > sizeof(pOut->au8Buf)) {
        abort();
    }
    memcpy(pOut->au8Buf + pOut->uLen, pText, u32Len);
    pOut->uLen += u32Len;
    return true;
}

Texts g_stTexts;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8 *pData, size_t uSize)
{
    static const bool s_bReady = zevfuzz::BoardReady() && IVRA_PrintInit(0x100000) == 0 && IVRA_MsgManagerInit() == 0;
    if (!s_bReady) {
        return 0;
    }
    Cursor stCur = {pData, uSize};
    u8 au8First[WEB_TEXT_MAX + 1];
    const s32 s32First = Next(&stCur, au8First, sizeof(au8First));
    if (s32First < 0) {
        return 0;
    }
    const u32 u32First = static_cast<u32>(s32First) > sizeof(au8First) ? sizeof(au8First) : static_cast<u32>(s32First);
    MsgHead *pstMsg = nullptr;
    if (WebReadMessage(au8First, u32First, Next, &stCur, &pstMsg) != WEB_READ_OK) {
        if (pstMsg != nullptr) {
            abort();
        }
        return 0;
    }
    /* written again, the message reads back the same */
    g_stTexts.uLen = 0;
    if (WebWriteMessage(pstMsg, Collect, &g_stTexts, nullptr) != 0) {
        abort();
    }
    /* the texts written are one run of queue messages: read them back */
    const u32 u32Total = 12u + pstMsg->u16PayloadLen;
    size_t uAt = 0;
    u8 au8Run[80000];
    size_t uRun = 0;
    while (uAt < g_stTexts.uLen) {
        const size_t uPart = (g_stTexts.uLen - uAt > 4096) ? 4096 : g_stTexts.uLen - uAt;
        au8Run[uRun] = static_cast<u8>(uPart);
        au8Run[uRun + 1] = static_cast<u8>(uPart >> 8);
        memcpy(au8Run + uRun + 2, g_stTexts.au8Buf + uAt, uPart);
        uRun += 2 + uPart;
        uAt += uPart;
    }
    Cursor stBack = {au8Run, uRun};
    u8 au8Again[WEB_TEXT_MAX + 1];
    const s32 s32Again = Next(&stBack, au8Again, sizeof(au8Again));
    MsgHead *pstAgain = nullptr;
    if (s32Again < 0 || WebReadMessage(au8Again, static_cast<u32>(s32Again), Next, &stBack, &pstAgain) != WEB_READ_OK ||
        memcmp(pstAgain, pstMsg, u32Total) != 0) {
        abort();
    }
    IVRA_MsgFree(pstAgain);
    IVRA_MsgFree(pstMsg);
    return 0;
}
