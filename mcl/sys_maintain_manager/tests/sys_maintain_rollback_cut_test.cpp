/* Power cuts anywhere in a rollback (see sys_maintain_powercut_support.h); a binary of its own, run beside
 * the update's. */
#include "sys_maintain_powercut_support.h"

namespace {

using namespace powercut;

/* The rollback of a unit whose banks carry the same board-support version, with the bank's
 * revert script, which writes a file of its own whole under its name. */
TEST_F(PowerCutTest, ACutAnywhereInARollbackLeavesABankThatBoots)
{
    Work work;
    work.prepare = [](zevtest::UnitRun &unit) {
        const std::string line = "version: R103C1 v1.0.3\n";
        unit.WriteFile("/sim/version", line);
        unit.WriteFile(BANK1_BSP_VERSION_FILE, line);
        unit.WriteFile(BRD_BANK0_ROOT REVERT_SCRIPT_NAME, "#!/bin/sh\n"
                                                          "printf 'older format\\n' > /mnt/log/update/.reverted.new\n"
                                                          "sync /mnt/log/update/.reverted.new\n"
                                                          "mv /mnt/log/update/.reverted.new /mnt/log/update/reverted\n");
        ASSERT_EQ(0, chmod(unit.HostPath(BRD_BANK0_ROOT REVERT_SCRIPT_NAME).c_str(), 0755));
        InstallPeer(unit, pkgtest::RollbackPeer());
    };
    work.points = [](zevtest::UnitRun &unit) {
        zevtest::UnitKillPoints points;
        points.watched = {"/mnt/app_bin0", "/mnt/app_bin1", BRD_BANK_DESCRIPTOR_DIR, UPDATE_LOG_DIR};
        points.armed = [&unit] { return PeerNoted(unit, "query "); };
        /* the peer's end and what the rollback leaves, so that every run counts the rollback's changes
         * to its end (on a loaded host a cut run saw the peer's end after 4 of the whole run's 9) */
        points.done = [&unit] {
            return unit.ReadFile("/sim/peer.log").find("end\n") != std::string::npos &&
                   unit.ReadFile(BRD_BANK_DESCRIPTOR) == kSwapped &&
                   unit.ReadFile("/mnt/log/update/reverted") == "older format\n";
        };
        return points;
    };
    work.whole = [](zevtest::UnitRun &unit) {
        EXPECT_EQ("query 0000b4\nrevert 0000b4\nend\n", unit.ReadFile("/sim/peer.log"));
        EXPECT_EQ(kSwapped, unit.ReadFile(BRD_BANK_DESCRIPTOR));
        EXPECT_EQ("older format\n", unit.ReadFile("/mnt/log/update/reverted"));
    };
    CutAtEachKillPoint(work, 4);
}

}  // namespace
