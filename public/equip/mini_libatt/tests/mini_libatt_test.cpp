/*
 * The mini lithium-battery factory and modules: registration, the battery
 * type gate, the discovery walk over 23..30, announcements, refused and
 * short replies, the module's polls, communication failure and its alarm
 * restraint, kept values, and the group's delete request. The port of
 * module 18 is a queue the test reads; replies are handed in as the port
 * delivers them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "alarm_restrain.h"
#include "drv_dido.h"
#include "drv_eeprom.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "mini_libatt_equip.h"
#include "mini_libatt_factory.h"
#include "mini_libatt_group.h"
#include "model_fixture.h"
#include "qta.h"
#include "stand_in_device.h"

namespace {

constexpr u16 kPortModule = IVRA_MODULE_PORT_MSP5;
const MiniLiBattPortCfg kPort = {23, 30, kPortModule};
const MiniLiBattSysSigCfg kSys = {0x8001, 0x2101, 0x2022};

struct Sent {
    u32 u32Tick;
    u8 u8Addr;
    u16 u16Cmd;
};

void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(100000);
    }
}

void Put16(std::vector<u8> *p, u16 u16) { p->insert(p->end(), {static_cast<u8>(u16 >> 8), static_cast<u8>(u16)}); }
void PutF(std::vector<u8> *p, float f)
{
    u32 u32;
    memcpy(&u32, &f, 4);
    Put16(p, static_cast<u16>(u32 >> 16));
    Put16(p, static_cast<u16>(u32));
}

class MiniLiTest : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        static u32 s_u32Idle = 0;
        if (s_u32Idle == 0) {
            ASSERT_EQ(0u, QTA_TaskCreate("MLIIDLE", &s_u32Idle, IdleTask, 20, 0, 0, nullptr));
        }
        ASSERT_EQ(0u, IVRA_MsgModuleReg(kPortModule, s_u32Idle, 0x1, 4096));
        CAcbSampCtrl::ResetStatics();
        CMiniLiBattGroup::ResetStatics();
        DRV_EepromResetForTest();
        m_pSys = new modeltest::StandInDevice(1, 0x8001, m_u32Handle,
                                              {{0x2022, IVRA_TYPE_U32}, {0x2101, IVRA_TYPE_U32}, {0x1184, IVRA_TYPE_RAW},
                                               {0x1181, IVRA_TYPE_RAW}, {0x2061, IVRA_TYPE_U32}, {0x2060, IVRA_TYPE_U32}});
        ASSERT_TRUE(m_pSys->Add());
        m_pSys->SetU(0x2022, 2);
        m_pSys->SetU(0x2101, 0);
        m_pFactory = new CMiniLiBattFactory(&kPort, &kSys);
    }
    void TearDown() override
    {
        ModelTest::TearDown();
        delete m_pFactory;
        delete m_pSys;
        Drain();
    }

    /* The port's queue: frames, registrations and dropped addresses. */
    void Drain()
    {
        MsgHead *pstMsg = nullptr;
        while (IVRA_MsgRecv(kPortModule, &pstMsg, 0) == 0) {
            const u8 *p = IVRA_MsgPayload(pstMsg);
            if (pstMsg->u16MsgType == IVRA_MSG_PORT_REG) {
                ++m_u32Regs;
            } else if (pstMsg->u16MsgType == IVRA_MSG_PORT_UNREG) {
                ++m_u32Unregs;
            } else if (pstMsg->u16MsgType == IVRA_MSG_PORT_SEND && pstMsg->u16PayloadLen >= 6 && p[0] == 1) {
                m_sent.push_back({m_u32Tick, p[1], static_cast<u16>((p[4] << 8) | p[5])});
            }
            IVRA_MsgFree(pstMsg);
        }
    }
    void Tick(u32 u32Count = 1)
    {
        for (u32 i = 0; i < u32Count; ++i) {
            ++m_u32Tick;
            (void)m_pFactory->CreateEquip();
            for (CMiniLibattEquipment *p : Batts()) {
                (void)p->Run();
            }
            Drain();
        }
    }
    std::vector<CMiniLibattEquipment *> Batts()
    {
        std::vector<CMiniLibattEquipment *> out;
        const u16 u16Num = m_pManager->GetTypeEquipNum(MINI_LIBATT_TYPE);
        for (u16 i = 1; i <= u16Num; ++i) {
            CIvraEquipmentBase *pEquip = nullptr;
            if (m_pManager->GetEquipByTypeIndex(MINI_LIBATT_TYPE, i, &pEquip) == 0) {
                out.push_back(dynamic_cast<CMiniLibattEquipment *>(pEquip));
            }
        }
        return out;
    }
    CMiniLibattEquipment *BattAt(u8 u8Addr)
    {
        for (CMiniLibattEquipment *p : Batts()) {
            if (p->GetAddr() == u8Addr) {
                return p;
            }
        }
        return nullptr;
    }
    static std::vector<u8> Reply(u8 u8Conn, u8 u8Addr, u16 u16Cmd, const std::vector<u8> &data)
    {
        std::vector<u8> p = {0x14, 0x90, u8Conn, u8Addr};
        Put16(&p, static_cast<u16>(data.size() + 2));
        Put16(&p, u16Cmd);
        p.insert(p.end(), data.begin(), data.end());
        return p;
    }
    static MsgHead *Msg(u16 u16Src, u16 u16Type, const std::vector<u8> &payload)
    {
        MsgHead *pstMsg = IVRA_MsgAlloc(u16Src, u16Type, 0, static_cast<u16>(payload.size()));
        if (pstMsg != nullptr && !payload.empty()) {
            memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
        }
        return pstMsg;
    }
    u16 ToFactory(const std::vector<u8> &payload, u16 u16Src = kPortModule, u16 u16Type = IVRA_MSG_PORT_SEND)
    {
        MsgHead *pstMsg = Msg(u16Src, u16Type, payload);
        const u16 u16Ret = m_pFactory->OnDeviceMsg(pstMsg);
        IVRA_MsgFree(pstMsg);
        Drain();
        return u16Ret;
    }
    u16 ToBatt(CMiniLibattEquipment *p, const std::vector<u8> &payload, u16 u16Src = kPortModule)
    {
        MsgHead *pstMsg = Msg(u16Src, IVRA_MSG_PORT_CAN_SEND, payload);
        const u16 u16Ret = p->ProcEquipMsg(pstMsg);
        IVRA_MsgFree(pstMsg);
        return u16Ret;
    }
    /* A measurement reply: state, voltage, current, per cent, min and max temperature. */
    static std::vector<u8> Analog(u8 u8State, float fVolt, float fCurr, u8 u8Soc, s16 s16Min, s16 s16Max)
    {
        std::vector<u8> d = {0xFF, 0xFF, 0x00, u8State};
        PutF(&d, fVolt);
        PutF(&d, fCurr);
        d.push_back(u8Soc);
        Put16(&d, static_cast<u16>(s16Min));
        Put16(&d, static_cast<u16>(s16Max));
        return d;
    }
    std::vector<Sent> SentOf(u16 u16Cmd) const
    {
        std::vector<Sent> out;
        for (const Sent &s : m_sent) {
            if (s.u16Cmd == u16Cmd) {
                out.push_back(s);
            }
        }
        return out;
    }
    /* Announces a module and returns its instance. */
    CMiniLibattEquipment *Announce(u8 u8Addr)
    {
        EXPECT_EQ(0, ToFactory(Reply(0, u8Addr, MLB_CMD_ANNOUNCE, {0xFF, 0xFF, 0x00})));
        return BattAt(u8Addr);
    }
    void Evaluate(CIvraEquipmentBase *p)
    {
        for (u32 i = 0; i <= EQM_DATA_TICKS_PER_SECOND; ++i) {
            p->GetData()->Tick();
        }
    }

    modeltest::StandInDevice *m_pSys = nullptr;
    CMiniLiBattFactory *m_pFactory = nullptr;
    std::vector<Sent> m_sent;
    u32 m_u32Tick = 0;
    u32 m_u32Regs = 0;
    u32 m_u32Unregs = 0;
};

TEST_F(MiniLiTest, RegistrationChecksItsParameters)
{
    const MiniLiBattPortCfg stBackwards = {30, 23, kPortModule};
    EXPECT_EQ(1, MiniLiBatt_RegFactory(2, &kPort, &kSys));
    EXPECT_EQ(1, MiniLiBatt_RegFactory(0, &kPort, &kSys));
    EXPECT_EQ(1, MiniLiBatt_RegFactory(1, &stBackwards, &kSys));
    EXPECT_EQ(3u, CountInLog("MIN_LI_BATT:Para ERR"));
    EXPECT_EQ(0, MiniLiBatt_RegFactory(1, &kPort, &kSys));
    u16 au16Types[2] = {};
    u16 u16Num = 0;
    EXPECT_EQ(0, m_pFactory->GetTypeNum(&u16Num));
    EXPECT_EQ(2, u16Num);
    EXPECT_EQ(0, m_pFactory->GetTypeList(au16Types));
    EXPECT_EQ(0x9014, au16Types[0]);
    EXPECT_EQ(0x9015, au16Types[1]);
}

TEST_F(MiniLiTest, NothingHappensUnlessTheBatteryTypeIsTwo)
{
    m_pSys->SetU(0x2022, 1);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(1, m_pFactory->CreateEquip());
    }
    Drain();
    EXPECT_TRUE(m_sent.empty());
    EXPECT_EQ(0u, m_u32Regs);
    EXPECT_EQ(nullptr, m_pFactory->Group());
    EXPECT_EQ(0, m_pManager->GetTypeEquipNum(MINI_LIBATT_GROUP_TYPE));
}

TEST_F(MiniLiTest, EightEmptyAddressesAreQueriedInTurnEveryTwoSeconds)
{
    Tick();
    ASSERT_NE(nullptr, m_pFactory->Group());
    EXPECT_EQ(MINI_LIBATT_GROUP_ID, m_pFactory->Group()->GetEquipId());
    EXPECT_EQ(1u, m_u32Regs);
    Tick(400);
    const std::vector<Sent> q = SentOf(MLB_CMD_VERSION);
    ASSERT_GE(q.size(), 10u);
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(23 + (i % 8), q[i].u8Addr) << i;
    }
    for (size_t i = 1; i < 8; ++i) {
        EXPECT_EQ(20u, q[i].u32Tick - q[i - 1].u32Tick) << i;
    }
    EXPECT_EQ(40u, q[8].u32Tick - q[7].u32Tick);   /* after 30 one step without a query */
    EXPECT_EQ(m_sent.size(), q.size());
    /* the group's info record is stored once */
    u16 u16Records = 0;
    ASSERT_EQ(0, m_pManager->GetEquipInfoRecordNum(&u16Records));
    u32 u32Group = 0;
    for (u16 i = 1; i <= u16Records; ++i) {
        EquipInfo stRec = {};
        ASSERT_EQ(0, m_pManager->GetEquipInfoRecord(i, &stRec));
        u32Group += (stRec.u16EquipTypeId == MINI_LIBATT_GROUP_TYPE && stRec.u16EquipId == 0x22F) ? 1u : 0u;
    }
    EXPECT_EQ(1u, u32Group);
}

TEST_F(MiniLiTest, AnAnnouncementCreatesTheModuleAndIsAcknowledged)
{
    Tick();
    CMiniLibattEquipment *p = Announce(27);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(27, m_pFactory->CreatedFlag(27));
    const std::vector<Sent> acks = SentOf(MLB_CMD_ANNOUNCE);
    ASSERT_EQ(1u, acks.size());
    EXPECT_EQ(27, acks[0].u8Addr);
    EXPECT_EQ(4u, U32(p, 0x1008));
    EXPECT_EQ(4u, U32(p, 0x2002));
    EXPECT_EQ(1u + 4u, m_u32Regs);   /* the factory's range, then the module's four */
    /* the module's setting is accepted and nothing is sent for it */
    const size_t n = m_sent.size();
    const float fCap = 80.0f;
    EXPECT_EQ(0, p->SetSig(p->GetEquipId(), 0x2001, &fCap));
    Drain();
    EXPECT_EQ(n, m_sent.size());
    /* a second announcement creates nothing more */
    EXPECT_EQ(p, Announce(27));
    EXPECT_EQ(1u, Batts().size());
}

TEST_F(MiniLiTest, RefusedAndShortRepliesCreateNothing)
{
    Tick();
    struct Case {
        const char *pszName;
        u16 u16Src;
        u16 u16Type;
        std::vector<u8> payload;
    };
    const Case cases[] = {
        {"result byte 1", kPortModule, IVRA_MSG_PORT_SEND, Reply(0, 25, MLB_CMD_ANNOUNCE, {0xFF, 0xFF, 0x01})},
        {"no answer", kPortModule, IVRA_MSG_PORT_SEND, Reply(3, 25, MLB_CMD_VERSION, {0xFF, 0xFF, 0x00, 1, 2})},
        {"other module", IVRA_MODULE_PORT_MSP2, IVRA_MSG_PORT_SEND, Reply(0, 25, MLB_CMD_ANNOUNCE, {0xFF, 0xFF, 0})},
        {"other type", kPortModule, IVRA_MSG_PORT_CAN_SEND, Reply(0, 25, MLB_CMD_ANNOUNCE, {0xFF, 0xFF, 0})},
        {"address 22", kPortModule, IVRA_MSG_PORT_SEND, Reply(0, 22, MLB_CMD_ANNOUNCE, {0xFF, 0xFF, 0})},
        {"address 31", kPortModule, IVRA_MSG_PORT_SEND, Reply(0, 31, MLB_CMD_ANNOUNCE, {0xFF, 0xFF, 0})},
        {"no result byte", kPortModule, IVRA_MSG_PORT_SEND, Reply(0, 25, MLB_CMD_ANNOUNCE, {0xFF, 0xFF})},
        {"version of one byte", kPortModule, IVRA_MSG_PORT_SEND, Reply(0, 25, MLB_CMD_VERSION, {0xFF, 0xFF, 0, 2})},
        {"head only", kPortModule, IVRA_MSG_PORT_SEND, std::vector<u8>{0x14, 0x90, 0, 25, 0, 2}},
        {"length past the data", kPortModule, IVRA_MSG_PORT_SEND,
         std::vector<u8>{0x14, 0x90, 0, 25, 0, 9, 0xC2, 0x02, 0xFF, 0xFF, 0, 2}},
    };
    for (const Case &c : cases) {
        (void)ToFactory(c.payload, c.u16Src, c.u16Type);
        EXPECT_TRUE(Batts().empty()) << c.pszName;
        EXPECT_EQ(0, m_pFactory->CreatedFlag(25)) << c.pszName;
        EXPECT_TRUE(SentOf(MLB_CMD_ANNOUNCE).empty()) << c.pszName;
    }
    /* the version reply creates the module and gives its version */
    EXPECT_EQ(0, ToFactory(Reply(0, 25, MLB_CMD_VERSION, {0xFF, 0xFF, 0, 2, 5})));
    ASSERT_NE(nullptr, BattAt(25));
    EXPECT_EQ(205u, U32(BattAt(25), 0x1007));
}

TEST_F(MiniLiTest, ModulePollsEverySecondAndItsAlarmsEveryMinute)
{
    Tick();
    CMiniLibattEquipment *p = Announce(23);
    ASSERT_NE(nullptr, p);
    m_sent.clear();
    for (int s = 0; s < 121; ++s) {
        ASSERT_EQ(0, ToBatt(p, Reply(0, 23, MLB_CMD_ANALOG, Analog(1, 52.0f, -3.0f, 80, 20, 25))));
        Tick(10);
    }
    const std::vector<Sent> analog = SentOf(MLB_CMD_ANALOG);
    const std::vector<Sent> alarm = SentOf(MLB_CMD_ALARM);
    ASSERT_EQ(121u, analog.size());
    for (size_t i = 1; i < analog.size(); ++i) {
        EXPECT_EQ(10u, analog[i].u32Tick - analog[i - 1].u32Tick);
    }
    ASSERT_EQ(3u, alarm.size());   /* the first poll step, then every 60th */
    EXPECT_EQ(analog[0].u32Tick, alarm[0].u32Tick);
    EXPECT_EQ(analog[60].u32Tick, alarm[1].u32Tick);
    EXPECT_EQ(analog[120].u32Tick, alarm[2].u32Tick);
    EXPECT_FLOAT_EQ(52.0f, F(p, 0x1001));
    EXPECT_FLOAT_EQ(-3.0f, F(p, 0x1029));
    EXPECT_EQ(80u, U32(p, 0x10BF));
    EXPECT_EQ(1u, U32(p, 0x1055));
    EXPECT_EQ(20u, U32(p, 0x1006));
    EXPECT_EQ(25u, U32(p, 0x1005));
    EXPECT_EQ(0u, U32(p, 0x1009));
}

TEST_F(MiniLiTest, ASilentModuleFailsOnTheEleventhSecondAndComesBack)
{
    Tick();
    CMiniLibattEquipment *p = Announce(24);
    ASSERT_NE(nullptr, p);
    ASSERT_EQ(0, ToBatt(p, Reply(0, 24, MLB_CMD_ANALOG, Analog(1, 52.0f, -3.0f, 80, 20, 25))));
    ASSERT_EQ(0, ToBatt(p, Reply(0, 24, MLB_CMD_ALARM, std::vector<u8>(20, 0))));
    /* poll steps fall on the first of every ten runs */
    for (int s = 1; s <= 10; ++s) {
        Tick(10);
        EXPECT_EQ(0u, U32(p, 0x1009)) << s;
    }
    EXPECT_FLOAT_EQ(52.0f, F(p, 0x1001));
    Tick(10);
    EXPECT_EQ(1u, U32(p, 0x1009));
    for (u16 u16Sig : {0x1001, 0x1029, 0x10BF}) {
        EXPECT_TRUE(Invalid(p, u16Sig)) << std::hex << u16Sig;
    }
    EXPECT_EQ(IVRA_INVALID_S32, U32(p, 0x1005));   /* the temperatures are signed */
    EXPECT_EQ(IVRA_INVALID_S32, U32(p, 0x1006));
    EXPECT_EQ(255u, U32(p, 0x1055));
    EXPECT_EQ(1u, CountInLog("CommFail 24"));
    Tick(50);
    EXPECT_EQ(1u, CountInLog("CommFail 24"));   /* invalidated once */
    Evaluate(p);
    EXPECT_TRUE(Active(p->GetEquipId(), MLB_ALM_COMM_FAIL));
    for (u16 u16Alarm : {MLB_ALM_FAULT, MLB_ALM_PROTECT, MLB_ALM_MINOR}) {
        EXPECT_TRUE(CAlarmRestrain::GetInstance()->IsRestrained(EquipAlarmId{p->GetEquipId(), u16Alarm, 0}))
            << std::hex << u16Alarm;
    }
    /* a valid reply: the alarms are asked on the very next poll step */
    Tick(5);
    m_sent.clear();
    ASSERT_EQ(0, ToBatt(p, Reply(0, 24, MLB_CMD_ANALOG, Analog(2, 51.0f, 1.0f, 70, 21, 24))));
    EXPECT_EQ(0u, p->MissCount());
    Tick(10);
    EXPECT_EQ(1u, SentOf(MLB_CMD_ALARM).size());
    EXPECT_EQ(0u, U32(p, 0x1009));
    EXPECT_FLOAT_EQ(51.0f, F(p, 0x1001));
}

TEST_F(MiniLiTest, AllOnesKeepThePreviousValuesAndShortRepliesChangeNothing)
{
    Tick();
    CMiniLibattEquipment *p = Announce(26);
    ASSERT_NE(nullptr, p);
    ASSERT_EQ(0, ToBatt(p, Reply(0, 26, MLB_CMD_ANALOG, Analog(1, 52.0f, -3.0f, 80, 20, 25))));
    std::vector<u8> d = {0xFF, 0xFF, 0x00, 3, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    ASSERT_EQ(0, ToBatt(p, Reply(0, 26, MLB_CMD_ANALOG, d)));
    EXPECT_FLOAT_EQ(52.0f, F(p, 0x1001));
    EXPECT_FLOAT_EQ(-3.0f, F(p, 0x1029));
    EXPECT_EQ(80u, U32(p, 0x10BF));
    EXPECT_EQ(20u, U32(p, 0x1006));
    EXPECT_EQ(25u, U32(p, 0x1005));
    EXPECT_EQ(3u, U32(p, 0x1055));   /* the state byte always */
    /* alarm bytes: faults 0-2, then minor and protection in turn */
    std::vector<u8> a = {0xFF, 0xFF, 0x00, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    ASSERT_EQ(0, ToBatt(p, Reply(0, 26, MLB_CMD_ALARM, a)));
    EXPECT_EQ(1u, U32(p, 0x100A));
    EXPECT_EQ(0u, U32(p, 0x100B));
    EXPECT_EQ(1u, U32(p, 0x100C));
    a[3 + 4] = 1;   /* a protection byte */
    ASSERT_EQ(0, ToBatt(p, Reply(0, 26, MLB_CMD_ALARM, a)));
    EXPECT_EQ(1u, U32(p, 0x100B));
    /* refused: short, result byte, other sender, other address, no answer */
    Tick(30);   /* three polls unanswered */
    const u16 u16Miss = p->MissCount();
    ASSERT_GT(u16Miss, 0);
    std::vector<u8> shortAnalog = Analog(4, 40.0f, 9.0f, 10, 1, 2);
    shortAnalog.pop_back();
    std::vector<u8> shortAlarm(19, 0);
    shortAlarm[0] = shortAlarm[1] = 0xFF;
    std::vector<u8> bad = Analog(4, 40.0f, 9.0f, 10, 1, 2);
    bad[2] = 1;
    const std::vector<std::vector<u8>> refused = {
        Reply(0, 26, MLB_CMD_ANALOG, shortAnalog), Reply(0, 26, MLB_CMD_ALARM, shortAlarm),
        Reply(0, 26, MLB_CMD_ANALOG, bad),         Reply(3, 26, MLB_CMD_ANALOG, Analog(4, 40.0f, 9.0f, 10, 1, 2)),
        Reply(0, 27, MLB_CMD_ANALOG, Analog(4, 40.0f, 9.0f, 10, 1, 2))};
    for (const std::vector<u8> &r : refused) {
        EXPECT_EQ(1, ToBatt(p, r));
    }
    EXPECT_EQ(1, ToBatt(p, Reply(0, 26, MLB_CMD_ANALOG, Analog(4, 40.0f, 9.0f, 10, 1, 2)), IVRA_MODULE_PORT_MSP2));
    EXPECT_FLOAT_EQ(52.0f, F(p, 0x1001));
    EXPECT_EQ(3u, U32(p, 0x1055));
    EXPECT_EQ(1u, U32(p, 0x100A));
    EXPECT_EQ(u16Miss, p->MissCount());
}

TEST_F(MiniLiTest, TheDeleteRequestRemovesTheFailedModules)
{
    Tick();
    CMiniLibattEquipment *p23 = Announce(23);
    CMiniLibattEquipment *p25 = Announce(25);
    CMiniLibattEquipment *p28 = Announce(28);
    ASSERT_TRUE(p23 != nullptr && p25 != nullptr && p28 != nullptr);
    const u16 u16Id23 = p23->GetEquipId();
    const u16 u16Id28 = p28->GetEquipId();
    /* 25 keeps answering, the other two fall silent */
    for (int s = 0; s < 12; ++s) {
        ASSERT_EQ(0, ToBatt(p25, Reply(0, 25, MLB_CMD_ANALOG, Analog(1, 52.0f, 0.0f, 80, 20, 25))));
        Tick(10);
    }
    ASSERT_EQ(1u, U32(p23, 0x1009));
    ASSERT_EQ(1u, U32(p28, 0x1009));
    ASSERT_EQ(0u, U32(p25, 0x1009));
    CMiniLiBattGroup *pGroup = m_pFactory->Group();
    const u32 u32Clear = 1;
    EXPECT_EQ(0, pGroup->SetSig(pGroup->GetEquipId(), MLG_SET_CLEAR, &u32Clear));
    EXPECT_EQ(1u, U32(pGroup, MLG_SET_DELETE));
    const u32 u32Unregs = m_u32Unregs;
    Tick(20);
    EXPECT_EQ(0u, U32(pGroup, MLG_SET_DELETE));
    ASSERT_EQ(1u, Batts().size());
    EXPECT_EQ(25, Batts()[0]->GetAddr());
    for (u16 u16Id : {u16Id23, u16Id28}) {
        char acText[16];
        snprintf(acText, sizeof(acText), "Del:0x%x", u16Id);
        EXPECT_EQ(1u, CountInLog(acText));
    }
    EXPECT_EQ(u32Unregs + 2u, m_u32Unregs);   /* each dropped its address */
    for (u16 a = 23; a <= 30; ++a) {
        EXPECT_EQ(0, m_pFactory->CreatedFlag(a)) << a;
    }
    /* every address without a flag is queried again in turn, 25 included */
    m_sent.clear();
    Tick(200);
    std::vector<u8> addrs;
    for (const Sent &s : SentOf(MLB_CMD_VERSION)) {
        addrs.push_back(s.u8Addr);
    }
    ASSERT_GE(addrs.size(), 8u);
    EXPECT_NE(addrs.end(), std::find(addrs.begin(), addrs.end(), 25));
}

}  // namespace
