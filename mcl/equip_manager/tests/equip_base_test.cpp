/*
 * Drives an equipment instance through its public calls and compares what it stores, reports and
 * writes to its settings file with values built by hand. A set runs through the range check, the
 * report to the receivers, the store in memory and, for a setting with flag 0x1, the settings
 * file; the tests look at each of these stages. Expected files are put together from Head and
 * Record and compared byte for byte, so a change in the layout shows up in many tests at once. A
 * restart is played by making a second CTestEquip with the same equipment id over the file the
 * first one left. Order matters: a file, hook or default provider that is to affect loading must
 * be in place before the instance is constructed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <atomic>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#include "board.h"
#include "equip_test_fixture.h"
#include "kill_at_write.h"
#include "sim_control.h"

namespace eqmtest {
namespace {

using zevtest::ReadBoardFile;
using zevtest::WriteBoardFile;

// The digits in the name are the type id 0x8005 followed by the equipment id 0x1002, so only
// instances made with id 0x1002 use this file; 0x1003 has one ending in 80051003.
const char *const kFile = "/home/sys_cfg/eqmg_equip_80051002.ivra";

// Builds the 12-byte head of a settings file: version, equipment id, type id, record count and the
// number of bytes after the head. Each record costs 4 bytes plus its value, so one 4-byte setting
// gives Head(1, 8). The type and version can be overridden to make files that must be refused.
std::string Head(u16 u16Count, u16 u16DataLen, u16 u16TypeId = kType, u32 u32Version = 1)
{
    // The equipment id is fixed at 0x1002, so the result fits kFile alone.
    return Raw<u32>(u32Version) + Raw<u16>(0x1002) + Raw<u16>(u16TypeId) + Raw<u16>(u16Count) + Raw<u16>(u16DataLen);
}

// Builds one record: signal id, value length, value, with no padding. The length counts the value
// only, so a 4-byte value takes 8 bytes in the file and carries the length 4.
std::string Record(u16 u16SigId, const std::string &value)
{
    return Raw<u16>(u16SigId) + Raw<u16>(static_cast<u16>(value.size())) + value;
}

// Reads a signal of at most 4 bytes and returns its first sizeof(T) bytes as T. Signals are copied
// out at their full length, so a longer one such as kSetRaw needs a buffer of its own.
template <typename T>
T Get(CIvraEquipmentBase &equip, u16 u16SigId)
{
    u8 au8Value[4] = {0};
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value; on failure the zeroed buffer gives a defined result.
    EXPECT_EQ(0, equip.GetSigValue(u16SigId, au8Value));
    T value;
    memcpy(&value, au8Value, sizeof(T));
    return value;
}

/* Signals are found by id in tables of every size and id pattern: runs,
 * strides that share the low bits, the ends of the id range; an id two rows
 * share is the later row's (what a walk of the newest-first buckets gives). */
TEST_F(EquipManagerTest, EverySignalIsFoundByItsIdAndNoOtherId)
{
    // One table layout: row i gets the id u16First + i * u16Stride, which has to stay within
    // 0xFFFF.
    struct Pattern {
        const char *pszName;
        u16 u16Count;
        u16 u16First;
        u16 u16Stride;
    };
    // The largest ids still fit 16 bits: 0xFFC0 + 63 is 0xFFFF, 15 * 4096 is 0xF000, and 0x4000 +
    // 999 * 3 is 19381.
    const Pattern astPatterns[] = {
        {"one signal", 1, 0x1001, 1},          {"a run of 7", 7, 0x2001, 1},
        {"a run of 8", 8, 0x2001, 1},          {"a run of 200", 200, 1, 1},
        {"stride 32: one bucket", 150, 0x20, 32}, {"stride 256", 120, 0x0100, 256},
        {"stride 4096", 16, 0, 4096},          {"ids up to 0xFFFF", 64, 0xFFC0, 1},
        {"1000 signals", 1000, 0x4000, 3},
    };
    for (const Pattern &p : astPatterns) {
        std::vector<EquipSigDesc> descs;
        for (u32 i = 0; i < p.u16Count; ++i) {
            // The rows are U32, so the extra row below, which is U16, can be told apart from the
            // one whose id it repeats.
            descs.push_back({static_cast<u16>(p.u16First + i * p.u16Stride), SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, nullptr});
        }
        /* the last id once more, in a row of its own */
        descs.push_back({descs.back().u16SigId, SIG_KIND_SAMPLE, IVRA_TYPE_U16, 4, nullptr});
        // The table is complete before the instance is made. Growing the vector later could move
        // its rows, and the addresses compared below would no longer match.
        CTestEquip equip(0x1002, TestHandle(), descs.data(), static_cast<u16>(descs.size()));
        ASSERT_EQ(0, equip.m_u16InitResult) << p.pszName;
        // One flag for each possible 16-bit id, so that absent ids are checked as strictly as
        // present ones.
        std::vector<bool> present(0x10000, false);
        for (const EquipSigDesc &d : descs) {
            present[d.u16SigId] = true;
        }
        // Mismatches are counted and checked once per pattern, which keeps a broken lookup from
        // printing up to 65536 failures.
        u32 u32Wrong = 0;
        // The counter is 32 bits wide because a 16-bit one would wrap from 0xFFFF to 0 and the
        // loop would not end.
        for (u32 u32Id = 0; u32Id <= 0xFFFF; ++u32Id) {
            const EquipSigDesc *pstDesc = nullptr;
            const u16 u16Ret = equip.GetSigDesc(static_cast<u16>(u32Id), &pstDesc);
            if (!present[u32Id]) {
                u32Wrong += (u16Ret != EQM_ERR_SIG_ABSENT_DESC) ? 1u : 0u;
                continue;
            }
            // Works the row back from the id: with first 0x20 and stride 32, id 0x60 gives (96 -
            // 32) / 32 = 2. The repeated id is the exception and must lead to the extra row at the
            // end; for "one signal", that is row 1 and not row 0.
            const size_t uRow = (u32Id == descs.back().u16SigId) ? descs.size() - 1
                                                                  : (u32Id - p.u16First) / p.u16Stride;
            // The address is compared, not the content: the lookup hands back the caller's own
            // row, so a descriptor table has to outlive the instances that use it.
            u32Wrong += (u16Ret != 0 || pstDesc != &descs[uRow]) ? 1u : 0u;
        }
        EXPECT_EQ(0u, u32Wrong) << p.pszName;
        const EquipSigDesc *pstLast = nullptr;
        ASSERT_EQ(0, equip.GetSigDesc(descs.back().u16SigId, &pstLast)) << p.pszName;
        EXPECT_EQ(IVRA_TYPE_U16, pstLast->u8DataType) << p.pszName << ": the later of two rows";
    }
}

/* Signals made anew: the ids of the first table are gone, the second's found. */
TEST_F(EquipManagerTest, ASignalTableMadeAnewReplacesTheLookups)
{
    const EquipSigDesc astFirst[] = {{0x0101, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, nullptr},
                                     {0x0102, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, nullptr}};
    // 0x0102 is in both tables, so a lookup left over from the first would still succeed but point
    // at the wrong row.
    const EquipSigDesc astSecond[] = {{0x0102, SIG_KIND_SAMPLE, IVRA_TYPE_U16, 4, nullptr},
                                      {0x0203, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, nullptr}};
    CTestEquip equip(0x1002, TestHandle(), astFirst, 2);
    ASSERT_EQ(0, equip.m_u16InitResult);
    ASSERT_EQ(0, equip.InitEquipData(astSecond, 2, 1, nullptr));
    const EquipSigDesc *pstDesc = nullptr;
    EXPECT_EQ(EQM_ERR_SIG_ABSENT_DESC, equip.GetSigDesc(0x0101, &pstDesc));
    ASSERT_EQ(0, equip.GetSigDesc(0x0102, &pstDesc));
    EXPECT_EQ(&astSecond[0], pstDesc);
    ASSERT_EQ(0, equip.GetSigDesc(0x0203, &pstDesc));
    EXPECT_EQ(&astSecond[1], pstDesc);
    // The value path is tried as well as the descriptor: the new signal must have storage behind
    // it, not just a lookup entry.
    u32 u32Value = 77;
    ASSERT_EQ(0, equip.SetSigValue(0x0203, &u32Value));
    EXPECT_EQ(77u, Get<u32>(equip, 0x0203));
}

/* One value per data type: what a model's own set stores. */
TEST_F(EquipManagerTest, ModelSetsStoreInvalidMarkersForValuesOutOfRange)
{
    CTestEquip equip(0x1002, TestHandle());
    ASSERT_EQ(0, equip.m_u16InitResult);
    // Input and expected result are both 4 raw bytes, whatever the type of the signal, so a row
    // can hold bit patterns as well as numbers.
    struct Case {
        u16 u16SigId;
        std::string input;
        std::string stored;
    };
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    // Rows come in neighbours around a limit: 60000 is kept and 60001 becomes 0xFFFF. The marker
    // is all ones for unsigned types and floats, and the largest positive value for signed ones.
    // Only the low bytes of a narrow signal are judged: 0x9B is 155 as a word but 155 - 256 = -101
    // as a signed byte, below the limit that -100 still meets. Floats get a small tolerance, so
    // -0.000005 passes where the limit is 0.
    const Case astCases[] = {
        {kSampU8, Raw<u32>(150), Raw<u32>(150)},
        {kSampU8, Raw<u32>(201), Raw<u32>(0xFF)},
        {kSampU8, Raw<u32>(9), Raw<u32>(0xFF)},
        {kSampS8, Raw<s32>(-100), Raw<s32>(-100)},
        {kSampS8, Raw<u32>(0x9B), Raw<u32>(0x7F)},            /* -101 as a byte */
        {kSampU16, Raw<u32>(60000), Raw<u32>(60000)},
        {kSampU16, Raw<u32>(60001), Raw<u32>(0xFFFF)},
        {kSampS16, Raw<u32>(0xFC18), Raw<u32>(0xFC18)},       /* -1000 */
        {kSampS16, Raw<u32>(0xFC17), Raw<u32>(0x7FFF)},       /* -1001 */
        {kSampU32, Raw<u32>(100001), Raw<u32>(0xFFFFFFFF)},
        {kSampS32, Raw<s32>(-100000), Raw<s32>(-100000)},
        {kSampS32, Raw<s32>(-100001), Raw<u32>(0x7FFFFFFF)},
        {kSampFloat, Raw<float>(100.000005f), Raw<float>(100.000005f)},
        {kSampFloat, Raw<float>(100.0001f), Raw<u32>(0xFFFFFFFF)},
        {kSampFloat, Raw<float>(-0.000005f), Raw<float>(-0.000005f)},
        {kSampFloat, Raw<float>(fNaN), Raw<u32>(0xFFFFFFFF)},
        {kSampNoLimits, Raw<u32>(0xFFFFFFF0), Raw<u32>(0xFFFFFFF0)},
        {kSetU8, Raw<u32>(9), Raw<u32>(9)},
        {kSetU8, Raw<u32>(10), Raw<u32>(0xFF)},
        {kSetS16, Raw<u32>(0xFED4), Raw<u32>(0xFED4)},        /* -300 */
        {kSetS16, Raw<u32>(301), Raw<u32>(0x7FFF)},
        {kSetFloat, Raw<float>(-1.0f), Raw<u32>(0xFFFFFFFF)},
        {kSetExprLimits, Raw<s32>(5), Raw<s32>(5)},
        {kSetExprLimits, Raw<s32>(-6), Raw<u32>(0x7FFFFFFF)},
        {kSetVolatile, Raw<u32>(0xFFFFFFFF), Raw<u32>(0xFFFFFFFF)},
    };
    for (const Case &c : astCases) {
        // A value out of range is no error for a model's own set: the call returns 0 and the
        // marker takes the value's place.
        EXPECT_EQ(0, equip.SetSigValue(c.u16SigId, c.input.data())) << std::hex << c.u16SigId;
        std::string stored(4, '\0');
        ASSERT_EQ(0, equip.GetSigValue(c.u16SigId, &stored[0]));
        // Bytes are compared because the float marker 0xFFFFFFFF is a NaN, which is unequal even
        // to itself.
        EXPECT_EQ(c.stored, stored) << std::hex << c.u16SigId;
    }
    // An absent id gives a different code from each call, so a caller can't test for one common
    // value; reading a value answers plain 1.
    EXPECT_EQ(EQM_ERR_SIG_ABSENT_SET, equip.SetSigValue(0x7777, astCases[0].input.data()));
    EXPECT_EQ(EQM_ERR_NULL_VALUE, equip.SetSigValue(kSampU8, nullptr));
    u8 au8Buf[4] = {1, 2, 3, 4};
    EXPECT_EQ(1, equip.GetSigValue(0x7777, au8Buf));
    EXPECT_EQ(1, au8Buf[0]) << "an absent signal leaves the buffer";
    u16 u16Len = 0;
    EXPECT_EQ(EQM_ERR_SIG_ABSENT_LEN, equip.GetSigLength(0x7777, &u16Len));
    const EquipSigDesc *pstDesc = nullptr;
    EXPECT_EQ(EQM_ERR_SIG_ABSENT_DESC, equip.GetSigDesc(0x7777, &pstDesc));
}

// SetSigValueChecked takes the same limits as SetSigValue but answers a bad value with an error
// and leaves memory and file alone, where the model's set would store the marker and return 0.
TEST_F(EquipManagerTest, OutsideSetsRefuseWhatAModelSetWouldInvalidate)
{
    CTestEquip equip(0x1002, TestHandle());
    const u32 u32Good = 42;
    ASSERT_EQ(0, equip.SetSigValueChecked(kSetU32, &u32Good));
    // Taken after one good set, so the file holds a real record that a wrongly accepted value
    // would change.
    const std::string before = ReadBoardFile(kFile);
    struct Case {
        u16 u16SigId;
        std::string input;
    };
    // Includes the unsigned marker 0xFFFFFFFF and a NaN: an outside caller can't mark a signal
    // invalid by sending the marker as a value, even where the signal has no limits.
    const Case astCases[] = {
        {kSetU32, Raw<u32>(101)},
        {kSetU32, Raw<u32>(0xFFFFFFFF)},
        {kSetS32, Raw<s32>(51)},
        {kSetFloat, Raw<float>(100.0001f)},
        {kSetFloat, Raw<float>(std::numeric_limits<float>::quiet_NaN())},
        {kSetExprLimits, Raw<s32>(6)},
        {kSetVolatile, Raw<u32>(0xFFFFFFFF)},   /* no limits, but the marker itself */
        {kSampU16, Raw<u32>(99)},
    };
    for (const Case &c : astCases) {
        // Read anew for each row, since several rows use the same signal and its present value is
        // what must survive.
        std::string old(4, '\0');
        ASSERT_EQ(0, equip.GetSigValue(c.u16SigId, &old[0]));
        EXPECT_EQ(EQM_ERR_OUT_OF_RANGE, equip.SetSigValueChecked(c.u16SigId, c.input.data())) << std::hex << c.u16SigId;
        std::string now(4, '\0');
        ASSERT_EQ(0, equip.GetSigValue(c.u16SigId, &now[0]));
        EXPECT_EQ(old, now) << std::hex << c.u16SigId;
    }
    EXPECT_EQ(before, ReadBoardFile(kFile)) << "no refused value reaches the settings file";
    EXPECT_EQ(42u, Get<u32>(equip, kSetU32));
    // Floats near 100 are about 0.0000076 apart, so this literal becomes roughly 100.0000076,
    // still inside the tolerance of 0.00001. The 100.0001 refused above is about ten times the
    // tolerance away.
    const float fEdge = 100.000005f;
    EXPECT_EQ(0, equip.SetSigValueChecked(kSetFloat, &fEdge)) << "within 1e-05 of the limit";
    EXPECT_EQ(EQM_ERR_SIG_ABSENT_SET, equip.SetSigValueChecked(0x7777, &u32Good));
}

// Follows the reports through the recorder slots: 1 and 3 receive signal changes, 2 equipment
// state changes and 7 info changes. A report is due only when the stored value really changes.
TEST_F(EquipManagerTest, AChangeIsReportedOnceAndBeforeItIsStored)
{
    CTestEquip equip(0x1002, TestHandle());
    // Emptied after the instance is made, so that the counts below cover only the sets in this
    // test.
    Slot(1).m_entries.clear();
    Slot(3).m_entries.clear();
    const u32 u32Ten = 10;      /* equal to the default: no change */
    const u32 u32Twenty = 20;
    ASSERT_EQ(0, equip.SetSigValue(kSetU32, &u32Ten));
    ASSERT_EQ(0, equip.SetSigValue(kSetU32, &u32Twenty));
    ASSERT_EQ(0, equip.SetSigValue(kSetU32, &u32Twenty));
    ASSERT_EQ(1u, Slot(1).m_entries.size());
    ASSERT_EQ(1u, Slot(3).m_entries.size());
    EXPECT_EQ(0x1002, Slot(1).m_entries[0].u16EquipId);
    EXPECT_EQ(kSetU32, Slot(1).m_entries[0].u16SigId);
    EXPECT_EQ(Raw<u32>(20), std::string(Slot(1).m_entries[0].value.begin(), Slot(1).m_entries[0].value.end()));
    // This recorder also reads the signal back while it is being told of the change: it gets 20 as
    // the new value and still finds 10 stored. Receivers that compare old and new depend on this
    // order.
    const CReportRecorder::Entry &stEquip = Slot(3).m_entries[0];
    EXPECT_EQ(Raw<u32>(20), std::string(stEquip.value.begin(), stEquip.value.end()));
    EXPECT_EQ(Raw<u32>(10), std::string(stEquip.storedAtReport.begin(), stEquip.storedAtReport.end()))
        << "receivers see the change before it is stored";

    /* an out-of-range sample is reported as the marker, once */
    const u32 u32Out = 200000;
    // 200000 is turned into the marker before it is compared with the stored value. The second set
    // therefore finds marker equal to marker and reports nothing, although the raw input never
    // matched what is stored.
    ASSERT_EQ(0, equip.SetSigValue(kSampU32, &u32Out));
    ASSERT_EQ(0, equip.SetSigValue(kSampU32, &u32Out));
    ASSERT_EQ(2u, Slot(3).m_entries.size());
    EXPECT_EQ(Raw<u32>(0xFFFFFFFF), std::string(Slot(3).m_entries[1].value.begin(), Slot(3).m_entries[1].value.end()));
    ASSERT_EQ(0, equip.SetSigInvalid(kSampU32));
    EXPECT_EQ(2u, Slot(3).m_entries.size()) << "already the marker";
    // The marker depends on the data type, 0x7FFF for a signed 16-bit setting. It differs from the
    // stored value, so this one counts as a change.
    ASSERT_EQ(0, equip.SetSigInvalid(kSetS16));
    EXPECT_EQ(0x7FFF, Get<u16>(equip, kSetS16));
    EXPECT_EQ(3u, Slot(3).m_entries.size());
    EXPECT_EQ(1, equip.SetSigInvalid(kSetRaw)) << "type 15 has no marker";

    /* state and info changes */
    ASSERT_EQ(0, m_pManager->AddEquip(&equip));
    // State is set through the manager by equipment id, so the instance had to be added first; an
    // id the manager does not know gives 1.
    ASSERT_EQ(0, m_pManager->SetEquipState(0x1002, 1));
    ASSERT_EQ(0, m_pManager->SetEquipState(0x1002, 1));
    EXPECT_EQ(1u, Slot(2).m_entries.size());
    EXPECT_EQ(1, m_pManager->SetEquipState(0x7777, 1));
    // The info is read back first so that the ordinal is the only field that differs; the report
    // then carries the new ordinal, 9, as its change.
    EquipInfo stInfo = {};
    ASSERT_EQ(0, equip.GetEquipInfo(&stInfo));
    stInfo.u16Ordinal = 9;
    ASSERT_EQ(0, equip.SetEquipInfo(&stInfo));
    ASSERT_EQ(0, equip.SetEquipInfo(&stInfo));
    ASSERT_EQ(1u, Slot(7).m_entries.size());
    EXPECT_EQ(9, Slot(7).m_entries[0].u16Change);
    // The instance is a local, so it must leave the manager before it is destroyed at the end of
    // the test.
    ASSERT_EQ(0, m_pManager->DeleteEquip(&equip));
}

// The first instance lives in a scope of its own. It is gone before the second is made, so
// whatever the second knows can only have come from the file.
TEST_F(EquipManagerTest, SettingsFileByteForByteThroughSetRestartAndReload)
{
    {
        CTestEquip equip(0x1002, TestHandle());
        EXPECT_EQ(Head(0, 0), ReadBoardFile(kFile)) << "made at the first initialisation";
        const u32 u32Ten = 10;
        // 10 is already the value in memory. A set must still look at the file, or a setting
        // confirmed at its default would never be saved.
        ASSERT_EQ(0, equip.SetSigValue(kSetU32, &u32Ten));
        EXPECT_EQ(Head(1, 8) + Record(kSetU32, Raw<u32>(10)), ReadBoardFile(kFile))
            << "equal to memory, but the file lacked it";
        const u32 u32Twenty = 20;
        ASSERT_EQ(0, equip.SetSigValue(kSetU32, &u32Twenty));
        const u32 u32Thirty = 30;
        ASSERT_EQ(0, equip.SetSigValue(kSetU32, &u32Thirty));
        EXPECT_EQ(Head(1, 8) + Record(kSetU32, Raw<u32>(30)), ReadBoardFile(kFile)) << "rewritten in place";
        // The zero and the 0xFF in the middle would cut or alter the value if it were handled as
        // text anywhere on its way to the file and back.
        const u8 au8Raw[8] = {'s', 'i', 't', 'e', 0, 0xFF, 1, 2};
        ASSERT_EQ(0, equip.SetSigValue(kSetRaw, au8Raw));
        const float fHalf = 0.5f;
        ASSERT_EQ(0, equip.SetSigValue(kSetFloat, &fHalf));
        const s32 s32Minus = -50;
        ASSERT_EQ(0, equip.SetSigValue(kSetS32, &s32Minus));
        const u32 u32Volatile = 77;
        // Neither this setting nor kSetU8 has flag 0x1, so both sets change memory only and the
        // file must not grow.
        ASSERT_EQ(0, equip.SetSigValue(kSetVolatile, &u32Volatile));
        const u8 au8Small = 6;
        u8 au8U8[4] = {au8Small, 0, 0, 0};
        ASSERT_EQ(0, equip.SetSigValue(kSetU8, au8U8));
    }
    // Four records take 8 + 12 + 8 + 8 = 36 bytes after the 12-byte head. They stand in the order
    // in which the settings were first saved; setting kSetU32 again did not move it.
    const std::string expected = Head(4, 8 + 12 + 8 + 8) + Record(kSetU32, Raw<u32>(30)) +
                                 Record(kSetRaw, std::string("site\0\xFF\x01\x02", 8)) +
                                 Record(kSetFloat, Raw<float>(0.5f)) + Record(kSetS32, Raw<s32>(-50));
    EXPECT_EQ(expected, ReadBoardFile(kFile)) << "only settings with flag 0x1";

    /* restart: a new instance of the same equipment reloads the values */
    CTestEquip again(0x1002, TestHandle());
    EXPECT_EQ(expected, ReadBoardFile(kFile)) << "loading writes nothing";
    EXPECT_EQ(30u, Get<u32>(again, kSetU32));
    EXPECT_EQ(0.5f, Get<float>(again, kSetFloat));
    EXPECT_EQ(-50, Get<s32>(again, kSetS32));
    EXPECT_EQ(3u, Get<u32>(again, kSetVolatile)) << "a setting without flag 0x1 starts from its default";
    // Back at its default of 5, not the 6 set before the restart.
    EXPECT_EQ(5, Get<u8>(again, kSetU8));
    u8 au8Raw[8] = {0};
    ASSERT_EQ(0, again.GetSigValue(kSetRaw, au8Raw));
    EXPECT_EQ(0, memcmp("site\0\xFF\x01\x02", au8Raw, 8));
    u16 u16Len = 0;
    u8 au8Saved[4] = {0};
    // A static call that finds the file from the type and equipment ids and needs no instance. It
    // reads the file and not memory, which is why kSetU8, known to the instance but not saved,
    // gives EQM_ERR_CFG_NO_RECORD.
    ASSERT_EQ(0, CEquipBaseData::ReadRecordValue(kType, 0x1002, kSetFloat, &u16Len, au8Saved, sizeof(au8Saved)));
    EXPECT_EQ(4, u16Len);
    EXPECT_EQ(EQM_ERR_CFG_NO_RECORD, CEquipBaseData::ReadRecordValue(kType, 0x1002, kSetU8, &u16Len, nullptr, 0));

    /* a reload after an import reports every value */
    Slot(1).m_entries.clear();
    // The saved values equal those in memory, yet all four are reported; after an import the
    // receivers can't rely on changes alone.
    ASSERT_EQ(0, again.GetData()->ResumeFromRecord(1));
    EXPECT_EQ(4u, Slot(1).m_entries.size());
}

// A set of an unchanged value may skip the write only if the file still holds that value. Each row
// alters the file behind the instance's back and then sets the same value again.
TEST_F(EquipManagerTest, AnUnchangedSettingIsWrittenWhereTheFileNoLongerHoldsIt)
{
    /* the instance runs with 30 saved; the file is then changed beneath it and 30 is set again */
    struct Case {
        // Content is ignored when bRemove is set. After is the whole file expected once the
        // setting has been set again.
        const char *pszWhat;
        bool bRemove;
        std::string content;   /* the file before the set, when not removed */
        std::string after;
    };
    const std::string kThirty = Head(1, 8) + Record(kSetU32, Raw<u32>(30));
    // In the last row the record announces 4 bytes but only 2 follow. Adding or rewriting there
    // would work from a wrong position, so the set leaves the damaged file as it stands and still
    // returns 0.
    const Case astCases[] = {
        {"removed: made anew with the value", true, "", kThirty},
        {"shorter than its head: made anew with the value", false, std::string("\x01\x00\x00", 3), kThirty},
        {"only its head: the value added", false, Head(0, 0), kThirty},
        {"another value: rewritten in place", false, Head(1, 8) + Record(kSetU32, Raw<u32>(31)), kThirty},
        {"holding it: left as it is", false, kThirty, kThirty},
        {"holding another setting: the value added after it",
         false, Head(1, 8) + Record(kSetS32, Raw<s32>(-5)),
         Head(2, 16) + Record(kSetS32, Raw<s32>(-5)) + Record(kSetU32, Raw<u32>(30))},
        {"a record cut short: not written", false, Head(1, 8) + Raw<u16>(kSetU32) + Raw<u16>(4) + Raw<u16>(30),
         Head(1, 8) + Raw<u16>(kSetU32) + Raw<u16>(4) + Raw<u16>(30)},
    };
    /* Each case twice: once the unit has checked 30 against a file left alone
     * for a while (what it read may be kept while the file stays as it was),
     * and against a file written moments before, which is then changed under
     * the same time stamp, as on a file system whose clock moves in ticks. */
    const u32 u32Thirty = 30;
    for (const bool bSettled : {true, false}) {
        for (const Case &c : astCases) {
            const std::string what = std::string(c.pszWhat) + (bSettled ? ", file settled" : ", file fresh");
            // Written before the instance is made, so that 30 is loaded and the sets below leave
            // memory unchanged.
            WriteBoardFile(kFile, kThirty);
            CTestEquip equip(0x1002, TestHandle());
            ASSERT_EQ(30u, Get<u32>(equip, kSetU32));
            if (bSettled) {
                // Both time stamps go 5 seconds back, so the file looks as if it had been left
                // alone for a while.
                const timespec astAgo[2] = {{time(nullptr) - 5, 0}, {time(nullptr) - 5, 0}};
                ASSERT_EQ(0, utimensat(AT_FDCWD, zevtest::HostPath(kFile).c_str(), astAgo, 0));
            }
            // This set makes the unit check the file while it still holds 30. Anything kept from
            // that check is out of date after the change below.
            ASSERT_EQ(0, equip.SetSigValue(kSetU32, &u32Thirty)) << what;
            ASSERT_EQ(kThirty, ReadBoardFile(kFile)) << what;
            // The stamps are taken after the check and before the change, because they are put
            // back in the fresh case.
            struct stat stChecked;
            ASSERT_EQ(0, stat(zevtest::HostPath(kFile).c_str(), &stChecked));
            if (c.bRemove) {
                ASSERT_EQ(0, BRD_Unlink(kFile));
            } else {
                WriteBoardFile(kFile, c.content);
                if (!bSettled) {
                    // Has to follow the write, which sets a new time. For "another value" the
                    // length is 20 bytes before and after as well, so neither time nor size gives
                    // the change away and only reading the content does.
                    const timespec astSame[2] = {stChecked.st_atim, stChecked.st_mtim};
                    ASSERT_EQ(0, utimensat(AT_FDCWD, zevtest::HostPath(kFile).c_str(), astSame, 0));
                }
            }
            EXPECT_EQ(0, equip.SetSigValue(kSetU32, &u32Thirty)) << what;
            EXPECT_EQ(c.after, ReadBoardFile(kFile)) << what;
            // Once more, to show that the result is stable: an added record must now be found and
            // not added a second time.
            EXPECT_EQ(0, equip.SetSigValue(kSetU32, &u32Thirty)) << what;
            EXPECT_EQ(c.after, ReadBoardFile(kFile)) << what << ", set once more";
        }
    }
}

/* A settled file, read whole for one setting's check, answers the checks of
 * the instance's other settings while it stays as it was: each is found by
 * id and length among the counted records, as in the file itself. */
TEST_F(EquipManagerTest, OtherSettingsAreCheckedAgainstTheSettledFileAsRead)
{
    // The setting used for the first check; kSetS32 is the other one, checked against what that
    // read may have left behind.
    const u32 u32Thirty = 30;
    const std::string kThirty = Record(kSetU32, Raw<u32>(u32Thirty));
    struct Case {
        // The records are built by a function because they depend on the default of kSetS32, known
        // only once an instance exists. The lambdas below capture nothing, which lets them convert
        // to plain function pointers.
        const char *pszWhat;
        /* the records after the head, given the setting's value in memory */
        std::string (*pfnRecords)(const std::string &thirty, const std::string &value);
        u16 u16Count;
        bool bWritten;
    };
    // A match needs both id and length. A kSetS32 record of 2 bytes is not the 4-byte setting, so
    // the value is added as a further record and the short one stays.
    const Case astCases[] = {
        {"not in the file: added", [](const std::string &t, const std::string &) { return t; }, 1, true},
        {"held: left as it is",
         [](const std::string &t, const std::string &v) { return t + Record(kSetS32, v); }, 2, false},
        {"another value: rewritten in place",
         [](const std::string &t, const std::string &v) { return t + Record(kSetS32, v.substr(0, 3) + "\x7F"); }, 2,
         true},
        {"its id with another length: added",
         [](const std::string &t, const std::string &v) { return t + Record(kSetS32, v.substr(0, 2)); }, 2, true},
        {"its record cut short after the one read: not written",
         [](const std::string &t, const std::string &v) { return t + Raw<u16>(kSetS32) + Raw<u16>(4) + v.substr(0, 2); },
         2, false},
    };
    for (const Case &c : astCases) {
        /* the instance made with 30 saved and the other setting at its default; the file then
         * rewritten beneath it and left alone */
        WriteBoardFile(kFile, Head(1, 8) + kThirty);
        CTestEquip equip(0x1002, TestHandle());
        ASSERT_EQ(30u, Get<u32>(equip, kSetU32));
        const s32 s32Now = Get<s32>(equip, kSetS32);
        // One row makes "another value" by replacing the top byte with 0x7F; that would be the
        // same value if the default already had this byte.
        ASSERT_NE(0x7F, static_cast<u8>(Raw<s32>(s32Now)[3]));
        const std::string records = c.pfnRecords(kThirty, Raw<s32>(s32Now));
        // The data length is taken from the bytes really present. In the cut row it is 8 + 6 = 14
        // and agrees with the file, so only a walk through the records finds the missing bytes.
        const std::string before = Head(c.u16Count, static_cast<u16>(records.size())) + records;
        WriteBoardFile(kFile, before);
        const timespec astAgo[2] = {{time(nullptr) - 5, 0}, {time(nullptr) - 5, 0}};
        ASSERT_EQ(0, utimensat(AT_FDCWD, zevtest::HostPath(kFile).c_str(), astAgo, 0));
        /* 30, unchanged in memory, checked against the file, which holds it */
        ASSERT_EQ(0, equip.SetSigValue(kSetU32, &u32Thirty)) << c.pszWhat;
        ASSERT_EQ(before, ReadBoardFile(kFile)) << c.pszWhat;
        /* then the other setting, unchanged in memory too */
        EXPECT_EQ(0, equip.SetSigValue(kSetS32, &s32Now)) << c.pszWhat;
        std::string after = before;
        // Two records in 16 bytes means that both are whole, so the value is replaced where it
        // stands, in the last 4 bytes. The record with another length makes 14 bytes and goes to
        // the branch below, where the count becomes 3 and the data 22 bytes.
        if (c.bWritten && c.u16Count == 2 && records.size() == kThirty.size() + 8) {
            after.replace(after.size() - 4, 4, Raw<s32>(s32Now));
        } else if (c.bWritten) {
            const std::string grown = records + Record(kSetS32, Raw<s32>(s32Now));
            after = Head(static_cast<u16>(c.u16Count + 1), static_cast<u16>(grown.size())) + grown;
        }
        EXPECT_EQ(after, ReadBoardFile(kFile)) << c.pszWhat;
    }
}

/* The debugging console sets a signal from its own task while the models set
 * theirs: two tasks check one instance's settings against a file that keeps
 * being rewritten and settled beneath them. */
TEST_F(EquipManagerTest, TwoTasksCheckingOneInstanceAgainstAChangingFileStaySound)
{
    // The rewriter and both checkers work with this same content, so the final file is known
    // however the threads interleave.
    const std::string kThirty = Head(1, 8) + Record(kSetU32, Raw<u32>(30));
    WriteBoardFile(kFile, kThirty);
    CTestEquip equip(0x1002, TestHandle());
    ASSERT_EQ(30u, Get<u32>(equip, kSetU32));
    const std::string host = zevtest::HostPath(kFile);
    // Written by the main thread and read by the rewriter, hence atomic.
    std::atomic<bool> bStop{false};
    std::thread rewriter([&]() {
        while (!bStop.load()) {
            std::string content = kThirty;
            // Opened with "r+", which overwrites in place. "w" would empty the file first, and a
            // check falling in that gap could take it for a damaged file and make it anew.
            FILE *pFile = fopen(host.c_str(), "r+");
            if (pFile != nullptr) {
                fwrite(content.data(), 1, content.size(), pFile);
                fclose(pFile);
            }
            timespec stAgo{};
            // Five seconds back, but with the nanoseconds of the clock: the file counts as settled
            // while its stamp keeps changing, so whatever the instance keeps about it is replaced
            // again and again during the checks.
            clock_gettime(CLOCK_REALTIME, &stAgo);
            stAgo.tv_sec -= 5;
            const timespec astTimes[2] = {stAgo, stAgo};
            (void)utimensat(AT_FDCWD, host.c_str(), astTimes, 0);
        }
    });
    const u32 u32Thirty = 30;
    // Run by two threads on the one instance; each set leaves memory unchanged and so goes to the
    // check against the file.
    auto checker = [&]() {
        for (int i = 0; i < 3000; ++i) {
            EXPECT_EQ(0, equip.SetSigValue(kSetU32, &u32Thirty));
        }
    };
    std::thread first(checker);
    std::thread second(checker);
    // The checkers are joined first and the rewriter is stopped afterwards, so the file keeps
    // changing for as long as checks run. All three threads refer to locals of this test and must
    // end before it does.
    first.join();
    second.join();
    bStop.store(true);
    rewriter.join();
    EXPECT_EQ(kThirty, ReadBoardFile(kFile));
}

// A file that fails its check as a whole is not loaded at all, while a bad record in a sound file
// costs only that record. Except for a file shorter than its head, the bytes on disk are kept.
TEST_F(EquipManagerTest, DamagedSettingsFilesLeaveDefaultsAndTheFile)
{
    struct Case {
        std::string content;
        // The answer of the file's check after the instance has loaded it, so 0 also stands for a
        // file that loading has already made anew.
        u16 u16Check;
        u32 u32SetU32;     /* kSetU32 after loading */
        s32 s32SetS32;     /* kSetS32 after loading */
        bool bUnchanged;   /* the file is left as it was */
    };
    const std::string kS32 = Record(kSetS32, Raw<s32>(-20));
    // 5 bytes are less than the 12-byte head. Head(1, 9) announces 9 bytes where 8 follow. Head(2,
    // 8) has the right length but room for one record only. In the row with three records, 8 + 6 +
    // 8 = 22 bytes agree with the head, so the file passes and just the two bad records are passed
    // over. 500 loads as the marker while the file keeps 500.
    const Case astCases[] = {
        {"\x01\x00\x00\x00\x02", 0, 10, 0, false},                                              /* too short: made anew */
        {Head(1, 8, 0x8006) + Record(kSetU32, Raw<u32>(7)), EQM_ERR_CFG_TYPE, 10, 0, true},      /* another type */
        {Head(1, 8, kType, 2) + Record(kSetU32, Raw<u32>(7)), EQM_ERR_CFG_VERSION, 10, 0, true}, /* version 2 */
        {Head(1, 9) + Record(kSetU32, Raw<u32>(7)), EQM_ERR_CFG_LENGTH, 10, 0, true},            /* lengths disagree */
        {Head(2, 8) + Record(kSetU32, Raw<u32>(7)), EQM_ERR_CFG_CHECK_SHORT, 10, 0, true},       /* a record is missing */
        /* an unknown signal and a record of the wrong length are skipped, the rest is loaded */
        {Head(3, 8 + 6 + 8) + Record(0x7777, Raw<u32>(1)) + Record(kSetU32, Raw<u16>(9)) + kS32, 0, 10, -20, true},
        /* a saved value outside its limits loads as the marker */
        {Head(1, 8) + Record(kSetU32, Raw<u32>(500)), 0, 0xFFFFFFFF, 0, true},
    };
    for (const Case &c : astCases) {
        WriteBoardFile(kFile, c.content);
        CTestEquip equip(0x1002, TestHandle());
        EXPECT_EQ(0, equip.m_u16InitResult) << "a damaged file never fails the instance";
        // The content size printed on failure tells which row it was.
        EXPECT_EQ(c.u16Check, equip.GetData()->CheckRecordFile()) << c.content.size();
        EXPECT_EQ(c.u32SetU32, Get<u32>(equip, kSetU32)) << c.content.size();
        EXPECT_EQ(c.s32SetS32, Get<s32>(equip, kSetS32)) << c.content.size();
        if (c.bUnchanged) {
            EXPECT_EQ(c.content, ReadBoardFile(kFile)) << c.content.size();
        } else {
            EXPECT_EQ(Head(0, 0), ReadBoardFile(kFile));
        }
    }
    // Checked once after all rows, as the log gathers what every instance above has written.
    const std::string log = RunLog();
    EXPECT_NE(std::string::npos, log.find("etx8005"));
    // The type in this message is the one found in the file, 0x8006, not the instance's own
    // 0x8005.
    EXPECT_NE(std::string::npos, log.find("import check err,equipid=0x1002 typeid=0x8006 num=0x1"));
    EXPECT_NE(std::string::npos, log.find("sig resume from record err etid=0x8005 eid=0x1002  sigid=0x7777"));
    // Making this instance also makes its settings file, which is why the second path below can be
    // opened and passes.
    CTestEquip other(0x1003, TestHandle());
    EXPECT_EQ(EQM_ERR_CFG_OPEN_PATH, other.GetData()->CheckFileAtPath("/tmp/none"));
    EXPECT_EQ(0, other.GetData()->CheckFileAtPath("/home/sys_cfg/eqmg_equip_80051003.ivra"));
}

// Compares the live blocks of the memory handle before and after, once for a normal life with a
// signal of 2048 bytes and once for a construction that runs out of memory halfway.
TEST_F(EquipManagerTest, LongSignalsAndAFailedAllocationFreeEverything)
{
    // Taken before the first instance exists; the later figures are read when both scopes have
    // closed, so any difference is a block that was not freed.
    QtaHandleStat stBefore = {};
    ASSERT_EQ(0u, QTA_HandleStatGet(TestHandle(), &stBefore));
    {
        CTestEquip equip(0x1002, TestHandle());
        std::vector<u8> big(2048, 0x5A);
        ASSERT_EQ(0, equip.SetSigValue(kLong, big.data()));
        std::vector<u8> out(2048, 0);
        ASSERT_EQ(0, equip.GetSigValue(kLong, out.data()));
        EXPECT_EQ(big, out);
    }
    /* 300 small signals and two long ones: one chunk and two nodes; the second long one fails */
    std::vector<EquipSigDesc> table;
    for (u16 i = 0; i < 300; ++i) {
        table.push_back({static_cast<u16>(0x3000 + i), SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, nullptr});
    }
    table.push_back({0x4001, SIG_KIND_SETTING, IVRA_TYPE_RAW, 2048, nullptr});
    table.push_back({0x4002, SIG_KIND_SETTING, IVRA_TYPE_RAW, 2048, nullptr});
    /* the debounce hook sees each signal created: at the first long one, refuse the next allocation */
    class CFailAfterFirstLong : public CEquipSampleDelayBase {
    public:
        void OnTick(CUnidirectionalList *, CEquipBaseData *) override {}
        u16 OnSampleSet(CUnidirectionalList *, EquipSigNode *, const EquipSigSampleAttr *, const u8 *) override { return 0; }
        // Called for each signal once it has been created. At 0x4001 it arms a single failure,
        // which hits the next allocation, the one for 0x4002.
        u16 OnSigCreate(CUnidirectionalList *, EquipSigNode *pstNode) override
        {
            if (pstNode->pDesc->u16SigId == 0x4002) {
                // Has to stay 0: it shows that the allocation failed for the second long signal
                // itself and that no creation was announced for it.
                ++m_u32SecondLongCreated;
            }
            if (pstNode->pDesc->u16SigId == 0x4001) {
                SIM_MemFailNext(TestHandle(), 1);
            }
            return 0;
        }
        u32 m_u32SecondLongCreated = 0;
    } failing;
    // Set before the instance is made, because the signals are created during construction.
    EquipSampleDelaySetHook(&failing);
    {
        CTestEquip partial(0x1003, TestHandle(), table.data(), static_cast<u16>(table.size()));
        EXPECT_EQ(EQM_ERR_NO_MEMORY, partial.m_u16InitResult);
        u8 au8Value[4];
        // 0x3000 was created well before the failure, yet it can't be read: a failed
        // initialisation gives up the whole set of signals instead of keeping a part.
        EXPECT_EQ(1, partial.GetSigValue(0x3000, au8Value)) << "nothing built is kept";
    }
    // The hook object is a local of this test, so it has to be taken out before it is destroyed.
    EquipSampleDelaySetHook(nullptr);
    EXPECT_EQ(0u, failing.m_u32SecondLongCreated);
    QtaHandleStat stAfter = {};
    ASSERT_EQ(0u, QTA_HandleStatGet(TestHandle(), &stAfter));
    EXPECT_EQ(stBefore.u32LiveBlocks, stAfter.u32LiveBlocks) << "every node, chunk and list node is freed";
    // A table without rows is refused even though the pointer is valid.
    EXPECT_EQ(EQM_ERR_NO_DESC_TABLE, CTestEquip(0x1004, TestHandle(), table.data(), 0).m_u16InitResult);
}

TEST_F(EquipManagerTest, DebouncedContactTakesOverAfterItsDelay)
{
    // Called before the instance is made, since debouncing learns of each signal when it is
    // created.
    ASSERT_EQ(0, EquipSampleDelayInit());
    CTestEquip equip(0x1002, TestHandle());
    CEquipBaseData *pData = equip.GetData();
    const u32 u32One = 1;
    const u32 u32Zero = 0;
    Slot(3).m_entries.clear();
    /* on-delay 3: three samples of 1, each followed by a tick */
    for (int i = 0; i < 3; ++i) {
        // The sample is taken note of but not stored, and the return value says so; it is no
        // failure. The old 0 is still read after the first and second tick, and the third tick
        // stores the 1.
        EXPECT_EQ(EQM_SAMPLE_HELD_BACK, equip.SetSigValue(kContact, &u32One));
        EXPECT_EQ(0u, Get<u32>(equip, kContact)) << i;
        pData->Tick();
    }
    EXPECT_EQ(1u, Get<u32>(equip, kContact));
    EXPECT_EQ(1u, Slot(3).m_entries.size()) << "one change reported";
    /* off-delay 0: a 0 is held back once and taken at the next tick */
    EXPECT_EQ(EQM_SAMPLE_HELD_BACK, equip.SetSigValue(kContact, &u32Zero));
    EXPECT_EQ(1u, Get<u32>(equip, kContact));
    pData->Tick();
    EXPECT_EQ(0u, Get<u32>(equip, kContact));
    /* a sample equal to the stored value abandons the change */
    EXPECT_EQ(EQM_SAMPLE_HELD_BACK, equip.SetSigValue(kContact, &u32One));
    // One of the three ticks the change needs.
    pData->Tick();
    // Equal to the stored 0, so it returns 0 and drops the pending 1. Three more ticks follow,
    // enough to complete the change if its count had merely been paused.
    EXPECT_EQ(0, equip.SetSigValue(kContact, &u32Zero));
    pData->Tick();
    pData->Tick();
    pData->Tick();
    EXPECT_EQ(0u, Get<u32>(equip, kContact));
    // Still the two earlier reports, to 1 and back to 0; an abandoned change is not reported.
    EXPECT_EQ(2u, Slot(3).m_entries.size());
    /* any other value is taken at once */
    const u32 u32Marker = 0xFFFFFFFF;
    // Debouncing applies to 0 and 1. The invalid marker goes straight through, so a lost contact
    // shows without delay.
    EXPECT_EQ(0, equip.SetSigValue(kContact, &u32Marker));
    EXPECT_EQ(0xFFFFFFFFu, Get<u32>(equip, kContact));
    EXPECT_EQ(3u, Slot(3).m_entries.size());
    /* signals without delays are never held back */
    EXPECT_EQ(0, equip.SetSigValue(kSampU32, &u32One));
}

// An expression signal is calculated by the tick and not when its operands change: the sample set
// here shows only at the 11th tick.
TEST_F(EquipManagerTest, ExpressionSamplesAreTakenAtTheEleventhTick)
{
    CTestEquip equip(0x1002, TestHandle());
    ASSERT_EQ(0, m_pManager->AddEquip(&equip));   /* references resolve through the manager */
    const float fTwo = 2.0f;
    ASSERT_EQ(0, equip.SetSigValue(kSampFloat, &fTwo));
    for (int i = 0; i < 10; ++i) {
        equip.GetData()->Tick();
    }
    EXPECT_EQ(0.0f, Get<float>(equip, kExprSample)) << "not before the 11th tick";
    equip.GetData()->Tick();
    // 2.0 + 1.5 = 3.5, all exact in binary, so the floats can be compared for equality.
    EXPECT_EQ(3.5f, Get<float>(equip, kExprSample)) << "AD SI0 1.5 with SI0 = own sampled float";
    ASSERT_EQ(0, m_pManager->DeleteEquip(&equip));
}

/* The system type's default wins over the attribute record's. */
class CDefaults : public CIvraDefaultValueIf {
public:
    // Returns 0 and a pointer when it has a default for the signal, and 1 to leave the choice to
    // the attribute record. The pointer leads into this object, which must therefore stay alive as
    // long as the provider is in use.
    u16 GetDefaultValueRef(u16 u16TypeId, u16 u16SigId, const void **ppValue) override
    {
        if (u16TypeId == kType && u16SigId == kSetU32) {
            *ppValue = &m_u32Value;
            return 0;
        }
        return 1;
    }
    u32 m_u32Value = 55;
};

TEST_F(EquipManagerTest, DefaultsFromTheSystemTypeAndTheirResumption)
{
    /* the manager keeps its provider beyond this test */
    static CDefaults defaults;
    // The object is static, so the value is put back in case an earlier run of this test in the
    // same process left it changed.
    defaults.m_u32Value = 55;
    ASSERT_EQ(0, m_pManager->SetDefaultValueIf(&defaults));
    // Refused with 1 and without effect, so a provider can be replaced but not removed this way.
    EXPECT_EQ(1, m_pManager->SetDefaultValueIf(nullptr));
    EXPECT_EQ(&defaults, m_pManager->GetDefaultValueIf()) << "a null provider leaves the earlier one";
    CTestEquip equip(0x1002, TestHandle());
    // Defaults are applied during construction, so the provider had to be set first.
    EXPECT_EQ(55u, Get<u32>(equip, kSetU32));
    // The provider answers 1 for this signal, so the default from its attribute record is used.
    EXPECT_EQ(-7, Get<s16>(equip, kSetS16));
    const u32 u32One = 1;
    // Both settings are moved off their defaults, one with flag 0x1 and one without, so the two
    // modes below can be told apart.
    ASSERT_EQ(0, equip.SetSigValue(kSetU32, &u32One));
    ASSERT_EQ(0, equip.SetSigValue(kSetVolatile, &u32One));
    ASSERT_EQ(0, equip.GetData()->ResumeSetSigDefault(1));
    EXPECT_EQ(55u, Get<u32>(equip, kSetU32));
    EXPECT_EQ(1u, Get<u32>(equip, kSetVolatile)) << "mode 1 restores persistent settings only";
    // Mode 0 covers the settings without flag 0x1 too, which mode 1 left at 1.
    ASSERT_EQ(0, equip.GetData()->ResumeSetSigDefault(0));
    EXPECT_EQ(3u, Get<u32>(equip, kSetVolatile));
}

/* A power cut at each write of a setting's store: the start (the file's
 * check and the load of every record) finds the value before or after. */
TEST_F(EquipManagerTest, APowerCutAtAnyWriteOfASettingLeavesTheOldOrTheNewValue)
{
    // Made once and used for all rows. Only its store to the file is exercised; the results are
    // read from the file, not from memory.
    CTestEquip equip(0x1002, TestHandle());
    ASSERT_EQ(0, equip.m_u16InitResult);
    CEquipBaseData *pData = equip.GetData();
    ASSERT_NE(nullptr, pData);
    const std::string four = Raw<u32>(4);
    struct Case {
        const char *pszWhat;
        std::string before;   /* the file's bytes, or "" for none */
        u16 u16SigId;
        u32 u32Value;
    };
    // The three ways a store can go: no file yet, a record added after another, and a record
    // replaced with another behind it. Each new value differs from the saved ones, so old and new
    // can't be confused.
    const Case astCases[] = {
        {"the first setting makes the file", "", kSetU32, 77},
        {"an append", Head(1, 8) + Record(kSetU32, Raw<u32>(5)), kSetS32, 9},
        {"a replace", Head(2, 16) + Record(kSetU32, Raw<u32>(5)) + Record(kSetS32, Raw<u32>(9)), kSetU32, 66},
    };
    // Reads a setting straight from the file. It is true only for a record found with 4 bytes;
    // otherwise the value comes out as 0 from the cleared buffer, so callers test the result
    // first.
    auto Saved = [](u16 u16SigId, u32 *pu32Value) {
        u16 u16Len = 0;
        u8 au8[8] = {0};
        const u16 u16Ret = CEquipBaseData::ReadRecordValue(kType, 0x1002, u16SigId, &u16Len, au8, sizeof(au8));
        memcpy(pu32Value, au8, 4);
        return u16Ret == 0 && u16Len == 4;
    };
    for (const Case &c : astCases) {
        SCOPED_TRACE(c.pszWhat);
        // Puts the file back to the bytes of the row. It runs before each kill point, so no round
        // starts from what an earlier cut left behind.
        auto Prepare = [&] {
            (void)BRD_Unlink(kFile);
            if (!c.before.empty()) {
                WriteBoardFile(kFile, c.before);
            }
        };
        u32 u32Old = 0;
        Prepare();
        // Whether the setting was saved at all counts as part of the old state: in the first two
        // rows it was not, so "not there" is an allowed result.
        const bool bHadOld = Saved(c.u16SigId, &u32Old);
        u32 u32Olds = 0;
        u32 u32News = 0;
        // For each point this prepares the file, runs the store up to the cut and then checks what
        // is left. The result of the store is ignored, because a cut one has none.
        const u32 u32Points = zevtest::ForEachKillPoint(
            Prepare, [&] { (void)pData->StoreRecordValue(c.u16SigId, 4, reinterpret_cast<const u8 *>(&c.u32Value)); },
            [&](u32 u32Point) {
                // No file at all is acceptable only where there was none to begin with.
                if (!zevtest::BoardFileExists(kFile)) {
                    EXPECT_TRUE(c.before.empty()) << "kill point " << u32Point;
                    ++u32Olds;
                    return;
                }
                // Comes before the values are read because a start does the same, and this check
                // may make a file that is too short anew. For the row without a file, a bare head
                // afterwards counts as the old state.
                EXPECT_EQ(0, pData->CheckRecordFile()) << "kill point " << u32Point << ": the start renews the file";
                u32 u32Now = 0;
                const bool bSaved = Saved(c.u16SigId, &u32Now);
                // Either the complete new value or exactly the old state is accepted; a mixture of
                // old and new bytes, or a lost old value, ends in the failure below.
                if (bSaved && u32Now == c.u32Value) {
                    ++u32News;
                } else if (bSaved == bHadOld && (!bSaved || u32Now == u32Old)) {
                    ++u32Olds;
                } else {
                    ADD_FAILURE() << "kill point " << u32Point << ": " << u32Now;
                }
                /* the other setting of the file is never lost */
                u32 u32Other = 0;
                // True for the replace row only, where kSetS32 stands behind the record being
                // changed and must still read 9 after any cut.
                if (c.before.find(Record(kSetS32, Raw<u32>(9))) != std::string::npos) {
                    EXPECT_TRUE(Saved(kSetS32, &u32Other) && u32Other == 9) << "kill point " << u32Point;
                }
            });
        // No kill points means that the cuts could not be made here, so the test is skipped
        // instead of passing without having checked anything.
        if (u32Points == 0) {
            GTEST_SKIP() << "no process tracing here";
        }
        // At least one cut must come late enough for the new value to be in place; without this, a
        // store that wrote nothing would pass.
        EXPECT_GT(u32News, 0u);
    }
}

}  // namespace
}  // namespace eqmtest
