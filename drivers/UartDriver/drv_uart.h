/*
 * UART driver: byte streams over the board's serial ports for the port
 * tasks. Ids UART0_ID + n: n 1..5 the on-board ports "/dev/ttyS<n>", 6..14
 * the virtual ports "/dev/ttySV<n-6>" of the CAN bridge; ids 0xCC06..0xCC15
 * may be taken over by a hook table. One adapter task "adp_uart_task"
 * receives for every open port into a 300-byte ring per port and wakes the
 * registered port task by its event bits. Failures go to the adapter log
 * under "UartDriver".
 */
#ifndef DRV_UART_H
#define DRV_UART_H

#include "drv_ids.h"
#include "qta_types.h"

#define DRV_UART_PORTS       15u      /* ports 0..14 */
#define DRV_UART_HOOKS       16u      /* ids 0xCC06..0xCC15 */
#define DRV_UART_HOOK_FIRST  0xCC06u
#define DRV_UART_ID_LAST     0xCC15u
#define DRV_UART_RING        300u
#define DRV_UART_DEBUG_WORDS 7u

/* Control commands of DRV_UartCtl. */
#define DRV_UART_CMD_NOTIFY   0u   /* arg[0] task, arg[1] event bits */
#define DRV_UART_CMD_PARITY   1u
#define DRV_UART_CMD_SPEED    2u
#define DRV_UART_CMD_NINTH    3u   /* arg[0] 0: characters only (0x5433), 1: ninth-bit pairs (0x5431) */
#define DRV_UART_CMD_5435     4u
#define DRV_UART_CMD_5436     5u
#define DRV_UART_CMD_5437     11u
#define DRV_UART_CMD_ENABLE   12u  /* arg[0] != 0 open, 0 close */

/* Parity codes. */
#define DRV_UART_PARITY_ODD   0u
#define DRV_UART_PARITY_EVEN  1u
#define DRV_UART_PARITY_MARK  2u
#define DRV_UART_PARITY_SPACE 3u
#define DRV_UART_PARITY_NONE  5u

typedef struct {
    u32 speed;     /* bit/s, one of the speed table */
    u8 dataBits;   /* 0 = 8 data bits, the only code */
    u8 stopBits;   /* 0 = 1 stop bit, 2 = 2 */
    u8 parity;     /* DRV_UART_PARITY_* */
} DrvUartPara;

typedef struct {
    i32 (*init)(u16 u16Id, const DrvUartPara *pstPara);
    i32 (*control)(u16 u16Id, u8 u8Cmd, u32 *pu32Arg);
    i32 (*read)(u16 u16Id, u8 *pu8Buf, u16 u16Count);
    i32 (*write)(u16 u16Id, const u8 *pu8Data, u16 u16Count);
} DrvUartHook;

/* Counters of a port, never reset. */
typedef struct {
    u32 u32SelectPasses;
    u32 u32BytesReceived;
    u32 u32Notifications;
    u32 u32ReadCalls;
    u32 u32BytesDelivered;
    u32 u32WriteCalls;
    u32 u32BytesWritten;
} DrvUartDebug;

/* Opens and configures a port and starts the adapter task once: 0 or -1. */
i32 DRV_UartInit(u16 u16Id, const DrvUartPara *pstPara);
i32 DRV_UartCtl(u16 u16Id, u8 u8Cmd, u32 *pu32Arg);
/* Takes up to u16Count bytes from the receive ring (never blocks), or -1. */
i32 DRV_UartRead(u16 u16Id, u8 *pu8Buf, u16 u16Count);
/* Writes the bytes: the count written (0 when the port is not open), or -1 for a bad id. */
i32 DRV_UartWrite(u16 u16Id, const u8 *pu8Data, u16 u16Count);
i32 DRV_UartAddHook(u16 u16Id, const DrvUartHook *pstHook);
/* The counters of a port 0xCC00..0xCC05 and their count 7: 0, or -1. */
i32 DRV_UartGetDebug(u16 u16Id, u32 **ppu32Counters, u32 *pu32Count);
/* Bytes a full ring could not take, per port (never reset). */
u32 DRV_UartDropped(u16 u16Id);
/* Clears the port table and the hooks; run by the adapter's configuration. */
void DRV_UartReset(void);
/* Tests: stops adp_uart_task and waits for its end, closes the ports, clears every port and flag. */
void DRV_UartResetForTest(void);

#endif
