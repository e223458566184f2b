/*
 * The I/O board CAN link (see lpd_link.h).
 */
#include "lpd_link.h"

#include <cstring>
#include <mutex>

#include "lpd_log.h"
#include "lpd_sys.h"

namespace {

constexpr int kWriteAttempts = 3;
constexpr unsigned kRetryUs = 10;

/* A board entry is copied whole under this lock: the dispatch thread writes
 * it on a heartbeat while the port thread reads it. */
std::mutex g_mtxBoards;

uint32_t IdOf(uint32_t u32Base, uint8_t ucAddr) { return u32Base | (static_cast<uint32_t>(ucAddr & 0x7F) << 16); }

}  // namespace

const CFp_Operators CFp_Ops = {CFp_CanToSer_Write, CFp_SerToCan_Write};

void CFp_Init(CFp *fp, CRwS *rws, CRwC *rwc)
{
    std::lock_guard<std::mutex> lock(g_mtxBoards);
    fp->ops = &CFp_Ops;
    memset(&fp->m_struRwBuf, 0, sizeof(fp->m_struRwBuf));
    fp->m_tSaveTime = 0;
    fp->m_pRwSerial = rws;
    fp->m_pRwCan = rwc;
    memset(fp->m_struIoB, 0, sizeof(fp->m_struIoB));
}

void CFp_Decode(const BUF_T *pFrame, CAN_DATA_PARA *pPara)
{
    const uint32_t id = pFrame->can_id;
    memset(pPara, 0, sizeof(*pPara));
    pPara->m_ProtocolNo = static_cast<uint8_t>((id >> 23) & 0x3F);
    pPara->m_DstAddr = static_cast<uint8_t>((id >> 16) & 0x7F);
    pPara->m_CmdType = static_cast<uint8_t>((id >> 8) & 0xFF);
    pPara->m_Ms = static_cast<uint8_t>((id >> 7) & 0x01);
    pPara->m_Reserve = static_cast<uint8_t>((id >> 1) & 0x3F);
    pPara->m_Cnt = static_cast<uint8_t>(id & 0x01);
    memcpy(pPara->m_Data, pFrame->data, sizeof(pPara->m_Data));
    pPara->m_DataLength = pFrame->can_dlc;
    pPara->m_PortNum = pFrame->data[0] & 0x0F;
    pPara->m_ParityType = pFrame->data[0] & 0xF0;
}

int32_t CFp_GetBoardId(CFp *, uint8_t ucDstAddr, uint8_t *pucBoardId)
{
    const uint8_t ucQmbExist = (ucDstAddr >> 6) & 0x01;
    const uint8_t ucTroughAdd = (ucDstAddr >> 3) & 0x07;
    const uint8_t ucBaudAdd = ucDstAddr & 0x07;
    if (ucQmbExist == 0) {
        if (ucTroughAdd == 7) {
            DebugOut("%s: 1 DstAddr = %u\n", "CFp_GetBoardId", ucDstAddr);
            return -1;
        }
        *pucBoardId = 0;
        return 0;
    }
    if (ucTroughAdd != 7) {
        DebugOut("%s: error, especial , ucQmbExist=1 ucTroughAdd =%u DstAddr = %u\n", "CFp_GetBoardId", ucTroughAdd,
                 ucDstAddr);
        *pucBoardId = LPD_NO_BOARD;
        return 0;
    }
    *pucBoardId = (ucBaudAdd == 0) ? 1 : (ucBaudAdd == 1) ? 2 : LPD_NO_BOARD;
    return 0;
}

int CFp_GetIoBoardInfo(CFp *fp, uint8_t ucBoardId, IO_BOARD *pOut)
{
    if (ucBoardId >= BASIC_IO_MAX || pOut == nullptr) {
        DebugOut("%s: quit fail.BoardId = %u\n", "CFp_GetIoBoardInfo", ucBoardId);
        return -1;
    }
    std::lock_guard<std::mutex> lock(g_mtxBoards);
    *pOut = fp->m_struIoB[ucBoardId];
    return 0;
}

int CFp_SetIoBoardInfo(CFp *fp, uint8_t ucBoardId, const IO_BOARD *pIn)
{
    if (ucBoardId >= BASIC_IO_MAX || pIn->m_ucId >= BASIC_IO_MAX) {
        DebugOut("%s: quit fail. BoardId = %u m_ucId = %u\n", "CFp_SetIoBoardInfo", ucBoardId, pIn->m_ucId);
        return -1;
    }
    if (pIn->m_ucConnect > 1) {
        DebugOut("%s: quit fail. Connect = %u\n", "CFp_SetIoBoardInfo", pIn->m_ucConnect);
        return -PARA_NO_LEGAL;
    }
    std::lock_guard<std::mutex> lock(g_mtxBoards);
    fp->m_struIoB[ucBoardId] = *pIn;
    return 0;
}

int CFp_GetQmbPort(CFp *fp, uint8_t *pQmbPortNum, uint8_t ucDstAddr, uint8_t ucBasicIoPortNum)
{
    DebugOut("%s: enter QmbPortNum = %u DstAddr = %u BasicIoPortNum = %u\n", "CFp_GetQmbPort", *pQmbPortNum, ucDstAddr,
             ucBasicIoPortNum);
    if (ucBasicIoPortNum > BASIC_IO_COM_MAX) {
        DebugOut("%s: quit fail. BasicIoPortNum = %d\n", "CFp_GetQmbPort", ucBasicIoPortNum);
        return -PARA_NO_LEGAL;
    }
    uint8_t ucBoard = 0;
    int iRet = CFp_GetBoardId(fp, ucDstAddr, &ucBoard);
    if (iRet != 0) {
        DebugOut("%s: quit fail. CFp_GetBoardId() result = %d            m_DstAddr = %u\n", "CFp_GetQmbPort", iRet,
                 ucDstAddr);
        return iRet;
    }
    IO_BOARD stBoard;
    iRet = CFp_GetIoBoardInfo(fp, ucBoard, &stBoard);
    if (iRet != 0) {
        DebugOut("%s: CFp_GetIoBoardInfo() call. BoardId = %d\n", "CFp_GetQmbPort", ucBoard);
        return iRet;
    }
    if (stBoard.m_ucConnect == 0) {
        DebugOut("%s: 1 BoardId = %u QmbPortNum = %u DstAddr = %u BasicIoPortNum = %u\n", "CFp_GetQmbPort", ucBoard,
                 *pQmbPortNum, ucDstAddr, ucBasicIoPortNum);
        DebugOut("%s: quit fail. disconn basicio Num = %u m_ucId =%u,Connect = 0\n", "CFp_GetQmbPort", ucBoard,
                 stBoard.m_ucId);
        return -NO_HEARTBEAT;
    }
    *pQmbPortNum = static_cast<uint8_t>(ucBoard * 3 + ucBasicIoPortNum);
    DebugOut("%s: quit succeed. BoardId = %u QmbPortNum = %u DstAddr = %u BasicIoPortNum = %u\n", "CFp_GetQmbPort",
             ucBoard, *pQmbPortNum, ucDstAddr, ucBasicIoPortNum);
    return 0;
}

int CRwC_Write(CRwC *rwc, const BUF_T *pFrame)
{
    const long lSent = (rwc->m_pfnSend != nullptr) ? rwc->m_pfnSend(rwc->siSktId, pFrame, sizeof(BUF_T))
                                                    : LPD_CanWrite(rwc->siSktId, pFrame, sizeof(BUF_T));
    if (lSent != static_cast<long>(sizeof(BUF_T))) {
        DebugOut("write fail\n");
        return -1;
    }
    DebugOut("[sf write can]: write data ");
    PrintCanFrame(pFrame);
    return 0;
}

int CFp_SerToCan_Write(CFp *fp, const BUF_T *pItem)
{
    int iRet = 0;
    const uint8_t ucQmbPort = pItem->data[0] & 0x0F;
    uint8_t ucBoard = 0;
    uint8_t ucBasicPort = 0;
    IO_BOARD stBoard{};
    if (ucQmbPort > QMB_COM_PORT_MAX) {
        DebugOut("%s: quit fail. QmbPortNum = %d\n", "CFp_GetBasicIoPort", ucQmbPort);
        iRet = -PARA_NO_LEGAL;
    } else {
        ucBoard = ucQmbPort / 3;
        ucBasicPort = ucQmbPort % 3;
        if (CFp_GetIoBoardInfo(fp, ucBoard, &stBoard) != 0) {
            DebugOut("%s: CFp_GetIoBoardInfo() call. ucBoardInd = %u\n", "CFp_SerToCan_Write", ucBoard);
            iRet = -1;
        } else if (stBoard.m_ucConnect == 0) {
            DebugOut("%s: quit fail. disconn,QmbPortNum = %d            BASIC_IO ucBoardInd = %d Connect = %d\n",
                     "CFp_SerToCan_Write", ucQmbPort, ucBoard, stBoard.m_ucConnect);
            iRet = -NO_HEARTBEAT;
        }
    }
    if (iRet != 0) {
        DebugOut("%s: quit fail. result = %d DstAddr =0x%x BasicIoPortNum =0x%x\n", "CFp_SerToCan_Write", iRet,
                 stBoard.m_ucAdd, ucBasicPort);
        return iRet;
    }
    BUF_T stFrame;
    memset(&stFrame, 0, sizeof(stFrame));
    memcpy(stFrame.data, pItem->data, sizeof(stFrame.data));
    if (pItem->can_id == VS_ITEM_SETTINGS) {
        stFrame.can_id = IdOf(LPD_ID_SETTINGS, stBoard.m_ucAdd);
        stFrame.can_dlc = 8;
        stFrame.data[0] = ucBasicPort;
        COMPARA stPara;
        stPara.m_ucPort = ucBasicPort;
        stPara.m_uiSpeed = (static_cast<uint32_t>(stFrame.data[1]) << 24) | (static_cast<uint32_t>(stFrame.data[2]) << 16) |
                           (static_cast<uint32_t>(stFrame.data[3]) << 8) | stFrame.data[4];
        stPara.m_ucBits = stFrame.data[5];
        stPara.m_ucEvent = stFrame.data[6];
        stPara.m_ucStop = stFrame.data[7];
        DebugOut("[setcom sf =>to basic]: data=> ");
        PrintfOut("com para m_ucPort =%u m_uiSpeed =%u        m_ucBits =%u m_ucEvent =%u m_ucStop =%u \n",
                  stPara.m_ucPort, stPara.m_uiSpeed, stPara.m_ucBits, stPara.m_ucEvent, stPara.m_ucStop);
    } else if (pItem->can_id == VS_ITEM_DATA || pItem->can_id == VS_ITEM_DATA_LAST) {
        if (pItem->can_dlc > 8) {
            /* a frame carries 8 data bytes at most */
            DebugOut("%s: quit fail. can_dlc = %u\n", "CFp_SerToCan_Write", pItem->can_dlc);
            return -PARA_NO_LEGAL;
        }
        stFrame.can_id = IdOf((pItem->can_id == VS_ITEM_DATA) ? LPD_ID_DATA_MORE : LPD_ID_DATA_LAST, stBoard.m_ucAdd);
        stFrame.can_dlc = pItem->can_dlc;
        stFrame.data[0] = static_cast<uint8_t>((pItem->data[0] & 0xF0) | ucBasicPort);
    } else {
        return -1;
    }
    for (int iAttempt = 0; iAttempt < kWriteAttempts; ++iAttempt) {
        if (iAttempt > 0) {
            LPD_SleepUs(kRetryUs);
        }
        if (CRwC_Write(fp->m_pRwCan, &stFrame) == 0) {
            return 0;
        }
    }
    DebugOut("%s: quit fail. begin can data =", "CFp_SerToCan_Write");
    PrintCanFrame(pItem);
    PrintfOut("%s: end\n", "CFp_SerToCan_Write");
    return -1;
}

namespace {

int ValidityCheck(const CAN_DATA_PARA &p)
{
    int iRet = 0;
    if (p.m_CmdType < SET_SERIAL_PROPERTY || p.m_CmdType > IO_BAORD_HEART_BEAT) {
        DebugOut("%s: quit fail. CmdType = 0x%X\n", "CanToCom_ValidityCheck", p.m_CmdType);
        iRet = -PARA_NO_LEGAL;
    } else if (p.m_Ms != SLAVER_SEND) {
        DebugOut("%s: quit fail. Ms = 0x%X\n", "CanToCom_ValidityCheck", p.m_Ms);
        iRet = -PARA_NO_LEGAL;
    } else if (p.m_Reserve != RESERVE) {
        DebugOut("%s: quit fail. Reserve = 0x%X\n", "CanToCom_ValidityCheck", p.m_Reserve);
        iRet = -PARA_NO_LEGAL;
    } else if (p.m_Cnt != SINGLE_FRAME) {
        DebugOut("%s: quit fail. Cnt = 0x%X\n", "CanToCom_ValidityCheck", p.m_Cnt);
        iRet = -PARA_NO_LEGAL;
    } else if (p.m_DataLength > 8) {
        /* a classic frame has 8 data bytes at most */
        DebugOut("%s: quit fail. DataLength = 0x%X\n", "CanToCom_ValidityCheck", p.m_DataLength);
        iRet = -PARA_NO_LEGAL;
    }
    if (iRet != 0) {
        DebugOut("%s: quit fail. CanToCom_ValidityCheck() result = %d \n", "CFp_CanToSer_Write", iRet);
    }
    return iRet;
}

int Transfer(CFp *fp, const CAN_DATA_PARA &p)
{
    uint8_t ucQmbPort = 0;
    int iRet = CFp_GetQmbPort(fp, &ucQmbPort, p.m_DstAddr, p.m_PortNum);
    DebugOut("%s: CFp_GetQmbPort() pCanP->m_DstAddr = %u        QmbPortNum =%u pCanP->m_PortNum= %u\n",
             "CFp_CanToSer_Transfer", p.m_DstAddr, ucQmbPort, p.m_PortNum);
    if (iRet != 0) {
        DebugOut("%s: quit fail. CFp_GetQmbPort() result = %d            QmbPortNum =%u\n", "CFp_CanToSer_Transfer",
                 iRet, ucQmbPort);
        return iRet;
    }
    memset(&fp->m_struRwBuf, 0, sizeof(fp->m_struRwBuf));
    fp->m_struRwBuf.cmd = TIOC_WRITE;
    memcpy(fp->m_struRwBuf.buf.data, p.m_Data, sizeof(p.m_Data));
    fp->m_struRwBuf.buf.data[0] = static_cast<uint8_t>((p.m_Data[0] & 0xF0) | ucQmbPort);
    fp->m_struRwBuf.buf.can_dlc = p.m_DataLength;
    CRwS *rws = fp->m_pRwSerial;
    iRet = rws->ops->WriteSerial(rws, &fp->m_struRwBuf, ucQmbPort);
    if (iRet != 0) {
        DebugOut("%s: quit fail WriteSerial\n", "CFp_CanToSer_Transfer");
    }
    return iRet;
}

int Heartbeat(CFp *fp, const CAN_DATA_PARA &p)
{
    uint8_t ucBoard = 0;
    int iRet = CFp_GetBoardId(fp, p.m_DstAddr, &ucBoard);
    if (iRet != 0) {
        DebugOut("%s: quit fail. CFp_GetBoardId() result = %d            m_DstAddr = %u\n", "CFp_CanToSer_Heartbeat",
                 iRet, p.m_DstAddr);
        return iRet;
    }
    IO_BOARD stBoard;
    iRet = CFp_GetIoBoardInfo(fp, ucBoard, &stBoard);
    if (iRet != 0) {
        DebugOut("%s: quit fail. CFp_GetIoBoardInfo() result = %d\n", "CFp_CanToSer_Heartbeat", iRet);
        return iRet;
    }
    stBoard.m_ucId = ucBoard;
    stBoard.m_ucConnect = 1;
    stBoard.m_ucAdd = p.m_DstAddr;
    stBoard.m_ucHeartbeat = p.m_Data[0];
    struct timeval stNow;
    LPD_Now(&stNow);
    stBoard.m_time = static_cast<uint32_t>(stNow.tv_sec);
    stBoard.m_ucSetDisconn = 0;
    iRet = CFp_SetIoBoardInfo(fp, ucBoard, &stBoard);
    if (iRet != 0) {
        DebugOut("%s: quit fail. CFp_SetIoBoardInfo() result = %d\n", "CFp_CanToSer_Heartbeat", iRet);
        return iRet;
    }
    DebugOut("%s: can para -> ", "CFp_CanToSer_Heartbeat");
    PrintCanPara(&p);
    PrintfOut("%s: quit succeed DstAddr = 0X%X BoardId =%u ucHeartbeat = 0x%X\n", "CFp_CanToSer_Heartbeat",
              p.m_DstAddr, ucBoard, p.m_Data[0]);
    return 0;
}

int Property(CFp *fp, const CAN_DATA_PARA &p)
{
    uint8_t ucQmbPort = 0;
    int iRet = CFp_GetQmbPort(fp, &ucQmbPort, p.m_DstAddr, p.m_PortNum);
    DebugOut("%s: CFp_GetQmbPort() pCanP->m_DstAddr = %u        QmbPortNum =%u pCanP->m_PortNum= %u\n",
             "CFp_CanToSer_Property", p.m_DstAddr, ucQmbPort, p.m_PortNum);
    if (iRet != 0) {
        DebugOut("%s: quit fail. CFp_GetQmbPort() result = %d            QmbPortNum =%u\n", "CFp_CanToSer_Property",
                 iRet, ucQmbPort);
        return iRet;
    }
    memset(&fp->m_struRwBuf, 0, sizeof(fp->m_struRwBuf));
    fp->m_struRwBuf.cmd = TIOC_SETCOM;
    memcpy(fp->m_struRwBuf.buf.data, p.m_Data, sizeof(p.m_Data));
    fp->m_struRwBuf.buf.data[0] = ucQmbPort;
    fp->m_struRwBuf.buf.can_dlc = p.m_DataLength;
    /* prepared only: the board's report is not handed to the port */
    const int iFd = fp->m_pRwSerial->m_fdArray[ucQmbPort];
    if (iFd < 0) {
        DebugOut("%s: fail QmbPortNum =%u cthis->m_fdArray[QmbPortNum]= %d \n", "CRwS_WriteSetCom", ucQmbPort, iFd);
        DebugOut("%s: quit fail WriteSerial\n", "CFp_CanToSer_Property");
        return -1;
    }
    DebugOut("%s: quit succeed\n", "CFp_CanToSer_Property");
    return 0;
}

}  // namespace

int CFp_CanToSer_Write(CFp *fp, const BUF_T *pFrame)
{
    CAN_DATA_PARA stPara;
    CFp_Decode(pFrame, &stPara);
    DebugOut("CanToCom: can para => ");
    PrintCanPara(&stPara);
    PrintfOut("\n");
    if (stPara.m_ProtocolNo != LPD_PROTOCOL_NO) {
        DebugOut("%s: quit fail. no me data, can_id =0x%X,CanH3Bit = 0x%X ProtocolNo= 0x%X\n", "CFp_CanToSer_Write",
                 pFrame->can_id, pFrame->can_id >> 29, stPara.m_ProtocolNo);
        return -NO_ME_CAN_DATA;
    }
    int iRet = ValidityCheck(stPara);
    if (iRet != 0) {
        return iRet;
    }
    switch (stPara.m_CmdType) {
    case DATA_TRANSFER: return Transfer(fp, stPara);
    case IO_BAORD_HEART_BEAT: return Heartbeat(fp, stPara);
    default: return Property(fp, stPara);
    }
}

int CRwS_WriteSerial(CRwS *rws, RWBUFK *pRec, uint32_t QmbPortNum)
{
    if (QmbPortNum >= VS_PORTS || rws->m_fdArray[QmbPortNum] < 0) {
        DebugOut("%s: fail QmbPortNum =%u cthis->m_fdArray[QmbPortNum]= %d \n", "CRwS_WriteSerial", QmbPortNum,
                 (QmbPortNum < VS_PORTS) ? rws->m_fdArray[QmbPortNum] : -1);
        return -1;
    }
    pRec->cmd = TIOC_WRITE;
    const int iFd = rws->m_fdArray[QmbPortNum];
    const int iRet = (rws->m_pfnIoctl != nullptr) ? rws->m_pfnIoctl(iFd, TIOC_WRITE, pRec)
                                                  : LPD_PortIoctl(iFd, TIOC_WRITE, pRec);
    if (iRet != 0) {
        DebugOut("%s: 3 fail QmbPortNum= %d \n", "CRwS_WriteSerial", QmbPortNum);
        return iRet;
    }
    DebugOut("[sf write com]: write data ");
    PrintRwBufK(pRec);
    return 0;
}
