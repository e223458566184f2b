#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "equip_result.h"
#include "ivra_public.h"
#include "sig_expression.h"

namespace {

u32 Bits(float f)
{
    u32 u32Bits = 0;
    memcpy(&u32Bits, &f, 4);
    return u32Bits;
}

/* References resolve to fixed cells: index n of equipment E gives kRefs[n]. */
const ExprValueCell kRefs[] = {
    {IVRA_TYPE_S8, 0xFB},       /* -5 as a signed byte */
    {IVRA_TYPE_U16, 3},
    {IVRA_TYPE_U32, 7},
    {IVRA_TYPE_FLOAT, 0},       /* filled in the test: 2.5 */
    {IVRA_TYPE_S16, 0xFFF6},    /* -10 */
    {IVRA_TYPE_RAW, 1},
};
u16 g_u16LastEquip = 0;
ExprValueRef g_stLastAlarm = {};

u16 SigValue(u16 u16EquipId, u32 u32Index, ExprValueCell *pstCell)
{
    g_u16LastEquip = u16EquipId;
    if (u32Index >= sizeof(kRefs) / sizeof(kRefs[0])) {
        return 0x2215;
    }
    *pstCell = kRefs[u32Index];
    if (u32Index == 3) {
        pstCell->u32Value = Bits(2.5f);
    }
    return 0;
}

u16 AlarmValue(u16 u16EquipId, const ExprValueRef *pstRef, ExprValueCell *pstCell)
{
    g_u16LastEquip = u16EquipId;
    g_stLastAlarm = *pstRef;
    *pstCell = {IVRA_TYPE_U32, pstRef->u16SigId == 7 ? 1u : 0u};
    return 0;
}

struct Case {
    const char *pszText;
    u16 u16Result;
    u32 u32Type;
    u32 u32Value;
};

class SigExpressionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_expr.SetSigValueCallback(SigValue);
        m_expr.SetAlarmValueCallback(AlarmValue);
    }
    void Check(const Case &c)
    {
        ExprValueCell stCell = {0xDEAD, 0xBEEF};
        u16 u16Ret = m_expr.Evaluate(c.pszText, 0x1002, &stCell);
        EXPECT_EQ(c.u16Result, u16Ret) << '"' << (c.pszText ? c.pszText : "(null)") << '"';
        if (c.u16Result == 0 && u16Ret == 0) {
            EXPECT_EQ(c.u32Type, stCell.u32Type) << c.pszText;
            EXPECT_EQ(c.u32Value, stCell.u32Value) << c.pszText;
        }
    }
    CSigExpression m_expr;
};

TEST_F(SigExpressionTest, NumbersArithmeticAndComparisons)
{
    const Case astCases[] = {
        {"AD 1 2", 0, IVRA_TYPE_S32, 3},
        {"AD 1.5 2", 0, IVRA_TYPE_FLOAT, Bits(3.5f)},
        {"SB 1 2", 0, IVRA_TYPE_S32, 0xFFFFFFFFu},
        {"MU -3 4", 0, IVRA_TYPE_S32, static_cast<u32>(-12)},
        {"MU 65536 65536", 0, IVRA_TYPE_S32, 0},                    /* 32-bit wrapping */
        {"DW 7 2", 0, IVRA_TYPE_S32, 3},
        {"DW -7 2", 0, IVRA_TYPE_S32, static_cast<u32>(-3)},        /* toward zero */
        {"DW 1.0 4", 0, IVRA_TYPE_FLOAT, Bits(0.25f)},
        {"DW -2147483648 -1", 0, IVRA_TYPE_S32, 0x80000000u},       /* the quotient that does not fit wraps */
        {"EQ 1.0 1.000001", 0, IVRA_TYPE_U32, 1},
        {"NE 1.0 1.001", 0, IVRA_TYPE_U32, 1},
        {"GR 1.0004 1", 0, IVRA_TYPE_U32, 0},
        {"GR 1.001 1", 0, IVRA_TYPE_U32, 1},
        {"GE 0.9996 1", 0, IVRA_TYPE_U32, 1},
        {"LN 2 3", 0, IVRA_TYPE_U32, 1},
        {"LE 4 3", 0, IVRA_TYPE_U32, 0},
        {"UM 2 3", 0, IVRA_TYPE_S32, 6},                            /* same letter sum as MU */
        {"A 2 3", 0, IVRA_TYPE_S32, 6},                             /* one letter, code 0 */
        {"IF 1 5 6", 0, IVRA_TYPE_S32, 5},
        {"IF 2 5 6", 0, IVRA_TYPE_S32, 6},
        {"IF 1.0 5 6", 0, IVRA_TYPE_S32, 6},                        /* the float's bits are not 1 */
        {"AB -5", 0, IVRA_TYPE_U32, 5},
        {"AB -2.5", 0, IVRA_TYPE_FLOAT, Bits(2.5f)},
        {"XO 12 10", 0, IVRA_TYPE_U32, 6},
        {"RW 0", 0, IVRA_TYPE_U32, 1},
        {"BL 12 10", 0, IVRA_TYPE_S32, 8},
        {"BR 12 3", 0, IVRA_TYPE_S32, 15},
        {"AL 1 0.5", 0, IVRA_TYPE_U32, 1},
        {"OR 0 0.0", 0, IVRA_TYPE_U32, 0},
        {"AD 1 2 XYZ", 0, IVRA_TYPE_S32, 3},                        /* text after the term is ignored */
        {"ADMU2 3 4", 0, IVRA_TYPE_S32, 10},
        {"AD +7 -2", 0, IVRA_TYPE_S32, 5},
    };
    for (const Case &c : astCases) {
        Check(c);
    }
}

TEST_F(SigExpressionTest, ErrorsAndTheirCodes)
{
    const Case astCases[] = {
        {"", SIGEXPR_ERR_EMPTY, 0, 0},
        {nullptr, SIGEXPR_ERR_NULL, 0, 0},
        {"CC 1", SIGEXPR_ERR_OPERATOR, 0, 0},      /* code 4 has no operation */
        {"DT 1 2 3", SIGEXPR_ERR_NO_DT, 0, 0},
        {"VI 1", SIGEXPR_ERR_NULL, 0, 0},
        {"DW 5 0", SIGEXPR_ERR_OPERAND, 0, 0},     /* division by zero is an error */
        {"DW 5 0.000001", SIGEXPR_ERR_OPERAND, 0, 0},
        {"DW 5.0 0", SIGEXPR_ERR_OPERAND, 0, 0},
        {"BL 1.5 1", SIGEXPR_ERR_OPERAND, 0, 0},
        {"AD SI5 1", SIGEXPR_ERR_OPERAND, 0, 0},   /* a type-15 operand */
        {"AD 1", SIGEXPR_ERR_EMPTY, 0, 0},         /* the text ends where an operand must follow */
        {"GE SI1", SIGEXPR_ERR_EMPTY, 0, 0},
        {"SI9", 0x2215, 0, 0},                     /* the callback's code passes through */
    };
    for (const Case &c : astCases) {
        Check(c);
    }
    /* nesting is bounded, so a text from outside cannot exhaust the stack */
    std::string deep;
    for (int i = 0; i < 200; ++i) {
        deep += "AB";
    }
    deep += "1";
    ExprValueCell stCell = {};
    EXPECT_EQ(SIGEXPR_ERR_OPERATOR, m_expr.Evaluate(deep.c_str(), 1, &stCell));
}

TEST_F(SigExpressionTest, ReferencesAndSignedOperands)
{
    const Case astCases[] = {
        {"GESI2SI1", 0, IVRA_TYPE_U32, 1},          /* 7 >= 3 */
        {"AD SI0 1", 0, IVRA_TYPE_S32, static_cast<u32>(-4)},
        /* a signed byte beside an unsigned 16-bit value keeps its sign */
        {"LNSI0SI1", 0, IVRA_TYPE_U32, 1},          /* -5 < 3 */
        {"ADSI0SI1", 0, IVRA_TYPE_S32, static_cast<u32>(-2)},
        {"SBSI2SI4", 0, IVRA_TYPE_S32, 17},         /* 7 (u32) - -10 (s16) */
        {"MUSI3 2", 0, IVRA_TYPE_FLOAT, Bits(5.0f)},
        {"AB SI4", 0, IVRA_TYPE_U16, 10},
        {"AV 0 7", 0, IVRA_TYPE_U32, 1},
        {"ALALGESI2SI1EQSI1 3EQAV 0 7 1", 0, IVRA_TYPE_U32, 1},
    };
    for (const Case &c : astCases) {
        Check(c);
    }
    EXPECT_EQ(0x1002, g_u16LastEquip) << "references are resolved for the evaluating equipment";
    EXPECT_EQ(7, g_stLastAlarm.u16SigId);

    CSigExpression bare;
    ExprValueCell stCell = {};
    EXPECT_EQ(SIGEXPR_ERR_NULL, bare.Evaluate("SI1", 1, &stCell)) << "no signal callback";
    EXPECT_EQ(SIGEXPR_ERR_NULL, bare.Evaluate("AV 0 1", 1, &stCell)) << "no alarm callback";
}

}  // namespace
