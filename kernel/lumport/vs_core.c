/*
 * The serial-core-free handlers of lumport (see vs_core.h).
 */
#include "vs_core.h"

#ifdef __KERNEL__
#include <linux/termios.h>
#include <linux/tty.h>
#else
#include <termios.h>
#endif

COM_MGR s_ComMgr;

static const uint32_t s_uiSpeedTab[] = {110,   300,   1200,   2400,   4800,   9600,  19200,
                                        38400, 57600, 115200, 230400, 460800, 921600};

int Com_Init(void)
{
    unsigned int i;
    memset(&s_ComMgr, 0, sizeof(s_ComMgr));
    for (i = 0; i < VS_PORTS; ++i) {
        COM_INS *pIns = &s_ComMgr.m_ComIns[i];
        VS_LOCK_INIT(&pIns->m_mutCom);
        VS_LOCK_INIT(&pIns->m_mutTx);
        pIns->m_ComSet.m_ucPort = (uint8_t)i;
        pIns->m_ComSet.m_uiSpeed = 9600;
        pIns->m_ComSet.m_ucBits = 8;
        pIns->m_ComSet.m_ucEvent = PARITY_TYPE_SPACE;
        pIns->m_ComSet.m_ucStop = 1;
        if (RingQM_Init(&pIns->m_RingQM, VS_QUEUE_SLOTS) != SUCCEED) {
            /* undo the queues already made: a half-made set of ports is not loaded */
            while (i-- > 0) {
                RingQM_Exit(&s_ComMgr.m_ComIns[i].m_RingQM);
            }
            return -FAILED;
        }
    }
    return SUCCEED;
}

void Com_Exit(void)
{
    unsigned int i;
    unsigned long ulFlags = 0;
    for (i = 0; i < VS_PORTS; ++i) {
        COM_INS *pIns = &s_ComMgr.m_ComIns[i];
        VS_LOCK(&pIns->m_mutCom, ulFlags);
        VS_UNLOCK(&pIns->m_mutCom, ulFlags);
        VS_LOCK(&pIns->m_mutTx, ulFlags);
        VS_UNLOCK(&pIns->m_mutTx, ulFlags);
        memset(&pIns->m_ComSet, 0, sizeof(pIns->m_ComSet));
        RingQM_Exit(&pIns->m_RingQM);
    }
}

int GetComSet(COM_MGR *pMgr, unsigned int uiIndex, VS_SETCOM *pOut)
{
    unsigned long ulFlags = 0;
    if (pMgr == NULL || pOut == NULL || uiIndex >= VS_PORTS) {
        return -FAILED;
    }
    VS_LOCK(&pMgr->m_ComIns[uiIndex].m_mutCom, ulFlags);
    *pOut = pMgr->m_ComIns[uiIndex].m_ComSet;
    VS_UNLOCK(&pMgr->m_ComIns[uiIndex].m_mutCom, ulFlags);
    return SUCCEED;
}

int SetComSet(COM_MGR *pMgr, unsigned int uiIndex, const VS_SETCOM *pIn)
{
    unsigned long ulFlags = 0;
    if (pMgr == NULL || pIn == NULL || uiIndex >= VS_PORTS) {
        return -FAILED;
    }
    VS_LOCK(&pMgr->m_ComIns[uiIndex].m_mutCom, ulFlags);
    pMgr->m_ComIns[uiIndex].m_ComSet = *pIn;
    VS_UNLOCK(&pMgr->m_ComIns[uiIndex].m_mutCom, ulFlags);
    return SUCCEED;
}

int ComCompare(const VS_SETCOM *pA, const VS_SETCOM *pB)
{
    return (pA->m_ucPort == pB->m_ucPort && pA->m_uiSpeed == pB->m_uiSpeed && pA->m_ucBits == pB->m_ucBits &&
            pA->m_ucEvent == pB->m_ucEvent && pA->m_ucStop == pB->m_ucStop)
               ? SUCCEED
               : -FAILED;
}

int ComEventCompare(const VS_SETCOM *pNew, const VS_SETCOM *pOld)
{
    int bMarkSpace = (pNew->m_ucEvent == PARITY_TYPE_MARK && pOld->m_ucEvent == PARITY_TYPE_SPACE) ||
                     (pNew->m_ucEvent == PARITY_TYPE_SPACE && pOld->m_ucEvent == PARITY_TYPE_MARK);
    return (pNew->m_ucPort == pOld->m_ucPort && pNew->m_uiSpeed == pOld->m_uiSpeed &&
            pNew->m_ucBits == pOld->m_ucBits && pNew->m_ucStop == pOld->m_ucStop && bMarkSpace)
               ? SUCCEED
               : -FAILED;
}

uint8_t vs_get_parity(unsigned int uiCflag)
{
    if ((uiCflag & PARENB) == 0) {
        return PARITY_TYPE_NONE;
    }
    if ((uiCflag & CMSPAR) != 0) {
        return ((uiCflag & PARODD) != 0) ? PARITY_TYPE_MARK : PARITY_TYPE_SPACE;
    }
    return ((uiCflag & PARODD) != 0) ? PARITY_TYPE_ODD : PARITY_TYPE_EVEN;
}

void vs_get_comset(unsigned int uiLine, unsigned int uiBaud, unsigned int uiCflag, VS_SETCOM *pOut)
{
    memset(pOut, 0, sizeof(*pOut));
    pOut->m_ucPort = (uint8_t)uiLine;
    if (uiBaud < 110) {
        uiBaud = 110;
    } else if (uiBaud > 921600) {
        uiBaud = 921600;
    }
    pOut->m_uiSpeed = uiBaud;
    switch (uiCflag & CSIZE) {
    case CS5: pOut->m_ucBits = 5; break;
    case CS6: pOut->m_ucBits = 6; break;
    case CS7: pOut->m_ucBits = 7; break;
    default: pOut->m_ucBits = 8; break;
    }
    pOut->m_ucStop = ((uiCflag & CSTOPB) != 0) ? 2 : 1;
    pOut->m_ucEvent = vs_get_parity(uiCflag);
}

static int SpeedInTable(uint32_t uiSpeed)
{
    unsigned int i;
    for (i = 0; i < sizeof(s_uiSpeedTab) / sizeof(s_uiSpeedTab[0]); ++i) {
        if (s_uiSpeedTab[i] == uiSpeed) {
            return 1;
        }
    }
    return 0;
}

int vs_set_termios_setcom(unsigned int uiLine, const VS_SETCOM *pSet)
{
    BUF_T stItem;
    if (pSet == NULL || uiLine >= VS_PORTS || pSet->m_ucPort >= VS_PORTS || !SpeedInTable(pSet->m_uiSpeed) ||
        pSet->m_ucBits < 5 || pSet->m_ucBits > 8 || pSet->m_ucEvent > PARITY_TYPE_SPACE || pSet->m_ucStop > 2) {
        return -FAILED;
    }
    memset(&stItem, 0, sizeof(stItem));
    stItem.can_id = VS_ITEM_SETTINGS;
    stItem.can_dlc = 8;
    stItem.data[0] = pSet->m_ucPort;
    stItem.data[1] = (uint8_t)(pSet->m_uiSpeed >> 24);
    stItem.data[2] = (uint8_t)(pSet->m_uiSpeed >> 16);
    stItem.data[3] = (uint8_t)(pSet->m_uiSpeed >> 8);
    stItem.data[4] = (uint8_t)pSet->m_uiSpeed;
    stItem.data[5] = pSet->m_ucBits;
    stItem.data[6] = pSet->m_ucEvent;
    stItem.data[7] = pSet->m_ucStop;
    RingQM_PushBack(&s_ComMgr.m_ComIns[uiLine].m_RingQM, &stItem);
    SetComSet(&s_ComMgr, uiLine, pSet);
    return SUCCEED;
}

int vs_set_termios_core(unsigned int uiLine, unsigned int uiBaud, unsigned int uiCflag)
{
    VS_SETCOM stNew;
    VS_SETCOM stOld;
    vs_get_comset(uiLine, uiBaud, uiCflag, &stNew);
    if (stNew.m_ucPort >= VS_PORTS) {
        return -FAILED;
    }
    if (GetComSet(&s_ComMgr, uiLine, &stOld) == SUCCEED && ComEventCompare(&stNew, &stOld) == SUCCEED) {
        /* the parity goes with every data item's header byte */
        SetComSet(&s_ComMgr, uiLine, &stNew);
        return SUCCEED;
    }
    return vs_set_termios_setcom(uiLine, &stNew);
}

void vs_tx_chars_core(unsigned int uiLine, const unsigned char *pucBuf, unsigned int uiSize, unsigned int uiHead,
                      unsigned int *puiTail)
{
    VS_SETCOM stSet;
    BUF_T stItem;
    unsigned long ulFlags = 0;
    unsigned int uiTail;
    unsigned int uiCount;
    unsigned int uiFilled = 0;
    uint8_t ucHeader;
    if (pucBuf == NULL || puiTail == NULL || uiSize == 0 || GetComSet(&s_ComMgr, uiLine, &stSet) != SUCCEED) {
        return;
    }
    ucHeader = (uint8_t)(((stSet.m_ucEvent << 4) & 0xF0) | uiLine);
    uiTail = *puiTail & (uiSize - 1);
    uiHead &= uiSize - 1;
    uiCount = (uiHead - uiTail) & (uiSize - 1);
    VS_LOCK(&s_ComMgr.m_ComIns[uiLine].m_mutTx, ulFlags);
    memset(&stItem, 0, sizeof(stItem));
    while (uiHead != uiTail && uiCount > 0) {
        if (uiFilled == 0) {
            stItem.data[uiFilled++] = ucHeader;
        } else {
            stItem.data[uiFilled++] = pucBuf[uiTail];
            uiTail = (uiTail + 1) & (uiSize - 1);
            --uiCount;
        }
        if (uiFilled == 8) {
            stItem.can_id = (uiCount == 0) ? VS_ITEM_DATA_LAST : VS_ITEM_DATA;
            stItem.can_dlc = 8;
            RingQM_PushBack(&s_ComMgr.m_ComIns[uiLine].m_RingQM, &stItem);
            memset(&stItem, 0, sizeof(stItem));
            uiFilled = 0;
        }
    }
    if (uiFilled > 0) {
        stItem.can_id = VS_ITEM_DATA_LAST;
        stItem.can_dlc = (uint8_t)uiFilled;
        RingQM_PushBack(&s_ComMgr.m_ComIns[uiLine].m_RingQM, &stItem);
    }
    VS_UNLOCK(&s_ComMgr.m_ComIns[uiLine].m_mutTx, ulFlags);
    *puiTail = uiTail;
}

static long IoctlRead(unsigned int uiLine, unsigned long ulArg)
{
    RWBUFK stRec;
    BUF_T stItem;
    if (RingQM_PopFront(&s_ComMgr.m_ComIns[uiLine].m_RingQM, &stItem) != SUCCEED) {
        return -READQUEUEEMPTY;
    }
    memset(&stRec, 0, sizeof(stRec));
    stRec.cmd = TIOC_READ;
    stRec.buf = stItem;
    return (vs_copy_to_user(ulArg, &stRec, sizeof(stRec)) != 0) ? -VS_EFAULT : SUCCEED;
}

static long IoctlWrite(unsigned int uiLine, unsigned long ulArg)
{
    RWBUFK stRec;
    if (vs_copy_from_user(&stRec, ulArg, sizeof(stRec)) != 0) {
        return -VS_EFAULT;
    }
    /* the record holds 8 data bytes: at most 7 characters behind the header byte */
    if (stRec.buf.can_dlc == 0 || stRec.buf.can_dlc > 8) {
        return -CAN_DATA_LEN_ERROR;
    }
    vs_rx_chars(uiLine, &stRec.buf.data[1], (unsigned int)stRec.buf.can_dlc - 1u);
    return SUCCEED;
}

static long IoctlConnect(unsigned long ulArg)
{
    RWBUFK stRec;
    if (vs_copy_from_user(&stRec, ulArg, sizeof(stRec)) != 0) {
        return -VS_EFAULT;
    }
    return (stRec.buf.data[1] > 1) ? -FAILED : SUCCEED;
}

static long IoctlSetCom(unsigned int uiLine, unsigned long ulArg)
{
    RWBUFK stRec;
    VS_SETCOM stBoard;
    VS_SETCOM stStored;
    if (vs_copy_from_user(&stRec, ulArg, sizeof(stRec)) != 0) {
        return -VS_EFAULT;
    }
    if (stRec.buf.can_dlc == 0) {
        return -CAN_DATA_LEN_ERROR;
    }
    memset(&stBoard, 0, sizeof(stBoard));
    stBoard.m_ucPort = stRec.buf.data[0] & 0x0F;
    stBoard.m_uiSpeed = ((uint32_t)stRec.buf.data[1] << 24) | ((uint32_t)stRec.buf.data[2] << 16) |
                        ((uint32_t)stRec.buf.data[3] << 8) | stRec.buf.data[4];
    stBoard.m_ucBits = stRec.buf.data[5];
    stBoard.m_ucEvent = stRec.buf.data[6];
    stBoard.m_ucStop = stRec.buf.data[7];
    if (stBoard.m_ucPort > 2) {
        return -FAILED;
    }
    if (GetComSet(&s_ComMgr, uiLine, &stStored) != SUCCEED) {
        return -FAILED;
    }
    if (ComCompare(&stBoard, &stStored) == SUCCEED) {
        return SUCCEED;
    }
    /* the board runs other settings: send it the port's own again */
    vs_set_termios_setcom(uiLine, &stStored);
    return -FAILED;
}

long vs_ioctl_core(unsigned int uiLine, unsigned int uiCode, unsigned long ulArg)
{
    if (uiLine >= VS_PORTS) {
        return -POINTNULL;
    }
    switch (uiCode) {
    case TIOC_READ:
    case TIOC_WRITE:
    case TIOC_CONNECT:
    case TIOC_SETCOM:
        break;
    default:
        return -VS_ENOIOCTLCMD;
    }
    if (ulArg == 0) {
        return -POINTNULL;
    }
    if (uiCode != TIOC_READ && !vs_may_inject()) {
        return -VS_EPERM;
    }
    switch (uiCode) {
    case TIOC_READ: return IoctlRead(uiLine, ulArg);
    case TIOC_WRITE: return IoctlWrite(uiLine, ulArg);
    case TIOC_CONNECT: return IoctlConnect(ulArg);
    default: return IoctlSetCom(uiLine, ulArg);
    }
}
