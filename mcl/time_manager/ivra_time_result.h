/* Result codes of the time manager (IVRA_ERR_TIME_READ and _CONVERT are shared helpers' too). */
#ifndef IVRA_TIME_RESULT_H
#define IVRA_TIME_RESULT_H

#include "ivra_public.h"

#define IVRA_ERR_TIME_NO_MCL         0x2006u   /* "EQMTASK" and its manager do not exist */
#define IVRA_ERR_TIME_NO_MEMORY      0x2B02u   /* no memory for a buffer or a message */
#define IVRA_ERR_TIME_NO_REGISTRY    0x2B03u   /* configuration registry or zone rule missing */
#define IVRA_ERR_TIME_UNKNOWN_MSG    0x2B04u   /* unknown message type */
/* 0x2B06 IVRA_ERR_TIME_READ: the system time cannot be read */
#define IVRA_ERR_TIME_SET            0x2B07u   /* the system time cannot be set */
#define IVRA_ERR_TIME_FILE_CREATE    0x2B08u   /* the settings file cannot be created */
#define IVRA_ERR_TIME_FILE_READ      0x2B09u   /* the settings file read too short */
#define IVRA_ERR_TIME_FILE_WRITE     0x2B0Au   /* the settings file write too short */
#define IVRA_ERR_TIME_FILE_REOPEN    0x2B0Bu   /* the settings file cannot be opened after creation */
#define IVRA_ERR_TIME_TO_LOCAL       0x2B0Cu   /* UTC to local conversion failed */
#define IVRA_ERR_TIME_TIMER          0x2B0Du   /* the minute timer cannot be started */
#define IVRA_ERR_TIME_LOAD           0x2B0Fu   /* the settings cannot be read at start */
#define IVRA_ERR_TIME_ZONE_SAVE      0x2B11u   /* the zone id cannot be saved */
#define IVRA_ERR_TIME_ZONE_APPLY     0x2B13u   /* the zone or daylight saving cannot be applied at start */
/* 0x2B15 IVRA_ERR_TIME_CONVERT: a calendar time cannot be converted to seconds */

#endif
