#include "probix_session.h"

#include <cstdlib>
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

std::string Session::UntilPrompt()
{
    std::string out;
    const std::string prompt(kPrompt);
    while (out.size() < prompt.size() || out.compare(out.size() - prompt.size(), prompt.size(), prompt) != 0) {
        std::string byte = m_child.Bytes(1, 60000);
        if (byte.empty()) {
            ADD_FAILURE() << "no prompt after: " << out;
            return out;
        }
        out += byte;
    }
    return out.substr(0, out.size() - prompt.size());
}

std::string Session::Run(const std::string &line)
{
    m_child.Send(line + "\n");
    return UntilPrompt();
}

int Session::End(int iTimeoutMs)
{
    m_child.CloseInput();
    (void)m_child.All(1000);
    return m_child.Wait(iTimeoutMs);
}

std::vector<unsigned char> Image(const std::string &boardPath)
{
    std::string bytes = zevtest::ReadBoardFile(boardPath);
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

void ProbixTest::SetUp()
{
    zevtest::BoardTest::SetUp();
    setenv("ZEV_BOARD_ROOT", m_strRoot.c_str(), 1);
    setenv("ZEV_TIME_SCALE", "20", 1);
}

void ProbixTest::TearDown()
{
    unsetenv("ZEV_BOARD_ROOT");
    zevtest::BoardTest::TearDown();
}

}  // namespace probixtest
