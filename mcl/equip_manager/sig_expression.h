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
 *
 * The texts of the models' tables are compiled once, when their equipment
 * is made, into the steps the text evaluation takes (numbers, operations in
 * the order they run, and where the text fails, the failure); running the
 * steps gives the text evaluation's result, its result code and its calls
 * of the callbacks, in the same order. The text evaluation stays the one
 * reference: a text without compiled steps is evaluated from its text.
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

/* Kinds of compiled steps. */
#define SIGEXPR_STEP_NUMBER 0u   /* pushes stCell */
#define SIGEXPR_STEP_APPLY  1u   /* runs operator u8Operator on the cells it pops */
#define SIGEXPR_STEP_FAIL   2u   /* the evaluation ends with u16Result */

typedef struct {
    u8 u8Kind;
    u8 u8Operator;
    u16 u16Result;
    ExprValueCell stCell;
} SigExprStep;

/* A compiled text on a memory handle: u32Count steps. */
typedef struct {
    u32 u32Count;
    SigExprStep astSteps[1];
} SigExprCode;

class CSigExpression {
public:
    CSigExpression();

    /* 0 and the value; 0x3401 for an empty text, 0x3402 for a null text, else the first error. */
    u16 Evaluate(const char *pszText, u16 u16EquipId, ExprValueCell *pstResult);
    /* The compiled steps of pszText when there are any, else pszText itself. */
    u16 Evaluate(const SigExprCode *pstCode, const char *pszText, u16 u16EquipId, ExprValueCell *pstResult);
    /* Runs steps that Compile made; the result is Evaluate's of their text. */
    u16 Run(const SigExprStep *pstSteps, u32 u32Count, u16 u16EquipId, ExprValueCell *pstResult);
    /* The steps of a non-null text into up to u32Capacity steps; the number of
     * steps it takes (at least 1), so a first call with no room sizes the buffer. */
    static u32 Compile(const char *pszText, SigExprStep *pstSteps, u32 u32Capacity);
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

/* The text compiled into one block on the memory handle; null for a null
 * text or without memory (the text is then evaluated from its text). */
SigExprCode *SigExprCompile(u32 u32MemHandle, const char *pszText);
void SigExprFree(u32 u32MemHandle, SigExprCode *pstCode);

#endif
