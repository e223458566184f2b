/*
 * Drives a probix process over its console and builds the board files that the tests feed it. A
 * Session reads up to the first prompt when it is made; Run then sends a line and reads to the
 * next prompt, so output left over from a bare Send would be taken for the next answer. Records
 * and samples are put together as little-endian bytes and written to the EEPROM or /dev/adc file.
 * ProbixTest puts the board root and time scale into the environment, so a Session must be made
 * after SetUp.
 */
#include "probix_session.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include <sys/wait.h>

namespace probixtest {

namespace {

std::vector<std::string> Command(const std::vector<std::string> &args)
{
    std::vector<std::string> all = {std::string(ZEV_BIN_DIR) + "/probix"};
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

}  // namespace

Session::Session(const std::vector<std::string> &args) : m_child(Command(args))
{
    m_banner = UntilPrompt();
    m_pid = m_child.Pid();
}

Session::~Session() { m_child.Stop(); }

std::string Session::UntilText(const std::string &text)
{
    std::string out;
    // The size test comes first because the subtraction would wrap on a shorter string.
    while (out.size() < text.size() || out.compare(out.size() - text.size(), text.size(), text) != 0) {
        // Reading single bytes leaves everything after the text for the next call. The 60 s limit
        // is for each byte, not for the whole answer.
        std::string byte = m_child.Bytes(1, 60000);
        if (byte.empty()) {
            ADD_FAILURE() << "no [" << text << "] after: " << out;
            return "";
        }
        out += byte;
    }
    return out;
}

std::string Session::UntilPrompt()
{
    const std::string out = UntilText(kPrompt);
    // An empty result may also be a command that printed nothing; only the recorded failure tells
    // the two apart.
    return out.empty() ? out : out.substr(0, out.size() - std::string(kPrompt).size());
}

std::string Session::Run(const std::string &line)
{
    m_child.Send(line + "\n");
    return UntilPrompt();
}

int Session::End(int iTimeoutMs)
{
    // Input is closed first, then the remaining output is drained, since a child blocked on a full
    // pipe would not end.
    m_child.CloseInput();
    (void)m_child.All(1000);
    return m_child.Wait(iTimeoutMs);
}

std::vector<unsigned char> Image(const std::string &boardPath)
{
    std::string bytes = zevtest::ReadBoardFile(boardPath);
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

// Lowest byte first: 0xA5A5AA55 is appended as 55 AA A5 A5.
void PutLe(std::vector<unsigned char> *pOut, unsigned u)
{
    for (int i = 0; i < 4; ++i) {
        pOut->push_back(static_cast<unsigned char>(u >> (8 * i)));
    }
}

std::vector<unsigned char> Record(const std::vector<float> &fields, bool bMarker)
{
    std::vector<unsigned char> out;
    if (bMarker) {
        PutLe(&out, 0xA5A5AA55u);
    }
    for (float f : fields) {
        unsigned u = 0;
        // Copies the float's bit pattern, not its value: 1.0f is 0x3F800000 and is stored as 00 00
        // 80 3F.
        memcpy(&u, &f, 4);
        PutLe(&out, u);
    }
    // The sum covers the marker too: 55 + AA + A5 + A5 is 0x249, stored as 49 02 00 00 when there
    // are no fields.
    unsigned sum = 0;
    for (unsigned char b : out) {
        sum += b;
    }
    PutLe(&out, sum);
    return out;
}

void PutRecord(size_t offset, const std::vector<unsigned char> &record)
{
    std::vector<unsigned char> image = Image(kZevEeprom);
    // The copy does not lengthen the image, so offset plus record size must stay within it.
    std::copy(record.begin(), record.end(), image.begin() + offset);
    zevtest::WriteBoardFile(kZevEeprom, std::string(image.begin(), image.end()));
}

void WriteSample(const Sample &s)
{
    std::vector<unsigned char> out;
    for (const auto &e : s.shunt) {
        for (int v : e) {
            PutLe(&out, static_cast<unsigned>(v));
        }
    }
    for (int v : s.codes) {
        PutLe(&out, static_cast<unsigned>(v));
    }
    // 6 * 4 shunt values and 32 codes of 4 bytes: 96 + 128 = 224. On a mismatch nothing is
    // written.
    ASSERT_EQ(224u, out.size());
    zevtest::WriteBoardFile("/dev/adc", std::string(out.begin(), out.end()));
}

/* A sample whose every compared channel lies inside its limits with the
 * built-in coefficients: shunts 2.658 mV * 15000 / 1329 = 30 mV, agnd 0 and
 * 2v5 2500, fuses 24 codes (510 mV with 21.408), the 50-57 V channels 2500
 * codes (53165 mV), DC and AC 40000 codes (53520 mV), BAT 30000 (52500 mV). */
Sample PassingSample()
{
    Sample s;
    for (auto &e : s.shunt) {
        e[0] = 15000;
        e[1] = 1329;
        e[2] = 0;
        e[3] = 1;
    }
    // codes starts at channel 6, hence the index ch - 6. Channels 31 to 33 are not set here and
    // stay 0.
    for (int ch = 6; ch <= 11; ++ch) {
        s.codes[ch - 6] = 24;
    }
    for (int ch = 12; ch <= 30; ++ch) {
        s.codes[ch - 6] = 2500;
    }
    s.codes[34 - 6] = 2500;
    s.codes[35 - 6] = 40000;
    s.codes[36 - 6] = 40000;
    s.codes[37 - 6] = 30000;
    return s;
}

std::vector<int> AdcFaultCounts()
{
    std::vector<unsigned char> image = Image(kZevEeprom);
    std::vector<int> out;
    for (size_t i = 0; i < 38; ++i) {
        unsigned u = 0;
        for (int b = 3; b >= 0; --b) {
            // The counters start at byte 192, low byte first, so the loop runs from the high byte
            // down. The last one ends at 192 + 4 * 38 = 344, which the image must reach.
            u = (u << 8) | image[192 + 4 * i + static_cast<size_t>(b)];
        }
        out.push_back(static_cast<int>(u));
    }
    return out;
}

namespace {
/* the time scale the test process had, given back after each test */
std::string g_scale;
bool g_bHadScale = false;
}  // namespace

void ProbixTest::SetUp()
{
    const char *pszScale = getenv("ZEV_TIME_SCALE");
    g_bHadScale = pszScale != nullptr;
    // Copied into a string because a later setenv may invalidate the pointer from getenv. The flag
    // keeps an unset variable apart from an empty one.
    g_scale = g_bHadScale ? pszScale : "";
    zevtest::BoardTest::SetUp();
    setenv("ZEV_BOARD_ROOT", m_strRoot.c_str(), 1);
    setenv("ZEV_TIME_SCALE", "20", 1);
}

void ProbixTest::TearDown()
{
    unsetenv("ZEV_BOARD_ROOT");
    if (g_bHadScale) {
        setenv("ZEV_TIME_SCALE", g_scale.c_str(), 1);
    } else {
        unsetenv("ZEV_TIME_SCALE");
    }
    zevtest::BoardTest::TearDown();
}

}  // namespace probixtest
