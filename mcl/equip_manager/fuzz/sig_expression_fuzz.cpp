/*
 * Fuzz target: the signal-expression evaluator over arbitrary texts, with
 * references resolved to fixed values of each data type, as message 0x010A
 * hands a text from outside to it.
 */
#include <stddef.h>
#include <string.h>

#include <string>

#include "sig_expression.h"

static u16 SigValue(u16, u32 u32RefIndex, ExprValueCell *pstCell)
{
    if (u32RefIndex > 40) {
        return 1;
    }
    memset(pstCell, 0, sizeof(*pstCell));
    static const u32 s_au32Types[] = {1, 2, 3, 4, 5, 7, 8};
    pstCell->u32Type = s_au32Types[u32RefIndex % 7];
    pstCell->u32Value = u32RefIndex * 2654435761u;
    return 0;
}

static u16 AlarmValue(u16, const ExprValueRef *, ExprValueCell *pstCell)
{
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
    ExprValueCell stResult;
    s_expr.Evaluate(text.c_str(), 2, &stResult);
    return 0;
}
