#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <vector>

#include "equip_result.h"
#include "ivra_public.h"
#include "qta.h"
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

/* ---- compiled texts ---- */

/* The callbacks write down what they were asked, so the calls of a run and
 * of the text evaluation can be compared: index 9 fails, index 6 writes only
 * the value (the cell's type stays what it was), alarm 3 fails. */
std::string g_trace;

u16 TracedSig(u16 u16EquipId, u32 u32Index, ExprValueCell *pstCell)
{
    g_trace += "S" + std::to_string(u16EquipId) + ":" + std::to_string(u32Index) + " ";
    if (u32Index == 9) {
        return 0x2215;
    }
    if (u32Index == 6) {
        pstCell->u32Value = 1;
        return 0;
    }
    if (u32Index >= 8) {
        *pstCell = {IVRA_TYPE_U32, u32Index};
        return 0;
    }
    *pstCell = kRefs[u32Index % 6];
    if (u32Index == 3) {
        pstCell->u32Value = Bits(2.5f);
    }
    return 0;
}

u16 TracedAlarm(u16 u16EquipId, const ExprValueRef *pstRef, ExprValueCell *pstCell)
{
    g_trace += "A" + std::to_string(u16EquipId) + ":" + std::to_string(pstRef->u16EquipId) + ":" +
               std::to_string(pstRef->u16SigId) + " ";
    if (pstRef->u16SigId == 3) {
        return 0x2216;
    }
    *pstCell = {IVRA_TYPE_U32, pstRef->u16SigId == 7 ? 1u : 0u};
    return 0;
}

class SigExpressionCompiledTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_expr.SetSigValueCallback(TracedSig);
        m_expr.SetAlarmValueCallback(TracedAlarm);
    }
    struct Outcome {
        u16 u16Result;
        ExprValueCell stCell;
        std::string trace;
    };
    Outcome ByText(const char *pszText)
    {
        Outcome o = {0, {0xDEAD, 0xBEEF}, ""};
        g_trace.clear();
        o.u16Result = m_expr.Evaluate(pszText, 0x1002, &o.stCell);
        o.trace = g_trace;
        return o;
    }
    Outcome ByCode(const char *pszText)
    {
        const u32 u32Count = CSigExpression::Compile(pszText, nullptr, 0);
        std::vector<SigExprStep> steps(u32Count);
        EXPECT_EQ(u32Count, CSigExpression::Compile(pszText, steps.data(), u32Count));
        Outcome o = {0, {0xDEAD, 0xBEEF}, ""};
        g_trace.clear();
        o.u16Result = m_expr.Run(steps.data(), u32Count, 0x1002, &o.stCell);
        o.trace = g_trace;
        return o;
    }
    void ExpectSame(const std::string &text)
    {
        const Outcome t = ByText(text.c_str());
        const Outcome c = ByCode(text.c_str());
        EXPECT_EQ(t.u16Result, c.u16Result) << '"' << text << '"';
        EXPECT_EQ(t.stCell.u32Type, c.stCell.u32Type) << '"' << text << '"';
        EXPECT_EQ(t.stCell.u32Value, c.stCell.u32Value) << '"' << text << '"';
        EXPECT_EQ(t.trace, c.trace) << '"' << text << "\": the same calls in the same order";
    }
    CSigExpression m_expr;
};

/* Every text of the tests above and the corners of the reading: where a
 * failure comes after operations that ran (their calls are made, their
 * errors come first), blanks, numbers without digits, letters beyond the
 * table, nesting at its bound, partial cells of a callback. */
TEST_F(SigExpressionCompiledTest, StepsGiveTheTextEvaluationsResultCodeAndCalls)
{
    const char *const apszTexts[] = {
        "AD 1 2", "AD 1.5 2", "SB 1 2", "MU -3 4", "MU 65536 65536", "DW 7 2", "DW -7 2", "DW 1.0 4",
        "DW -2147483648 -1", "EQ 1.0 1.000001", "NE 1.0 1.001", "GR 1.0004 1", "GR 1.001 1", "GE 0.9996 1",
        "LN 2 3", "LE 4 3", "UM 2 3", "A 2 3", "IF 1 5 6", "IF 2 5 6", "IF 1.0 5 6", "AB -5", "AB -2.5",
        "XO 12 10", "RW 0", "BL 12 10", "BR 12 3", "AL 1 0.5", "OR 0 0.0", "AD 1 2 XYZ", "ADMU2 3 4", "AD +7 -2",
        "", "CC 1", "DT 1 2 3", "VI 1", "DW 5 0", "DW 5 0.000001", "DW 5.0 0", "BL 1.5 1", "AD SI5 1", "AD 1",
        "GE SI1", "SI9", "GESI2SI1", "AD SI0 1", "LNSI0SI1", "ADSI0SI1", "SBSI2SI4", "MUSI3 2", "AB SI4",
        "AV 0 7", "ALALGESI2SI1EQSI1 3EQAV 0 7 1",
        /* failures after work that ran */
        "AD DW 1 0 CC", "AD SI1 CC", "AD SI9 CC", "AL SI1 AD SI2", "IF SI1 SI2 SI9", "OR AV 0 3 SI1",
        "AD AV 0 7 DW SI2 0", "MU SI1 DT 1 2 3", "EQ SI8 VI 2",
        /* blanks and numbers */
        " AD 1 2", "  AD 1 2", "AD  1  2", "AD1 2", "AD 1 2 ", "AD 1  ", "AD 1 ", "AD 1 \t2", " ", "  ", " 5",
        "-", "+", ".", "1.", ".5", "-.5", "1.2.3", "99999999999", "4294967296", "-2147483649", "0.0000001",
        "123456789.123456789", "AD - +", "SB . 1.",
        /* letters */
        "A", "Z", "ZZ 1 2", "AAA 1 2", "QQ", "SI", "SI ", "SI-1", "SI 8", "AV", "AV 1", "AV 0 7 ",
        "AV 65536 7", "AV 1 65543", "ADSI", "\x01", "\xff\xfe", "a", "ad 1 2", "AD 1 a",
        /* partial cells and types */
        "SI6", "IF SI6 1 2", "AD SI6 1", "AB SI0", "AB SI4", "AB SI3", "RW SI3", "XO SI3 1", "IF SI8 SI2 SI3",
        "DW SI3 0", "DW SI0 SI4", "GE SI3 2.5", "NE SI3 2.5", "AL SI5 1", "OR SI5 0", "AD SI5 SI5",
        "ADADADADAD1 2 3 4 5 6", "IFIF1 1 0 IF0 1 2 3",
    };
    for (const char *pszText : apszTexts) {
        ExpectSame(pszText);
    }
    /* nesting up to and beyond the bound, and texts cut off in every place */
    for (int iDepth = 30; iDepth <= 34; ++iDepth) {
        std::string nested;
        for (int i = 0; i < iDepth; ++i) {
            nested += (i % 2 == 0) ? "AB" : "AD1 ";
        }
        ExpectSame(nested + "SI2");
        std::string wide;
        for (int i = 0; i < iDepth; ++i) {
            wide += "IF SI8 ";
        }
        ExpectSame(wide + "1 2 3");
    }
    const std::string whole = "ALALGESI2SI1EQSI1 3EQAV 0 7 IF SI8 DW SI3 2 SI9";
    for (size_t u = 0; u <= whole.size(); ++u) {
        ExpectSame(whole.substr(0, u));
    }
}

TEST_F(SigExpressionCompiledTest, CompileSizesItsStepsAndWritesNoFurther)
{
    /* four numbers (the reference indexes 2, 1, 1 and the 3) and six operations */
    const char *pszText = "ALGESI2SI1EQSI1 3";
    const u32 u32Count = CSigExpression::Compile(pszText, nullptr, 0);
    EXPECT_EQ(10u, u32Count) << "2 SI 1 SI GE 1 SI 3 EQ AL";
    std::vector<SigExprStep> steps(u32Count + 1);
    steps[u32Count - 1].u8Kind = 0xEE;
    steps[u32Count].u8Kind = 0xEE;
    EXPECT_EQ(u32Count, CSigExpression::Compile(pszText, steps.data(), u32Count - 1));
    EXPECT_EQ(0xEE, steps[u32Count - 1].u8Kind) << "nothing beyond the room given";
    EXPECT_EQ(u32Count, CSigExpression::Compile(pszText, steps.data(), u32Count));
    EXPECT_EQ(0xEE, steps[u32Count].u8Kind);
    EXPECT_EQ(1u, CSigExpression::Compile(nullptr, nullptr, 0)) << "a null text compiles to its failure";

    ExprValueCell stCell = {};
    EXPECT_EQ(SIGEXPR_ERR_NULL, m_expr.Run(nullptr, 0, 1, &stCell));
    EXPECT_EQ(SIGEXPR_ERR_NULL, m_expr.Run(steps.data(), 0, 1, &stCell));
    EXPECT_EQ(SIGEXPR_ERR_NULL, m_expr.Run(steps.data(), u32Count, 1, nullptr));
    const SigExprStep stLoneOperation = {SIGEXPR_STEP_APPLY, SIGEXPR_AD, 0, {0, 0}};
    EXPECT_EQ(SIGEXPR_ERR_OPERATOR, m_expr.Run(&stLoneOperation, 1, 1, &stCell)) << "an operation without operands";
}

TEST_F(SigExpressionCompiledTest, ACodeOnAHandleOrTheTextItself)
{
    u32 u32Handle = 0;
    ASSERT_EQ(0, QTA_HandleInitialize("sig expression test", &u32Handle));
    EXPECT_EQ(nullptr, SigExprCompile(u32Handle, nullptr));
    SigExprCode *pstCode = SigExprCompile(u32Handle, "AD SI2 0.5");
    ASSERT_NE(nullptr, pstCode);
    ExprValueCell stCell = {};
    g_trace.clear();
    ASSERT_EQ(0, m_expr.Evaluate(pstCode, "AD SI2 0.5", 7, &stCell));
    EXPECT_EQ(IVRA_TYPE_FLOAT, stCell.u32Type);
    EXPECT_EQ(Bits(7.5f), stCell.u32Value);
    EXPECT_EQ("S7:2 ", g_trace);
    ASSERT_EQ(0, m_expr.Evaluate(nullptr, "AD SI2 1.5", 7, &stCell)) << "no code: the text";
    EXPECT_EQ(Bits(8.5f), stCell.u32Value);
    SigExprFree(u32Handle, pstCode);
}

}  // namespace
