/*
 * The cells of the lead-acid manager's value block that the battery tests
 * read and set, beside the shared names of em_batt_cells.h.
 */
#ifndef EM_BATT_TEST_CELLS_H
#define EM_BATT_TEST_CELLS_H

#include "em_batt_cells.h"

enum : u16 {
    BC_TEST_LOG_CLEAR_CMD = 52,   /* TestLogClearCmd */
    BC_SHORT_TEST_EN = 194,       /* "Short Test Enable" */
    BC_SHORT_TEST_PERIOD = 195,   /* "Short Test Period" (days) */
    BC_TEST_END_CAP = 203,        /* "Test End Capacity" (%) */
    BC_SCHED_TEST_START = 208,    /* "Sche. Test St. Time": hour and minute of seconds since 1970 */
    BC_AC_FAIL_TEST_EN = 209,     /* "AC Fail Test Enable" */
    BC_AC_TEST_INTERVAL = 210,    /* AcTestInterval (days) */
    BC_BC_FINISH_TEST_DELAY = 332, /* "BC Finish Test Delay" (min) */
    BC_AC_REC_TEST_DELAY = 333,   /* "AC Rec Test Delay" (days) */
    BC_CHECK_TEST_RESULT = 334,   /* CheckTestResult */
};

#endif
