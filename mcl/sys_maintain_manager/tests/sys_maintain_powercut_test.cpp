/* Power cuts anywhere in the unit's own update (see sys_maintain_powercut_support.h). */
#include "sys_maintain_powercut_support.h"

namespace {

using namespace powercut;

TEST_F(PowerCutTest, ACutAnywhereInTheUnitsUpdateLeavesABankThatBoots)
{
    Work work;
    work.prepare = [](zevtest::UnitRun &unit) {
        mkdir(unit.HostPath("/tmp").c_str(), 0755);
        ASSERT_TRUE(pkgtest::RunTool({"/bin/cp", s_pFolder->Path() + "/pkg.tar.gz", unit.HostPath("/tmp/pkg.tar.gz")}));
        InstallPeer(unit, pkgtest::UpdatePeer("pkg.tar.gz"));
    };
    work.points = [](zevtest::UnitRun &unit) {
        zevtest::UnitKillPoints points;
        points.watched = {"/mnt/app_bin0", "/mnt/app_bin1", BRD_BANK_DESCRIPTOR_DIR, UPDATE_LOG_DIR};
        /* from the prepare's answer on, which the peer notes before it asks for the start: the start's
         * own records are no part of the update */
        points.armed = [&unit] { return PeerNoted(unit, "prepare "); };
        points.iLimitMs = 120000;
        return points;   /* done: the unit restarts at the end */
    };
    work.whole = [](zevtest::UnitRun &unit) {
        EXPECT_EQ(kSwapped, unit.ReadFile(BRD_BANK_DESCRIPTOR)) << "the update went through";
        EXPECT_EQ(UPDATE_ATTR_LEN, unit.ReadFile(UPDATE_ATTR_LOG).size());
    };
    CutAtEachKillPoint(work, 10);
}

}  // namespace
