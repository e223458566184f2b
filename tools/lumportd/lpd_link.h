/*
 * The I/O board CAN link of lumportd: the 29-bit identifier of the frames on
 * can1, the command types, a board's address word and its board index, the
 * mapping of the unit's nine ports to the three ports of up to three boards,
 * and the frame parser CFp that turns an item of a virtual port into a frame
 * to a board and a board's frame into characters for a port or a board
 * table entry. The port side (CRwS) and the CAN side (CRwC) it hands to are
 * declared here too; lpd_daemon.cpp runs them.
 */
#ifndef LPD_LINK_H
#define LPD_LINK_H

#include <cstdint>
#include <ctime>

#include <sys/time.h>

#include "lumport_abi.h"
#include "ring_queue.h"

/* eCMD_TYPE */
enum eCMD_TYPE : uint8_t {
    BAT_RD_PROPERTY_INFO = 64,
    BAT_RD_FIXED_INFO = 80,
    SINGLE_CTRL = 128,
    SINGLE_CONF = 129,
    SINGLE_QUERY = 130,
    RT_SET_ELABEL = 209,
    RT_GET_ELABEL = 210,
    RT_UPDATE_BEGIN = 211,
    RT_UPDATE_TRANSMIT = 212,
    RT_UPDATE_CONFIRM = 213,
    RT_UPDATE_END = 214,
    SET_SERIAL_PROPERTY = 224,
    DATA_TRANSFER = 225,
    IO_BAORD_HEART_BEAT = 226
};
enum eMS_TYPE : uint8_t { SLAVER_SEND = 0, MASTER_SEND = 1 };
enum eCNT_TYPE : uint8_t { SINGLE_FRAME = 0, MULTI_FARME = 1 };
enum eRESERVE : uint8_t { RESERVE = 63 };
enum eIoBoard : uint8_t {
    QMB_COM_PORT_MIN = 0,
    QMB_COM_PORT_MAX = 8,
    BASIC_IO_MAX = 3,
    BASIC_IO_COM_MIN = 0,
    BASIC_IO_COM_MAX = 2,
    DST_ADDR_QMB = 0,
    DST_ADDR_MIN = 1,
    DST_ADDR_MAX = 3,
    DST_ADDR_IOBoard0 = 1,
    DST_ADDR_IOBoard1 = 2,
    DST_ADDR_IOBoard2 = 3
};
/* Results of the translation, returned negated. */
enum FpErrCode { PARA_NO_LEGAL = 16384, NO_HEARTBEAT = 16385, NO_ME_CAN_DATA = 16386 };

#define LPD_PROTOCOL_NO 51u
#define LPD_CAN_EFF_FLAG 0x80000000u
#define LPD_NO_BOARD 255u
/* identifiers of the unit's frames, | (address << 16) */
#define LPD_ID_SETTINGS 0x9980E0FEu
#define LPD_ID_DATA_LAST 0x9980E1FEu
#define LPD_ID_DATA_MORE 0x9980E1FFu

struct tagCanDataPara {
    uint8_t m_ProtocolNo;
    uint8_t m_DstAddr;
    uint8_t m_CmdType;
    uint8_t m_Ms;
    uint8_t m_Reserve;
    uint8_t m_Cnt;
    uint8_t m_Data[8];
    uint8_t m_DataLength;
    uint8_t m_PortNum;
    uint8_t m_ParityType;
};
typedef tagCanDataPara CAN_DATA_PARA;

struct tagIoBoard {
    uint8_t m_ucId;
    uint8_t m_ucConnect;
    uint8_t m_ucAdd;
    uint8_t m_ucHeartbeat;
    uint32_t m_time;
    uint8_t m_ucSetDisconn;
};
typedef tagIoBoard IO_BOARD;

struct tagComPara {
    uint8_t m_ucPort;
    uint32_t m_uiSpeed;
    uint8_t m_ucBits;
    uint8_t m_ucEvent;
    uint8_t m_ucStop;
};
typedef tagComPara COMPARA;

struct CFp;
struct CRwS;
struct CRwC;

struct CFp_Operators {
    int (*CanToSer_Write)(CFp *fp, const BUF_T *pFrame);
    int (*SerToCan_Write)(CFp *fp, const BUF_T *pItem);
};
struct CRwS_Operators {
    int (*WriteSerial)(CRwS *rws, RWBUFK *pRec, uint32_t QmbPortNum);
};
struct CRwC_Operators {
    int (*unused)();
};

/* The frame parser. */
struct CFp {
    const CFp_Operators *ops;
    RWBUFK m_struRwBuf;
    time_t m_tSaveTime;
    CRwS *m_pRwSerial;
    CRwC *m_pRwCan;
    IO_BOARD m_struIoB[BASIC_IO_MAX];
};

/* The port side: the nine virtual ports. */
struct CRwS {
    const CRwS_Operators *ops;
    CFp *m_cFp;
    int m_fdArray[VS_PORTS];
    /* the private ioctl (the build's; tests give their own) */
    int (*m_pfnIoctl)(int iFd, unsigned int uiCode, RWBUFK *pRec);
};

#define LPD_MAX_POP_BUF 32u
#define LPD_RX_SLOTS 512u

/* The CAN side. */
struct CRwC {
    const CRwC_Operators *ops;
    int siSktId;
    struct timeval tSelectTime;
    int readfd;
    char ifr[16];
    CFp *m_cFp;
    RINGQM m_RingQM;
    BUF_T m_struBuf[LPD_MAX_POP_BUF];
    /* the frame write (the build's; tests give their own) */
    long (*m_pfnSend)(int iFd, const void *pFrame, unsigned long len);
};

extern const CFp_Operators CFp_Ops;

void CFp_Init(CFp *fp, CRwS *rws, CRwC *rwc);
int CFp_SerToCan_Write(CFp *fp, const BUF_T *pItem);
int CFp_CanToSer_Write(CFp *fp, const BUF_T *pFrame);
int32_t CFp_GetBoardId(CFp *fp, uint8_t ucDstAddr, uint8_t *pucBoardId);
int CFp_GetIoBoardInfo(CFp *fp, uint8_t ucBoardId, IO_BOARD *pOut);
int CFp_SetIoBoardInfo(CFp *fp, uint8_t ucBoardId, const IO_BOARD *pIn);
int CFp_GetQmbPort(CFp *fp, uint8_t *pQmbPortNum, uint8_t ucDstAddr, uint8_t ucBasicIoPortNum);
/* The fields of an identifier and the frame's data. */
void CFp_Decode(const BUF_T *pFrame, CAN_DATA_PARA *pPara);

int CRwC_Write(CRwC *rwc, const BUF_T *pFrame);
int CRwS_WriteSerial(CRwS *rws, RWBUFK *pRec, uint32_t QmbPortNum);

#endif
