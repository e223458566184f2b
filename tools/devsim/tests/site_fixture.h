/*
 * Test support: a whole site of tools/devsim/sites/ beside a running unit, as
 * `./zev sim --site NAME` runs it: the site laid out on a fresh board, the
 * unit, devsim with the site's devices (its trace in sim/devsim.trace), the
 * pymodbus slave with the site's Modbus units on COM5, the site's settings
 * through the debugging console, and the console's reads the site tests share.
 */
#ifndef DEVSIM_TESTS_SITE_FIXTURE_H
#define DEVSIM_TESTS_SITE_FIXTURE_H

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "devsim_site.h"
#include "eventually.h"
#include "modbus_slave.h"
#include "unit_runner.h"

namespace sitetest {

inline std::string SitePath(const std::string &name) { return std::string(ZEV_SITES_DIR) + "/" + name; }
inline std::string Tool() { return std::string(ZEV_BIN_DIR) + "/devsim"; }

class SiteTest : public ::testing::Test {
protected:
    /* Board time uScale times host time; iLimitMs ends a wait whose condition never comes. */
    SiteTest(unsigned uScale, int iLimitMs) : m_unit(uScale), m_uScale(uScale), m_iLimitMs(iLimitMs) {}

    void TearDown() override
    {
        m_slave.Stop();
        if (m_sim > 0) {
            (void)kill(m_sim, SIGTERM);
            (void)zevtest::WaitChild(m_sim, 10000);
            m_sim = -1;
        }
        m_unit.Stop();
    }

    /* The site's files on the fresh board, as devsim writes them. */
    void LayOut(const std::string &path)
    {
        std::string error;
        ASSERT_TRUE(devsim::LoadSite(path, &m_site, &error)) << error;
        const pid_t pid = zevtest::SpawnChild(Tool(), {Tool(), "--board", m_unit.Root(), "--site", path, "--lay-out"});
        ASSERT_GT(pid, 0);
        const int iStatus = zevtest::WaitChild(pid, 60000);
        ASSERT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0) << iStatus;
        m_path = path;
    }
    void StartUnit()
    {
        ASSERT_TRUE(m_unit.Start());
        ASSERT_TRUE(m_unit.WaitFor("[SYSTEM_INIT] Success...", m_iLimitMs)) << m_unit.Console();
    }
    /* devsim with the site's devices (it goes on across restarts of the unit) and the Modbus slave. */
    void StartDevices()
    {
        if (m_sim <= 0) {
            setenv("ZEV_TIME_SCALE", std::to_string(m_uScale).c_str(), 1);
            m_sim = zevtest::SpawnChild(Tool(), {Tool(), "--board", m_unit.Root(), "--site", m_path, "--trace", Trace()});
            ASSERT_GT(m_sim, 0);
        }
        auto it = m_site.modbus.find("ttyS5");
        if (it != m_site.modbus.end()) {
            ASSERT_TRUE(m_slave.Start(m_unit.HostPath("/sim/tty/ttyS5"), it->second));
        }
    }
    void GiveSettings()
    {
        for (const std::string &s : m_site.settings) {
            EXPECT_TRUE(zevtest::Eventually(
                [&] { return m_unit.Answer({"a", s}).find("Set Sig Val OK!") != std::string::npos; }, m_iLimitMs, 200))
                << s;
        }
    }
    /* The site laid out, the unit started, the devices beside it and the settings given. */
    void StartSite(const std::string &name)
    {
        LayOut(SitePath(name));
        if (HasFatalFailure()) {
            return;
        }
        StartUnit();
        if (HasFatalFailure()) {
            return;
        }
        StartDevices();
        if (HasFatalFailure()) {
            return;
        }
        GiveSettings();
    }

    /* The ids the console lists for a type ("i"). */
    std::vector<u16> Ids(const std::string &type) const
    {
        std::vector<u16> out;
        const std::string text = m_unit.Answer({"i", type});
        const size_t at = text.find("Equip Id List :");
        if (at == std::string::npos) {
            return out;
        }
        std::istringstream in(text.substr(at + 15));
        std::string word;
        while (in >> word && word.compare(0, 2, "0x") == 0) {
            out.push_back(static_cast<u16>(std::stoul(word, nullptr, 16)));
        }
        return out;
    }
    /* Both halves of the run log, the older first. */
    std::string WholeRunLog() const
    {
        return m_unit.ReadFile("/mnt/sub_bin/sys_log/run_log_back.log") + m_unit.RunLog();
    }
    std::string Trace() const { return m_unit.HostPath("/sim/devsim.trace"); }

    zevtest::UnitRun m_unit;
    zevtest::ModbusSlave m_slave;
    devsim::Site m_site;
    std::string m_path;
    pid_t m_sim = -1;

private:
    unsigned m_uScale;
    int m_iLimitMs;
};

}  // namespace sitetest

#endif
