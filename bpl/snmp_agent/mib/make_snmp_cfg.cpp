/*
 * Build tool: makes the SNMP data file snmp_cfg.bin of the software bank
 * from the source table snmp_cfg_rows.txt (one node a row, see its head).
 *
 * The file is a typed table file with one table "snmp_cfg": a 22-byte head
 * (table count at 5, end offset at 14), the 44-byte directory entry, twelve
 * 36-byte field descriptors, the 48-byte records and the texts they point
 * at, and the end mark 0x0D 0x0D just before the end offset.
 *
 *   make_snmp_cfg ROWS OUT
 */
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

void Put32(std::string *s, size_t at, unsigned long v)
{
    for (int i = 0; i < 4; ++i) {
        (*s)[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
}

std::vector<std::string> Split(const std::string &line)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '|')) {
        fields.push_back(field);
    }
    return fields;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: make_snmp_cfg ROWS OUT\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        fprintf(stderr, "make_snmp_cfg: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<std::vector<std::string>> rows;
    std::string line;
    unsigned uLine = 0;
    while (std::getline(in, line)) {
        ++uLine;
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::vector<std::string> f = Split(line);
        if (f.size() != 12) {
            fprintf(stderr, "make_snmp_cfg: %s:%u: %zu fields, 12 wanted\n", argv[1], uLine, f.size());
            return 1;
        }
        if (std::stoul(f[0]) != rows.size() + 1) {
            fprintf(stderr, "make_snmp_cfg: %s:%u: record number %s out of order\n", argv[1], uLine, f[0].c_str());
            return 1;
        }
        rows.push_back(f);
    }
    /* source columns -> record fields: number, name, sub-id, kind, syntax,
     * access, status, description, source kind, binding, range, default/children */
    static const int kFieldOfRecord[12] = {0, 1, 2, 3, 4, 5, 6, 11, 7, 8, 9, 10};
    static const char *const kNames[12] = {"id",     "name",   "subid",  "nodekind", "syntax", "access",
                                           "status", "desc",   "source", "binding",  "range",  "default"};
    static const bool kText[12] = {false, true, false, false, false, false, false, true, false, true, true, true};

    const size_t uDir = 22;
    const size_t uFields = uDir + 44;
    const size_t uRecords = uFields + 12 * 36;
    std::string file(uRecords + 48 * rows.size(), '\0');
    file[5] = 1;
    std::map<std::string, size_t> texts;
    auto TextAt = [&](const std::string &text) {
        auto it = texts.find(text);
        if (it != texts.end()) {
            return it->second;
        }
        size_t uAt = file.size();
        file += text;
        file += '\0';
        texts[text] = uAt;
        return uAt;
    };
    memcpy(&file[uDir], "snmp_cfg", 8);
    Put32(&file, uDir + 24, uRecords);
    Put32(&file, uDir + 28, uFields);
    Put32(&file, uDir + 32, 12);
    Put32(&file, uDir + 36, 48);
    Put32(&file, uDir + 40, rows.size());
    for (int f = 0; f < 12; ++f) {
        memcpy(&file[uFields + 36 * f], kNames[f], strlen(kNames[f]));
        const char *pszType = kText[f] ? "CHAR*" : "UINT32";
        memcpy(&file[uFields + 36 * f + 24], pszType, strlen(pszType));
    }
    for (size_t r = 0; r < rows.size(); ++r) {
        for (int f = 0; f < 12; ++f) {
            const std::string &value = rows[r][kFieldOfRecord[f]];
            unsigned long ulWord = kText[f] ? TextAt(value) : std::stoul(value, nullptr, 0);
            Put32(&file, uRecords + 48 * r + 4 * f, ulWord);
        }
    }
    file += "\r\r";
    Put32(&file, 14, file.size());
    std::ofstream out(argv[2], std::ios::binary);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
    if (!out) {
        fprintf(stderr, "make_snmp_cfg: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
