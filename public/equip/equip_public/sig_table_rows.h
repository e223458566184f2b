/*
 * Rows of the models' constant signal tables that carry their own limit and
 * default values: one row per signal, one line per row. A row's attribute
 * record points at the values stored in the same row, so a table is plain
 * static data:
 *
 *   const SigSetRowF kSets[] = {
 *       SIG_SET_ROW(kSets, 0, 0x2111, 5, 58.0f, 60.0f, 53.0f, nullptr),
 *   };
 *   ... {0x2111, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSets[0].stAttr} ...
 */
#ifndef SIG_TABLE_ROWS_H
#define SIG_TABLE_ROWS_H

#include "equip_types.h"

template <typename T>
struct SigSampleRow {
    EquipSigSampleAttr stAttr;
    T tMax;
    T tMin;
};

template <typename T>
struct SigSetRow {
    EquipSigSetAttr stAttr;
    T tDefault;
    T tMax;
    T tMin;
};

typedef SigSampleRow<float> SigSampleRowF;
typedef SigSampleRow<u32> SigSampleRowU;
typedef SigSetRow<float> SigSetRowF;
typedef SigSetRow<u32> SigSetRowU;
typedef SigSetRow<s32> SigSetRowS;

/* A sampled signal with limits, with none (NL); expression or nullptr, debounce ticks on and off. */
#define SIG_SAMPLE_ROW(tbl, i, id, max, min, expr, on, off) \
    {{(id), 0, &(tbl)[i].tMax, &(tbl)[i].tMin, (expr), (on), (off)}, (max), (min)}
#define SIG_SAMPLE_ROW_NL(tbl, i, id, expr, on, off) {{(id), 0, nullptr, nullptr, (expr), (on), (off)}, 0, 0}

/* A setting with default and limits; with limit expressions instead (EXPR); with a
 * default and no limits (NL); with neither (ND). cond: the condition expression or nullptr. */
#define SIG_SET_ROW(tbl, i, id, flags, def, max, min, cond) \
    {{(id), (flags), &(tbl)[i].tDefault, &(tbl)[i].tMax, &(tbl)[i].tMin, nullptr, nullptr, (cond)}, (def), (max), (min)}
#define SIG_SET_ROW_EXPR(tbl, i, id, flags, def, maxexpr, minexpr, cond) \
    {{(id), (flags), &(tbl)[i].tDefault, nullptr, nullptr, (maxexpr), (minexpr), (cond)}, (def), 0, 0}
#define SIG_SET_ROW_NL(tbl, i, id, flags, def, cond) \
    {{(id), (flags), &(tbl)[i].tDefault, nullptr, nullptr, nullptr, nullptr, (cond)}, (def), 0, 0}
#define SIG_SET_ROW_ND(tbl, i, id, flags, cond) {{(id), (flags), nullptr, nullptr, nullptr, nullptr, nullptr, (cond)}, 0, 0, 0}

#endif
