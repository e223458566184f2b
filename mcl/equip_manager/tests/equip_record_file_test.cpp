#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "board.h"
#include "board_fixture.h"
#include "equip_record_file.h"
#include "equip_result.h"
#include "equip_types.h"
#include "ivra_equip_mgr.h"
#include "kill_at_write.h"

namespace {

using zevtest::ReadBoardFile;
using zevtest::WriteBoardFile;

std::string Bytes(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes) {
        s.push_back(static_cast<char>(b));
    }
    return s;
}

class RecordFileTest : public zevtest::BoardTest {
protected:
    /* A record-file object of a kind with its key, set up as its users do. */
    void Bind(CEquipRecordFile &file, const EquipRecordKey &stKey)
    {
        const EquipRecordDesc *pstDesc = &g_astEquipRecordDesc[stKey.u16Kind];
        char szPath[EQUIP_RECORD_NAME_LEN] = {0};
        u8 au8Head[EQUIP_RECORD_HEAD_MAX] = {0};
        ASSERT_EQ(0, EquipRecordMakeHeadAndName(pstDesc, &stKey, szPath, au8Head));
        ASSERT_EQ(0, file.Init(pstDesc, &stKey, szPath, au8Head));
        m_path = szPath;
    }
    std::string m_path;
};

TEST_F(RecordFileTest, NamesOfEveryKind)
{
    struct Case {
        EquipRecordKey stKey;
        const char *pszName;
    };
    const Case astCases[] = {
        {{0, 0x800a, 0, 0}, "/home/sys_cfg/eqmg_equip_alm_800a.ivra"},
        {{1, 1, 0, 0}, "/home/sys_cfg/eqmg_equip_almenable.ivra"},
        {{2, 0, 0, 0}, "/home/sys_cfg/eqmg_equip_info.ivra"},
        {{3, 0x8005, 0x1001, 0}, "/home/sys_cfg/eqmg_equip_80051001.ivra"},
        {{4, 0x8001, 0, 0}, "/home/sys_cfg/eqmg_equip_almv2_8001.ivra"},
        {{5, 1, 0, 1}, "/home/sys_cfg/eqmg_equip_almrelation.ivra"},
    };
    for (const Case &c : astCases) {
        char szPath[EQUIP_RECORD_NAME_LEN] = {0};
        EXPECT_EQ(0, EquipRecordMakeFileName(&g_astEquipRecordDesc[0], &c.stKey, szPath));
        EXPECT_STREQ(c.pszName, szPath);
    }
    const EquipRecordKey stBadKind = {6, 1, 0, 0};
    char szPath[EQUIP_RECORD_NAME_LEN] = {0};
    EXPECT_EQ(EQM_ERR_REC_KIND, EquipRecordMakeFileName(&g_astEquipRecordDesc[0], &stBadKind, szPath));
    EXPECT_EQ(EQM_ERR_REC_NOT_SET, EquipRecordMakeFileName(nullptr, &stBadKind, szPath));
}

TEST_F(RecordFileTest, PrepareCreatesTheEmptyFileOfEachLayout)
{
    CEquipRecordFile enables;
    Bind(enables, {1, 1, 0, 0});
    ASSERT_EQ(0, enables.Prepare());
    EXPECT_EQ(Bytes({1, 0, 0, 0, 0, 0}), ReadBoardFile(m_path));

    CEquipRecordFile relations;
    Bind(relations, {5, 1, 0, 1});
    ASSERT_EQ(0, relations.Prepare());
    EXPECT_EQ(Bytes({2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10, 0, 0, 0}), ReadBoardFile(m_path));
}

TEST_F(RecordFileTest, FixedRecordsAppendOnceAndOverwriteInPlace)
{
    CEquipRecordFile file;
    Bind(file, {1, 1, 0, 0});
    const u8 au8Key[8] = {1, 0x10, 0x20, 0, 0, 0, 0, 0};
    const u8 au8Data1[2] = {0xAA, 0xBB};
    const u8 au8Data2[2] = {0x11, 0x22};
    ASSERT_EQ(0, file.SetFixed(au8Key, au8Data1));
    EXPECT_EQ(Bytes({1, 0, 0, 0, 1, 0, 1, 0x10, 0x20, 0, 0, 0, 0, 0, 0xAA, 0xBB}), ReadBoardFile(m_path));
    ASSERT_EQ(0, file.SetFixed(au8Key, au8Data2));
    EXPECT_EQ(Bytes({1, 0, 0, 0, 1, 0, 1, 0x10, 0x20, 0, 0, 0, 0, 0, 0x11, 0x22}), ReadBoardFile(m_path));
    u8 au8Out[2] = {0};
    ASSERT_EQ(0, file.GetFixed(au8Key, au8Out));
    EXPECT_EQ(0x22, au8Out[1]);
    const u8 au8Other[8] = {9};
    EXPECT_EQ(EQM_ERR_REC_B_ABSENT, file.GetFixed(au8Other, au8Out));
    u16 u16Count = 0;
    ASSERT_EQ(0, file.ReadFixedCount(&u16Count));
    EXPECT_EQ(1, u16Count);
}

TEST_F(RecordFileTest, VariableRecordsMoveToTheEndWhenReplaced)
{
    CEquipRecordFile file;
    Bind(file, {5, 1, 0, 1});
    const u8 au8KeyA[8] = {'A'};
    const u8 au8KeyB[8] = {'B'};
    const u8 au8Four[4] = {1, 2, 3, 4};
    ASSERT_EQ(0, file.SetVar(au8KeyA, 4, au8Four));
    std::string content = ReadBoardFile(m_path);
    ASSERT_EQ(30u, content.size());
    EXPECT_EQ(Bytes({1, 0, 0, 0, 30, 0, 0, 0}), content.substr(8, 8)) << "count 1, end 30";

    ASSERT_EQ(0, file.SetVar(au8KeyA, 2, au8Four));
    content = ReadBoardFile(m_path);
    EXPECT_EQ(28u, content.size()) << "the replace writes the whole file anew, up to its end";
    EXPECT_EQ(Bytes({1, 0, 0, 0, 28, 0, 0, 0}), content.substr(8, 8)) << "count 1, end 28";
    FILE *pFile = BRD_FOpen(m_path.c_str(), "r+");
    ASSERT_NE(nullptr, pFile);
    EXPECT_EQ(0, file.CheckVarFile(pFile)) << "stale bytes behind the end are ignored";
    fclose(pFile);

    /* replacing the first of two moves the second forward */
    ASSERT_EQ(0, file.SetVar(au8KeyB, 1, au8Four));
    ASSERT_EQ(0, file.SetVar(au8KeyA, 3, au8Four));
    u8 au8Key[8] = {0};
    u8 au8Data[8] = {0};
    u16 u16Len = 0;
    ASSERT_EQ(0, file.ReadVarByIndex(0, &u16Len, au8Key, au8Data, sizeof(au8Data)));
    EXPECT_EQ('B', au8Key[0]);
    EXPECT_EQ(1, u16Len);
    ASSERT_EQ(0, file.ReadVarByIndex(1, &u16Len, au8Key, au8Data, sizeof(au8Data)));
    EXPECT_EQ('A', au8Key[0]);
    EXPECT_EQ(3, u16Len);
    u16 u16Count = 0;
    ASSERT_EQ(0, file.GetVarCount(&u16Count));
    EXPECT_EQ(2, u16Count);
    EXPECT_EQ(EQM_ERR_REC_A_INDEX, file.GetVarLenByIndex(2, &u16Len));
    ASSERT_EQ(0, file.GetVar(au8KeyA, &u16Len, au8Data, sizeof(au8Data)));
    EXPECT_EQ(3, u16Len);
    EXPECT_EQ(EQM_ERR_REC_A_LEN_READ, file.GetVar(au8KeyA, &u16Len, au8Data, 2)) << "never past the caller's buffer";
    const u8 au8KeyC[8] = {'C'};
    EXPECT_EQ(EQM_ERR_REC_A_ABSENT, file.GetVar(au8KeyC, &u16Len, au8Data, sizeof(au8Data)));
}

TEST_F(RecordFileTest, FixedFileChecks)
{
    struct Case {
        EquipRecordKey stKey;
        std::string content;
        u16 u16Expected;
    };
    const std::string kHead4 = Bytes({2, 0, 0, 0, 1, 0x80});
    const Case astCases[] = {
        /* the second-format alarm file compares its head less the last two bytes */
        {{4, 0x8001, 0, 0}, kHead4 + Bytes({0x55, 0x66, 0, 0}), 0},
        {{4, 0x8001, 0, 0}, Bytes({2, 0, 0, 0, 2, 0x80, 0, 0, 0, 0}), EQM_ERR_REC_B_HEAD},
        {{0, 0x8001, 0, 0}, Bytes({1, 0, 0, 0, 2, 0x80, 0, 0}), EQM_ERR_REC_B_HEAD},
        {{0, 0x8001, 0, 0}, Bytes({1, 0, 0, 0, 1, 0x80, 0, 0}), 0},
        {{0, 0x8001, 0, 0}, Bytes({1, 0, 0, 0, 1, 0x80, 0, 0, 7}), EQM_ERR_REC_B_SIZE},
        {{0, 0x8001, 0, 0}, Bytes({1, 0, 0, 0, 1, 0x80, 0xFF, 0xFF}), EQM_ERR_REC_B_COUNT},
        {{0, 0x8001, 0, 0}, Bytes({1, 0, 0}), EQM_ERR_REC_B_SHORT},
    };
    for (const Case &c : astCases) {
        CEquipRecordFile file;
        Bind(file, c.stKey);
        WriteBoardFile(m_path, c.content);
        FILE *pFile = BRD_FOpen(m_path.c_str(), "r+");
        ASSERT_NE(nullptr, pFile);
        EXPECT_EQ(c.u16Expected, file.CheckFixedFile(pFile)) << c.stKey.u16Kind << " size " << c.content.size();
        fclose(pFile);
    }
}

TEST_F(RecordFileTest, VariableFileWhoseWalkMissesTheEndFails)
{
    CEquipRecordFile file;
    Bind(file, {5, 1, 0, 1});
    /* one record of 8 + 2 + 1 bytes, but the stored end says 28 */
    WriteBoardFile(m_path, Bytes({2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 28, 0, 0, 0, 'K', 0, 0, 0, 0, 0, 0, 0, 1, 0, 9}));
    FILE *pFile = BRD_FOpen(m_path.c_str(), "r+");
    ASSERT_NE(nullptr, pFile);
    EXPECT_EQ(EQM_ERR_REC_A_END, file.CheckVarFile(pFile));
    fclose(pFile);
}

TEST_F(RecordFileTest, DamagedHeadIsRecreatedEmptyByTheCount)
{
    CEquipRecordFile file;
    Bind(file, {1, 1, 0, 0});
    WriteBoardFile(m_path, Bytes({9, 9, 9, 9, 3, 0}));
    u16 u16Count = 7;
    ASSERT_EQ(0, file.ReadFixedCount(&u16Count));
    EXPECT_EQ(0, u16Count);
    EXPECT_EQ(Bytes({1, 0, 0, 0, 0, 0}), ReadBoardFile(m_path));
}

TEST_F(RecordFileTest, MissingFilesAndUnsetKeys)
{
    CEquipRecordFile file;
    Bind(file, {5, 1, 0, 1});
    char szPath[EQUIP_RECORD_PATH_MAX] = {0};
    EXPECT_EQ(EQM_ERR_REC_MISSING, file.GetPath(szPath));
    EXPECT_EQ(m_path, szPath);
    EXPECT_EQ(0, file.Delete()) << "deleting a missing file succeeds";
    u16 u16Count = 0;
    EXPECT_EQ(EQM_ERR_REC_OPEN, file.GetVarCount(&u16Count));
    EXPECT_FALSE(zevtest::BoardFileExists(m_path)) << "the count creates nothing";
    ASSERT_EQ(0, file.Prepare());
    EXPECT_EQ(0, file.GetPath(szPath));
    ASSERT_EQ(0, file.Delete());
    EXPECT_FALSE(zevtest::BoardFileExists(m_path));

    CEquipRecordFile unset;
    const EquipRecordKey stZero = {0, 0, 0, 0};
    u8 au8Head[EQUIP_RECORD_HEAD_MAX] = {0};
    ASSERT_EQ(0, unset.Init(&g_astEquipRecordDesc[0], &stZero, "/home/sys_cfg/x.ivra", au8Head));
    char szName[EQUIP_RECORD_NAME_LEN] = {0};
    const u8 au8Key[2] = {1, 0};
    u8 au8Data[8] = {0};
    EXPECT_EQ(EQM_ERR_REC_NOT_SET, unset.Prepare());
    EXPECT_EQ(EQM_ERR_REC_NOT_SET, unset.GetFileName(szName));
    EXPECT_EQ(EQM_ERR_REC_NOT_SET, unset.SetFixed(au8Key, au8Data));
    EXPECT_EQ(EQM_ERR_REC_NOT_SET, unset.GetFixed(au8Key, au8Data));
    EXPECT_EQ(EQM_ERR_REC_INIT, unset.Init(nullptr, &stZero, "x", au8Head));
    EXPECT_EQ(EQM_ERR_REC_PATH, unset.SetPath("x", 0));
}

/* A conversion callback that renumbers every key's first byte. */
class CRenumber : public CEquipRecordOperateInterface {
public:
    u16 OperateRecord(u32 u32Arg, EquipRecordView *pstView) override
    {
        pstView->pu8Key[0] = static_cast<u8>(pstView->pu8Key[0] + u32Arg);
        pstView->pu8Data[0] = 0xEE;   /* data changes are not written */
        return 0;
    }
};

TEST_F(RecordFileTest, ConvertKeysWritesBackChangedKeysOnly)
{
    CEquipRecordFile file;
    Bind(file, {0, 0x8001, 0, 0});
    const u8 au8Key[2] = {5, 0};
    const u8 au8Data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(0, file.SetFixed(au8Key, au8Data));
    CRenumber renumber;
    ASSERT_EQ(0, file.ConvertKeys(&renumber, 2));
    EXPECT_EQ(Bytes({1, 0, 0, 0, 1, 0x80, 1, 0, 7, 0, 1, 2, 3, 4, 5, 6, 7, 8}), ReadBoardFile(m_path));
    EXPECT_EQ(EQM_ERR_REC_NO_CALLBACK, file.ConvertKeys(nullptr, 0));
}

}  // namespace

/* ---- a power cut at any write ---- */

namespace powercut {

struct Record {
    std::string key;
    std::string data;
    bool operator==(const Record &o) const { return key == o.key && data == o.data; }
};
using Records = std::vector<Record>;

std::string Show(const Records &records)
{
    std::string out;
    for (const Record &r : records) {
        out += "[" + std::to_string(static_cast<u8>(r.key[0])) + ":" + std::to_string(r.data.size()) + ":" +
               std::to_string(r.data.empty() ? 0 : static_cast<u8>(r.data[0])) + "]";
    }
    return out;
}

class PowerCutTest : public RecordFileTest {
protected:
    bool Variable() const { return m_file.GetDesc()->u16Layout == EQUIP_RECORD_LAYOUT_VARIABLE; }
    u32 KeyLen() const { return m_file.GetDesc()->u16KeyLen; }

    void Set(const Record &r)
    {
        u16 u16Ret = Variable() ? m_file.SetVar(reinterpret_cast<const u8 *>(r.key.data()),
                                                static_cast<u16>(r.data.size()),
                                                reinterpret_cast<const u8 *>(r.data.data()))
                                : m_file.SetFixed(reinterpret_cast<const u8 *>(r.key.data()),
                                                  reinterpret_cast<const u8 *>(r.data.data()));
        if (u16Ret != 0) {
            fprintf(stderr, "set %x\n", u16Ret);
            _exit(3);   /* in the child: the work did not end as it should */
        }
    }

    /* The start after the cut: the tail repair, the check the start makes, and
     * every record it then reads. False when the start would find the file
     * damaged (and renew it empty). A missing file holds no records. */
    bool Start(Records *pRecords)
    {
        pRecords->clear();
        if (!zevtest::BoardFileExists(m_path)) {
            return true;
        }
        if (m_file.CutTail() != 0) {
            return false;
        }
        FILE *pFile = BRD_FOpen(m_path.c_str(), "r+");
        if (pFile == nullptr) {
            return false;
        }
        const u16 u16Check = Variable() ? m_file.CheckVarFile(pFile) : m_file.CheckFixedFile(pFile);
        fclose(pFile);
        if (u16Check != 0) {
            return false;
        }
        if (Variable()) {
            u16 u16Count = 0;
            if (m_file.GetVarCount(&u16Count) != 0) {
                return false;
            }
            for (u16 i = 0; i < u16Count; ++i) {
                u8 au8Key[EQUIP_RECORD_KEY_MAX] = {0};
                u8 au8Data[512] = {0};
                u16 u16Len = 0;
                if (m_file.ReadVarByIndex(i, &u16Len, au8Key, au8Data, sizeof(au8Data)) != 0) {
                    return false;
                }
                pRecords->push_back({std::string(reinterpret_cast<char *>(au8Key), KeyLen()),
                                     std::string(reinterpret_cast<char *>(au8Data), u16Len)});
            }
            return true;
        }
        /* layout B: head, u16 count, count x {key, data} */
        const std::string content = ReadBoardFile(m_path);
        const u32 u32Head = m_file.GetDesc()->u16HeadLen;
        const u32 u32Data = m_file.GetDesc()->u16DataLen;
        const u32 u32Count = static_cast<u8>(content[u32Head]) | (static_cast<u8>(content[u32Head + 1]) << 8);
        for (u32 i = 0; i < u32Count; ++i) {
            const size_t uAt = u32Head + 2 + i * (KeyLen() + u32Data);
            pRecords->push_back({content.substr(uAt, KeyLen()), content.substr(uAt + KeyLen(), u32Data)});
        }
        return true;
    }

    /* Runs one change of the file killed after each of its writes in turn and
     * checks that every start finds the records before or after the change. */
    void EveryKillPoint(const Records &before, const Record &change)
    {
        auto Prepare = [&] {
            (void)BRD_Unlink(m_path.c_str());
            for (const Record &r : before) {
                Set(r);
            }
        };
        Records old;
        Prepare();
        ASSERT_TRUE(Start(&old));
        Set(change);
        Records after;
        ASSERT_TRUE(Start(&after));
        ASSERT_FALSE(old == after) << Show(old);
        u32 u32Old = 0;
        u32 u32New = 0;
        const u32 u32Points = zevtest::ForEachKillPoint(Prepare, [&] { Set(change); }, [&](u32 u32Point) {
            Records now;
            ASSERT_TRUE(Start(&now)) << "kill point " << u32Point << ": the start renews the file";
            if (now == old) {
                ++u32Old;
            } else if (now == after) {
                ++u32New;
            } else {
                ADD_FAILURE() << "kill point " << u32Point << ": " << Show(now) << " is neither " << Show(old)
                              << " nor " << Show(after);
            }
        });
        if (u32Points == 0) {
            GTEST_SKIP() << "no process tracing here";
        }
        if (u32Points > 1) {
            EXPECT_GT(u32Old, 0u) << "a cut before the change keeps the old records";
        }
        EXPECT_GT(u32New, 0u) << "a cut after the change keeps the new ones";
    }

    void BindKind(const EquipRecordKey &stKey) { Bind(m_file, stKey); }

    Record Rec(char cKey, size_t uData, char cFill) const
    {
        std::string key(KeyLen(), '\0');
        key[0] = cKey;
        const u32 u32Fixed = m_file.GetDesc()->u16DataLen;
        return {key, std::string(Variable() ? uData : u32Fixed, cFill)};
    }

    CEquipRecordFile m_file;
};

TEST_F(PowerCutTest, RelationFileReplaceMovingTheLaterRecords)
{
    BindKind({EQUIP_RECORD_ALARM_RELATION, 1, 0, 1});
    EveryKillPoint({Rec('A', 8, 'a'), Rec('B', 16, 'b'), Rec('C', 24, 'c')}, Rec('B', 40, 'B'));
}

TEST_F(PowerCutTest, RelationFileReplaceOfTheLastRecordByAShorterOne)
{
    BindKind({EQUIP_RECORD_ALARM_RELATION, 1, 0, 1});
    EveryKillPoint({Rec('A', 8, 'a'), Rec('B', 16, 'b')}, Rec('B', 2, 'B'));
}

TEST_F(PowerCutTest, RelationFileAppend)
{
    BindKind({EQUIP_RECORD_ALARM_RELATION, 1, 0, 1});
    EveryKillPoint({Rec('A', 8, 'a'), Rec('B', 16, 'b')}, Rec('D', 30, 'd'));
}

TEST_F(PowerCutTest, RelationFileFirstRecordMakesTheFile)
{
    BindKind({EQUIP_RECORD_ALARM_RELATION, 1, 0, 1});
    EveryKillPoint({}, Rec('A', 8, 'a'));
}

TEST_F(PowerCutTest, EnableFileAppendAndReplace)
{
    BindKind({EQUIP_RECORD_ALARM_ENABLE, 1, 0, 0});
    EveryKillPoint({Rec('A', 0, 1), Rec('B', 0, 0)}, Rec('C', 0, 1));
    EveryKillPoint({Rec('A', 0, 1), Rec('B', 0, 0)}, Rec('A', 0, 0));
    EveryKillPoint({}, Rec('A', 0, 1));
}

TEST_F(PowerCutTest, TypeAlarmFileAppendAndReplace)
{
    BindKind({EQUIP_RECORD_ALARM_V2, 0x8001, 0, 0});
    EveryKillPoint({Rec('A', 0, 'a')}, Rec('B', 0, 'b'));
    EveryKillPoint({Rec('A', 0, 'a'), Rec('B', 0, 'b')}, Rec('A', 0, 'x'));
}

TEST_F(PowerCutTest, AnUncountedTailIsCutAndAnUnreadableHeadIsNot)
{
    BindKind({EQUIP_RECORD_ALARM_ENABLE, 1, 0, 0});
    Set(Rec('A', 0, 1));
    const std::string whole = ReadBoardFile(m_path);
    /* a record written without its count, then a part of one */
    WriteBoardFile(m_path, whole + std::string(10, 'x') + "yyy");
    EXPECT_EQ(0, m_file.CutTail());
    EXPECT_EQ(whole, ReadBoardFile(m_path));
    /* a count beyond the records there comes back to the whole records */
    std::string claims = whole + std::string(4, 'z');
    claims[4] = 3;
    WriteBoardFile(m_path, claims);
    EXPECT_EQ(0, m_file.CutTail());
    EXPECT_EQ(whole, ReadBoardFile(m_path));
    /* a head that is not the file's is no tail: left for the start to renew */
    std::string foreign = whole;
    foreign[0] = 7;
    WriteBoardFile(m_path, foreign + "tail");
    EXPECT_NE(0, m_file.CutTail());
    EXPECT_EQ(foreign + "tail", ReadBoardFile(m_path));

    BindKind({EQUIP_RECORD_ALARM_RELATION, 1, 0, 1});
    Set(Rec('A', 8, 'a'));
    const std::string var = ReadBoardFile(m_path);
    WriteBoardFile(m_path, var + "uncounted record");
    EXPECT_EQ(0, m_file.CutTail());
    EXPECT_EQ(var, ReadBoardFile(m_path));
}

}  // namespace powercut
