/*
 * SNMP data files laid out from their file layout, for the tests and the
 * benchmark: one table "snmp_cfg" of 48-byte records of twelve fields whose
 * texts follow the records.
 */
#ifndef SNMP_DATA_FILE_H
#define SNMP_DATA_FILE_H

#include <cstring>
#include <string>
#include <vector>

namespace snmpdata {

struct Row {
    unsigned long id;
    std::string name;
    unsigned long subId;
    unsigned kind, syntax, access, status;
    std::string desc;
    unsigned source;
    std::string binding, range, last;
};

inline void Put32(std::string *s, size_t at, unsigned long v)
{
    for (int i = 0; i < 4; ++i) {
        (*s)[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
}

/* A table file: head of 22 bytes, one directory entry per table, field
 * descriptors, records, texts, "\r\r" and the end offset after it. */
struct DataFile {
    std::vector<Row> rows;
    unsigned long recordSize = 48;
    std::string tableName = "snmp_cfg";
    std::vector<std::string> types = {"UINT32", "CHAR*",  "UINT32", "UINT32", "UINT32", "UINT32",
                                      "UINT32", "CHAR*",  "UINT32", "CHAR*",  "CHAR*",  "CHAR*"};
    long long endAdjust = 0;   /* added to the end offset */
    bool badMark = false;
    long long textBase = 0;    /* added to every text offset */

    std::string Bytes() const
    {
        const size_t uFields = 22 + 44;
        const size_t uRecords = uFields + 36 * types.size();
        std::string f(uRecords + recordSize * rows.size(), '\0');
        f[5] = 1;
        memcpy(&f[22], tableName.data(), tableName.size());
        Put32(&f, 22 + 24, uRecords);
        Put32(&f, 22 + 28, uFields);
        Put32(&f, 22 + 32, types.size());
        Put32(&f, 22 + 36, recordSize);
        Put32(&f, 22 + 40, rows.size());
        for (size_t i = 0; i < types.size(); ++i) {
            memcpy(&f[uFields + 36 * i + 24], types[i].data(), types[i].size());
        }
        for (size_t r = 0; r < rows.size(); ++r) {
            const Row &w = rows[r];
            const std::string *texts[] = {&w.name, &w.desc, &w.binding, &w.range, &w.last};
            size_t at[5];
            for (int t = 0; t < 5; ++t) {
                at[t] = f.size();
                f += *texts[t];
                f += '\0';
            }
            const unsigned long words[12] = {w.id,     at[0] + textBase, w.subId,          w.kind,
                                             w.syntax, w.access,         w.status,         at[1] + textBase,
                                             w.source, at[2] + textBase, at[3] + textBase, at[4] + textBase};
            for (int k = 0; k < 12 && 4u * k + 4 <= recordSize; ++k) {
                Put32(&f, uRecords + recordSize * r + 4 * k, words[k]);
            }
        }
        f += badMark ? "\r\n" : "\r\r";
        Put32(&f, 14, static_cast<unsigned long>(static_cast<long long>(f.size()) + endAdjust));
        return f;
    }
};

}  // namespace snmpdata

#endif
