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
/* The bytes of an image at an offset. */
inline std::vector<unsigned char> At(const std::vector<unsigned char> &image, size_t offset, size_t len)
{
    return std::vector<unsigned char>(image.begin() + static_cast<long>(offset),
                                      image.begin() + static_cast<long>(offset + len));
}
/* The built-in COEFFICIENT fields: m_k[3], m_b[3], m_Kref[5], m_Ref[5]. */
constexpr float kCoefDefaults[16] = {1.338f, 1.338f, 1.75f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                                     2.658f, 7.9637f, 26.4258f, 75.0138f, 2483.4f};
/* True when the text holds that part. */
inline bool Has(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }
/* Appends a u32 little-endian. */
void PutLe(std::vector<unsigned char> *pOut, unsigned u);
/* A record of floats behind an optional marker (0xA5A5AA55), with its byte sum after it. */
std::vector<unsigned char> Record(const std::vector<float> &fields, bool bMarker);
/* Puts bytes into the main-board EEPROM image at that offset. */
void PutRecord(size_t offset, const std::vector<unsigned char> &record);
/* The sample record of /dev/adc: six shunt entries {code, ref_code, gnd_code, ref_num}, then 32 codes (channels 6-37). */
struct Sample {
    int shunt[6][4] = {};
    int codes[32] = {};
};
/* Writes the sample as the board's /dev/adc. */
void WriteSample(const Sample &s);

/* A sample whose every compared channel lies inside its pass limits with the built-in coefficients. */
Sample PassingSample();
/* The 38 ADC fault counters of the main-board EEPROM image. */
std::vector<int> AdcFaultCounts();

/* A test on a fresh board, probix's environment set (board root, time scale). */
class ProbixTest : public zevtest::BoardTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace probixtest

#endif
