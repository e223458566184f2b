/*
 * Test support of the alarm manager: a fresh board with the message manager,
 * a started manager of its own, the modules that talk to module 2, and byte
 * builders for the payloads and files (written afresh from the layouts).
 */
#ifndef ALARM_FIXTURE_H
#define ALARM_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "alarm_manager.h"
#include "board_fixture.h"
#include "messages.h"

namespace almtest {

std::string U8(unsigned v);
std::string U16(unsigned v);
std::string U32(u32 v);

/* One slot of the active file (ActiveAlarmRecord). */
std::string ActiveSlot(u32 u32Serial, u16 u16Equip, u16 u16Alarm, u32 u32Time, u32 u32Value, u8 u8State,
                       u8 u8Dst = 0, u16 u16Sub = 0);
/* One HistoryAlarmRecord. */
std::string HistorySlot(u32 u32Serial, u16 u16Equip, u16 u16Alarm, u32 u32Start, u32 u32End, u32 u32Value,
                        u8 u8Flags, u8 u8Dst = 0, u16 u16Sub = 0);
/* One AlarmWireRecord. */
std::string WireRecord(u32 u32Serial, u16 u16Equip, u16 u16Alarm, u32 u32Start, u32 u32End, u32 u32Value,
                       u16 u16Flags, u16 u16Sub = 0);

using Reply = zevtest::Reply;

constexpr u32 kClientEvent = 0x40000000u;   /* a bit "EQMTASK" has no handler for */
constexpr u16 kLcd = 20;
constexpr u16 kWeb = 21;
constexpr u16 kMsPlugin = 24;
constexpr u16 kAte = 25;
constexpr u16 kE = 0x1002;                  /* the equipment of the tests' alarms */
constexpr u8 kEnd = ALARM_REPORT_END;
constexpr u16 kSnmp = 27;
constexpr u16 kBin = 28;
/* The modules registered as message clients of the tests. */
constexpr u16 kClients[] = {20, 21, 22, 24, 25, 26, 27, 28, 29, 30, 31, 32, 41, 54};

constexpr const char *kActiveFile = "/mnt/log/alarmg_active.ivra";
constexpr const char *kFullFile = "/mnt/log/alarmg_full_record.ivra";
extern const char *const kLevelFiles[4];

/* Every alarm file of the board: path -> content ("" for a missing file, marked). */
std::vector<std::string> AlarmFiles();

class AlarmFixture : public zevtest::BoardTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /* Starts (again) a fresh manager object on the board as it is: a restart. */
    u16 Start(u32 u32Cap = 12500, u32 u32Ratio = 0, u32 u32CheckDelay = 60);
    u16 Report(u16 u16Equip, u16 u16Alarm, u8 u8Flags, u32 u32Value = 0, u16 u16Sub = 0, u32 u32Time = 1000);
    u16 ReportDelayed(u32 u32DelayMs, u16 u16Equip, u16 u16Alarm, u8 u8Flags, u32 u32Value = 0, u16 u16Sub = 0);
    u16 Send(u16 u16Src, u16 u16Type, const std::string &payload, u16 u16Sequence = 7);
    /* Every message waiting for a module; module 2 has answered when a send returns. */
    static std::vector<Reply> RecvAll(u16 u16Module) { return zevtest::DrainMessages(u16Module, 0); }
    /* The one reply a request got; an empty reply of type 0 when none or several. */
    Reply Only(u16 u16Module);
    bool Active(u16 u16Equip, u16 u16Alarm, u16 u16Sub = 0);
    void Ticks(u32 u32Count);
    std::vector<u32> Counts(u8 u8Kind = 0);
    std::string ReadFile(const char *pszPath) { return zevtest::ReadBoardFile(pszPath); }
    void WriteFile(const char *pszPath, const std::string &content) { zevtest::WriteBoardFile(pszPath, content); }

    CAlarmManager *m_pMgr = nullptr;
    CAlarmActiveList *m_pActive = nullptr;
};

}  // namespace almtest

#endif
