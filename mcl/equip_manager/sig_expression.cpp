/*
 * Parser and operations of the signal expressions. The text is read by one
 * cursor, depth first and left to right; every operand is evaluated before
 * its operation runs (no short-circuit), and the first error ends the
 * evaluation. Nothing is allocated: operands live on the stack, and the
 * nesting depth is bounded so that a long text from a message cannot
 * exhaust the task's stack.
 *
 * The compiler reads a text as the evaluator does and writes down, instead
 * of running them, the numbers and the operations in the order the
 * evaluator runs them: operands before their operation. Where the reading
 * fails, a failure step with the evaluator's code ends the steps, so the
 * operations the evaluator would have run before it run before it too.
 */
#include "sig_expression.h"

#include <cmath>
#include <cstring>

#include "equip_result.h"
#include "ivra_public.h"
#include "qta.h"

namespace {

// Evaluates prefix expressions such as "AD 1 MU 2 3", either straight from the text or from steps
// compiled beforehand. ParseTerm and ParseOperator call each other to read and compute in one
// pass; CompileTerm and CompileOperator read the same way but write steps, which Run replays on an
// operand stack. Both routes share ParseNumber and kSigExprOperatorTable, while the reading rules
// exist twice and must change together. Signal and alarm values come in through two callbacks,
// called with the equipment id of the current evaluation.
struct OpContext {
    SigExprSigValueCb pfnSigValue;
    SigExprAlarmValueCb pfnAlarmValue;
    u16 u16EquipId;
};

typedef u16 (*SigExprOperation)(const OpContext &ctx, const ExprValueCell *pstOps, ExprValueCell *pstOut);

// A row is found by its position in the table, not by comparing szName. u32Operands may not exceed
// 3, the size of the operand arrays in ParseOperator and Run.
struct SigExprOperatorRow {
    char szName[4];
    u32 u32Operands;
    SigExprOperation pfnOperation;
};

constexpr float kFloatZero = 1e-05f;        /* float divisors up to this magnitude count as zero */
constexpr double kEqualTolerance = 1e-05;
constexpr double kOrderTolerance = 0.0005;

/* ---- operand readings ---- */

s32 AsS32(const ExprValueCell &c)
{
    // Bits above the operand's own width are ignored: an S8 cell with low byte 0xFF reads as -1. A
    // U32 above 0x7FFFFFFF turns negative, and a float reads as 0, so float cells have to go
    // through AsFloat.
    switch (c.u32Type) {
        case IVRA_TYPE_U8: return static_cast<u8>(c.u32Value);
        case IVRA_TYPE_S8: return static_cast<s8>(static_cast<u8>(c.u32Value));
        case IVRA_TYPE_U16: return static_cast<u16>(c.u32Value);
        case IVRA_TYPE_S16: return static_cast<s16>(static_cast<u16>(c.u32Value));
        case IVRA_TYPE_U32:
        case IVRA_TYPE_S32: return static_cast<s32>(c.u32Value);
        default: return 0;
    }
}

u32 AsU32(const ExprValueCell &c)
{
    switch (c.u32Type) {
        case IVRA_TYPE_U8: return static_cast<u8>(c.u32Value);
        case IVRA_TYPE_U16: return static_cast<u16>(c.u32Value);
        case IVRA_TYPE_U32: return c.u32Value;
        // Signed values keep their 32-bit pattern, so -1 becomes 0xFFFFFFFF.
        default: return static_cast<u32>(AsS32(c));
    }
}

float AsFloat(const ExprValueCell &c)
{
    // Integers beyond 2^24 may be rounded here: 16777217 becomes 16777216. This affects an integer
    // that is paired with a float operand.
    switch (c.u32Type) {
        case IVRA_TYPE_U32: return static_cast<float>(c.u32Value);
        case IVRA_TYPE_FLOAT: {
            float f = 0;
            // The cell carries the bit pattern of the float, so it is copied rather than
            // converted; FloatBits is the reverse.
            memcpy(&f, &c.u32Value, 4);
            return f;
        }
        default: return static_cast<float>(AsS32(c));
    }
}

u32 FloatBits(float f)
{
    u32 u32Bits = 0;
    memcpy(&u32Bits, &f, 4);
    return u32Bits;
}

bool IsSignedSmall(u32 u32Type) { return u32Type == IVRA_TYPE_S8 || u32Type == IVRA_TYPE_S16; }

/* The common type of two operands. A signed 8- or 16-bit operand makes the
 * pair signed, so that it keeps its sign beside an unsigned operand. */
u16 Promote(const ExprValueCell &a, const ExprValueCell &b, ExprValueCell *pstOut)
{
    // Picks the higher type code, so the result depends on the numeric order of the IVRA_TYPE_
    // constants.
    u32 u32Type = (a.u32Type > b.u32Type) ? a.u32Type : b.u32Type;
    if (u32Type == IVRA_TYPE_U8 || u32Type == IVRA_TYPE_U16) {
        u32Type = IVRA_TYPE_U32;
    } else if (u32Type == IVRA_TYPE_S8 || u32Type == IVRA_TYPE_S16) {
        u32Type = IVRA_TYPE_S32;
    }
    // Without this step S8 -1 beside a U32 5 would be read as 4294967295, and "less than" would
    // give 0 instead of 1.
    if (u32Type == IVRA_TYPE_U32 && (IsSignedSmall(a.u32Type) || IsSignedSmall(b.u32Type))) {
        u32Type = IVRA_TYPE_S32;
    }
    // Stored before the check, so the result cell is changed even when the pair is refused.
    pstOut->u32Type = u32Type;
    return (u32Type == IVRA_TYPE_U32 || u32Type == IVRA_TYPE_S32 || u32Type == IVRA_TYPE_FLOAT) ? 0
                                                                                            : SIGEXPR_ERR_OPERAND;
}

void SetBool(ExprValueCell *pstOut, bool bValue)
{
    // Comparisons and the logical operations deliver U32 1 or 0, and 1 is the value OpIf tests
    // for.
    pstOut->u32Type = IVRA_TYPE_U32;
    pstOut->u32Value = bValue ? 1u : 0u;
}

bool Truth(const ExprValueCell &c)
{
    // Narrow types are masked to their width first, so stray upper bits do not make a zero true. A
    // float counts as false for 0.0 and -0.0, and an unknown type is false.
    switch (c.u32Type) {
        case IVRA_TYPE_U8:
        case IVRA_TYPE_S8: return (c.u32Value & 0xFFu) != 0;
        case IVRA_TYPE_U16:
        case IVRA_TYPE_S16: return (c.u32Value & 0xFFFFu) != 0;
        case IVRA_TYPE_U32:
        case IVRA_TYPE_S32: return c.u32Value != 0;
        case IVRA_TYPE_FLOAT: return AsFloat(c) != 0.0f;
        default: return false;
    }
}

/* ---- arithmetic ---- */

enum class Arith { Mul, Add, Sub };

// pstOut must not be one of the operands, because Promote writes its type before they are read.
// ParseOperator and Run keep them in separate cells.
u16 Arithmetic(const ExprValueCell *pstOps, ExprValueCell *pstOut, Arith eOp)
{
    u16 u16Ret = Promote(pstOps[0], pstOps[1], pstOut);
    if (u16Ret != 0) {
        return u16Ret;
    }
    if (pstOut->u32Type == IVRA_TYPE_FLOAT) {
        float x = AsFloat(pstOps[0]);
        float y = AsFloat(pstOps[1]);
        float r = (eOp == Arith::Mul) ? x * y : (eOp == Arith::Add) ? x + y : x - y;
        pstOut->u32Value = FloatBits(r);
        return 0;
    }
    /* 32-bit wrapping in both signednesses */
    u32 x = (pstOut->u32Type == IVRA_TYPE_U32) ? AsU32(pstOps[0]) : static_cast<u32>(AsS32(pstOps[0]));
    u32 y = (pstOut->u32Type == IVRA_TYPE_U32) ? AsU32(pstOps[1]) : static_cast<u32>(AsS32(pstOps[1]));
    // Unsigned arithmetic gives the same low 32 bits as signed would, without the undefined
    // overflow of s32. -2 * 3 is computed as 0xFFFFFFFE * 3 and leaves 0xFFFFFFFA, which is -6 in
    // an S32 cell.
    pstOut->u32Value = (eOp == Arith::Mul) ? x * y : (eOp == Arith::Add) ? x + y : x - y;
    return 0;
}

u16 OpMul(const OpContext &, const ExprValueCell *pstOps, ExprValueCell *pstOut)
{
    return Arithmetic(pstOps, pstOut, Arith::Mul);
}
u16 OpAdd(const OpContext &, const ExprValueCell *pstOps, ExprValueCell *pstOut)
{
    return Arithmetic(pstOps, pstOut, Arith::Add);
}
u16 OpSub(const OpContext &, const ExprValueCell *pstOps, ExprValueCell *pstOut)
{
    return Arithmetic(pstOps, pstOut, Arith::Sub);
}

/* Division by zero is an error, not a value. */
u16 OpDiv(const OpContext &, const ExprValueCell *pstOps, ExprValueCell *pstOut)
{
    // The common type decides the kind of division: "DW 7 2" stays integer and gives 3, "DW 7.0 2"
    // gives 3.5. Signed quotients are cut towards zero, so -7 / 2 is -3.
    u16 u16Ret = Promote(pstOps[0], pstOps[1], pstOut);
    if (u16Ret != 0) {
        return u16Ret;
    }
    switch (pstOut->u32Type) {
        case IVRA_TYPE_U32: {
            u32 y = AsU32(pstOps[1]);
            if (y == 0) {
                return SIGEXPR_ERR_OPERAND;
            }
            pstOut->u32Value = AsU32(pstOps[0]) / y;
            return 0;
        }
        case IVRA_TYPE_S32: {
            s32 x = AsS32(pstOps[0]);
            s32 y = AsS32(pstOps[1]);
            if (y == 0) {
                return SIGEXPR_ERR_OPERAND;
            }
            /* the one quotient that does not fit wraps, as the other 32-bit operations do */
            pstOut->u32Value = (y == -1) ? 0u - static_cast<u32>(x) : static_cast<u32>(x / y);
            return 0;
        }
        default: {
            float y = AsFloat(pstOps[1]);
            // The magnitude is tested, so -0.000001 is refused as 0.000001 is.
            if (std::fabs(y) <= kFloatZero) {
                return SIGEXPR_ERR_OPERAND;
            }
            pstOut->u32Value = FloatBits(AsFloat(pstOps[0]) / y);
            return 0;
        }
    }
}

u16 Bitwise(const ExprValueCell *pstOps, ExprValueCell *pstOut, bool bAnd)
{
    u16 u16Ret = Promote(pstOps[0], pstOps[1], pstOut);
    if (u16Ret != 0) {
        return u16Ret;
    }
    // Refused because AsS32 would turn a float operand into 0 and the result would look valid.
    if (pstOut->u32Type == IVRA_TYPE_FLOAT) {
        return SIGEXPR_ERR_OPERAND;
    }
    u32 x = (pstOut->u32Type == IVRA_TYPE_U32) ? AsU32(pstOps[0]) : static_cast<u32>(AsS32(pstOps[0]));
    u32 y = (pstOut->u32Type == IVRA_TYPE_U32) ? AsU32(pstOps[1]) : static_cast<u32>(AsS32(pstOps[1]));
    pstOut->u32Value = bAnd ? (x & y) : (x | y);
    return 0;
}

u16 OpBitAnd(const OpContext &, const ExprValueCell *pstOps, ExprValueCell *pstOut)
{
    return Bitwise(pstOps, pstOut, true);
}
u16 OpBitOr(const OpContext &, const ExprValueCell *pstOps, ExprValueCell *pstOut)
{
    return Bitwise(pstOps, pstOut, false);
}

/* ---- comparisons ---- */

enum class Cmp { Ge, Le, Gr, Ln, Eq, Ne };

u16 Compare(const ExprValueCell *pstOps, ExprValueCell *pstOut, Cmp eCmp)
{
    u16 u16Ret = Promote(pstOps[0], pstOps[1], pstOut);
    if (u16Ret != 0) {
        return u16Ret;
    }
    bool bResult = false;
    if (pstOut->u32Type == IVRA_TYPE_FLOAT) {
        float fx = AsFloat(pstOps[0]);
        float fy = AsFloat(pstOps[1]);
        double x = fx;
        double y = fy;
        // The difference is taken in float and then widened, so it carries float rounding; the
        // ordering comparisons below add their tolerance in double.
        double dDiff = std::fabs(static_cast<double>(fx - fy));
        // Ordering is more lenient than equality. For 10.0003 against 10.0, Ge and Le both hold
        // and Gr and Ln do not, yet Eq is false because 0.0003 exceeds kEqualTolerance. With a NaN
        // operand the six results are false, Ne included.
        switch (eCmp) {
            case Cmp::Ge: bResult = x >= y - kOrderTolerance; break;
            case Cmp::Le: bResult = x <= y + kOrderTolerance; break;
            case Cmp::Gr: bResult = x > y + kOrderTolerance; break;
            case Cmp::Ln: bResult = x < y - kOrderTolerance; break;
            case Cmp::Eq: bResult = dDiff <= kEqualTolerance; break;
            case Cmp::Ne: bResult = dDiff > kEqualTolerance; break;
        }
    } else if (pstOut->u32Type == IVRA_TYPE_U32) {
        u32 x = AsU32(pstOps[0]);
        u32 y = AsU32(pstOps[1]);
        bResult = (eCmp == Cmp::Ge) ? x >= y : (eCmp == Cmp::Le) ? x <= y : (eCmp == Cmp::Gr) ? x > y
                : (eCmp == Cmp::Ln) ? x < y : (eCmp == Cmp::Eq) ? x == y : x != y;
    } else {
        s32 x = AsS32(pstOps[0]);
        s32 y = AsS32(pstOps[1]);
        bResult = (eCmp == Cmp::Ge) ? x >= y : (eCmp == Cmp::Le) ? x <= y : (eCmp == Cmp::Gr) ? x > y
                : (eCmp == Cmp::Ln) ? x < y : (eCmp == Cmp::Eq) ? x == y : x != y;
    }
    SetBool(pstOut, bResult);
    return 0;
}

u16 OpGe(const OpContext &, const ExprValueCell *o, ExprValueCell *r) { return Compare(o, r, Cmp::Ge); }
u16 OpLe(const OpContext &, const ExprValueCell *o, ExprValueCell *r) { return Compare(o, r, Cmp::Le); }
u16 OpGr(const OpContext &, const ExprValueCell *o, ExprValueCell *r) { return Compare(o, r, Cmp::Gr); }
u16 OpLn(const OpContext &, const ExprValueCell *o, ExprValueCell *r) { return Compare(o, r, Cmp::Ln); }
u16 OpEq(const OpContext &, const ExprValueCell *o, ExprValueCell *r) { return Compare(o, r, Cmp::Eq); }
u16 OpNe(const OpContext &, const ExprValueCell *o, ExprValueCell *r) { return Compare(o, r, Cmp::Ne); }

/* ---- the others ---- */

u16 OpAbs(const OpContext &, const ExprValueCell *pstOps, ExprValueCell *pstOut)
{
    // Signed integers return the unsigned type of the same width, because the magnitude of the
    // lowest value does not fit the signed one: S8 -128 becomes U8 128. Unsigned cells are copied
    // as they are.
    const ExprValueCell &a = pstOps[0];
    switch (a.u32Type) {
        case IVRA_TYPE_S8: {
            s32 v = AsS32(a);
            *pstOut = {IVRA_TYPE_U8, static_cast<u32>(static_cast<u8>(v < 0 ? -v : v))};
            return 0;
        }
        case IVRA_TYPE_S16: {
            s32 v = AsS32(a);
            *pstOut = {IVRA_TYPE_U16, static_cast<u32>(static_cast<u16>(v < 0 ? -v : v))};
            return 0;
        }
        // Negated as unsigned, so -2147483648 gives 0x80000000 without overflowing s32.
        case IVRA_TYPE_S32: {
            s32 v = AsS32(a);
            *pstOut = {IVRA_TYPE_U32, (v < 0) ? 0u - static_cast<u32>(v) : static_cast<u32>(v)};
            return 0;
        }
        // Clearing the sign bit is the absolute value of an IEEE float.
        case IVRA_TYPE_FLOAT:
            *pstOut = {IVRA_TYPE_FLOAT, a.u32Value & 0x7FFFFFFFu};
            return 0;
        default:
            *pstOut = a;
            return 0;
    }
}

// Works on the raw cells without Promote, so operand types are not looked at and the result is U32
// whatever they are.
u16 OpXor(const OpContext &, const ExprValueCell *pstOps, ExprValueCell *pstOut)
{
    *pstOut = {IVRA_TYPE_U32, pstOps[0].u32Value ^ pstOps[1].u32Value};
    return 0;
}

u16 OpNot(const OpContext &, const ExprValueCell *pstOps, ExprValueCell *pstOut)
{
    // A logical not, not a bitwise one: 5 gives 0 and 0 gives 1.
    SetBool(pstOut, pstOps[0].u32Value == 0);
    return 0;
}

u16 OpAnd(const OpContext &, const ExprValueCell *pstOps, ExprValueCell *pstOut)
{
    SetBool(pstOut, Truth(pstOps[0]) && Truth(pstOps[1]));
    return 0;
}

u16 OpOr(const OpContext &, const ExprValueCell *pstOps, ExprValueCell *pstOut)
{
    SetBool(pstOut, Truth(pstOps[0]) || Truth(pstOps[1]));
    return 0;
}

// The condition has to be exactly the raw value 1, as SetBool writes it: "IF 2 10 20" gives 20.
// The result keeps the type of the chosen operand, and both branches have been evaluated by then.
u16 OpIf(const OpContext &, const ExprValueCell *pstOps, ExprValueCell *pstOut)
{
    *pstOut = (pstOps[0].u32Value == 1) ? pstOps[1] : pstOps[2];
    return 0;
}

// The operand is the signal reference, passed on as its 32 raw bits; the equipment comes from the
// context, not from the text.
u16 OpSig(const OpContext &ctx, const ExprValueCell *pstOps, ExprValueCell *pstOut)
{
    if (ctx.pfnSigValue == nullptr) {
        return SIGEXPR_ERR_NULL;
    }
    return ctx.pfnSigValue(ctx.u16EquipId, pstOps[0].u32Value, pstOut);
}

u16 OpAlarm(const OpContext &ctx, const ExprValueCell *pstOps, ExprValueCell *pstOut)
{
    if (ctx.pfnAlarmValue == nullptr) {
        return SIGEXPR_ERR_NULL;
    }
    // Both operands are cut to 16 bits. The reference lives on this stack frame, so the callback
    // must not keep its address.
    const ExprValueRef stRef = {static_cast<u16>(pstOps[0].u32Value), static_cast<u16>(pstOps[1].u32Value)};
    return ctx.pfnAlarmValue(ctx.u16EquipId, &stRef, pstOut);
}

/* nothing in this system serves VI or DT */
u16 OpVi(const OpContext &, const ExprValueCell *, ExprValueCell *) { return SIGEXPR_ERR_NULL; }
u16 OpDt(const OpContext &, const ExprValueCell *, ExprValueCell *) { return SIGEXPR_ERR_NO_DT; }

// The position is the sum of the two letters, counted from A = 0, modulo 32: MU is 12 + 20 = 32,
// row 0; XO is 23 + 14 = 37, row 5. A new operator needs a name whose sum falls on a free row, and
// moving a row changes what the texts mean. Letter order does not count: DA reaches AD's row.
const SigExprOperatorRow kSigExprOperatorTable[32] = {
    /*  0 */ {"MU", 2, OpMul},
    /*  1 */ {"AB", 1, OpAbs},
    /*  2 */ {"",   0, nullptr},
    /*  3 */ {"AD", 2, OpAdd},
    /*  4 */ {"",   0, nullptr},
    /*  5 */ {"XO", 2, OpXor},
    /*  6 */ {"",   0, nullptr},
    /*  7 */ {"RW", 1, OpNot},
    /*  8 */ {"",   0, nullptr},
    /*  9 */ {"",   0, nullptr},
    /* 10 */ {"GE", 2, OpGe},
    /* 11 */ {"AL", 2, OpAnd},
    /* 12 */ {"BL", 2, OpBitAnd},
    /* 13 */ {"IF", 3, OpIf},
    /* 14 */ {"",   0, nullptr},
    /* 15 */ {"LE", 2, OpLe},
    /* 16 */ {"",   0, nullptr},
    /* 17 */ {"NE", 2, OpNe},
    /* 18 */ {"BR", 2, OpBitOr},
    /* 19 */ {"SB", 2, OpSub},
    /* 20 */ {"EQ", 2, OpEq},
    /* 21 */ {"AV", 2, OpAlarm},
    /* 22 */ {"DT", 3, OpDt},
    /* 23 */ {"GR", 2, OpGr},
    /* 24 */ {"LN", 2, OpLn},
    /* 25 */ {"DW", 2, OpDiv},
    /* 26 */ {"SI", 1, OpSig},
    /* 27 */ {"",   0, nullptr},
    /* 28 */ {"",   0, nullptr},
    /* 29 */ {"VI", 1, OpVi},
    /* 30 */ {"",   0, nullptr},
    /* 31 */ {"OR", 2, OpOr},
};

bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Between two operands up to three blanks are read over: two after the first operand and one by
// the reader of the next. Before the first operand of an operator just one is.
void SkipOneSpace(const char **ppszCursor)
{
    if (**ppszCursor == ' ') {
        ++*ppszCursor;
    }
}

/* Pending operands of a run: at most two for each of the nested operations
 * and the one just made. */
constexpr u32 kRunStack = 2u * SIGEXPR_MAX_DEPTH + 1u;

/* The steps of a compilation, counted also beyond the room given. */
class CStepWriter {
public:
    CStepWriter(SigExprStep *pstSteps, u32 u32Capacity) : m_pstSteps(pstSteps), m_u32Capacity(u32Capacity) {}
    void Number(const ExprValueCell &stCell) { Put({SIGEXPR_STEP_NUMBER, 0, 0, stCell}); }
    void Apply(u32 u32Operator) { Put({SIGEXPR_STEP_APPLY, static_cast<u8>(u32Operator), 0, {0, 0}}); }
    void Fail(u16 u16Result) { Put({SIGEXPR_STEP_FAIL, 0, u16Result, {0, 0}}); }
    u32 Count() const { return m_u32Count; }

private:
    void Put(const SigExprStep &stStep)
    {
        if (m_pstSteps != nullptr && m_u32Count < m_u32Capacity) {
            m_pstSteps[m_u32Count] = stStep;
        }
        // Counts on when nothing was stored, which lets a call with a null array measure the room
        // a text needs.
        ++m_u32Count;
    }
    SigExprStep *m_pstSteps;
    u32 m_u32Capacity;
    u32 m_u32Count = 0;
};

bool CompileOperator(const char **ppszCursor, u32 u32Depth, CStepWriter &out);

/* The reading of CSigExpression::ParseTerm; false once a failure step is written. */
bool CompileTerm(const char **ppszCursor, u32 u32Depth, CStepWriter &out)
{
    const char *p = *ppszCursor;
    // Has to accept and consume the same characters as ParseTerm, or compiled and direct
    // evaluation would differ for the same text.
    if (p[0] == '\0' || (p[0] == ' ' && p[1] == '\0')) {
        out.Fail(SIGEXPR_ERR_EMPTY);
        return false;
    }
    if (p[0] == ' ' && IsCapital(p[1])) {
        ++*ppszCursor;
        p = *ppszCursor;
    }
    if (IsCapital(p[0])) {
        return CompileOperator(ppszCursor, u32Depth, out);
    }
    ExprValueCell stCell = {};
    // Literals are converted at compile time, by the evaluator's own reader, so a number step
    // holds the finished cell.
    CSigExpression::ParseNumber(ppszCursor, &stCell);
    out.Number(stCell);
    return true;
}

/* The reading of CSigExpression::ParseOperator. */
bool CompileOperator(const char **ppszCursor, u32 u32Depth, CStepWriter &out)
{
    if (u32Depth >= SIGEXPR_MAX_DEPTH) {
        out.Fail(SIGEXPR_ERR_OPERATOR);
        return false;
    }
    u32 u32Code = 0;
    for (int i = 0; i < 2 && IsCapital(**ppszCursor); ++i) {
        u32Code += static_cast<u32>(**ppszCursor - 'A');
        ++*ppszCursor;
    }
    const SigExprOperatorRow &row = kSigExprOperatorTable[u32Code % 32];
    // Steps written for earlier operands stay in place. "AD SI 5 CC" yields number 5, apply SI,
    // then the failure (CC sums to 4, a free row), so the signal callback still runs before the
    // error is returned.
    if (row.pfnOperation == nullptr) {
        out.Fail(SIGEXPR_ERR_OPERATOR);
        return false;
    }
    for (u32 i = 0; i < row.u32Operands; ++i) {
        // False passes up through the outer operators without another step, so a failure step is
        // the last one written.
        if (!CompileTerm(ppszCursor, u32Depth + 1, out)) {
            return false;
        }
        SkipOneSpace(ppszCursor);
        SkipOneSpace(ppszCursor);
    }
    // Writing the operator after its operands gives postfix order: "AD 1 MU 2 3" becomes 1, 2, 3,
    // apply 0 (MU), apply 3 (AD).
    out.Apply(u32Code % 32);
    return true;
}

}  // namespace

// Until callbacks are set, SI and AV end with SIGEXPR_ERR_NULL; expressions of plain numbers work
// without them.
CSigExpression::CSigExpression()
    : m_pfnSigValue(nullptr), m_pfnAlarmValue(nullptr), m_u16EquipId(0)
{
}

// One term is read and what follows it is not looked at: "5 6" gives 5. After an error the result
// cell may be partly written, so go by the return code.
u16 CSigExpression::Evaluate(const char *pszText, u16 u16EquipId, ExprValueCell *pstResult)
{
    if (pszText == nullptr || pstResult == nullptr) {
        return SIGEXPR_ERR_NULL;
    }
    if (pszText[0] == '\0') {
        return SIGEXPR_ERR_EMPTY;
    }
    m_u16EquipId = u16EquipId;
    const char *pszCursor = pszText;
    return ParseTerm(&pszCursor, 0, pstResult);
}

u16 CSigExpression::Evaluate(const SigExprCode *pstCode, const char *pszText, u16 u16EquipId,
                             ExprValueCell *pstResult)
{
    // Falling back to the text means a null from SigExprCompile, for instance when memory is
    // short, costs speed but not the result. Callers therefore keep the text beside the code.
    return (pstCode != nullptr) ? Run(pstCode->astSteps, pstCode->u32Count, u16EquipId, pstResult)
                                : Evaluate(pszText, u16EquipId, pstResult);
}

// Returns the number of steps the text needs, at least 1 even for a null or empty text, since
// those yield a failure step. A return above u32Capacity means the stored steps are cut short.
u32 CSigExpression::Compile(const char *pszText, SigExprStep *pstSteps, u32 u32Capacity)
{
    CStepWriter out(pstSteps, u32Capacity);
    if (pszText == nullptr) {
        out.Fail(SIGEXPR_ERR_NULL);
    } else if (pszText[0] == '\0') {
        out.Fail(SIGEXPR_ERR_EMPTY);
    } else {
        const char *pszCursor = pszText;
        (void)CompileTerm(&pszCursor, 0, out);
    }
    return out.Count();
}

/* The last step makes the result and writes it where the text evaluation
 * writes its outermost term, straight into the caller's cell; the others
 * write into zeroed cells, as the evaluator's operands are. */
u16 CSigExpression::Run(const SigExprStep *pstSteps, u32 u32Count, u16 u16EquipId, ExprValueCell *pstResult)
{
    if (pstSteps == nullptr || u32Count == 0 || pstResult == nullptr) {
        return SIGEXPR_ERR_NULL;
    }
    m_u16EquipId = u16EquipId;
    ExprValueCell astStack[kRunStack];
    u32 u32Top = 0;
    for (u32 i = 0; i < u32Count; ++i) {
        const SigExprStep &stStep = pstSteps[i];
        const bool bLast = i + 1 == u32Count;
        if (stStep.u8Kind == SIGEXPR_STEP_NUMBER) {
            if (bLast) {
                *pstResult = stStep.stCell;
                return 0;
            }
            // Bounds the stack for step lists that do not come from Compile.
            if (u32Top >= kRunStack) {
                return SIGEXPR_ERR_OPERATOR;
            }
            astStack[u32Top++] = stStep.stCell;
            continue;
        }
        if (stStep.u8Kind != SIGEXPR_STEP_APPLY) {
            // The failure step hands back the code the text evaluation would have returned at this
            // point.
            return (stStep.u8Kind == SIGEXPR_STEP_FAIL) ? stStep.u16Result : SIGEXPR_ERR_OPERATOR;
        }
        const SigExprOperatorRow &row = kSigExprOperatorTable[stStep.u8Operator % 32];
        // Checked before the subtraction below, which would otherwise wrap u32Top and index
        // outside the stack.
        if (row.pfnOperation == nullptr || row.u32Operands > u32Top) {
            return SIGEXPR_ERR_OPERATOR;
        }
        ExprValueCell astOps[3] = {};
        u32Top -= row.u32Operands;
        for (u32 k = 0; k < row.u32Operands; ++k) {
            // The lowest slot is the first operand. For "SB 5 3" the stack holds 5, 3, so the
            // operation computes 5 - 3 and not the reverse.
            astOps[k] = astStack[u32Top + k];
        }
        /* read at each operation as the evaluator does: a callback may evaluate another text */
        const OpContext ctx = {m_pfnSigValue, m_pfnAlarmValue, m_u16EquipId};
        if (bLast) {
            // Operands left on the stack at this point are not checked.
            return row.pfnOperation(ctx, astOps, pstResult);
        }
        ExprValueCell stOut = {};
        u16 u16Ret = row.pfnOperation(ctx, astOps, &stOut);
        if (u16Ret != 0) {
            return u16Ret;
        }
        astStack[u32Top++] = stOut;
    }
    return SIGEXPR_ERR_OPERATOR;   /* steps that end before their outermost term */
}

u16 CSigExpression::ParseTerm(const char **ppszCursor, u32 u32Depth, ExprValueCell *pstCell)
{
    const char *p = *ppszCursor;
    /* a term is required here: a text that has ended is incomplete, not 0 */
    if (p[0] == '\0' || (p[0] == ' ' && p[1] == '\0')) {
        return SIGEXPR_ERR_EMPTY;
    }
    /* one blank before an operator is read over as it is before a number */
    if (p[0] == ' ' && IsCapital(p[1])) {
        ++*ppszCursor;
        p = *ppszCursor;
    }
    if (IsCapital(p[0])) {
        // The depth is raised per operand in ParseOperator, not here, so it counts nested
        // operators and a number adds nothing.
        return ParseOperator(ppszCursor, u32Depth, pstCell);
    }
    ParseNumber(ppszCursor, pstCell);
    return 0;
}

u16 CSigExpression::ParseOperator(const char **ppszCursor, u32 u32Depth, ExprValueCell *pstCell)
{
    // The outermost operator has depth 0, so SIGEXPR_MAX_DEPTH operators may be nested and the
    // next one is refused.
    if (u32Depth >= SIGEXPR_MAX_DEPTH) {
        return SIGEXPR_ERR_OPERATOR;
    }
    u32 u32Code = 0;
    // Takes at most two capitals, so a third begins the first operand: "ABMU 2 3" is AB applied to
    // MU 2 3. A lone capital is looked up by its own value.
    for (int i = 0; i < 2 && IsCapital(**ppszCursor); ++i) {
        u32Code += static_cast<u32>(**ppszCursor - 'A');
        ++*ppszCursor;
    }
    const SigExprOperatorRow &row = kSigExprOperatorTable[u32Code % 32];
    if (row.pfnOperation == nullptr) {
        return SIGEXPR_ERR_OPERATOR;
    }
    // Zeroed, so cells beyond the row's operand count have a defined content.
    ExprValueCell astOps[3] = {};
    for (u32 i = 0; i < row.u32Operands; ++i) {
        u16 u16Ret = ParseTerm(ppszCursor, u32Depth + 1, &astOps[i]);
        if (u16Ret != 0) {
            return u16Ret;
        }
        SkipOneSpace(ppszCursor);   /* the operand reader's */
        SkipOneSpace(ppszCursor);   /* the operator loop's */
    }
    // Built after the operands have been read, since a callback among them may have changed the
    // members; Run does the same.
    const OpContext ctx = {m_pfnSigValue, m_pfnAlarmValue, m_u16EquipId};
    return row.pfnOperation(ctx, astOps, pstCell);
}

void CSigExpression::ParseNumber(const char **ppszCursor, ExprValueCell *pstCell)
{
    // A text without digits here is not an error: the result is S32 0, and a character that fits
    // nothing is left for the caller.
    SkipOneSpace(ppszCursor);
    s32 s32Sign = 1;
    if (**ppszCursor == '-' || **ppszCursor == '+') {
        s32Sign = (**ppszCursor == '-') ? -1 : 1;
        ++*ppszCursor;
    }
    u32 u32Integer = 0;   /* accumulated with 32-bit wrapping */
    // Literals are S32 and large ones wrap: "4294967295" is stored as 0xFFFFFFFF and reads as -1.
    while (IsDigit(**ppszCursor)) {
        u32Integer = u32Integer * 10u + static_cast<u32>(**ppszCursor - '0');
        ++*ppszCursor;
    }
    if (**ppszCursor != '.') {
        u32 u32Value = (s32Sign < 0) ? 0u - u32Integer : u32Integer;
        *pstCell = {IVRA_TYPE_S32, u32Value};
        return;
    }
    // The point alone makes the literal a float, so "5." is 5.0 and turns a division by it into a
    // float one.
    ++*ppszCursor;
    float fDivisor = 1.0f;
    while (IsDigit(**ppszCursor)) {
        // Fraction digits extend the same integer while the divisor counts the places: "-2.50"
        // gives 250 and 100, hence -2.5. The digits on both sides together must stay within
        // 2147483647, or the value wraps.
        u32Integer = u32Integer * 10u + static_cast<u32>(**ppszCursor - '0');
        fDivisor *= 10.0f;
        ++*ppszCursor;
    }
    float fValue = static_cast<float>(s32Sign) * static_cast<float>(static_cast<s32>(u32Integer)) / fDivisor;
    *pstCell = {IVRA_TYPE_FLOAT, FloatBits(fValue)};
}

SigExprCode *SigExprCompile(u32 u32MemHandle, const char *pszText)
{
    if (pszText == nullptr) {
        return nullptr;
    }
    // The first pass counts, the second fills a block of exactly that size. A faulty text still
    // gets a block, ending in its failure step; null is returned for a null text or when the
    // allocation fails.
    const u32 u32Count = CSigExpression::Compile(pszText, nullptr, 0);
    // The formula takes one step as part of SigExprCode itself: "AD 1 2" has three steps and adds
    // room for two. The subtraction cannot wrap, as Compile counts at least one step.
    const u32 u32Size = static_cast<u32>(sizeof(SigExprCode) + (u32Count - 1u) * sizeof(SigExprStep));
    SigExprCode *pstCode = static_cast<SigExprCode *>(QTA_MemAlloc_F(u32MemHandle, 0, u32Size, __FILE__, __LINE__));
    if (pstCode == nullptr) {
        return nullptr;
    }
    pstCode->u32Count = CSigExpression::Compile(pszText, pstCode->astSteps, u32Count);
    return pstCode;
}

void SigExprFree(u32 u32MemHandle, SigExprCode *pstCode)
{
    // Null is accepted, so the outcome of a failed SigExprCompile can be passed in unchecked.
    if (pstCode != nullptr) {
        (void)QTA_MemFree_F(u32MemHandle, pstCode, __FILE__, __LINE__);
    }
}
