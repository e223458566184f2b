/*
 * The protocol table against a transcription of the protocol's command
 * table in its short notation: 87 rows of code, group, field count, answer
 * length and the field lists ("24×5" = 24 floats, "0m3" = a byte through
 * map 3, "9(0x00)" = a bit field with state byte 0x00, "10 × (0, 2, 0)" =
 * ten times byte, date, byte), expanded here by a reader of that notation;
 * and the eleven value maps.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ms_protocol_table.h"

namespace {

// The common form to which both sides are brought: the notation once expanded and the descriptors
// of the real table. u8Map holds a map number or a state byte, whichever the notation gives, so
// "9m0" and "9(0x00)" both become map 0, type 9. The comparison operator is what lets whole lists
// be compared at once.
struct Field {
    u8 u8Map;
    u8 u8Type;
    bool operator==(const Field &o) const { return u8Map == o.u8Map && u8Type == o.u8Type; }
};

// Removes spaces only, no tabs or line ends. For a text of nothing but spaces it gives an empty
// string.
std::string Trim(const std::string &s)
{
    size_t b = s.find_first_not_of(' ');
    size_t e = s.find_last_not_of(' ');
    return (b == std::string::npos) ? std::string() : s.substr(b, e - b + 1);
}

/* Splits at the commas outside brackets. */
std::vector<std::string> SplitTop(const std::string &s)
{
    std::vector<std::string> parts;
    // Counts the open brackets, so a comma inside a repeated group does not split it: "10 × (0, 2,
    // 0), 10×4" gives two parts, not four.
    int depth = 0;
    std::string cur;
    for (char c : s) {
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        }
        if (c == ',' && depth == 0) {
            parts.push_back(Trim(cur));
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    // The last part has no comma after it and is added here. An empty text gives no part at all.
    if (!Trim(cur).empty()) {
        parts.push_back(Trim(cur));
    }
    return parts;
}

/* "5", "0m3", "9m0", "0(0xAA)" */
Field OneField(const std::string &s)
{
    size_t m = s.find('m');
    size_t b = s.find('(');
    // 0xFF stands for a field without a map, so a plain "5" only matches a descriptor that has
    // 0xFF there too.
    Field f{0xFF, 0};
    // The type is the number before the first 'm' or bracket. When neither is there, both
    // positions are npos and the whole text is taken.
    f.u8Type = static_cast<u8>(std::stoul(s.substr(0, std::min(m, b))));
    if (m != std::string::npos) {
        f.u8Map = static_cast<u8>(std::stoul(s.substr(m + 1)));
    } else if (b != std::string::npos) {
        // Base 16 accepts the 0x in front, and the conversion stops by itself at the closing
        // bracket: "0(0xAA)" gives type 0 with 0xAA.
        f.u8Map = static_cast<u8>(std::stoul(s.substr(b + 1), nullptr, 16));
    }
    return f;
}

// Turns a field list into one entry for each field, in order. Each part is a single field or a
// bracketed group, with an optional count in front; a group is expanded by a call of this function
// on its inside. "10 × (0, 2, 0)" thus becomes 30 fields.
std::vector<Field> Expand(const std::string &text)
{
    std::vector<Field> out;
    if (text == "none") {
        return out;
    }
    // The sign takes more than one byte in UTF-8, so it is searched for as a string and skipped by
    // its size, not compared as a character.
    const std::string times = "×";
    for (const std::string &item : SplitTop(text)) {
        size_t x = item.find(times);
        unsigned n = 1;
        std::string what = item;
        if (x != std::string::npos) {
            n = static_cast<unsigned>(std::stoul(Trim(item.substr(0, x))));
            what = Trim(item.substr(x + times.size()));
        }
        std::vector<Field> pattern;
        // Both ends are checked because a state byte also ends in a bracket: "9(0x00)" starts with
        // a digit and is one field, not a group.
        if (what.front() == '(' && what.back() == ')') {
            pattern = Expand(what.substr(1, what.size() - 2));
        } else {
            pattern.push_back(OneField(what));
        }
        for (unsigned i = 0; i < n; ++i) {
            out.insert(out.end(), pattern.begin(), pattern.end());
        }
    }
    return out;
}

// One row of the transcription. It keeps its own field count beside the field list, so a slip in
// copying the list shows up as a mismatch between the two.
struct DocRow {
    unsigned code;
    unsigned group;
    // For a row marked "sub" this is the number of its sub-commands, and the fields are counted
    // for each of those.
    unsigned fields;
    // The length includes the two-byte value and the status byte: 0x20 answers 24 floats, 24 × 4 +
    // 3 = 99 bytes. A row with 3 answers with these alone.
    unsigned answer;
    const char *descriptors;   /* "sub" for the sub-command rows, listed below */
};

// The test compares by position as well as by content, so a row added to the table has to be added
// here at the same place.
const DocRow kDocRows[] = {
    {0x00, 0x11, 0, 0, "none"},
    {0x02, 0x11, 0, 43, "none"},
    {0x03, 0x31, 1, 3, "13"},
    {0x10, 0x11, 0, 40, "none"},
    {0x20, 0x21, 24, 99, "24×5"},
    {0x21, 0x21, 13, 31, "5×5, 8×0"},
    {0x23, 0x21, 10, 43, "10×5"},
    {0x25, 0x21, 21, 87, "21×5"},
    {0x26, 0x31, 10, 3, "4×0m0, 6×0"},
    {0x27, 0x31, 21, 3, "0m0, 20×0"},
    {0x28, 0x21, 21, 24, "0m0, 20×0"},
    {0x29, 0x21, 11, 45, "19, 10×5"},
    {0x2B, 0x91, 0, 21, "none"},
    {0x30, 0x71, 110, 71, "24×0, 8×9(0x00), 0, 16×9(0x00), 6×0, 8×9(0x00), 12×0(0x00), 0, 18×0(0x00), 16×9(0x00)"},
    {0x40, 0x21, 38, 41, "2×0m0, 0m1, 2×0m0, 0m2, 13×0, 12×0m10, 7×0"},
    {0x41, 0x41, 3, 94, "sub"},
    {0x50, 0x21, 50, 103, "10 × (0, 2, 0), 10 × (0m6, 4)"},
    {0x51, 0x21, 1, 45, "14"},
    {0x53, 0x91, 8, 53, "4×0, 2, 21, 20, 0"},
    {0x70, 0x31, 4, 3, "0m0, 2×3, 0"},
    {0x71, 0x21, 5, 12, "0m0, 2×3, 0, 0m10"},
    {0x72, 0x21, 26, 101, "2×0, 24×5"},
    {0x73, 0x30, 1, 4, "0m4"},
    {0x74, 0x50, 4, 68, "sub"},
    {0x75, 0x31, 4, 3, "4×0"},
    {0x76, 0x50, 6, 8, "sub"},
    {0x77, 0x50, 7, 14, "sub"},
    {0x78, 0x01, 0, 0, "none"},
    {0x79, 0x31, 1, 3, "0"},
    {0x7A, 0x30, 1, 11, "6"},
    {0x80, 0x31, 25, 3, "2×0m0, 2×0m3, 0m7, 20×0m0"},
    {0x81, 0x31, 2, 3, "2×5"},
    {0x82, 0x31, 5, 3, "3×5, 2×0"},
    {0x83, 0x31, 7, 3, "2×0m0, 2×5, 0m0, 2×5"},
    {0x85, 0x31, 10, 3, "9×5, 0m5"},
    {0x86, 0x31, 11, 3, "0, 10×0m8"},
    {0x87, 0x31, 4, 3, "4×5"},
    {0x88, 0x31, 8, 3, "8×5"},
    {0x89, 0x31, 28, 3, "28×0"},
    {0x8A, 0x31, 4, 3, "0m0, 0, 0m0, 10"},
    {0x8B, 0x21, 4, 7, "0m0, 0, 0m0, 10"},
    {0x8C, 0x31, 16, 3, "10×16, 2×5, 0, 15, 5, 0"},
    {0x8D, 0x21, 16, 61, "10×16, 2×5, 0, 15, 5, 0"},
    {0x8E, 0x41, 3, 9, "sub"},
    {0x8F, 0x51, 3, 3, "sub"},
    {0x90, 0x21, 25, 28, "2×0m0, 2×0m3, 0m7, 20×0m0"},
    {0x91, 0x21, 2, 11, "2×5"},
    {0x92, 0x21, 5, 17, "3×5, 2×0"},
    {0x93, 0x21, 7, 22, "2×0m0, 2×5, 0m0, 2×5"},
    {0x95, 0x21, 10, 40, "9×5, 0m5"},
    {0x96, 0x21, 11, 14, "0, 10×0m8"},
    {0x97, 0x21, 4, 19, "4×5"},
    {0x98, 0x21, 8, 35, "8×5"},
    {0x99, 0x21, 28, 31, "28×0"},
    {0x9D, 0x51, 3, 3, "sub"},
    {0x9E, 0x71, 43, 3, "0(0xAA), 0(0x55), 4×0(0xAA), 0(0x55), 0(0x00), 2×0(0x55), 3×0(0xAA), 5×0(0x55), 0(0x00), "
                        "0(0x55), 3×0(0x00), 7×0(0xAA), 0(0x55), 12×0(0x00)"},
    {0x9F, 0x71, 43, 46, "0(0xAA), 0(0x55), 4×0(0xAA), 0(0x55), 0(0x00), 2×0(0x55), 3×0(0xAA), 5×0(0x55), 0(0x00), "
                         "0(0x55), 3×0(0x00), 7×0(0xAA), 0(0x55), 12×0(0x00)"},
    {0xA0, 0x61, 0, 33, "none"},
    {0xA2, 0x21, 2, 7, "2, 0"},
    {0xA3, 0x91, 1, 3, "11"},
    {0xA4, 0x11, 1, 8, "11"},
    {0xA5, 0x31, 1, 3, "2"},
    {0xA6, 0x21, 1, 6, "2"},
    {0xA8, 0x31, 1, 3, "0"},
    {0xA9, 0x21, 2, 5, "2×0m0"},
    {0xAA, 0x11, 0, 3, "none"},
    {0xAB, 0x51, 4, 3, "sub"},
    {0xAC, 0x41, 4, 6, "sub"},
    {0xAD, 0x31, 1, 3, "13"},
    {0xAF, 0x31, 13, 3, "2×5, 2×0m0, 2×5, 0, 6×5"},
    {0xB0, 0x21, 13, 46, "2×5, 2×0m0, 2×5, 0, 6×5"},
    {0xB2, 0x21, 21, 84, "0, 20×5"},
    {0xBA, 0x31, 9, 3, "0m0, 5, 0, 0m0, 2×5, 0m0, 5, 0"},
    {0xBB, 0x21, 9, 22, "0m0, 5, 0, 0m0, 2×5, 0m0, 5, 0"},
    {0xBC, 0x31, 7, 3, "0m9, 0, 23, 0, 0m0, 5, 0m0"},
    {0xBD, 0x21, 7, 14, "0m9, 0, 23, 0, 0m0, 5, 0m0"},
    {0xBE, 0x31, 1, 3, "0m9"},
    {0xC0, 0x31, 13, 3, "0, 12×0m10"},
    {0xC2, 0x81, 8, 37, "8×5"},
    {0xC3, 0x21, 79, 69, "24×0, 8×9m0, 0, 16×9m0, 6×0, 8×9m0, 12×0m0, 3×5, 11"},
    {0xC4, 0x31, 16, 3, "2×0, 0m0, 2×0, 0m0, 2×22, 5, 0, 5, 0, 5, 0, 5, 0"},
    {0xC5, 0x21, 16, 33, "2×0, 0m0, 2×0, 0m0, 2×22, 5, 0, 5, 0, 5, 0, 5, 0"},
    {0xC7, 0x81, 9, 48, "9×12"},
    {0xC8, 0x21, 6, 27, "6×4"},
    {0xC9, 0x31, 6, 3, "6×4"},
    {0xF8, 0x21, 40, 93, "10×0, 10 × (0, 5, 5)"},
    {0xFB, 0xA1, 0, 18, "none"},
};

/* The sub-commands, in row order: code, sub-code, two-byte sub-code, report flag, fields. */
struct DocSub {
    unsigned code;
    unsigned subCode;
    // Tells whether the sub-code takes two bytes on the line, as the values from 0x200 up need.
    bool twoBytes;
    unsigned reportFlag;
    const char *fields;
};

// The entries have to follow the order of the "sub" rows above, because one index runs through
// both. Each such row uses as many entries as its field count says: 3 for 0x41, then 4 for 0x74,
// and so on up to 37 in all.
const DocSub kDocSubs[] = {
    {0x41, 0x00, false, 1, "10×0, 20×4"},
    {0x41, 0x01, false, 1, "10 × (0, 5, 5)"},
    {0x41, 0x02, false, 1, "10 × (0, 2, 0), 10×4"},
    {0x74, 0x00, false, 0, "8"},
    {0x74, 0x01, false, 0, "8"},
    {0x74, 0x02, false, 0, "8"},
    {0x74, 0x03, false, 0, "8"},
    {0x76, 0x00, false, 0, "4"},
    {0x76, 0x01, false, 0, "4"},
    {0x76, 0x02, false, 0, "4"},
    {0x76, 0x03, false, 0, "4"},
    {0x76, 0x04, false, 0, "4"},
    {0x76, 0x05, false, 0, "4"},
    {0x77, 0x00, false, 0, "7"},
    {0x77, 0x01, false, 0, "7"},
    {0x77, 0x02, false, 0, "7"},
    {0x77, 0x03, false, 0, "7"},
    {0x77, 0x04, false, 0, "7"},
    {0x77, 0x05, false, 0, "7"},
    {0x77, 0x06, false, 0, "7"},
    {0x8E, 0x200, true, 1, "10, 3×0"},
    {0x8E, 0x201, true, 1, "10, 3×0"},
    {0x8E, 0x202, true, 1, "10, 3×0"},
    {0x8F, 0x200, true, 1, "10, 3×0"},
    {0x8F, 0x201, true, 1, "10, 3×0"},
    {0x8F, 0x202, true, 1, "10, 3×0"},
    {0x9D, 0x01, false, 1, "17"},
    {0x9D, 0x02, false, 1, "17"},
    {0x9D, 0x55, false, 1, "2×18"},
    {0xAB, 0x01, false, 1, "17, 18, 2×0"},
    {0xAB, 0x02, false, 1, "18, 17, 2×0"},
    {0xAB, 0x03, false, 1, "2×17, 2×0"},
    {0xAB, 0x55, false, 1, "2×18, 2×0"},
    {0xAC, 0x01, false, 1, "17, 18, 2×0"},
    {0xAC, 0x02, false, 1, "18, 17, 2×0"},
    {0xAC, 0x03, false, 1, "2×17, 2×0"},
    {0xAC, 0x55, false, 1, "2×18, 2×0"},
};

// Reads n descriptors from the plain pointer, so n must not be larger than the table's own count.
// The callers pass the count of the same row or sub-command.
std::vector<Field> FieldsOf(const MsFieldDesc *pstFields, unsigned n)
{
    std::vector<Field> out;
    for (unsigned i = 0; i < n; ++i) {
        out.push_back(Field{pstFields[i].u8Map, pstFields[i].u8Type});
    }
    return out;
}

TEST(MsProtocolTable, RowsAreTheDocumentedOnesInOrder)
{
    // Has to stop the test when it fails, since the loop runs to the table's count and would
    // otherwise read past the end of kDocRows.
    ASSERT_EQ(sizeof(kDocRows) / sizeof(kDocRows[0]), static_cast<size_t>(MS_CMD_ROW_COUNT));
    // Not set back for each row: it goes on through kDocSubs across all the rows that have
    // sub-commands.
    size_t sub = 0;
    for (u16 i = 0; i < MS_CMD_ROW_COUNT; ++i) {
        const DocRow &doc = kDocRows[i];
        SCOPED_TRACE(testing::Message() << "row " << i << " code 0x" << std::hex << doc.code);
        const MsCmdTableRow *pRow = MsCmdRowAt(i);
        ASSERT_NE(nullptr, pRow);
        EXPECT_EQ(doc.code, pRow->u8Code);
        EXPECT_EQ(doc.group, pRow->u8Group);
        EXPECT_EQ(doc.fields, pRow->u8FieldCount);
        EXPECT_EQ(doc.answer, pRow->u8AnswerLen);
        if (std::string(doc.descriptors) == "sub") {
            EXPECT_EQ(nullptr, pRow->pstFields);
            ASSERT_NE(nullptr, pRow->pstSubCmds);
            for (unsigned k = 0; k < pRow->u8FieldCount; ++k, ++sub) {
                ASSERT_LT(sub, sizeof(kDocSubs) / sizeof(kDocSubs[0]));
                const DocSub &ds = kDocSubs[sub];
                const MsSubCmdDesc &s = pRow->pstSubCmds[k];
                SCOPED_TRACE(testing::Message() << "sub-command 0x" << std::hex << ds.subCode);
                // Catches the two lists getting out of step. With one entry too few for a row, the
                // next row would be compared with sub-commands of another code.
                EXPECT_EQ(ds.code, doc.code);
                EXPECT_EQ(ds.subCode, s.u16SubCode);
                // Only whether the width is zero is compared, so the table may use any non-zero
                // value for a two-byte sub-code.
                EXPECT_EQ(ds.twoBytes, s.u8SubCodeWidth != 0);
                EXPECT_EQ(ds.reportFlag, s.u8ReportFlag);
                std::vector<Field> want = Expand(ds.fields);
                ASSERT_EQ(want.size(), s.u8FieldCount);
                EXPECT_EQ(want, FieldsOf(s.pstFields, s.u8FieldCount));
            }
            continue;
        }
        EXPECT_EQ(nullptr, pRow->pstSubCmds);
        std::vector<Field> want = Expand(doc.descriptors);
        // Checks the transcription against itself before the table is judged by it. For 0x30 the
        // list gives 24 + 8 + 1 + 16 + 6 + 8 + 12 + 1 + 18 + 16 = 110 fields.
        EXPECT_EQ(doc.fields, want.size()) << "the transcription's own count";
        if (want.empty()) {
            // A row without fields must have a null pointer here, so code that walks the fields
            // has to go by the count.
            EXPECT_EQ(nullptr, pRow->pstFields);
            continue;
        }
        ASSERT_NE(nullptr, pRow->pstFields);
        EXPECT_EQ(want, FieldsOf(pRow->pstFields, pRow->u8FieldCount));
    }
    // Entries left over at the end would never have been compared, so all of them must have been
    // used.
    EXPECT_EQ(sizeof(kDocSubs) / sizeof(kDocSubs[0]), sub);
    // The first index past the end and the largest one both give null, so a caller can detect a
    // bad index by the result.
    EXPECT_EQ(nullptr, MsCmdRowAt(MS_CMD_ROW_COUNT));
    EXPECT_EQ(nullptr, MsCmdRowAt(0xFFFF));
}

TEST(MsProtocolTable, LookUpFindsEachCodesRowAndNoneFor01)
{
    for (u16 i = 0; i < MS_CMD_ROW_COUNT; ++i) {
        // A marker far above any row index, so an index that was not written is seen at once.
        u16 u16Index = 0xBEEF;
        ASSERT_EQ(0u, MsFindCmdRow(static_cast<u8>(kDocRows[i].code), &u16Index)) << kDocRows[i].code;
        EXPECT_EQ(i, u16Index);
        // Both ways to a row must lead to the same object, as the pointers are compared and not
        // the contents.
        EXPECT_EQ(MsCmdRowAt(i), MsFindCmdRowOf(static_cast<u8>(kDocRows[i].code)));
    }
    /* codes without a row leave the index as it was */
    for (unsigned code : {0x01u, 0x04u, 0x55u, 0x84u, 0xA1u, 0xF9u, 0xFFu}) {
        u16 u16Index = 0xBEEF;
        // 0xF9 is among these codes: the tester command has no row in this table, so a look-up for
        // it must be ready for a null result.
        EXPECT_EQ(1u, MsFindCmdRow(static_cast<u8>(code), &u16Index)) << code;
        EXPECT_EQ(0xBEEF, u16Index);
        EXPECT_EQ(nullptr, MsFindCmdRowOf(static_cast<u8>(code)));
    }
}

TEST(MsProtocolTable, GroupsAndReportRows)
{
    const MsCmdTableRow *pRow = MsFindCmdRowOf(0x73);
    ASSERT_NE(nullptr, pRow);
    // The group byte of 0x73 is 0x30 and that of the ordinary set rows 0x31, so the handler group
    // has to be the same for both while only the first is a report row.
    EXPECT_EQ(MS_GROUP_SET, MsRowHandlerGroup(*pRow));
    EXPECT_TRUE(MsRowIsReport(*pRow));
    pRow = MsFindCmdRowOf(0xFB);
    ASSERT_NE(nullptr, pRow);
    EXPECT_EQ(MS_GROUP_LABEL, MsRowHandlerGroup(*pRow));
    EXPECT_FALSE(MsRowIsReport(*pRow));
    /* the change-report rows, in table order */
    std::vector<unsigned> reports;
    for (u16 i = 0; i < MS_CMD_ROW_COUNT; ++i) {
        if (MsRowIsReport(*MsCmdRowAt(i))) {
            reports.push_back(MsCmdRowAt(i)->u8Code);
        }
    }
    // These are exactly the rows above whose group byte ends in 0. The change notification 0x78
    // has 0x01 and is not one of them.
    EXPECT_EQ((std::vector<unsigned>{0x73, 0x74, 0x76, 0x77, 0x7A}), reports);
}

TEST(MsProtocolTable, ValueMapsAsDocumented)
{
    // Each pair is the signal's value and the byte on the line. Neither the order nor the repeats
    // may be lost: map 4 has signal 2 twice, as 0x02 and as 0x04, and map 7 has signal 0 as 0x55
    // and as 0xA5. A container keyed by the signal would drop one of each.
    const std::vector<std::vector<std::pair<unsigned, unsigned>>> kDocMaps = {
        {{1, 0xAA}, {0, 0x55}},
        {{0, 0x55}, {1, 0xAA}, {2, 0xFF}, {3, 0x5A}},
        {{2, 0x00}, {1, 0xAA}, {0, 0xFF}},
        {{1, 0x55}, {0, 0xAA}},
        {{1, 0x01}, {2, 0x02}, {0, 0x03}, {2, 0x04}},
        {{0, 0xAA}, {1, 0x55}},
        {{1, 0xAA}, {0, 0xFF}},
        {{0, 0x55}, {0, 0xA5}, {1, 0xAA}},
        {{0, 0xAA}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}, {10, 10}},
        {{0, 0x55}, {1, 0x01}},
        {{0, 0x01}, {1, 0x00}},
    };
    // Stops the test on a different count, because the loop below uses the table's count as an
    // index into kDocMaps.
    ASSERT_EQ(kDocMaps.size(), static_cast<size_t>(MS_VALUE_MAP_COUNT));
    for (u8 m = 0; m < MS_VALUE_MAP_COUNT; ++m) {
        SCOPED_TRACE(testing::Message() << "map " << unsigned(m));
        const MsValuePairs *pMap = MsValueMap(m);
        ASSERT_NE(nullptr, pMap);
        std::vector<std::pair<unsigned, unsigned>> got;
        for (u8 i = 0; i < pMap->u8Count; ++i) {
            // The bytes are widened to unsigned, which makes them comparable with the lists above
            // and prints them as numbers when a comparison fails.
            got.emplace_back(pMap->pstPairs[i].u8Signal, pMap->pstPairs[i].u8Wire);
        }
        EXPECT_EQ(kDocMaps[m], got);
    }
    EXPECT_EQ(nullptr, MsValueMap(MS_VALUE_MAP_COUNT));
    // A field without a map gives null here, so the result has to be checked before its pairs are
    // read.
    EXPECT_EQ(nullptr, MsValueMap(MS_MAP_NONE));
}

}  // namespace
