/*
 * Fuzz target: the signal-expression evaluator over arbitrary texts, with
 * references resolved to fixed values of each data type, as message 0x010A
 * hands a text from outside to it. Each text is also compiled and its steps
 * run: the result code, the whole result cell and the calls of the
 * callbacks, in their order, must be those of the text evaluation.
 */
#include <stddef.h>
#include <string.h>

#include <string>
#include <vector>

#include "sig_expression.h"

static std::string g_calls;

static u16 SigValue(u16 u16EquipId, u32 u32RefIndex, ExprValueCell *pstCell)
{
    g_calls += 'S' + std::to_string(u16EquipId) + ':' + std::to_string(u32RefIndex) + ' ';
    if (u32RefIndex > 40) {
        return 1;
    }
    if (u32RefIndex == 40) {
        pstCell->u32Value = 1;   /* a cell written in part: its type stays what it was */
        return 0;
    }
    memset(pstCell, 0, sizeof(*pstCell));
    static const u32 s_au32Types[] = {1, 2, 3, 4, 5, 7, 8};
    pstCell->u32Type = s_au32Types[u32RefIndex % 7];
    pstCell->u32Value = u32RefIndex * 2654435761u;
    return 0;
}

static u16 AlarmValue(u16 u16EquipId, const ExprValueRef *pstRef, ExprValueCell *pstCell)
{
    g_calls += 'A' + std::to_string(u16EquipId) + ':' + std::to_string(pstRef->u16EquipId) + ':' +
               std::to_string(pstRef->u16SigId) + ' ';
    if (pstRef->u16SigId == 3) {
        return 2;
    }
    memset(pstCell, 0, sizeof(*pstCell));
    pstCell->u32Type = 1;
    pstCell->u32Value = 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    static CSigExpression s_expr;
    s_expr.SetSigValueCallback(SigValue);
    s_expr.SetAlarmValueCallback(AlarmValue);
    std::string text(reinterpret_cast<const char *>(pData), uSize);

    g_calls.clear();
    ExprValueCell stByText = {0xA5A5A5A5u, 0x5A5A5A5Au};
    const u16 u16ByText = s_expr.Evaluate(text.c_str(), 2, &stByText);
    const std::string callsByText = g_calls;

    const u32 u32Count = CSigExpression::Compile(text.c_str(), nullptr, 0);
    std::vector<SigExprStep> steps(u32Count);
    if (CSigExpression::Compile(text.c_str(), steps.data(), u32Count) != u32Count) {
        __builtin_trap();
    }
    g_calls.clear();
    ExprValueCell stByCode = {0xA5A5A5A5u, 0x5A5A5A5Au};
    const u16 u16ByCode = s_expr.Run(steps.data(), u32Count, 2, &stByCode);
    if (u16ByCode != u16ByText || stByCode.u32Type != stByText.u32Type || stByCode.u32Value != stByText.u32Value ||
        g_calls != callsByText) {
        __builtin_trap();
    }
    return 0;
}
