/*
 * The SNMP agent serving 255 scalars of source kind 4 from their value
 * buffers (the most its MIB walk takes: more than 255 scalars refuse the
 * data file), beside net-snmp's snmpd serving as many scalars of its own
 * ("override" lines) on another port of the same namespace, both asked by the same
 * client (SNMPv2c GETs built here, one request outstanding):
 * - GETs of one and of ten varbinds, the agent stepped as soon as a request
 *   waits at its socket: requests a second of each and their ratio;
 * - the latency of a GET with the agent stepped every 20 ms as its task
 *   steps it (median and 99th percentile), beside the poll period.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include "board_banks.h"
#include "../tests/snmp_data_file.h"
#include "../tests/snmp_script.h"
#include "../tests/snmp_test_model.h"
#include "../tests/snmp_tools.h"
#include "bench_board.h"
#include "board.h"
#include "child_process.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_snmp_agent.h"
#include "msg_manager.h"
#include "net_namespace.h"
#include "qta.h"
#include "snmp_netsnmp.h"
#include "snmp_settings.h"
#include "source_tree.h"

namespace {

// Runs two SNMP servers on loopback, the agent on the benchmark's thread and snmpd as a child
// process, and asks both through Client, which encodes and decodes the messages itself. Rig
// prepares files, settings, equipment answers and both servers once for all benchmarks. The agent
// answers only while something calls HandleEvents: AgentServes does so for the throughput figure,
// the benchmark's own loop for the latency figure, with the client on a second thread. The data
// file, snmpd's configuration and the requests share GroupOf and ArcOf, so a scalar number means
// the same last arcs in all three.
constexpr unsigned kScalars = 255;
constexpr u16 kAgentPort = 161;
constexpr u16 kSnmpdPort = 1161;
const double kPollPeriodUs = IVRA_SNMP_POLL_MS * 1000.0;
// The requests to the agent carry the second text as their community, so the literals in both
// benchmarks must change with it.
const SnmpProductTexts kTexts = {"public", "bzeqom", "Key12345", "Org", "Contact"};

// Gives the agent's queue a task to belong to; the agent itself is stepped by the benchmark's
// thread.
void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        (void)QTA_TaskDelay(100000);
    }
}

/* Scalar s (1..255) is .1.3.6.1.4.1.E.6.9.g.a: groups g of at most 128 (a node's most children). */
constexpr unsigned kGroup = 128;
// Scalar 128 is the last of group 1 and 129 the first of group 2, so 255 scalars make groups of
// 128 and 127.
unsigned GroupOf(unsigned s) { return 1 + (s - 1) / kGroup; }
// Counts from 1 in each group: scalar 128 has arc 128, 129 has arc 1 and 255 has arc 127.
unsigned ArcOf(unsigned s) { return 1 + (s - 1) % kGroup; }

/* The scalars (Unsigned32, kind 4) of the model's u32 and s32. */
std::string ScalarsFile()
{
    snmpdata::DataFile f;
    // Ids follow from the position: 1 is the root, 1 + g a group and 1 + uGroups + s a scalar.
    // With two groups, scalar 1 is id 4 and scalar 255 is id 258. The child lists and the rows
    // below must use the same formula.
    const unsigned uGroups = GroupOf(kScalars);
    std::string groups;
    for (unsigned g = 1; g <= uGroups; ++g) {
        groups += (g == 1 ? "" : ",") + std::to_string(1 + g);
    }
    f.rows.push_back({1, "benchMib", 9, 0, 0, 0, 0, "/", 0, "/", "/", groups});
    for (unsigned g = 1; g <= uGroups; ++g) {
        std::string kids;
        for (unsigned s = 1; s <= kScalars; ++s) {
            if (GroupOf(s) == g) {
                kids += (kids.empty() ? "" : ",") + std::to_string(1 + uGroups + s);
            }
        }
        f.rows.push_back({1 + g, "benchGroup" + std::to_string(g), g, 1, 0, 0, 0, "/", 0, "/", "/", kids});
    }
    for (unsigned s = 1; s <= kScalars; ++s) {
        // Odd and even scalars take turns between two signals, so the scripted equipment has to
        // know just those two.
        f.rows.push_back({1 + uGroups + s, "bench" + std::to_string(s), ArcOf(s), 3, 2, 0, 0, "/", 4,
                          (s % 2 != 0) ? "0x8071,0x0,0x1005" : "0x8071,0x0,0x1007", "/", "/"});
    }
    return f.Bytes();
}

/* ---- a GET of SNMPv2c, built and read by BER here ---- */

void PutLength(std::string *pOut, size_t uLen)
{
    // Below 128 the length is one byte. From there on it is 0x82 and two bytes, even where one
    // would do: 200 becomes 82 00 C8 and 300 becomes 82 01 2C. Lengths must stay below 65536.
    if (uLen < 128) {
        pOut->push_back(static_cast<char>(uLen));
    } else {
        pOut->push_back(static_cast<char>(0x82));
        pOut->push_back(static_cast<char>(uLen >> 8));
        pOut->push_back(static_cast<char>(uLen & 0xFF));
    }
}

// The value must be complete, since its length is written before it; messages are therefore built
// from the inside out.
std::string Tlv(u8 u8Tag, const std::string &value)
{
    std::string out(1, static_cast<char>(u8Tag));
    PutLength(&out, value.size());
    return out + value;
}

// Uses four bytes whatever the value, so 1 becomes 02 04 00 00 00 01. BER integers are signed, so
// a value from 0x80000000 up would read as negative; request ids count up from 1.
std::string Integer(u32 u32Value)
{
    std::string v;
    for (int i = 3; i >= 0; --i) {
        v.push_back(static_cast<char>((u32Value >> (8 * i)) & 0xFF));
    }
    return Tlv(0x02, v);
}

std::string Oid(const std::vector<u32> &arcs)
{
    // BER packs the first two arcs into one byte, 1.3 becoming 43, so at least two arcs must be
    // given.
    std::string v(1, static_cast<char>(40 * arcs[0] + arcs[1]));
    for (size_t i = 2; i < arcs.size(); ++i) {
        std::string part;
        u32 a = arcs[i];
        // The lowest seven bits go in first, with the top bit clear to mark the last byte; higher
        // groups are then put in front with the top bit set. 300 becomes 82 2C. Writing this byte
        // before the loop also gives arc 0 its single zero byte.
        part.insert(part.begin(), static_cast<char>(a & 0x7F));
        while ((a >>= 7) != 0) {
            part.insert(part.begin(), static_cast<char>(0x80 | (a & 0x7F)));
        }
        v += part;
    }
    return Tlv(0x06, v);
}

std::string GetRequest(const std::string &community, u32 u32RequestId, const std::vector<std::vector<u32>> &oids)
{
    std::string varbinds;
    for (const auto &o : oids) {
        // The value is NULL, as a GET asks for it. The explicit length 2 is needed because the
        // zero byte would otherwise end the literal.
        varbinds += Tlv(0x30, Oid(o) + std::string("\x05\x00", 2));
    }
    // Tag 0xA0 is a GetRequest; the two zeros are error status and error index, which a request
    // leaves at 0.
    const std::string pdu = Tlv(0xA0, Integer(u32RequestId) + Integer(0) + Integer(0) + Tlv(0x30, varbinds));
    // Version 1 on the wire stands for SNMPv2c.
    return Tlv(0x30, Integer(1) + Tlv(0x04, community) + pdu);
}

/* The response's request id and error status, and the number of its varbinds with a value; false when it
 * is none or a varbind has no value. */
bool ReadResponse(const u8 *p, size_t n, u32 *pu32Id, u32 *pu32Error, u32 *pu32Varbinds)
{
    // Both lambdas share this position and move it on, so the calls below must follow the order of
    // the fields in the message.
    size_t at = 0;
    // Reads a tag and a length and leaves the position on the first content byte. A caller thus
    // enters a sequence by reading on, or skips an element by adding its length.
    auto Header = [&](u8 *pu8Tag, size_t *puLen) {
        if (at + 2 > n) {
            return false;
        }
        *pu8Tag = p[at++];
        size_t uLen = p[at++];
        // Long form: the low seven bits tell how many length bytes follow, so 82 01 2C is 300.
        if (uLen & 0x80) {
            const size_t uBytes = uLen & 0x7F;
            uLen = 0;
            for (size_t i = 0; i < uBytes; ++i) {
                if (at >= n) {
                    return false;
                }
                uLen = (uLen << 8) | p[at++];
            }
        }
        *puLen = uLen;
        return at + uLen <= n;
    };
    auto Int = [&](u32 *pu32Out) {
        u8 u8Tag = 0;
        size_t uLen = 0;
        if (!Header(&u8Tag, &uLen) || u8Tag != 0x02) {
            return false;
        }
        u32 v = 0;
        // Takes whatever length the sender chose: 02 01 05 and 02 04 00 00 00 05 both give 5.
        for (size_t i = 0; i < uLen; ++i) {
            v = (v << 8) | p[at++];
        }
        *pu32Out = v;
        return true;
    };
    u8 u8Tag = 0;
    size_t uLen = 0;
    u32 u32Skip = 0;
    if (!Header(&u8Tag, &uLen) || u8Tag != 0x30 || !Int(&u32Skip) || !Header(&u8Tag, &uLen) || u8Tag != 0x04) {
        return false;
    }
    // Steps over the community text; the header read before it stopped at its first character.
    at += uLen;
    // Tag 0xA2 is a Response. The error index lands in u32Skip and is dropped.
    if (!Header(&u8Tag, &uLen) || u8Tag != 0xA2 || !Int(pu32Id) || !Int(pu32Error) || !Int(&u32Skip) ||
        !Header(&u8Tag, &uLen) || u8Tag != 0x30) {
        return false;
    }
    // uLen now belongs to the varbind list, the last header read, so this is where the list ends.
    const size_t uEnd = at + uLen;
    *pu32Varbinds = 0;
    while (at < uEnd) {
        if (!Header(&u8Tag, &uLen)) {
            return false;
        }
        // Taken before the inner headers are read, so the loop reaches the next varbind without
        // having to decode the value.
        const size_t uNext = at + uLen;
        size_t uOidLen = 0;
        size_t uValueLen = 0;
        u8 u8Value = 0;
        if (!Header(&u8Tag, &uOidLen)) {
            return false;
        }
        at += uOidLen;
        /* a value, not an exception (no such object or instance, end of view) nor NULL */
        if (!Header(&u8Value, &uValueLen) || u8Value == 0x05 || (u8Value >= 0x80 && u8Value <= 0x82)) {
            return false;
        }
        at = uNext;
        ++*pu32Varbinds;
    }
    return true;
}

/* The client: one UDP socket of the bench, one request outstanding. */
class Client {
public:
    // If no socket can be made the descriptor stays negative, sendto fails and Send returns false.
    Client() { m_iFd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0); }
    ~Client()
    {
        if (m_iFd >= 0) {
            close(m_iFd);
        }
    }
    bool Send(u16 u16Port, const std::string &community, const std::vector<std::vector<u32>> &oids)
    {
        sockaddr_in stTo{};
        stTo.sin_family = AF_INET;
        stTo.sin_port = htons(u16Port);
        stTo.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The new id replaces the previous one, so an answer to an earlier request no longer
        // matches. That is why one request at a time may be outstanding.
        const std::string request = GetRequest(community, ++m_u32Id, oids);
        return sendto(m_iFd, request.data(), request.size(), 0, reinterpret_cast<sockaddr *>(&stTo), sizeof(stTo)) ==
               static_cast<ssize_t>(request.size());
    }
    /* The answer of the last request with every varbind; false at the limit or for another answer. */
    bool Answered(size_t uVarbinds, int iTimeoutMs)
    {
        pollfd stPoll = {m_iFd, POLLIN, 0};
        // Late answers to earlier requests are read and passed over. Each turn polls with the full
        // limit again, so the limit applies to each datagram, not to the whole call.
        for (;;) {
            if (poll(&stPoll, 1, iTimeoutMs) <= 0) {
                return false;
            }
            // Larger than any UDP payload, so an answer is not cut short.
            u8 au8Buf[65536];
            const ssize_t n = recv(m_iFd, au8Buf, sizeof(au8Buf), 0);
            u32 u32Id = 0;
            u32 u32Error = 0;
            u32 u32Varbinds = 0;
            // A response that ReadResponse rejects, such as one with a missing instance, is passed
            // over too; the call then ends at the time limit.
            if (n > 0 && ReadResponse(au8Buf, static_cast<size_t>(n), &u32Id, &u32Error, &u32Varbinds) && u32Id == m_u32Id) {
                return u32Error == 0 && u32Varbinds == uVarbinds;
            }
        }
    }
    int Fd() const { return m_iFd; }

private:
    int m_iFd = -1;
    u32 m_u32Id = 0;
};

std::vector<std::vector<u32>> Oids(u32 u32Root, unsigned uFirst, unsigned uCount)
{
    std::vector<std::vector<u32>> oids;
    for (unsigned i = 0; i < uCount; ++i) {
        // Wraps past the last scalar: uFirst 250 with ten varbinds asks for scalars 251 to 255 and
        // then 1 to 5.
        const unsigned uScalar = 1 + (uFirst + i) % kScalars;
        // u32Root picks the server's subtree, 6 for the agent and 7 for snmpd. The final 0 is the
        // instance of a scalar.
        oids.push_back({1, 3, 6, 1, 4, 1, ZEV_SNMP_ENTERPRISE, u32Root, 9, GroupOf(uScalar), ArcOf(uScalar), 0});
    }
    return oids;
}

/* The agent over a scripted equipment side, snmpd beside it; this thread is the agent's task. */
struct Rig {
    // Declared first and so destroyed last: snmpd keeps its files below this root, and the
    // destructor's body ends snmpd before the root goes.
    zevbench::BenchBoard board;
    CSnmpAgent *pAgent = nullptr;
    snmptest::ScriptedPeer *pPeer = nullptr;
    // Stays -1 until a child is started; the destructor relies on that.
    pid_t snmpd = -1;
    bool bOk = false;
    std::string why;

    Rig()
    {
        if (!board.Ok() || !zevtest::EnterOwnNetwork(&why) || IVRA_PrintInit(0x100000) != 0 ||
            IVRA_MsgManagerInit() != 0) {
            why = "no board or network namespace: " + why;
            return;
        }
        (void)IVRA_LogControl(0, IVRA_LOG_ERR, IVRA_LOG_TO_FILE);   /* the run log only, no message trace */
        snmptest::RegisterModelItems();
        const std::string mib = ScalarsFile();
        SnmpSettings stRec{};
        SnmpSetProductTexts(&kTexts);
        // The defaults come first, then the two changes, then the packing. Resetting later would
        // undo the changes, and packing earlier would leave them out of the file.
        CSnmpAgentUsrMgmt::ResetSettings(&stRec);
        stRec.u32Version = SNMP_VERSION_ALL;
        stRec.u8TrapCount = 0;
        u8 au8Record[SNMP_RECORD_LEN];
        SnmpPackRecord(&stRec, au8Record);
        u32 u32Agent = 0;
        if (BRD_MkdirAll(BRD_BANK0_DIR, 0755) != 0 || BRD_MkdirAll("/mnt/log", 0755) != 0 ||
            BRD_MkdirAll(SNMP_SETTINGS_DIR, 0755) != 0 ||
            BRD_WriteFileWhole(BRD_BANK0_ROOT "snmp_cfg.bin", mib.data(), mib.size(), 0644, false) != 0 ||
            BRD_WriteFileWhole(SNMP_SETTINGS_PATH, au8Record, sizeof(au8Record), 0600, false) != 0 ||
            QTA_TaskCreate("SNMPQUEUE", &u32Agent, IdleTask, 20, 0, 0, nullptr) != 0 ||
            IVRA_MsgModuleReg(IVRA_MODULE_SNMP, u32Agent, IVRA_SNMP_EVT_MSG, IVRA_SNMP_QUEUE_DEPTH) != 0) {
            why = "no bank files or module";
            return;
        }
        setenv("IVRA_ROOT_DIR", BRD_BANK0_ROOT, 1);
        setenv("IVRA_LOG_DIR", "/mnt/", 1);
        /* the equipment side: one equipment 7 of the model's type, its u32 and s32 */
        pPeer = new snmptest::ScriptedPeer([](const snmptest::Request &r) {
            if (r.type == IVRA_MSG_EQ_GET_TYPE_EQUIPS) {
                return snmptest::Reply(snmptest::U16s({snmptest::kModelType, 1, 7}));
            }
            // Six bytes are three 16-bit values: equipment, count and one signal, so just queries
            // for a single signal are answered.
            if (r.type == IVRA_MSG_EQ_QUERY_SIG && r.payload.size() == 6) {
                // The casts to u8 keep a byte of 0x80 or more from turning negative where char is
                // signed. Bytes 05 10 give signal 0x1005, whose value is then 3 * 4101 = 12303.
                const unsigned uSig = static_cast<u8>(r.payload[4]) | (static_cast<u8>(r.payload[5]) << 8);
                return snmptest::Reply(snmptest::U16s({0, 7, 1, uSig, 4}) + snmptest::Le32(uSig * 3u));
            }
            return snmptest::NoReply();
        });
        pAgent = CSnmpAgent::GetInstance();
        if (pAgent == nullptr || pAgent->StartServing() != 0) {
            why = "the agent did not start";
            return;
        }
        pAgent->HandleEvents(IVRA_SNMP_EVT_POLL);   /* the configuration read */
        // Last step of the setup: bOk becomes true only with both servers up, so neither benchmark
        // runs with just one of them.
        bOk = StartSnmpd();
    }
    ~Rig()
    {
        // The test matters beyond skipping work: kill with pid -1 would signal every process the
        // caller may signal.
        if (snmpd > 0) {
            (void)kill(snmpd, SIGTERM);
            (void)zevtest::WaitChild(snmpd, 5000);
        }
        if (pAgent != nullptr && bOk) {
            SnmpNetSnmpShutdown();
        }
        delete pPeer;
    }
    /* snmpd of the Debian package (unpacked by ./zev), as many "override" scalars under .E.7.9 */
    bool StartSnmpd()
    {
        const char *pszDir = getenv("ZEV_SNMP_DAEMONS");
        // An unset or empty variable falls back to the build tree. The c_str() gives both branches
        // one type, and its temporary lives until the whole path has been put together.
        const std::string binary = std::string((pszDir != nullptr && pszDir[0] != '\0')
                                                   ? pszDir
                                                   : zevtest::SourceFile("build/tools/netsnmp").c_str()) +
                                   "/usr/sbin/snmpd";
        if (access(binary.c_str(), X_OK) != 0) {
            why = "snmpd is not unpacked (./zev bench unpacks it into build/tools/netsnmp)";
            return false;
        }
        const std::string dir = board.Root() + "/snmpd";
        (void)mkdir(dir.c_str(), 0700);
        {
            // The surrounding block closes the stream at its end, so the configuration is fully
            // written before snmpd starts and reads it.
            std::ofstream conf(dir + "/snmpd.conf");
            conf << "rocommunity public 127.0.0.1\n";
            for (unsigned s = 1; s <= kScalars; ++s) {
                conf << "override .1.3.6.1.4.1." << ZEV_SNMP_ENTERPRISE << ".7.9." << GroupOf(s) << "." << ArcOf(s)
                     << ".0 uinteger " << s * 3 << "\n";
            }
        }
        // -f keeps snmpd in the foreground, so the pid kept here is the server's own and the
        // destructor's SIGTERM reaches it. -C restricts it to the configuration file named here.
        snmpd = zevtest::SpawnChild(binary,
                                    {"snmpd", "-f", "-Lf", dir + "/snmpd.log", "-C", "-c", dir + "/snmpd.conf",
                                     "udp:127.0.0.1:" + std::to_string(kSnmpdPort)},
                                    {"SNMPCONFPATH=" + dir, "SNMP_PERSISTENT_DIR=" + dir, "HOME=" + dir, "MIBS=",
                                     "MIBDIRS=" + dir, "PATH=/usr/bin:/bin"});
        Client client;
        // snmpd needs time to open its port, and requests sent before that are lost. Up to 100
        // tries of 100 ms give it about ten seconds.
        for (int i = 0; i < 100; ++i) {
            if (client.Send(kSnmpdPort, "public", Oids(7, 0, 1)) && client.Answered(1, 100)) {
                return true;
            }
        }
        why = "snmpd did not answer";
        return false;
    }
    /* Steps the agent until the client has its answer. */
    bool AgentServes(Client *pClient, size_t uVarbinds)
    {
        for (int i = 0; i < 200; ++i) {
            fd_set stRead;
            FD_ZERO(&stRead);
            int iFds = 0;
            int iBlock = 0;
            struct timeval stTimeout = {0, 0};
            snmp_select_info(&iFds, &stRead, &stTimeout, &iBlock);
            // Replaces whatever timeout net-snmp proposed, so one turn waits at most 10 ms; 200
            // turns without a request end after about two seconds.
            stTimeout = {0, 10000};
            if (select(iFds, &stRead, nullptr, nullptr, &stTimeout) > 0) {
                pAgent->HandleEvents(IVRA_SNMP_EVT_POLL);
                // A step does not have to be the one that sends this answer, so a miss goes back
                // to waiting and stepping.
                if (pClient->Answered(uVarbinds, 50)) {
                    return true;
                }
            }
        }
        return false;
    }
};

Rig *TheRig(benchmark::State &state)
{
    // Built at the first call and shared by the benchmarks. A failed setup is not tried again:
    // each benchmark is skipped with the same reason.
    static Rig s_rig;
    if (!s_rig.bOk) {
        state.SkipWithError(s_rig.why.c_str());
        return nullptr;
    }
    return &s_rig;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

/* One GET of the agent and one of snmpd an iteration, each timed alone. */
void BM_GetBesideSnmpd(benchmark::State &state)
{
    Rig *pRig = TheRig(state);
    if (pRig == nullptr) {
        return;
    }
    const unsigned uVarbinds = static_cast<unsigned>(state.range(0));
    Client client;
    double dAgent = 0;
    double dSnmpd = 0;
    unsigned uFirst = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // The request must be sent first: AgentServes steps the agent once a datagram waits at its
        // socket.
        if (!client.Send(kAgentPort, "bzeqom", Oids(6, uFirst, uVarbinds)) || !pRig->AgentServes(&client, uVarbinds)) {
            state.SkipWithError("the agent did not answer");
            break;
        }
        const auto t1 = std::chrono::steady_clock::now();
        // snmpd runs in a process of its own, so waiting for the answer is enough here.
        if (!client.Send(kSnmpdPort, "public", Oids(7, uFirst, uVarbinds)) || !client.Answered(uVarbinds, 2000)) {
            state.SkipWithError("snmpd did not answer");
            break;
        }
        const auto t2 = std::chrono::steady_clock::now();
        dAgent += Seconds(t1 - t0);
        dSnmpd += Seconds(t2 - t1);
        // Moves on after both were asked, so the two servers get the same scalars within one
        // iteration.
        uFirst += uVarbinds;
    }
    const double n = static_cast<double>(state.iterations());
    // Both sums are still 0 when the very first GET fails, and the divisions below need them
    // positive.
    if (dAgent > 0 && dSnmpd > 0) {
        state.counters["agent_gets_per_s"] = n / dAgent;
        state.counters["snmpd_gets_per_s"] = n / dSnmpd;
        // Both served n GETs, so n cancels out of the ratio of the rates. With 50 us for the agent
        // and 100 us for snmpd it is 2; above 1 the agent is faster.
        state.counters["agent_to_snmpd"] = dSnmpd / dAgent;
    }
    state.counters["varbinds"] = uVarbinds;
}

/* GETs at random moments while this thread steps the agent every 20 ms, as its task does. */
void BM_GetLatencyWithTheTasksPoll(benchmark::State &state)
{
    Rig *pRig = TheRig(state);
    if (pRig == nullptr) {
        return;
    }
    for (auto _ : state) {
        std::vector<double> latencies;
        std::atomic<bool> bStop{false};
        std::atomic<bool> bFailed{false};
        // The client needs its own thread because this one has to keep stepping the agent while a
        // GET is waiting.
        std::thread manager([&] {
            Client client;
            // The fixed seed gives each run the same sequence of pauses.
            std::mt19937 rng(74);
            // Pauses of up to 30 ms reach beyond the 20 ms period, so requests arrive at varying
            // points between two steps.
            std::uniform_int_distribution<int> pause(0, 30);
            for (unsigned i = 0; i < 200 && !bFailed; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(pause(rng)));
                const auto t0 = std::chrono::steady_clock::now();
                if (!client.Send(kAgentPort, "bzeqom", Oids(6, i, 1)) || !client.Answered(1, 2000)) {
                    bFailed = true;
                    break;
                }
                latencies.push_back(Seconds(std::chrono::steady_clock::now() - t0) * 1e6);
            }
            // Reached after a failure as well, since the break leaves just the loop; without it
            // the stepping loop below would not end.
            bStop = true;
        });
        while (!bStop) {
            (void)QTA_TaskDelay(IVRA_SNMP_POLL_MS);
            pRig->pAgent->HandleEvents(IVRA_SNMP_EVT_POLL);
        }
        // latencies is a plain vector filled by the other thread, so it may be read only after
        // this join.
        manager.join();
        if (bFailed || latencies.empty()) {
            state.SkipWithError("a GET was not answered");
            break;
        }
        std::sort(latencies.begin(), latencies.end());
        // With 200 samples the median is index 100 and the 99th percentile index 198, the second
        // largest value. The check for an empty vector above keeps these indexes valid.
        state.counters["median_us"] = latencies[latencies.size() / 2];
        state.counters["p99_us"] = latencies[latencies.size() * 99 / 100];
    }
    state.counters["poll_period_us"] = kPollPeriodUs;
}

}  // namespace

BENCHMARK(BM_GetBesideSnmpd)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond)->Iterations(2000);
// One iteration is enough, as it already collects 200 GETs; a further one would overwrite the two
// latency counters.
BENCHMARK(BM_GetLatencyWithTheTasksPoll)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
