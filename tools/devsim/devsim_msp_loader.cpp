/* The package loader of the north master/slave line (see devsim_msp_loader.h). */
#include "devsim_msp_loader.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "devsim_msp_master.h"

namespace devsim {

namespace {

// The four steps must stay consecutive: Answered tests them as a range, and messages number them
// as step minus kStart, so the end command is step 2.
constexpr u8 kStart = 0xF0;
constexpr u8 kData = 0xF1;
constexpr u8 kEnd = 0xF2;
constexpr u8 kActivate = 0xF3;
constexpr u16 kMaxFrame = 224;
constexpr u8 kFill = 0xFF;

u8 Hi(u16 v) { return static_cast<u8>(v >> 8); }
u8 Lo(u16 v) { return static_cast<u8>(v); }

/* An answer the loader waits for: the command's step, its value word, its result, and for data the
 * last frame it must name. */
struct Expected {
    u8 u8Step;
    u8 au8Value[2];
    u8 u8Result;
    // Compared for data answers only; the other steps pass 0.
    u16 u16Last;
};

// Runs the load as a state machine on top of the master's polling. Due queues the frames of the
// present phase and notes the answers they must bring in m_expected; while that list is not empty
// nothing new is sent. Answered checks each answer against the front of the list and is what moves
// the phase on, apart from the step to the end command, which NextWindow takes when no frames are
// left.
class MspLoader : public MspMaster {
public:
    using MspMaster::MspMaster;

    bool Set(const std::string &key, const std::string &value, std::vector<CanFrame> *pOut,
             std::string *pError) override
    {
        // The value is ignored and the call succeeds even if the file cannot be loaded; that shows
        // in "phase" and "result".
        if (key == "start") {
            Begin();
            return true;
        }
        return MspMaster::Set(key, value, pOut, pError);
    }

    std::string Get(const std::string &key) const override
    {
        // Indexed by m_ePhase, so the names must keep the order of the Phase enum.
        static const char *const s_apszPhases[] = {"idle", "start", "data", "end", "activate", "done", "failed"};
        if (key == "phase") {
            return s_apszPhases[m_ePhase];
        }
        if (key == "result") {
            return m_result;
        }
        if (key == "acks") {
            return m_acks;
        }
        // Hides the base's count of frames heard under the same key.
        if (key == "frames") {
            return std::to_string(m_u32Sent);
        }
        return MspMaster::Get(key);
    }

protected:
    // Tick calls this only when the line is idle and a poll is due. Whatever is queued here starts
    // to go out in that same tick; if nothing is, the tick polls.
    void Due(u64 u64BoardMs, MasterIo *pIo) override
    {
        // Begin never leaves the phase idle, so the automatic start happens at most once.
        if (m_ePhase == kIdle && !m_bRan && Key(m_desc, "auto") != 0 && Connected()) {
            Begin();
        }
        if (m_ePhase == kIdle || m_ePhase == kDone || m_ePhase == kFailed || Queued() != 0) {
            return;
        }
        // With tries 300, 300 turns pass without an answer and the 301st fails the run. The count
        // restarts only when no answer is outstanding, so two expected answers share it.
        if (!m_expected.empty()) {
            /* the queue has gone out: each turn now is a poll for the answer */
            if (++m_u32Polls > Key(m_desc, "tries")) {
                Fail(pIo, "no answer to step " + std::to_string(m_expected.front().u8Step - kStart));
            }
            return;
        }
        m_u32Polls = 0;
        // During a pause the loader queues nothing and the master goes on polling.
        if (u64BoardMs < m_u64PauseUntil) {
            return;
        }
        switch (m_ePhase) {
        case kStarting:
            SendStart();
            break;
        case kReceiving:
            NextWindow(u64BoardMs);
            break;
        case kEnding:
            // The phase stays as it is until Answered has the reply; the entry in m_expected keeps
            // the next turn from sending the command twice.
            Send(kEnd, {0x12, 0x34}, {0xFF, 0xFF});
            Expect(kEnd, {0x12, 0x34}, 0, 0);
            break;
        case kActivating:
            Send(kActivate, {0x56, 0x78}, {0x01, 0xFF, 0xFF});
            Expect(kActivate, {0x56, 0x78}, 0, 0);
            break;
        default:
            break;
        }
    }

    void Answered(const MspFrame &f, u64 /*u64BoardMs*/, MasterIo *pIo) override
    {
        const bool bOwn = (f.cmd >> 8) == (Key(m_desc, "family") & 0xFF) && (f.cmd & 0xFF) >= kStart &&
                          (f.cmd & 0xFF) <= kActivate;
        if (!bOwn || m_ePhase == kIdle || m_ePhase == kDone || m_ePhase == kFailed) {
            return;   /* the slave's other services speak on the line too */
        }
        // This also catches a slave that answers the out-of-turn activation, for which nothing is
        // noted as expected.
        if (m_expected.empty()) {
            Fail(pIo, "an answer not asked for: " + FrameText("U", f.addr, f.cmd, f.data));
            return;
        }
        // A copy, because pop_front destroys the element a reference would name.
        const Expected e = m_expected.front();
        m_expected.pop_front();
        const bool bData = e.u8Step == kData;
        // The length is tested before any byte is read: value word and result make 3 bytes, and
        // the big-endian frame number of a data answer makes 5.
        if (f.cmd != Command(e.u8Step) || f.data.size() != (bData ? 5u : 3u) || f.data[0] != e.au8Value[0] ||
            f.data[1] != e.au8Value[1] || f.data[2] != e.u8Result) {
            Fail(pIo, "answer " + FrameText("U", f.addr, f.cmd, f.data) + " to step " + std::to_string(e.u8Step - kStart));
            return;
        }
        if (bData) {
            OnDataAnswer(static_cast<u16>((f.data[3] << 8) | f.data[4]), e.u16Last, pIo);
            return;
        }
        if (e.u8Result != 0) {
            return;   /* an end out of turn, answered as it must be: the data go on */
        }
        switch (e.u8Step) {
        case kStart:
            m_ePhase = kReceiving;
            break;
        case kEnd:
            m_ePhase = (Key(m_desc, "activate") != 0) ? kActivating : kDone;
            break;
        default:
            m_ePhase = kDone;
            break;
        }
        if (m_ePhase == kDone) {
            m_result = "ok";
            pIo->trace.push_back("loader ok");
        }
    }

    /* a frame the slave did not take goes again, first */
    void Dropped(const MspFrame &f) override
    {
        // The base calls this once its own repeats are used up. With resends 3, three drops in the
        // whole run are put back, at the head so that frame order holds. A fourth is not, and the
        // run then ends for want of an answer.
        if (m_ePhase != kFailed && m_ePhase != kDone && ++m_u32Drops <= Key(m_desc, "resends")) {
            (void)Queue(f, true);
        }
    }

private:
    enum Phase { kIdle, kStarting, kReceiving, kEnding, kActivating, kDone, kFailed };

    // Family 0xE1 and the data step 0xF1 give 0xE1F1.
    u16 Command(u8 u8Step) const { return static_cast<u16>((Key(m_desc, "family") & 0xFF) << 8 | u8Step); }

    /* A key given with a value ("" leaves it out). */
    bool Given(const char *pszKey, u32 *pu32Value) const
    {
        // Zero is a real setting here (endafter 0 means before the first window), so an absent key
        // needs its own result rather than a default.
        auto it = m_desc.keys.find(pszKey);
        return it != m_desc.keys.end() && !it->second.empty() && ParseU32(it->second, pu32Value);
    }

    void Begin()
    {
        // Everything a former run left is cleared, so "start" can begin a load again from any
        // phase.
        m_bRan = true;
        m_frames.clear();
        m_expected.clear();
        m_acks.clear();
        m_u32Sent = 0;
        m_u16Next = 0;
        m_u32Resends = 0;
        m_u32Drops = 0;
        m_bEndSent = m_bActSent = m_bPaused = m_bErrorDue = false;
        m_u64PauseUntil = 0;
        const u32 u32Size = Key(m_desc, "size");
        std::string content;
        auto file = m_desc.keys.find("file");
        FILE *pFile = (file != m_desc.keys.end() && !file->second.empty()) ? fopen(file->second.c_str(), "rb") : nullptr;
        // A size of 0 would never advance the cutting loop below, so it is refused here.
        if (pFile == nullptr || u32Size == 0 || u32Size > kMaxFrame) {
            if (pFile != nullptr) {
                fclose(pFile);
            }
            m_ePhase = kFailed;
            m_result = "failed: no file or a bad frame size";
            return;
        }
        char acBuf[4096];
        for (size_t n; (n = fread(acBuf, 1, sizeof(acBuf), pFile)) > 0;) {
            content.append(acBuf, n);
        }
        fclose(pFile);
        auto identity = m_desc.keys.find("identity");
        if (identity != m_desc.keys.end() && !identity->second.empty()) {
            Bytes head(identity->second.begin(), identity->second.end());
            // resize pads a short identity and cuts one longer than a frame.
            head.resize(u32Size, kFill);
            m_frames.push_back(head);
        }
        // The last piece is not padded: 300 bytes at size 128 become frames of 128, 128 and 44.
        for (size_t i = 0; i < content.size(); i += u32Size) {
            const std::string part = content.substr(i, u32Size);
            m_frames.emplace_back(part.begin(), part.end());
        }
        // At most 65535 frames, so the highest number is 0xFFFE. That leaves 0xFFFF free to mean
        // "none stored" in an answer and lets the 16-bit counters step past the last frame without
        // wrapping.
        m_ePhase = (m_frames.size() <= 0xFFFF) ? kStarting : kFailed;
        m_result = (m_ePhase == kStarting) ? "" : "failed: too many frames";
    }

    void Send(u8 u8Step, const Bytes &value, const Bytes &data)
    {
        MspFrame f;
        f.addr = Addr();
        f.cmd = Command(u8Step);
        f.data = value;
        f.data.insert(f.data.end(), data.begin(), data.end());
        (void)Queue(f);
    }

    void Expect(u8 u8Step, const Bytes &value, u8 u8Result, u16 u16Last)
    {
        // The value must have at least two bytes, as both are read without a check.
        m_expected.push_back({u8Step, {value[0], value[1]}, u8Result, u16Last});
    }

    void SendStart()
    {
        const u16 u16Count = static_cast<u16>(m_frames.size());
        const u16 u16Size = static_cast<u16>(Key(m_desc, "size"));
        // Ten frames of 128 bytes with window 4 give the data FF 21 00 0A 00 80 04 FF.
        Send(kStart, {0xFF, 0xFF},
             {0xFF, 0x21, Hi(u16Count), Lo(u16Count), Hi(u16Size), Lo(u16Size), static_cast<u8>(Key(m_desc, "window")), 0xFF});
        Expect(kStart, {0xFF, 0xFF}, 0, 0);
    }

    void SendData(u16 u16No)
    {
        // Frame 300 is 0x012C: its value word is 5A 2C and its data begin 01 2C FF FF.
        Bytes data = {Hi(u16No), Lo(u16No), 0xFF, 0xFF};
        data.insert(data.end(), m_frames[u16No].begin(), m_frames[u16No].end());
        Send(kData, {0x5A, Lo(u16No)}, data);
        // Repeated and resent frames count as well, so the total can exceed the number of frames
        // in the package.
        ++m_u32Sent;
    }

    /* The frames up to the next answer, or what the keys put between windows. */
    void NextWindow(u64 u64BoardMs)
    {
        const u16 u16Count = static_cast<u16>(m_frames.size());
        u32 u32At = 0;
        // Tested between windows only: with window 4 and pauseafter 6 the pause comes at frame 8.
        // The flag makes it happen once, and Due then waits for the time set here.
        if (!m_bPaused && Given("pauseafter", &u32At) && m_u16Next >= u32At) {
            m_bPaused = true;
            m_u64PauseUntil = u64BoardMs + Key(m_desc, "pause");
            return;
        }
        // Held to the time when frames are still left, since later an end would be in turn and not
        // answered with 1.
        if (!m_bEndSent && Given("endafter", &u32At) && m_u16Next >= u32At && m_u16Next < u16Count) {
            m_bEndSent = true;
            Send(kEnd, {0x12, 0x34}, {0xFF, 0xFF});
            Expect(kEnd, {0x12, 0x34}, 1, 0);
            return;
        }
        if (!m_bActSent && Given("actafter", &u32At) && m_u16Next >= u32At && m_u16Next < u16Count) {
            m_bActSent = true;
            Send(kActivate, {0x56, 0x78}, {0x01, 0xFF, 0xFF});   /* answered only after an end */
            // Nothing is expected for the activation itself, so the next turn goes straight on to
            // a window and asks for result 1 there.
            m_bErrorDue = true;   /* which the next answer reports */
            return;
        }
        if (m_u16Next >= u16Count) {
            m_ePhase = kEnding;
            return;
        }
        const u32 u32Window = Key(m_desc, "window");
        // With 10 frames, window 4 and next 8 this gives min(9, 11) = 9. Window 0 sends one frame
        // per answer, like window 1.
        const u16 u16Last = static_cast<u16>(std::min<u32>(u16Count - 1u, m_u16Next + (u32Window == 0 ? 0 : u32Window - 1)));
        u32 u32Repeat = 0;
        const bool bRepeat = Given("repeat", &u32Repeat);
        for (u16 n = m_u16Next; n <= u16Last; ++n) {
            SendData(n);
            if (bRepeat && n == u32Repeat) {
                SendData(n);   /* the unit stores it once; with window 0 it answers it again */
                // Two answers are due for this frame then, and the pending error belongs to the
                // first of them, so the flag is cleared before the second is noted below.
                if (u32Window == 0) {
                    Expect(kData, {0x5A, Lo(n)}, m_bErrorDue ? 1 : 0, n);
                    m_bErrorDue = false;
                }
            }
        }
        Expect(kData, {0x5A, Lo(u16Last)}, m_bErrorDue ? 1 : 0, u16Last);
        m_bErrorDue = false;
    }

    void OnDataAnswer(u16 u16Stored, u16 u16Last, MasterIo *pIo)
    {
        m_acks += (m_acks.empty() ? "" : ",") + std::to_string(u16Stored);
        // Only the final answer of a window is judged; an earlier one is just recorded in m_acks.
        if (!m_expected.empty()) {
            return;   /* the repeated frame's answer before the window's */
        }
        if (u16Stored == u16Last) {
            m_u16Next = static_cast<u16>(u16Last + 1);
            return;
        }
        /* frames were not stored: those after the last one named go again */
        if (++m_u32Resends > Key(m_desc, "resends")) {
            Fail(pIo, "stuck at " + std::to_string(u16Stored));
            return;
        }
        // If frames 4 to 7 were sent and the answer names 5, the next window begins at 6. The
        // resend count covers the whole run and does not restart after a good window.
        m_u16Next = (u16Stored == 0xFFFF) ? 0 : static_cast<u16>(u16Stored + 1);
    }

    void Fail(MasterIo *pIo, const std::string &why)
    {
        // Due and Answered both ignore a failed loader, so it stays here until "start" is set.
        m_ePhase = kFailed;
        m_result = "failed: " + why;
        m_expected.clear();
        pIo->trace.push_back("loader " + m_result);
    }

    Phase m_ePhase = kIdle;
    bool m_bRan = false;
    std::vector<Bytes> m_frames;
    std::deque<Expected> m_expected;
    // The first frame not yet confirmed as stored.
    u16 m_u16Next = 0;
    u32 m_u32Sent = 0;
    u32 m_u32Polls = 0;
    u32 m_u32Resends = 0;
    u32 m_u32Drops = 0;
    bool m_bEndSent = false;
    bool m_bActSent = false;
    bool m_bPaused = false;
    bool m_bErrorDue = false;
    u64 m_u64PauseUntil = 0;
    std::string m_acks;
    std::string m_result;
};

}  // namespace

std::unique_ptr<Device> MakeMspLoader(const DeviceDesc &desc) { return std::unique_ptr<Device>(new MspLoader(desc)); }

}  // namespace devsim
