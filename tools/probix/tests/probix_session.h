/*
 * Test support: probix on a fresh board, its console on pipes. A session
 * starts build/bin/probix at a high time scale on the test's board root and
 * runs one console line at a time, giving what it printed up to the next
 * prompt. The EEPROM images are read as bytes for the byte-for-byte checks.
 */
#ifndef PROBIX_SESSION_H
#define PROBIX_SESSION_H

#include <memory>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "child_process.h"

namespace probixtest {

constexpr const char *kPrompt = "probix cmd->:";
constexpr const char *kZevEeprom = "/sys/class/i2c-adapter/i2c-0/0-0050/eeprom";
constexpr const char *kBackEeprom = "/sys/class/i2c-adapter/i2c-1/1-0056/eeprom";
constexpr const char *kUserEeprom = "/sys/class/i2c-adapter/i2c-1/1-0055/eeprom";

class Session {
public:
    /* Starts probix with these arguments; the banner is what came before the first prompt. */
    explicit Session(const std::vector<std::string> &args = {});
    ~Session();
    /* Sends a line and gives the output up to the next prompt ("" and a failure when none came). */
    std::string Run(const std::string &line);
    /* Sends text without waiting. */
    void Send(const std::string &text) { m_child.Send(text); }
    /* Output up to the next prompt. */
    std::string UntilPrompt();
    /* Output up to and with the text given ("" and a failure when it never came). */
    std::string UntilText(const std::string &text);
    /* Closes the input and waits for the end: the wait status. */
    int End(int iTimeoutMs = 30000);
    const std::string &Banner() const { return m_banner; }
    pid_t Pid() const { return m_pid; }

private:
    zevtest::Child m_child;
    std::string m_banner;
    pid_t m_pid = -1;
};

/* The board's EEPROM image as bytes. */
std::vector<unsigned char> Image(const std::string &boardPath);
/* A test on a fresh board, probix's environment set (board root, time scale). */
class ProbixTest : public zevtest::BoardTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace probixtest

#endif
