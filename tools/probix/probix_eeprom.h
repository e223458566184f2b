/*
 * The board EEPROMs as probix writes them: where every production item
 * lies, the records COEFFICIENT and DIVI_COEF with their byte sums, the
 * electronic-label head, and the access every command makes (open the
 * device file, seek, read or write one item, close). sitectl reads the
 * calibration records and the main board's label from the same places.
 * Multi-byte integers and floats are stored little-endian.
 */
#ifndef PROBIX_EEPROM_H
#define PROBIX_EEPROM_H

#include <cstddef>

#include "qta_types.h"

#define ZEV_EEPROM  "/sys/class/i2c-adapter/i2c-0/0-0050/eeprom"   /* main board */
#define BACK_EEPROM "/sys/class/i2c-adapter/i2c-1/1-0056/eeprom"   /* back board */
#define USER_EEPROM "/sys/class/i2c-adapter/i2c-1/1-0055/eeprom"   /* user board */

/* Main-board items: offset and length. */
#define E2_MAC_OFFSET          0u
#define E2_MAC_LEN             8u
#define E2_OLD_FLAG_OFFSET     32u
#define E2_OLD_RESULT_OFFSET   34u
#define E2_RESET_FLAG_OFFSET   35u
#define E2_COEF_OFFSET         64u
#define E2_RESET_COUNT_OFFSET  176u
#define E2_LOOP_COUNT_OFFSET   180u
#define E2_ADC_FAULT_OFFSET    192u    /* 38 signed 32-bit counters, one per ADC channel */
#define E2_ADC_FAULT_LEN       152u
#define E2_232_COUNT_OFFSET    184u
#define E2_TELNET_OFFSET       400u
#define E2_TFTP_OFFSET         404u
#define E2_DIVI_OFFSET         408u
#define E2_ZEV_ELABEL_OFFSET   2048u
#define E2_BOARD_ELABEL_OFFSET 0u      /* back and user boards */

/* MAC record marker, old flag, old result and reset flag values. */
#define E2_MAC_MARK0           0x55u
#define E2_MAC_MARK1           0xAAu
#define OLD_FLAG_SET0          0xAAu   /* OldTestFlag: AA 55 */
#define OLD_FLAG_SET1          0x55u
#define OLD_FLAG_CLEAR         0xFFu   /* ClearTestFlag: FF FF */
#define CHECK_SUCCESS          0xAAu
#define CHECK_FAIL             0x55u
#define RESET_FLAG_REBOOTING   0xAAu
#define RESET_FLAG_STILL_UP    0x55u

/* The service flag markers: two fixed, different, non-zero words (their
 * bytes read "NLET" and "TFTP" in storage order). */
#define TELNET_DISABLE_MARKER  0x54454C4Eu
#define TFTP_ENABLE_MARKER     0x50544654u

/* ---- calibration records ---- */
#define COEF_RECORD_LEN   68u
#define COEF_FIELDS_LEN   64u
#define DIVI_RECORD_LEN   60u
#define DIVI_FIELDS_LEN   56u
#define DIVI_MARKER       0xA5A5AA55u
#define DIVI_RATIOS       13u

struct COEFFICIENT {
    float m_k[3];      /* slope of the DC, AC, BAT line conversions */
    float m_b[3];      /* their offsets, mV */
    float m_Kref[5];   /* gain factor of reference 0..4 */
    float m_Ref[5];    /* value of reference 0..4, mV */
    u32 sum;           /* byte sum of the 64 field bytes */
};

struct DIVI_COEF {
    u32 marker;
    float ratio[DIVI_RATIOS];   /* 0 VBUS, 1-6 BFUSE1-6, 7-12 BACKUP3-8 */
    u32 sum;                    /* byte sum of the 56 bytes before it */
};

void PackCoefficient(const COEFFICIENT &stCoef, u8 au8Out[COEF_RECORD_LEN]);
void UnpackCoefficient(const u8 au8In[COEF_RECORD_LEN], COEFFICIENT *pstCoef);
void PackDiviCoef(const DIVI_COEF &stDivi, u8 au8Out[DIVI_RECORD_LEN]);
void UnpackDiviCoef(const u8 au8In[DIVI_RECORD_LEN], DIVI_COEF *pstDivi);
/* The byte sums of the field bytes (each byte taken as unsigned). */
u32 CRC_CHECK(COEFFICIENT stCoef);
u32 DIVIDOR_CRC_CHECK(DIVI_COEF stDivi);
/* Loads the built-in defaults into fields 0-15 (the sum is not touched). */
void Set_Coeff(COEFFICIENT *pstCoef);
/* The default divider ratio: the float nearest 1049/49. */
float DiviDefaultRatio();

/* ---- electronic label ---- */
#define ELABEL_HEAD_LEN   16u
#define ELABEL_TEXT_MAX   4096u
/* Fills the 16-byte head for a text of that length. */
void GetLebalHead(u8 au8Head[ELABEL_HEAD_LEN], u16 u16Len);
/* True for a head with the marker 61 41 and a matching sum; the length in *pu16Len. */
bool ElabelHeadValid(const u8 au8Head[ELABEL_HEAD_LEN], u16 *pu16Len);

/* ---- access ---- */
/* Opens an EEPROM file for reading and writing: the descriptor, or -1. */
int E2Open(const char *pszPath);
void E2Close(int iFd);
/* Seeks to the offset and reads or writes exactly u32Len bytes; false when short. */
bool E2Read(int iFd, u32 u32Offset, void *pBuf, u32 u32Len);
bool E2Write(int iFd, u32 u32Offset, const void *pBuf, u32 u32Len);

#endif
