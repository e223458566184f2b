/*
 * The product's SNMP numbering of 22 signals: for these the number a
 * manager reads or sets differs from the signal's stored value (a scale of
 * tenths or minutes, or another numbering of states). The request client
 * converts read values (mode 0) and values about to be set (mode 1); the
 * range checks of the scalar and table handlers convert a manager's value
 * minus one (mode 2) before they compare it with the signal's limits. All of
 * it only while the agent's conversion switch is on.
 */
#ifndef SNMP_SIGNAL_DIFFER_H
#define SNMP_SIGNAL_DIFFER_H

#include "qta_types.h"
#include "snmp_mib_init.h"

#define SNMP_DIFFER_TO_SNMP     0u   /* a signal's value as SNMP shows it */
#define SNMP_DIFFER_TO_SIGNAL   1u   /* a manager's value as the signal takes it */
#define SNMP_DIFFER_RANGE       2u   /* the form the range checks compare */

#define SNMP_INVALID_VALUE      0x7FFFFFFF   /* a signal holding its type's invalid marker */

/* m = 10^n, y = m × x in single precision, rounded half away from zero.
 * Not a number, or beyond 32 bits, gives the invalid value. */
s32 ScaleFloat(float fValue, u8 u8Decimals);

class CSnmpAgentSignalDiffer {
public:
    virtual ~CSnmpAgentSignalDiffer() {}
    /* 0 when a row of the table names the signal (its conversion applied in
     * place), 1 when none does (the value unchanged). The invalid value is
     * never converted. */
    u16 Convert(u32 u32Mode, const SnmpSigDesc &stDesc, s32 *ps32Value);

private:
    static void ConvertTens(u32 u32Mode, s32 *ps32Value);
    static void ConvertMapA(u32 u32Mode, s32 *ps32Value);
    static void ConvertMapB(u32 u32Mode, s32 *ps32Value);
    static void ConvertMapK(u32 u32Mode, s32 *ps32Value);
    static void ConvertMapD(u32 u32Mode, s32 *ps32Value);
    static void ConvertShiftDown(u32 u32Mode, s32 *ps32Value);
    static void ConvertShiftUp(u32 u32Mode, s32 *ps32Value);
    static void ConvertMinutes(u32 u32Mode, const SnmpSigDesc &stDesc, s32 *ps32Value);
};

#endif
