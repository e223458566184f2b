/*
 * Start-up cost of the SNMP agent's MIB: the read of the data file with its
 * checks, the walk into the descriptor tables and the MIB text written, for
 * the development data file of the build and for a data file at the
 * tables' capacities (255 scalars in three groups, 63 tables of 127 columns
 * each, 255 notifications of 20 objects each: the most a walk takes).
 * Printed per walk; the MIB text goes to a scratch file emptied before each.
 */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "../tests/snmp_data_file.h"
#include "bench_board.h"
#include "ivra_log.h"
#include "snmp_mib_init.h"
#include "snmp_settings.h"

namespace {

using snmpdata::DataFile;
using snmpdata::Row;

// Loads the shipped data file or generates a larger one in memory, then hands the bytes to the MIB
// walk over and over. Both benchmarks go through Walk, which empties the global tables and the
// scratch file before each pass, so each pass starts from the same state. The counts left in those
// tables become the printed counters and, for the generated file, the proof that the capacities
// were reached. main needs the board root and the log set up before it lets the benchmarks run.
const SnmpProductTexts kTexts = {"ro", "rw", "Key12345", "Org", "Contact"};

// A file that cannot be opened yields an empty string here, not an error; Walk tests for that and
// skips the benchmark.
std::string ShippedBytes()
{
    std::ifstream in(ZEV_SNMP_CFG_BIN, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// List(6, 3) gives "6,7,8" and a count of 0 gives an empty string. Rows use it to name children
// before those rows exist, so the caller must hand out exactly these ids next.
std::string List(unsigned long first, unsigned long count)
{
    std::string s;
    for (unsigned long i = 0; i < count; ++i) {
        s += (i == 0 ? "" : ",") + std::to_string(first + i);
    }
    return s;
}

std::string CapacityBytes()
{
    constexpr unsigned kScalarGroups = 3, kScalarsPerGroup = 85, kTables = 63, kColumns = 127, kTraps = 255,
                       kTrapObjects = 20;
    DataFile f;
    /* ids: 1 root, 2 scalar parent, 3 table parent, 4 and 5 the notification parents,
     * then groups, scalars, tables, columns, notifications in order */
    unsigned long next = 6;
    std::vector<Row> rows;
    std::string groups;
    std::vector<unsigned long> scalarIds;
    for (unsigned g = 0; g < kScalarGroups; ++g) {
        const unsigned long groupId = next++;
        groups += (g == 0 ? "" : ",") + std::to_string(groupId);
        // next already stands one past groupId, so the list names the ids the inner loop is about
        // to hand out: group 0 is id 6 with children 7 to 91, group 1 is id 92 with children 93 to
        // 177.
        rows.push_back({groupId, "capGroup" + std::to_string(g), g + 1, 1, 0, 0, 0, "group", 0, "/", "/",
                        List(next, kScalarsPerGroup)});
        for (unsigned i = 0; i < kScalarsPerGroup; ++i) {
            // Noted before the row is built, because the next++ in the row moves on to the
            // following id.
            scalarIds.push_back(next);
            rows.push_back({next++, "cap" + std::to_string(g) + "x" + std::to_string(i), i + 1, 3, 1, 0, 0,
                            "a scalar", 1, "0x8001,0x0,0x" + std::to_string(1000 + i), "/", "0"});
        }
    }
    std::string tables;
    for (unsigned t = 0; t < kTables; ++t) {
        const unsigned long tableId = next++;
        tables += (t == 0 ? "" : ",") + std::to_string(tableId);
        rows.push_back({tableId, "capT" + std::to_string(t) + "Table", t + 1, 2, 0, 0, 0, "a table", 3,
                        "0x8004,0x0,0x0", "/", List(next, kColumns)});
        for (unsigned c = 0; c < kColumns; ++c) {
            rows.push_back({next++, "capT" + std::to_string(t) + "c" + std::to_string(c), c + 1, 3, 3, 1, 0,
                            "a column", c == 0 ? 1u : 5u, "0x8004,0x0,0x0101", "0..32", "x"});
        }
    }
    std::string traps[2];
    for (unsigned n = 0; n < kTraps; ++n) {
        std::string objects;
        for (unsigned o = 0; o < kTrapObjects; ++o) {
            // The modulo wraps at the 255 scalars: notification 250 with o = 10 takes index 260 %
            // 255 = 5.
            objects += (o == 0 ? "" : ",") + std::to_string(scalarIds[(n + o) % scalarIds.size()]);
        }
        // Notifications 0 to 127 go below parent 4 and 128 to 254 below parent 5. At n = 128 the
        // second list starts without a comma and the arc begins at 1 again.
        traps[n / 128] += (n % 128 == 0 ? "" : ",") + std::to_string(next);
        rows.push_back({next++, "capTrap" + std::to_string(n), n % 128 + 1, 4, 0, 0, 0, "a notification", 0,
                        "0x8001,0x0,0x01A2", "/", objects});
    }
    // The parents' child lists are complete only now, so these rows are made last and the
    // collected ones appended, which keeps the root first.
    f.rows = {{1, "capMib", 1, 0, 0, 0, 0, "root", 0, "/", "/", "2,3,4,5"},
              {2, "capScalars", 1, 1, 0, 0, 0, "scalars", 0, "/", "/", groups},
              {3, "capTables", 2, 1, 0, 0, 0, "tables", 0, "/", "/", tables},
              {4, "capTrapsA", 3, 1, 0, 0, 0, "notifications", 0, "/", "/", traps[0]},
              {5, "capTrapsB", 4, 1, 0, 0, 0, "notifications", 0, "/", "/", traps[1]}};
    f.rows.insert(f.rows.end(), rows.begin(), rows.end());
    return f.Bytes();
}

void Walk(benchmark::State &state, const std::string &bytes, bool bCapacity)
{
    SnmpSetProductTexts(&kTexts);
    FILE *pText = tmpfile();
    if (pText == nullptr || bytes.empty()) {
        state.SkipWithError("no scratch file or no data file");
        return;
    }
    for (auto _ : state) {
        // Rewinding before the truncation also flushes text still buffered from the previous pass;
        // flushed afterwards, it would land in the emptied file.
        rewind(pText);
        if (ftruncate(fileno(pText), 0) != 0) {
            state.SkipWithError("scratch file not emptied");
            break;
        }
        // The tables are globals that outlive stInit, so they are cleared for each pass.
        CSnmpAgentMibInit::ClearTables();
        CSnmpAgentMibInit stInit;
        const u16 u16Ret = stInit.CreateMibFromBytes(reinterpret_cast<const u8 *>(bytes.data()),
                                                     static_cast<u32>(bytes.size()), pText);
        if (u16Ret != 0) {
            state.SkipWithError(("walk refused the data file: " + std::to_string(u16Ret)).c_str());
            break;
        }
    }
    // Guards the figure: a file that is accepted but fills less than the tables hold would time a
    // smaller walk.
    if (bCapacity && (g_snmpScalarCount != 255 || g_snmpTableCount != 63 || g_snmpTrapCount != 255)) {
        state.SkipWithError("the capacity file did not fill the tables");
    }
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
    state.counters["mib_text_bytes"] = static_cast<double>(ftell(pText));
    state.counters["scalars"] = g_snmpScalarCount;
    state.counters["tables"] = g_snmpTableCount;
    state.counters["notifications"] = g_snmpTrapCount;
    fclose(pText);
}

void BM_WalkShippedDataFile(benchmark::State &state)
{
    // Static, because the library may call this function several times while it settles the
    // iteration count.
    static const std::string s_bytes = ShippedBytes();
    Walk(state, s_bytes, false);
}

void BM_WalkDataFileAtCapacity(benchmark::State &state)
{
    static const std::string s_bytes = CapacityBytes();
    Walk(state, s_bytes, true);
}

}  // namespace

BENCHMARK(BM_WalkShippedDataFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WalkDataFileAtCapacity)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    zevbench::BenchBoard board;
    if (!board.Ok() || IVRA_PrintInit(0x100000) != 0) {
        fprintf(stderr, "no board root for the benchmark\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
