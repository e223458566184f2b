/*
 * Signal expressions: prefix texts with two-letter operators, decimal
 * numbers and references to signals (SI) and alarms (AV), for instance
 * "GESI35SI36" (reference 35 >= reference 36). Alarm conditions, computed
 * limits of settings, sampled expression signals and message 0x010A are
 * written in it.
 *
 * The equipment manager creates the one evaluator and installs the two
 * callbacks that resolve references; others reach it through
 * CIvraEquipManager::GetSigExpression. An evaluation keeps the context
 * equipment id in the evaluator, so evaluations must not overlap; all of
 * them run in "EQMTASK" or in the task of the caller that sets a signal.
 */
#ifndef SIG_EXPRESSION_H
#define SIG_EXPRESSION_H

#include "equip_types.h"

typedef u16 (*SigExprSigValueCb)(u16 u16EquipId, u32 u32RefIndex, ExprValueCell *pstCell);
typedef u16 (*SigExprAlarmValueCb)(u16 u16EquipId, const ExprValueRef *pstRef, ExprValueCell *pstCell);

/* Operator codes: the sum of the name's letters (A = 0) modulo 32. */
enum SigExprOperator : u8 {
    SIGEXPR_MU = 0,
    SIGEXPR_AB = 1,
    SIGEXPR_AD = 3,
    SIGEXPR_XO = 5,
    SIGEXPR_RW = 7,
    SIGEXPR_GE = 10,
    SIGEXPR_AL = 11,
    SIGEXPR_BL = 12,
    SIGEXPR_IF = 13,
    SIGEXPR_LE = 15,
    SIGEXPR_NE = 17,
    SIGEXPR_BR = 18,
    SIGEXPR_SB = 19,
    SIGEXPR_EQ = 20,
    SIGEXPR_AV = 21,
    SIGEXPR_DT = 22,
    SIGEXPR_GR = 23,
    SIGEXPR_LN = 24,
    SIGEXPR_DW = 25,
    SIGEXPR_SI = 26,
    SIGEXPR_VI = 29,
    SIGEXPR_OR = 31,
};

#define SIGEXPR_MAX_DEPTH 32u   /* nested operator applications; deeper texts are refused */

class CSigExpression {
public:
    CSigExpression();

    /* 0 and the value; 0x3401 for an empty text, 0x3402 for a null text, else the first error. */
    u16 Evaluate(const char *pszText, u16 u16EquipId, ExprValueCell *pstResult);
    void SetSigValueCallback(SigExprSigValueCb pfnCallback) { m_pfnSigValue = pfnCallback; }
    void SetAlarmValueCallback(SigExprAlarmValueCb pfnCallback) { m_pfnAlarmValue = pfnCallback; }

    u16 ParseTerm(const char **ppszCursor, u32 u32Depth, ExprValueCell *pstCell);
    u16 ParseOperator(const char **ppszCursor, u32 u32Depth, ExprValueCell *pstCell);
    static void ParseNumber(const char **ppszCursor, ExprValueCell *pstCell);

private:
    SigExprSigValueCb m_pfnSigValue;
    SigExprAlarmValueCb m_pfnAlarmValue;
    u16 m_u16EquipId;
};

#endif
