/*
 * File transfers with the NMS end to end (the set-up of bin_nms_unit.h):
 * sitectl on a fresh board at a high time scale, the NMS over TLS through
 * openssl s_server, the configuration file as the owner of file types 19
 * (upload) and 18 (download). In band: the unit's configuration fetched
 * gzip-compressed (gunzip reads it), a file made by gzip sent back and
 * applied, a failing one refused with its record's signals, a download not
 * prepared refused. Out of band over FTPS: ProFTPD with mod_tls takes the
 * upload and serves the download (AUTH TLS, PBSZ, PROT, CCC), the unit
 * presenting its factory certificate; vsftpd, which knows no CCC, fails the
 * dialogue with the server's line.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bin_ftp_servers.h"
#include "bin_nms_unit.h"
#include "eventually.h"

namespace {

using bintest::NmsBytes;
using bintest::NmsFrameView;
using bintest::NmsTransfer;
using bintest::NmsUnit;

constexpr u16 kApp = 0x0B0A;
constexpr u8 kTypeDown = 18;
constexpr u8 kTypeUp = 19;
constexpr u16 kCmdPrepare = 0x0302;
constexpr u16 kCmdApply = 0x0303;
constexpr u16 kCmdQuery = bintest::kNmsCfgQuery;
constexpr u16 kCmdFtStartOut = 0x0B01;
constexpr u16 kFtpPort = 31441;
constexpr u16 kSigDcOv = 0x2111;        /* DC over-voltage threshold, float, 53..60, factory 58 */
constexpr u16 kSigAmbHigh = 0x2145;     /* ambient high-temperature threshold, float, 25..80, factory 55 */
constexpr u16 kSigNmsAddress = 0x2139;  /* IPv4, factory 192.168.0.10 */
const char kUserLog[] = "/mnt/log/usrmg_user_c02_log.ivra";

std::string Le16(u16 v) { return std::string{static_cast<char>(v), static_cast<char>(v >> 8)}; }
std::string Le32(u32 v) { return Le16(static_cast<u16>(v)) + Le16(static_cast<u16>(v >> 16)); }
std::string FloatLe(float f)
{
    u32 u32 = 0;
    memcpy(&u32, &f, 4);
    return Le32(u32);
}
std::string Str(const NmsBytes &b) { return std::string(b.begin(), b.end()); }
NmsBytes Bytes(const std::string &s) { return NmsBytes(s.begin(), s.end()); }
u16 Crc(const std::string &s) { return devsim::NmsCrc(reinterpret_cast<const u8 *>(s.data()), s.size()); }

/* The configuration file: a 12-byte head {version 1, record count, 0, time zone} and records
 * {type, id, n, n items {signal, NMS data type, length, value}}, all little-endian. */
struct CfgRecord {
    u16 u16Type;
    u16 u16Id;
    std::map<u16, std::pair<u8, std::string>> items;   /* signal -> (NMS data type, value) */
};
std::string CfgFile(const std::vector<CfgRecord> &records)
{
    std::string f = Le32(1) + Le32(static_cast<u32>(records.size())) + Le16(0) + Le16(0);
    for (const CfgRecord &r : records) {
        f += Le16(r.u16Type) + Le16(r.u16Id) + static_cast<char>(r.items.size());
        for (const auto &i : r.items) {
            f += Le16(i.first) + static_cast<char>(i.second.first) + Le16(static_cast<u16>(i.second.second.size())) +
                 i.second.second;
        }
    }
    return f;
}
u16 Le16At(const std::string &s, size_t at) { return static_cast<u16>(static_cast<u8>(s[at]) | (static_cast<u8>(s[at + 1]) << 8)); }
/* The records of a file; false when a record or an item runs past its end. */
bool ParseCfgFile(const std::string &f, u32 *pu32Count, std::vector<CfgRecord> *pRecords)
{
    if (f.size() < 12 || Le16At(f, 0) != 1 || Le16At(f, 2) != 0) {
        return false;
    }
    *pu32Count = Le16At(f, 4) | (static_cast<u32>(Le16At(f, 6)) << 16);
    size_t at = 12;
    while (at < f.size()) {
        if (f.size() < at + 5) {
            return false;
        }
        CfgRecord r{Le16At(f, at), Le16At(f, at + 2), {}};
        const u8 n = static_cast<u8>(f[at + 4]);
        at += 5;
        for (u8 i = 0; i < n; ++i) {
            if (f.size() < at + 5) {
                return false;
            }
            const u16 u16Len = Le16At(f, at + 3);
            if (f.size() < at + 5 + u16Len) {
                return false;
            }
            r.items[Le16At(f, at)] = {static_cast<u8>(f[at + 2]), f.substr(at + 5, u16Len)};
            at += 5 + u16Len;
        }
        pRecords->push_back(r);
    }
    return true;
}

/* A server of the NMS's side: the development NMS server certificate (127.0.0.1, RSA), clients of the development CA. */
bintest::FtpTls NmsServerTls()
{
    return {NmsUnit::DevCaDir() + "/nms_server.crt", NmsUnit::DevCaDir() + "/nms_server.key",
            NmsUnit::DevCaDir() + "/dev_ca.crt", true};
}

std::string GzipProgram() { return (access("/usr/bin/gzip", X_OK) == 0) ? "/usr/bin/gzip" : "/bin/gzip"; }

/* The equipment of a fresh unit whose types have configuration items: the
 * system, the rectifier group, the battery group and its string, the
 * temperature-control group with its fan group, heater and air conditioner. */
const std::map<u16, u16> kEquipmentWithItems = {{1, 0x8001},   {3, 0x8003},   {4, 0x8004},   {5, 0x8005},
                                                {555, 0x800B}, {556, 0x800C}, {557, 0x8020}, {558, 0x8021}};

class NmsTransferUnit : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(NmsUnit::EnterNetwork()); }
    void SetUp() override { ASSERT_TRUE(m_nms.Up()); }
    void TearDown() override { m_pServer.reset(); }

    /* A configuration file holds the equipment the plug-in knows when it is asked for: the
     * wait until every one of the list is made. */
    void WaitForEquipmentWithItems()
    {
        for (const auto &e : kEquipmentWithItems) {
            ASSERT_TRUE(m_nms.WaitForEquipment(e.second, e.first)) << std::hex << e.second << "\n" << m_unit.RunLog();
        }
    }
    /* gzip run on a file of the board's sim/ folder: its output. */
    std::string Gzip(const std::string &option, const std::string &content)
    {
        m_unit.WriteFile("/sim/nms/gzip.in", content);
        zevtest::Child gzip({GzipProgram(), option, m_unit.HostPath("/sim/nms/gzip.in")});
        return gzip.All(30000);
    }
    /* A value of the system's configuration as the NMS reads it (big-endian), or "" without one. */
    std::string SystemValue(u16 u16Sig)
    {
        const NmsFrameView a = m_nms.Ask(kCmdQuery, bintest::EquipKey(0x8001, 1));
        if (!a.ok || a.data.size() < 6 || a.data[0] != 0) {
            ADD_FAILURE() << "no configuration of the system";
            return "";
        }
        const std::string d = Str(a.data);
        for (size_t at = 6; at + 5 <= d.size();) {
            const u16 u16Len = static_cast<u16>((static_cast<u8>(d[at + 3]) << 8) | static_cast<u8>(d[at + 4]));
            if ((static_cast<u16>((static_cast<u8>(d[at]) << 8) | static_cast<u8>(d[at + 1]))) == u16Sig) {
                return d.substr(at + 5, u16Len);
            }
            at += 5 + u16Len;
        }
        return "";
    }
    bool UserLogHolds(const std::string &text)
    {
        return zevtest::Eventually([&] { return m_unit.ReadFile(kUserLog).find(text) != std::string::npos; }, 30000, 20);
    }
    static std::string FloatBe(float f)
    {
        const std::string le = FloatLe(f);
        return std::string(le.rbegin(), le.rend());
    }
    /* The NMS names an FTP server for a session: the end report, acknowledged. */
    devsim::NmsFtFrame OutBand(u8 u8Type, u16 u16Sid, u8 u8Security, const std::string &path, const std::string &user = "unit",
                               const std::string &pass = "secret")
    {
        devsim::NmsFtpServer server;
        server.u8Security = u8Security;
        server.u16Port = kFtpPort;
        server.user = user;
        server.pass = pass;
        server.path = path;
        const NmsFrameView start = m_nms.Ask(kCmdFtStartOut, devsim::NmsFtStartOut(kApp, u8Type, 0, u16Sid, server, {}));
        EXPECT_TRUE(start.ok);
        EXPECT_EQ(0, devsim::NmsFtParse(kCmdFtStartOut, start.data).u8Code) << "the start answered 0";
        const devsim::NmsFtFrame end = m_nms.EndReportOf(u16Sid, 120000);
        EXPECT_TRUE(end.ok) << "no end report of session " << u16Sid << "\n" << m_unit.RunLog();
        m_nms.AckEnd(kApp, u8Type, u16Sid);
        return end;
    }

    NmsUnit m_nms;
    zevtest::UnitRun &m_unit = m_nms.Unit();
    std::unique_ptr<zevtest::Child> m_pServer;
};

TEST_F(NmsTransferUnit, ConfigurationFileUpCompressedAndDownAppliedInBand)
{
    ASSERT_NO_FATAL_FAILURE(WaitForEquipmentWithItems());
    /* the unit's configuration, gzip-compressed: the CRC of the compressed bytes, gunzip reads them */
    const NmsTransfer up = m_nms.InBandUpload(kApp, kTypeUp, 0x1901, 1, {});
    ASSERT_TRUE(up.ok) << m_unit.RunLog();
    EXPECT_EQ(0, up.u8StartCode);
    EXPECT_EQ(0, up.u8EndCode);
    const std::string gz = Str(up.bytes);
    EXPECT_EQ(Crc(gz), up.u16Crc);
    const std::string file = Gzip("-dc", gz);
    u32 u32Count = 0;
    std::vector<CfgRecord> records;
    ASSERT_TRUE(ParseCfgFile(file, &u32Count, &records)) << "records that fill the file";
    /* the equipment with configuration items (named settings kept in the settings file), each once */
    std::map<u16, u16> equipment;
    for (const CfgRecord &r : records) {
        EXPECT_EQ(0u, equipment.count(r.u16Id));
        equipment[r.u16Id] = r.u16Type;
        EXPECT_FALSE(r.items.empty());
    }
    EXPECT_EQ(kEquipmentWithItems, equipment);
    EXPECT_EQ(records.size(), u32Count);
    for (const CfgRecord &r : records) {
        if (r.u16Id == 1) {
            ASSERT_EQ(1u, r.items.count(kSigDcOv));
            EXPECT_EQ(std::make_pair(u8{7}, FloatLe(58.0f)), r.items.at(kSigDcOv)) << "a float as the unit holds it";
            ASSERT_EQ(1u, r.items.count(kSigNmsAddress));
            EXPECT_EQ(std::make_pair(u8{10}, Le32(0xC0A8000A)), r.items.at(kSigNmsAddress));
        }
    }
    EXPECT_TRUE(UserLogHolds("config file up"));
    /* the session's files go with it */
    EXPECT_TRUE(zevtest::Eventually(
        [&] { return !m_unit.FileExists("/tmp/bin_session_1901.gz") && !m_unit.FileExists("/tmp/bin_config_data_up.ivra"); },
        30000, 20));

    /* a file made by gzip sent back, prepared and applied */
    ASSERT_EQ(NmsBytes{0}, m_nms.Ask(kCmdPrepare).data);
    const std::string down =
        CfgFile({{0x8001, 1, {{kSigDcOv, {7, FloatLe(57.5f)}}, {kSigAmbHigh, {7, FloatLe(60.0f)}}}}});
    const std::string downGz = Gzip("-c", down);
    ASSERT_FALSE(downGz.empty());
    const NmsTransfer sent = m_nms.InBandDownload(kApp, kTypeDown, 0x1801, 1, {}, Bytes(downGz));
    ASSERT_TRUE(sent.ok) << m_unit.RunLog();
    EXPECT_EQ(0, sent.u8EndCode);
    EXPECT_EQ(Crc(downGz), sent.u16Crc) << "the CRC of the compressed file received";
    EXPECT_TRUE(UserLogHolds("config file down"));
    const NmsFrameView applied = m_nms.Ask(kCmdApply);
    ASSERT_TRUE(applied.ok) << m_unit.RunLog();
    EXPECT_EQ(NmsBytes{0}, applied.data) << "every record applied";
    EXPECT_EQ(FloatBe(57.5f), SystemValue(kSigDcOv));
    EXPECT_EQ(FloatBe(60.0f), SystemValue(kSigAmbHigh));

    /* a value out of range: the record refused, its signals listed with reason 33, nothing of it applied */
    ASSERT_EQ(NmsBytes{0}, m_nms.Ask(kCmdPrepare).data);
    const std::string bad = CfgFile({{0x8001, 1, {{kSigDcOv, {7, FloatLe(70.0f)}}}}});
    const NmsTransfer badSent = m_nms.InBandDownload(kApp, kTypeDown, 0x1802, 0, {}, Bytes(bad));
    ASSERT_TRUE(badSent.ok);
    EXPECT_EQ(0, badSent.u8EndCode);
    EXPECT_EQ(Crc(bad), badSent.u16Crc);
    EXPECT_EQ((NmsBytes{2, 0, 1, 0x00, 0x01, 0x21, 0x11, 33}), m_nms.Ask(kCmdApply).data);
    EXPECT_EQ(FloatBe(57.5f), SystemValue(kSigDcOv));
    /* applied already, so not again; and a download that was not prepared ends with code 3 */
    EXPECT_EQ(NmsBytes{255}, m_nms.Ask(kCmdApply).data);
    const NmsTransfer unprepared = m_nms.InBandDownload(kApp, kTypeDown, 0x1803, 0, {}, Bytes(down));
    ASSERT_TRUE(unprepared.ok);
    EXPECT_EQ(0, unprepared.u8StartCode);
    EXPECT_EQ(3, unprepared.u8EndCode);
}

TEST_F(NmsTransferUnit, ConfigurationFileOverFtpsBothWays)
{
    /* ProFTPD presents the NMS's server certificate (127.0.0.1) and takes the unit's factory one */
    if (!bintest::FtpServerUnpacked("proftpd")) {
        GTEST_SKIP() << "proftpd not unpacked (./zev setup)";
    }
    std::string why;
    m_pServer = bintest::StartProftpd(m_unit.HostPath("/srv/ftp"), kFtpPort, NmsServerTls(), &why);
    ASSERT_TRUE(m_pServer) << why;
    ASSERT_NO_FATAL_FAILURE(WaitForEquipmentWithItems());
    const devsim::NmsFtFrame up = OutBand(kTypeUp, 0x1911, 1, "cfg_up.ivra");
    EXPECT_EQ(0, up.u8Code) << m_unit.ReadFile("/srv/proftpd.tls");
    const std::string stored = m_unit.ReadFile("/srv/ftp/cfg_up.ivra");
    EXPECT_EQ(Crc(stored), up.u16Crc) << "the CRC of the file the server stored";
    u32 u32Count = 0;
    std::vector<CfgRecord> records;
    ASSERT_TRUE(ParseCfgFile(stored, &u32Count, &records));
    EXPECT_EQ(kEquipmentWithItems.size(), u32Count);

    /* the download: prepared, fetched with RETR, applied */
    m_unit.WriteFile("/srv/ftp/cfg_down.ivra", CfgFile({{0x8001, 1, {{kSigDcOv, {7, FloatLe(56.5f)}}}}}));
    ASSERT_EQ(NmsBytes{0}, m_nms.Ask(kCmdPrepare).data);
    const devsim::NmsFtFrame down = OutBand(kTypeDown, 0x1811, 1, "cfg_down.ivra");
    EXPECT_EQ(0, down.u8Code);
    EXPECT_EQ(Crc(m_unit.ReadFile("/srv/ftp/cfg_down.ivra")), down.u16Crc);
    EXPECT_EQ(NmsBytes{0}, m_nms.Ask(kCmdApply).data);
    EXPECT_EQ(FloatBe(56.5f), SystemValue(kSigDcOv));
    /* the server's commands by connection, beside any dialogue that an over-time cut short */
    std::string seen;
    EXPECT_TRUE(bintest::WaitForFtpDialogues(
        [this] { return bintest::ProftpdDialogues(m_unit.ReadFile("/srv/proftpd.cmds")); },
        [this] { return m_unit.RunLog(); },
        {{"AUTH", "USER", "PASS", "PBSZ", "PROT", "CCC", "TYPE", "REST", "PASV", "STOR", "QUIT"},
         {"AUTH", "USER", "PASS", "PBSZ", "PROT", "CCC", "TYPE", "SIZE", "REST", "PASV", "RETR", "QUIT"}},
        &seen))
        << seen;
    /* the password reached the server and no log */
    EXPECT_EQ(std::string::npos, m_unit.RunLog().find("secret"));
}

TEST_F(NmsTransferUnit, FtpsServerWithoutCccFailsTheDialogueWithItsLine)
{
    if (!bintest::FtpServerUnpacked("vsftpd")) {
        GTEST_SKIP() << "vsftpd not unpacked (./zev setup)";
    }
    std::string why;
    const bintest::FtpTls stTls = NmsServerTls();
    m_pServer = bintest::StartVsftpd(m_unit.HostPath("/srv/ftp"), kFtpPort, &stTls, &why);
    ASSERT_TRUE(m_pServer) << why;
    const devsim::NmsFtFrame up = OutBand(kTypeUp, 0x1921, 1, "pub/cfg_up.ivra", "anonymous", "unit@");
    EXPECT_EQ(228, up.u8Code) << "an FTP step failed";
    EXPECT_EQ(0, up.u16Crc);
    EXPECT_TRUE(m_unit.WaitFor("session 1921 fail info:500", 30000)) << m_unit.RunLog();
    /* the dialogue given up at the refused CCC, beside any that an over-time cut short */
    std::string seen;
    EXPECT_TRUE(bintest::WaitForFtpDialogues(
        [this] { return bintest::VsftpdDialogues(m_unit.ReadFile("/srv/vsftpd.log")); },
        [this] { return m_unit.RunLog(); }, {{"AUTH", "USER", "PASS", "PBSZ", "PROT", "CCC"}}, &seen))
        << seen;
    EXPECT_FALSE(m_unit.FileExists("/srv/ftp/pub/cfg_up.ivra"));
}

}  // namespace
