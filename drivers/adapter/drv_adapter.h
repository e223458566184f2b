/*
 * The driver adapter: the one way from the program to the board. Before any
 * device service works, DRV_CfgInit identifies the board, selects its row of
 * the board table, lets every driver set up its board operations in DrvOps,
 * writes the banner to the adapter log and starts the debug task.
 *
 * Every DRV_ init service (and the other services that need board data)
 * calls DRV_CfgInit first; the first such call configures the board.
 */
#ifndef DRV_ADAPTER_H
#define DRV_ADAPTER_H

#include "drv_adp_log.h"
#include "drv_ids.h"
#include "qta_types.h"

#define DRV_BOARD_NUM        11u
#define DRV_BOARD_ADC_NUM    8u
#define DRV_BOARD_PCA_NUM    5u
#define DRV_BOARD_EEPROM_NUM 9u
#define DRV_OWN_BOARD_INDEX  3u   /* the unit's own board */

#define DRV_BSP_PRJ_PATH     "/dev/bsp_prj"
#define DRV_BSP_VERS_PATH    "/proc/bsp_vers"
#define DRV_BSP_PRJ_GETNAME  0x10000ul
#define DRV_VERSION_TRIES    5u
#define DRV_VERSION_WAIT_MS  20u

/* Version of the adapter layer in the maker's scheme, and its build time. */
#define DRV_ADP_VERSION      "V100R001C00B010"

typedef struct {
    u16 device;         /* node /dev/pca<device> */
    u16 directionMask;  /* most significant bit = pin 0 */
} DrvPcaPort;

typedef struct {
    u8 bus;             /* I2C bus */
    const char *address;/* two hex digits; null: no device */
} DrvEepromCfg;

/* One row of the board table (constant data). */
typedef struct {
    const char *name;         /* as the board-support package reports it */
    const char *versionCode;  /* R<nnn>C<n> */
    u32 index;                /* the row's position 0..10 */
    u8 adcChannels[DRV_BOARD_ADC_NUM];
    DrvPcaPort pcaPorts[DRV_BOARD_PCA_NUM];
    DrvEepromCfg eeproms[DRV_BOARD_EEPROM_NUM];
} DrvBoardCfg;

/* The operation table of the drivers whose services differ by board. It
 * starts with each driver's default operations; the board setups run by
 * DRV_CfgInit (and the drivers' hook registrations) replace slots. Written
 * only then, read without a lock. */
typedef struct {
    i32 (*AdcInit)(u16 u16DevId);
    i32 (*AdcReadChannel)(u16 u16DevId, u16 u16Channel);
    i32 (*AdcReadBlock)(u16 u16DevId, u16 *pu16Buf, u16 u16Count);
    void (*BuzzInit)(void);
    i32 (*BuzzWrite)(u16 u16DevId, u8 u8State);
    i32 (*DiInit)(void);
    i32 (*DiRead)(u32 *pu32Words, u16 u16Count);
    i32 (*DoInit)(void);
    i32 (*DoWrite)(u16 u16RelayId, u8 u8State);
    i32 (*KeyInit)(void);
    i32 (*KeyRead)(void);
    i32 (*LcdInit)(u16 u16DevId);
    i32 (*LcdCtl)(u16 u16DevId, u8 u8Cmd, u32 *pu32Arg);
    i32 (*LcdPrint)(u16 u16DevId, u16 u16X, u16 u16Y, u16 u16Width, u16 u16Height, const u8 *pu8Bitmap);
    i32 (*LcdRead)(u16 u16DevId, u8 *pu8Buf, u32 u32Len);
    i32 (*LedInit)(void);
    i32 (*LedWrite)(u16 u16DevId, u8 u8State);
    void (*PcbInit)(void);
    i32 (*PcbRead)(void);
} DrvOps;

extern DrvOps g_stDrvOps;
extern const DrvBoardCfg g_astDrvBoardCfg[DRV_BOARD_NUM];

/* Configures the board once under the task lock: 0 when configured, -1 when
 * no board was identified ("board not find!"); later calls return the
 * stored result at once, a failure is never retried. */
i32 DRV_CfgInit(void);
/* Tests: the board unconfigured again and every operation back to its
 * default, so the next case configures a board of its own. */
void DRV_CfgResetForTest(void);
void DRV_OpsResetForTest(void);
/* The board index named by /dev/bsp_prj, or -1. */
i32 DRV_GetBoardFromBsp(void);
/* The first board index whose version code occurs in the first line of the
 * "version" command, or -1. */
i32 DRV_GetBoardFromVersion(void);
/* The selected row; row 0 until DRV_CfgInit has succeeded. */
const DrvBoardCfg *DRV_CurrentBoard(void);
/* Sema "adp_sema_com": the one-time starts of the adapter tasks and of the CAN bridge daemon. */
u32 DRV_AdpSemaCom(void);

/* Version text of the adapter layer: DRV_ADP_VERSION and a line end. */
const char *DRV_GetAdpVersion(void);

/* Board setups of the drivers, run by DRV_CfgInit in this order after the
 * current board is selected: ADC, DI/DO, keypad, LCD, LED, board version,
 * EEPROM, buzzer, UART (DRV_UartReset), then the debug task. A driver that
 * is not part of the program has nothing to set up: the adapter runs the
 * setups of the drivers linked into it. Before them it stops a running CAN
 * bridge daemon (DRV_Kill_adp). */
void DRV_AdcBoardSetup(void);
void DRV_DiDoBoardSetup(void);
void DRV_KeyBoardSetup(void);
void DRV_LcdBoardSetup(void);
void DRV_LedBoardSetup(void);
void DRV_PcbBoardSetup(void);
void DRV_EepromBoardSetup(void);
void DRV_BuzzBoardSetup(void);
void DRV_UartReset(void);
void DRV_Kill_adp(void);

#endif
