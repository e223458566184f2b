/*
 * Test support of the system types: difference files assembled byte by byte
 * from the file layout (independently of the code under test), and a
 * product storage that keeps its EEPROM in the test's hands.
 */
#ifndef SYS_TYPE_TEST_UTIL_H
#define SYS_TYPE_TEST_UTIL_H

#include <cstring>
#include <string>
#include <vector>

#include "board.h"
#include "board_fixture.h"
#include "ivra_sys_type_diff.h"

namespace systypetest {

inline std::string U16(u16 v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
inline std::string U32(u32 v) { return U16(static_cast<u16>(v & 0xFFFF)) + U16(static_cast<u16>(v >> 16)); }
inline std::string F32(float f)
{
    u32 v = 0;
    memcpy(&v, &f, sizeof(v));
    return U32(v);
}

inline std::string SetRec(u16 u16Type, u16 u16Sig, const std::string &value4, u8 u8ValueType, u32 u32Reserved = 0,
                          u8 u8Reserve = 0)
{
    return U16(1) + U16(u16Type) + U16(u16Sig) + value4 + U32(u32Reserved) + static_cast<char>(u8ValueType) +
           static_cast<char>(u8Reserve);
}
inline std::string AlmRec(u16 u16Type, u16 u16Alarm, u16 u16Gen, u16 u16Clr, u16 u16Relay, u16 u16Mask, u8 u8Level,
                          u8 u8Enable)
{
    return U16(2) + U16(u16Type) + U16(u16Alarm) + U16(u16Gen) + U16(u16Clr) + U16(u16Relay) + U16(u16Mask) +
           static_cast<char>(u8Level) + static_cast<char>(u8Enable);
}
inline std::string FlexRec(const std::string &codes14) { return U16(3) + codes14; }
inline std::string NameRec(u16 u16Type, u16 u16Id, u16 u16Target, u16 u16Row)
{
    return U16(4) + U16(u16Type) + U16(u16Id) + U16(u16Target) + U16(u16Row) + std::string(6, '\0');
}
inline std::string VarRec(u16 u16Kind, const std::string &data)
{
    return U16(u16Kind) + U16(static_cast<u16>(data.size())) + data;
}

inline u32 Sum(const std::string &bytes)
{
    u32 u32Sum = 0;
    for (char c : bytes) {
        u32Sum += static_cast<u8>(c);
    }
    return u32Sum;
}

/* A difference file: head {0x60, version, count, 28-byte name, checksum} and the records. */
inline std::string DiffFile(const std::string &name, const std::vector<std::string> &records, u8 u8Version = 0x40,
                            u8 u8Begin = 0x60)
{
    std::string body;
    for (const std::string &r : records) {
        body += r;
    }
    std::string head = std::string{static_cast<char>(u8Begin), static_cast<char>(u8Version)} +
                       U16(static_cast<u16>(records.size())) + name.substr(0, 28) +
                       std::string(28 - std::min<size_t>(name.size(), 28), '\0');
    return head + U32(Sum(head) + Sum(body)) + body;
}

/* The 14 channel bytes of the default assignment. */
inline std::string DefaultCodes()
{
    return std::string("\x09\x11\x19\x21\x29\x31\x02\x58\x0B\x13\x1B\x23\x2B\x33", 14);
}

/* The older firmware's EEPROM form: a 28-byte command record and the head
 * {begin, version, count big-endian, 28-byte name}. */
inline std::string Old(u32 a, u32 b, u32 c, u32 d, u32 e, u32 f)
{
    return U32(a) + U32(b) + U32(c) + U32(d) + U32(e) + U32(f) + U32(0);
}
inline std::string OldHead(const std::string &name, u16 u16Count, u8 u8Begin = 0x60, u8 u8Version = 0x26)
{
    return std::string{static_cast<char>(u8Begin), static_cast<char>(u8Version), static_cast<char>(u16Count >> 8),
                       static_cast<char>(u16Count & 0xFF)} +
           name + std::string(28 - name.size(), '\0');
}
/* Records as the conversion of the older form writes them (reserved fields all ones). */
inline std::string ConvSet(u16 u16Type, u16 u16Sig, const std::string &value4, u8 u8ValueType)
{
    return SetRec(u16Type, u16Sig, value4, u8ValueType, 0xFFFFFFFFu, 0xFF);
}
inline std::string ConvAlm(u16 u16Type, u16 u16Alarm, u16 u16Relay, u8 u8Level, u8 u8Enable)
{
    return AlmRec(u16Type, u16Alarm, 0xFFFF, 0xFFFF, u16Relay, 0xFFFF, u8Level, u8Enable);
}

constexpr const char *kBinDir = "/mnt/log/bin/";
constexpr const char *kBackup = "/home/sys_cfg/sys_type_file_backup";

/* A product storage whose EEPROM the test sets: the bin directory lists the
 * names the test gives, in its order. */
class CTestStorage : public CIvraSysDiffInterfaceBase {
public:
    u16 GetBinFileNum() override { return static_cast<u16>(m_binNames.size()); }
    u16 GetBinFileName(u16 u16N, char *pszName) override
    {
        if (u16N == 0 || u16N > m_binNames.size() || m_binNames[u16N - 1].size() >= SYSTYPE_NAME_LEN) {
            return 1;
        }
        snprintf(pszName, SYSTYPE_NAME_LEN, "%s", m_binNames[u16N - 1].c_str());
        return 0;
    }
    u16 ReadE2TypeName(char *pszName) override
    {
        if (m_e2Name.empty()) {
            return 1;
        }
        snprintf(pszName, SYSTYPE_NAME_LEN, "%s", m_e2Name.c_str());
        return 0;
    }
    u16 ConvertE2ToBin(const char *pszName) override
    {
        m_converted.push_back(pszName);
        if (m_convertFile.empty()) {
            return 1;
        }
        zevtest::WriteBoardFile(std::string(kBinDir) + pszName, m_convertFile);
        return 0;
    }
    u16 WriteBackupToE2(u32 u32TypeChanged) override
    {
        m_e2Writes.push_back(u32TypeChanged);
        if (m_u16E2Result == 0) {
            m_e2Copy = zevtest::ReadBoardFile(kBackup);
        }
        return m_u16E2Result;
    }
    u16 CopyBackupToBin(const char *pszName) override
    {
        return SysType_CopyFile(kBackup, (std::string(kBinDir) + pszName).c_str()) == 0 ? 0 : 1;
    }
    u16 GetBackupFilePath(char *pszPath) override
    {
        snprintf(pszPath, SYSTYPE_PATH_LEN, "%s", kBackup);
        return 0;
    }
    u16 GetBinDir(char *pszPath) override
    {
        snprintf(pszPath, SYSTYPE_PATH_LEN, "%s", kBinDir);
        return 0;
    }

    std::vector<std::string> m_binNames;
    std::string m_e2Name;             /* empty: the EEPROM holds no type */
    std::string m_convertFile;        /* what a conversion of the EEPROM would write; empty: it fails */
    std::vector<std::string> m_converted;
    std::vector<u32> m_e2Writes;      /* the type-changed flag of every EEPROM write */
    std::string m_e2Copy;
    u16 m_u16E2Result = 0;
};

}  // namespace systypetest

#endif
