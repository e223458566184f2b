/*
 * What the virtual UART module lumport and the CAN bridge daemon lumportd
 * share: the 16-byte item of a port's queue (the layout of a SocketCAN
 * frame), the 24-byte record of the private ioctls, their codes, the item
 * kinds, the line settings record and the result codes. Plain C, built into
 * the kernel module and into the daemon alike.
 */
#ifndef LUMPORT_ABI_H
#define LUMPORT_ABI_H

#ifdef __KERNEL__
#include <linux/types.h>
#else
#include <stdint.h>
#endif

/* One item: can_id (the item kind in a port's queue), can_dlc, three bytes
 * of padding, eight data bytes. Explicit padding: no byte is the compiler's. */
typedef struct {
    uint32_t can_id;
    uint8_t can_dlc;
    uint8_t pad[3];
    uint8_t data[8];
} BUF_T;

/* The record of the private ioctls: cmd, six bytes of padding, the item. */
typedef struct {
    uint16_t cmd;
    uint8_t pad[6];
    BUF_T buf;
} RWBUFK;

#ifdef __cplusplus
static_assert(sizeof(BUF_T) == 16, "BUF_T is a SocketCAN frame");
static_assert(sizeof(RWBUFK) == 24, "RWBUFK is 24 bytes");
#else
_Static_assert(sizeof(BUF_T) == 16, "BUF_T is a SocketCAN frame");
_Static_assert(sizeof(RWBUFK) == 24, "RWBUFK is 24 bytes");
#endif

/* Private ioctl codes (the daemon's RwCmdCode has the same values). */
enum VS_TIOC_CmdCode {
    TIOC_READ = 0xF401,
    TIOC_WRITE = 0xF402,
    TIOC_CONNECT = 0xF403,
    TIOC_SETCOM = 0xF404
};

/* Item kinds in the can_id word of a queued item. */
enum {
    VS_ITEM_SETTINGS = 224,   /* SET_SERIAL_PROPERTY */
    VS_ITEM_DATA = 225,       /* DATA_TRANSFER, more items of the write follow */
    VS_ITEM_DATA_LAST = 241   /* the last data item of a write */
};

/* Results, returned negated. */
enum VsErrCode {
    SUCCEED = 0,
    FAILED = 1,
    MEMNOTFREE = 12290,
    KMALLOCFILL = 12291,
    POINTNULL = 12292,
    READQUEUEEMPTY = 12293,
    QUEUEFULL = 12294,
    COM_NO_CONN = 12295,
    CAN_DATA_LEN_ERROR = 12296,
    GET_UART_PORT_FAIL = 12297
};

/* COM_PARITY_TYPE */
enum {
    PARITY_TYPE_NONE = 0,
    PARITY_TYPE_EVEN = 1,
    PARITY_TYPE_ODD = 2,
    PARITY_TYPE_MARK = 3,
    PARITY_TYPE_SPACE = 4
};

/* The line settings of one port. */
typedef struct tagVsSetCom {
    uint8_t m_ucPort;
    uint32_t m_uiSpeed;
    uint8_t m_ucBits;
    uint8_t m_ucEvent;   /* parity, COM_PARITY_TYPE */
    uint8_t m_ucStop;
} VS_SETCOM;

#define VS_PORTS 9u
#define VS_QUEUE_SLOTS 64u

#endif
