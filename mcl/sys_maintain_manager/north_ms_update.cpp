/* Package reception from the north master/slave master (see north_ms_update.h). */
#include "north_ms_update.h"

#include <cstring>
#include <initializer_list>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "board.h"
#include "ivra_log.h"
#include "ivra_msg_types.h"
#include "ivra_payload_reader.h"
#include "ivra_port.h"
#include "ivra_sys_maintain_mgr.h"
#include "maintain_list.h"
#include "package_description.h"
#include "package_files.h"
#include "south_protocol.h"

// Receives an update package in numbered frames from a port and installs it once the transfer is
// whole. A message enters at ProcRecvData; ParseFrame checks its lengths and, for data, already
// copies the bytes into the frame buffer, then the handler picked by the command's low byte works
// from the parsed frame and that buffer. m_u8State decides which commands are accepted, and
// m_u8Error holds a failure until SendAnswer reports and clears it. A start opens file and buffer,
// the end closes them, and an activation hands the closed archive to the maintenance manager, so
// the commands have to come in that order.
#define LOG_NM(level, ...) IVRA_LOG(IVRA_MODULE_SYS_MAINTAIN, (level), __VA_ARGS__)

namespace {

constexpr u8 kStart = 0xF0;
constexpr u8 kData = 0xF1;
constexpr u8 kEnd = 0xF2;
constexpr u8 kActivate = 0xF3;
constexpr u8 kNoticeDown = 8;
constexpr u8 kNoticeUp = 9;
constexpr u16 kHead = 10;            /* key, status, address, length, command word, value word */
constexpr u16 kDataHead = 8;         /* of L: command and value words, frame number, a spare word */
constexpr u16 kDataLMax = kDataHead + NORTH_MS_BUFFER;
// The 6 bytes before the command word plus the longest L, 8 + 224 = 232, give 238.
constexpr u16 kDataPayloadMax = 238;
// Both answer lengths count from the command word: 2 + 2 + 1 result byte = 5, and the last frame
// number makes it 7.
constexpr u16 kShortAnswer = 5;
constexpr u16 kDataAnswer = 7;
constexpr u16 kIdentitySize = 128;
constexpr size_t kIdentityLen = 13;
const char *const kIdentities[] = {"QZ_SOLAR_CPUV", "QZ_ZEV.._CPUV"};

/* A package's identity header at the start of the first frame: '.' stands for any character. */
bool IsIdentity(const u8 *pu8Data)
{
    // Reads up to 13 bytes, so the caller must know that the frame holds as many. "QZ_ZEV07_CPUV"
    // matches the second pattern, whose positions 6 and 7 take any byte.
    for (const char *pszIdentity : kIdentities) {
        size_t i = 0;
        while (i < kIdentityLen && (pszIdentity[i] == '.' || pszIdentity[i] == static_cast<char>(pu8Data[i]))) {
            ++i;
        }
        if (i == kIdentityLen) {
            return true;
        }
    }
    return false;
}

/* What one file may hold: the session's frames, at most 12 MiB. */
u32 FileBound(u16 u16FrameCount, u16 u16FrameSize)
{
    // The cast makes the product 32 bits wide; even 65535 x 65535 fits. 1000 frames of 200 bytes
    // give 200000, below the cap.
    const u32 u32Frames = static_cast<u32>(u16FrameCount) * u16FrameSize;
    return (u32Frames < NORTH_MS_FILE_MAX) ? u32Frames : NORTH_MS_FILE_MAX;
}

}  // namespace

CNorthMsUpdate::CNorthMsUpdate(u16 u16Port)
{
    SetPort(u16Port);
}

CNorthMsUpdate::~CNorthMsUpdate()
{
    CloseFile();
    FreeBuffer();
}

// Registers one range per command family, from its first word to that word with the low byte 0xF3:
// 0xE1F0..0xE1F3, then 0xC9F0..0xC9F3. A failed post does not end the loop, so the other family
// still gets its try.
u16 CNorthMsUpdate::RegisterPort()
{
    m_u16AnswerPort = GetPort();
    u16 u16Ret = 0;
    for (const u16 u16First : {NORTH_MS_FILE_CMD, NORTH_MS_CMD_LOW}) {
        const MsRegInfo stInfo = {255, u16First, static_cast<u16>(u16First | kActivate), IVRA_MSG_PORT_RECV,
                                  NORTH_MS_KEY};
        if (IVRA_PortSendMsRegMsg(IVRA_MODULE_SYS_MAINTAIN, m_u16AnswerPort, &stInfo) != 0) {
            LOG_NM(IVRA_LOG_ERR, "!");
            u16Ret = 1;
        }
    }
    return u16Ret;
}

// A null buffer is the sign to ParseFrame and StoreFrame that nothing can be stored; the length
// goes back to 0 with it.
void CNorthMsUpdate::FreeBuffer()
{
    SysMaintain_MemFree(m_pu8Buffer);
    m_pu8Buffer = nullptr;
    m_u8DataLen = 0;
}

void CNorthMsUpdate::CloseFile()
{
    // The -1 set below makes a second call do nothing. A failed close counts as an error because
    // the system may report a lost write only then.
    if (m_iFile >= 0) {
        if (close(m_iFile) != 0) {
            LOG_NM(IVRA_LOG_ERR, "fc");
            m_u8Error = 1;
        }
        m_iFile = -1;
    }
}

// Runs from the timer that ParseFrame arms. State, file and counters stay as they are, so data
// frames are still accepted afterwards but find no buffer; a new start allocates one.
void CNorthMsUpdate::OnIdle(CMaintainObjectBase *pObject)
{
    CNorthMsUpdate *pSelf = static_cast<CNorthMsUpdate *>(pObject);
    LOG_NM(IVRA_LOG_ERR, "idle %d", pSelf->m_u8State);
    pSelf->FreeBuffer();
    pSelf->SetTimer(0, 0, nullptr);
}

/* ---- frames ---- */

u16 CNorthMsUpdate::ParseFrame(const MsgHead *pstMsg, NorthMsFrame &stFrame)
{
    CPayloadReader rd(pstMsg);
    if (!rd.GetU16(&stFrame.u16Key) || !rd.GetU8(&stFrame.u8Status)) {
        return 1;
    }
    // A notice is recognised before the rest of the head is read, so key and status are enough for
    // it, and it does not re-arm the idle timer. Only a change of notice is logged.
    if (stFrame.u8Status == kNoticeDown || stFrame.u8Status == kNoticeUp) {
        if (stFrame.u8Status != m_u8LastNotice) {
            LOG_NM(IVRA_LOG_ERR, "I");
            m_u8LastNotice = stFrame.u8Status;
        }
        return 1;
    }
    const u8 *pu8Value = nullptr;
    if (!rd.GetU8(&stFrame.u8Address) || !rd.GetU16BE(&stFrame.u16Length) || !rd.GetU16BE(&stFrame.u16Command) ||
        (pu8Value = rd.Take(2)) == nullptr) {
        return 1;
    }
    memcpy(stFrame.au8Value, pu8Value, 2);
    /* from here on a frame of the master: it keeps the transfer alive */
    SetTimer(1, NORTH_MS_IDLE_TICKS, OnIdle);
    LOG_NM(IVRA_LOG_INF, "I %X", stFrame.u16Command);
    LOG_NM(IVRA_LOG_INF, "%04X %02X %02X %04X %04X", stFrame.u16Key, stFrame.u8Status, stFrame.u8Address,
           stFrame.u16Length, stFrame.u16Command);
    /* the command data: within the frame's length and within the message */
    const u16 u16Payload = pstMsg->u16PayloadLen;
    // The length counts from the command word and 6 bytes stand before it: a length of 12 needs a
    // payload of at least 18. The field reads below rely on this test.
    const bool bFits = stFrame.u16Length >= 4 && kHead - 4u + stFrame.u16Length <= u16Payload;
    // Dropping the high byte brings both families onto one path: 0xE1F1 and 0xC9F1 both become
    // 0xF1.
    const u8 u8Step = static_cast<u8>(stFrame.u16Command);
    switch (u8Step) {
    case kStart:
        // 12 is the command and value words (4) plus the 8 bytes of start fields.
        if (!bFits || stFrame.u16Length < 12) {
            return 1;
        }
        stFrame.u8StartFirst = rd.U8();
        stFrame.u8StartSecond = rd.U8();
        (void)rd.GetU16BE(&stFrame.u16FrameCount);
        (void)rd.GetU16BE(&stFrame.u16FrameSize);
        stFrame.u8Window = rd.U8();
        stFrame.u8StartLast = rd.U8();
        return 0;
    case kData: {
        // The error is only noted here, without an answer; a data answer would carry it, while a
        // start or an end resets it first.
        if (m_u8State != 2) {
            LOG_NM(IVRA_LOG_ERR, "! %d", m_u8State);
            m_u8Error = 1;
            return 1;
        }
        // A length of 9 to 232 leaves 1 to 224 data bytes, which fits the u8 length and the
        // buffer. The memcpy below has no other bound.
        if (!(stFrame.u16Length > kDataHead && stFrame.u16Length <= kDataLMax && u16Payload <= kDataPayloadMax && bFits)) {
            LOG_NM(IVRA_LOG_ERR, "! %d:%d", stFrame.u16Length, u16Payload);
            m_u8Error = 1;
            return 1;
        }
        (void)rd.GetU16BE(&stFrame.u16FrameNo);
        (void)rd.Skip(2);
        stFrame.u8DataLen = static_cast<u8>(stFrame.u16Length - kDataHead);
        stFrame.pu8Data = rd.Take(stFrame.u8DataLen);
        // The copy comes before the frame number is checked. Bytes of a frame out of sequence stay
        // in the buffer unwritten until the next frame replaces them.
        if (m_pu8Buffer != nullptr) {
            memcpy(m_pu8Buffer, stFrame.pu8Data, stFrame.u8DataLen);
            m_u8DataLen = stFrame.u8DataLen;
        }
        return 0;
    }
    case kEnd:
        return (bFits && stFrame.u16Length >= 6) ? 0 : 1;
    case kActivate:
        return (bFits && stFrame.u16Length >= 7) ? 0 : 1;
    default:
        return NORTH_MS_ERR_COMMAND;
    }
}

u16 CNorthMsUpdate::ProcRecvData(const MsgHead *pstMsg)
{
    if (pstMsg == nullptr || pstMsg->u16MsgType != IVRA_MSG_PORT_RECV) {
        LOG_NM(IVRA_LOG_ERR, "! 0x%x", pstMsg != nullptr ? pstMsg->u16MsgType : 0u);
        return NORTH_MS_ERR_TYPE;
    }
    NorthMsFrame stFrame = {};
    const u16 u16Parse = ParseFrame(pstMsg, stFrame);
    if (u16Parse != 0) {
        LOG_NM(IVRA_LOG_INF, "! 0x%x", u16Parse);
        return u16Parse;
    }
    LOG_NM(IVRA_LOG_INF, "! %#x %d", stFrame.u16Command, m_u8State);
    switch (static_cast<u8>(stFrame.u16Command)) {
    case kStart:
        return OnStart(stFrame);
    case kData:
        return OnData(stFrame);
    case kEnd:
        return OnEnd(stFrame);
    // Only 0xF3 is left for this case, as ParseFrame has turned the other low bytes away.
    default:
        return OnActivate(stFrame);
    }
}

u16 CNorthMsUpdate::SendAnswer(const NorthMsFrame &stFrame, bool bData)
{
    const u16 u16Length = bData ? kDataAnswer : kShortAnswer;
    // With nothing stored yet this wraps to 0xFFFF. It reaches the port in data answers only: a
    // short answer posts 4 + 5 = 9 of the 11 bytes.
    const u16 u16Last = static_cast<u16>(m_u16Stored - 1u);
    const u8 au8[11] = {1,
                        m_u8AnswerAddress,
                        static_cast<u8>(u16Length >> 8),
                        static_cast<u8>(u16Length),
                        static_cast<u8>(stFrame.u16Command >> 8),
                        static_cast<u8>(stFrame.u16Command),
                        stFrame.au8Value[0],
                        stFrame.au8Value[1],
                        m_u8Error,
                        static_cast<u8>(u16Last >> 8),
                        static_cast<u8>(u16Last)};
    LOG_NM(IVRA_LOG_INF, "I");
    // Cleared after the result byte has been taken, and even if the post then fails. A caller that
    // needs the error afterwards copies it first, as OnStart and OnEnd do.
    m_u8Error = 0;
    const u16 u16Ret = South_PostToPort(m_u16AnswerPort, IVRA_MSG_PORT_SEND, static_cast<u16>(m_u32Sequence++), au8,
                                        static_cast<u16>(4u + u16Length));
    if (u16Ret != 0) {
        LOG_NM(IVRA_LOG_ERR, "! 0x%x", u16Ret);
    }
    return u16Ret;
}

/* ---- start ---- */

u16 CNorthMsUpdate::PreparePackage()
{
    m_u8Error = 0;
    FreeBuffer();
    m_pu8Buffer = static_cast<u8 *>(SysMaintain_MemAlloc(NORTH_MS_BUFFER));
    if (m_pu8Buffer == nullptr) {
        LOG_NM(IVRA_LOG_ERR, "M!");
        m_u8Error = 1;
        return NORTH_MS_ERR_NO_MEMORY;
    }
    memset(m_pu8Buffer, 0xFF, NORTH_MS_BUFFER);
    m_u8DataLen = 0;
    CloseFile();
    // Closing the file of the session before may have set the error, which must not fail this
    // start.
    m_u8Error = 0;
    struct stat st;
    // Lstat looks at the name itself, so a dangling link is found and removed too. A failed
    // removal is only logged; the open below decides.
    if (BRD_Lstat(NORTH_MS_PACKAGE, &st) == 0 && BRD_Unlink(NORTH_MS_PACKAGE) != 0) {
        LOG_NM(IVRA_LOG_ERR, "fd");
    }
    (void)BRD_MkdirAll(PACKAGE_WORK_DIR, 0700);
    /* a file of its own, never one a link names */
    m_iFile = BRD_Open(NORTH_MS_PACKAGE, O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    m_u32Offset = 0;
    if (m_iFile < 0) {
        LOG_NM(IVRA_LOG_ERR, "fo");
        LOG_NM(IVRA_LOG_ERR, "! 0x%x", NORTH_MS_ERR_FILE);
        m_u8Error = 1;
        return NORTH_MS_ERR_FILE;
    }
    return 0;
}

// ParseFrame lets a start through in every state, so it also begins anew in the middle of a
// transfer.
u16 CNorthMsUpdate::OnStart(const NorthMsFrame &stFrame)
{
    LOG_NM(IVRA_LOG_ERR, "STR");
    // If the preparation fails the state stays 1, and ParseFrame then drops the data frames.
    m_u8State = 1;
    m_u16FrameCount = stFrame.u16FrameCount;
    m_u16FrameSize = stFrame.u16FrameSize;
    m_u8Window = stFrame.u8Window;
    m_au8Spare[0] = stFrame.u8StartFirst;
    m_au8Spare[1] = stFrame.u8StartLast;
    m_u16Stored = 0;
    m_u8WindowCount = 0;
    m_u16LogCount = 0;
    // Spreads about five log lines over a transfer: 1000 frames with window 8 give 1000 / 40 = 25
    // data answers per line. 30 frames give 0, which logs at each answer. Window 0 must stay out
    // of the division.
    m_u16LogInterval = (m_u8Window != 0) ? static_cast<u16>(m_u16FrameCount / (m_u8Window * 5u)) : 0xFFFFu;
    // From here an activation installs nothing until this transfer is closed by its end.
    m_bComplete = false;
    LOG_NM(IVRA_LOG_ERR, "%02X %d %d %d", stFrame.u8StartSecond, m_u16FrameCount, m_u16FrameSize, m_u8Window);
    if (static_cast<u32>(m_u16FrameCount) * m_u16FrameSize > NORTH_MS_FILE_MAX) {
        /* more than a package may hold: nothing is opened, the start is answered with 1 */
        LOG_NM(IVRA_LOG_ERR, "! %d %d", m_u16FrameCount, m_u16FrameSize);
        CloseFile();
        FreeBuffer();
        m_u8Error = 1;
    } else {
        (void)PreparePackage();
    }
    // Read before SendAnswer, which clears the error.
    const bool bClear = m_u8Error == 0;
    const u16 u16Ret = SendAnswer(stFrame, false);
    if (bClear) {
        m_u8State = 2;
    }
    return u16Ret;
}

/* ---- data ---- */

void CNorthMsUpdate::StoreFrame(const NorthMsFrame &stFrame)
{
    // With 5 frames stored only number 5 is taken. A repeated 4 or an early 6 does not count
    // towards the window and sets no error.
    if (stFrame.u16FrameNo != m_u16Stored) {
        LOG_NM(IVRA_LOG_ERR, "! %d %d", stFrame.u16FrameNo, m_u16Stored);
        return;
    }
    // Counted before the write, so a frame that cannot be stored still fills the window and the
    // answer with its error goes out.
    if (m_u8WindowCount < m_u8Window) {
        ++m_u8WindowCount;
    }
    // The header raises the frame count but not the offset, so frame 1 lands at the start of the
    // file. The length is tested first because IsIdentity may read 13 bytes.
    if (stFrame.u16FrameNo == 0 && m_u16FrameSize == kIdentitySize && m_u8DataLen > kIdentityLen - 1 &&
        m_pu8Buffer != nullptr && IsIdentity(m_pu8Buffer)) {
        LOG_NM(IVRA_LOG_ERR, "W");
        memset(m_pu8Buffer, 0xFF, NORTH_MS_BUFFER);
        m_u8DataLen = 0;
        if (m_u16Stored < m_u16FrameCount) {
            ++m_u16Stored;
        }
        return;
    }
    // This is the case after OnIdle: the count stands still, so answers keep naming the last frame
    // stored before the pause.
    if (m_pu8Buffer == nullptr) {
        LOG_NM(IVRA_LOG_ERR, "err0");
        return;
    }
    // 100 frames of 200 bytes allow 20000 bytes: at offset 19900 a frame of 100 is written, one of
    // 101 is not.
    if (m_iFile < 0 || m_u32Offset + m_u8DataLen > FileBound(m_u16FrameCount, m_u16FrameSize)) {
        LOG_NM(IVRA_LOG_ERR, "! %u %d", m_u32Offset, m_u8DataLen);
        m_u8Error = 1;
        return;
    }
    // A short write counts as failed. Offset and count then stay, so the same frame number is
    // expected again and overwrites the partial bytes.
    if (pwrite(m_iFile, m_pu8Buffer, m_u8DataLen, m_u32Offset) != static_cast<ssize_t>(m_u8DataLen)) {
        LOG_NM(IVRA_LOG_ERR, "!");
        m_u8Error = 1;
        return;
    }
    m_u32Offset += m_u8DataLen;
    memset(m_pu8Buffer, 0xFF, NORTH_MS_BUFFER);
    m_u8DataLen = 0;
    if (m_u16Stored < m_u16FrameCount) {
        ++m_u16Stored;
    }
}

u16 CNorthMsUpdate::AnswerData(const NorthMsFrame &stFrame)
{
    const bool bAll = m_u16Stored >= m_u16FrameCount;
    // With window 4 the frames 0 to 3 fill it and one answer names frame 3. The last frame is
    // answered even in a window partly filled, and window 0 holds no answer back.
    if (m_u8WindowCount < m_u8Window && !bAll) {
        return 0;
    }
    m_u8WindowCount = 0;
    if (++m_u16LogCount >= m_u16LogInterval || bAll) {
        LOG_NM(IVRA_LOG_ERR, "! %d/%d", static_cast<u16>(m_u16Stored - 1u), m_u16FrameCount);
        m_u16LogCount = 0;
    }
    const u16 u16Ret = SendAnswer(stFrame, true);
    if (bAll) {
        // From state 3 on ParseFrame refuses data, and OnEnd may close the file.
        m_u8State = 3;
    }
    return u16Ret;
}

u16 CNorthMsUpdate::OnData(const NorthMsFrame &stFrame)
{
    StoreFrame(stFrame);
    return AnswerData(stFrame);
}

/* ---- end and activation ---- */

u16 CNorthMsUpdate::OnEnd(const NorthMsFrame &stFrame)
{
    LOG_NM(IVRA_LOG_ERR, "END");
    // Errors left from data frames are dropped, so the answer speaks of the end alone, a failed
    // close included.
    m_u8Error = 0;
    u16 u16Ret = 0;
    bool bClosed = false;
    if (m_u8State == 3) {
        FreeBuffer();
        CloseFile();
        m_u32Offset = 0;
        bClosed = true;
    } else if (m_u8State == 4) {
        // A repeated end: the state returns to 4 below, so the master gets its good answer again
        // and nothing is closed twice.
        m_u8State = 3;
    } else {
        LOG_NM(IVRA_LOG_ERR, "! %d", m_u8State);
        // An end during reception is answered with 1 and the state stays 2, so the missing frames
        // can still come.
        m_u8Error = 1;
        u16Ret = NORTH_MS_ERR_STATE;
    }
    const bool bClear = m_u8Error == 0;
    const u16 u16Post = SendAnswer(stFrame, false);
    if (bClear) {
        m_u8State = 4;
        // Keeps the mark through a repeated end, where bClosed is false.
        m_bComplete = m_bComplete || bClosed;
    }
    return (u16Ret != 0) ? u16Ret : u16Post;
}

u16 CNorthMsUpdate::OnActivate(const NorthMsFrame &stFrame)
{
    LOG_NM(IVRA_LOG_ERR, "ACT");
    u16 u16Ret = 0;
    // Activations alternate: from 4 the answer goes out and the state becomes 0, from 0 it goes
    // back to 4 without an answer. Both go on to the install below.
    if (m_u8State == 4) {
        u16Ret = SendAnswer(stFrame, false);
        m_u8State = 0;
    } else if (m_u8State == 0) {
        m_u8State = 4;
    } else {
        LOG_NM(IVRA_LOG_ERR, "! %d", m_u8State);
        m_u8Error = 1;
        return NORTH_MS_ERR_STATE;
    }
    /* only a whole transfer closed by its end: never a file being written */
    if (m_bComplete) {
        InstallPackage();
    } else {
        LOG_NM(IVRA_LOG_ERR, "! no package");
    }
    return u16Ret;
}

// The answer, if one is due, was sent before this runs, so a failure here shows in the log alone
// and ends the install at that step.
void CNorthMsUpdate::InstallPackage()
{
    LOG_NM(IVRA_LOG_ERR, "!");
    CSysMaintainManager *pManager = SysMaintain_GetManager();
    if (pManager == nullptr) {
        return;
    }
    u8 u8Busy = 0;
    pManager->IsUpdateBusy(&u8Busy);
    if (u8Busy != 0) {
        /* the running update's files stay as they are */
        LOG_NM(IVRA_LOG_ERR, "! busy");
        return;
    }
    /* the archive is kept beside the work folder while it is unpacked, then put back into it */
    if (BRD_Rename(NORTH_MS_PACKAGE, NORTH_MS_HOLD) != 0) {
        LOG_NM(IVRA_LOG_ERR, "! %s", NORTH_MS_PACKAGE);
        return;
    }
    // The result is examined only after the archive is back under its own name, so a later
    // activation can find it even when the unpack failed.
    const u16 u16Unpack = UnpackUpdatePackage(NORTH_MS_HOLD);
    (void)BRD_MkdirAll(PACKAGE_WORK_DIR, 0700);
    if (BRD_Rename(NORTH_MS_HOLD, NORTH_MS_PACKAGE) != 0) {
        LOG_NM(IVRA_LOG_ERR, "! %s", NORTH_MS_HOLD);
    }
    if (u16Unpack != 0) {
        LOG_NM(IVRA_LOG_ERR, "! 0x%x", u16Unpack);
        return;
    }
    pManager->Package().MarkNotLoaded();
    if (pManager->LoadPackageDescription(PACKAGE_WORK_DIR, PACKAGE_CONFIG_NAME) != 0) {
        LOG_NM(IVRA_LOG_ERR, "! %s", PACKAGE_CONFIG_NAME);
        return;
    }
    MaintainRequest stRequest = {};
    stRequest.u8Operation = 0;
    stRequest.u8Source = 0;
    stRequest.u16EquipTypeId = 0xFFFF;
    stRequest.u16EquipId = SYS_MAINTAIN_ANY_EQUIP;
    stRequest.u8Count = SYS_MAINTAIN_ALL_TARGETS;
    const u16 u16Result = pManager->StartUpdateTask(&stRequest);
    LOG_NM(IVRA_LOG_ERR, "UpdTsk %d %d Ret 0x%x", stRequest.u16EquipTypeId, stRequest.u8Count, u16Result);
}

CProtocolBase *NorthMsUpdate_Create(u16 u16LinkType, u16 u16Port, u32 u32South, u32 u32Upload)
{
    (void)u16LinkType;
    (void)u32South;
    (void)u32Upload;
    CNorthMsUpdate *pObject = new (std::nothrow) CNorthMsUpdate(u16Port);
    // A failed registration does not reach the caller: RegisterPort logs it and the object is
    // returned all the same. Null means no memory.
    if (pObject != nullptr) {
        (void)pObject->RegisterPort();
    }
    return pObject;
}
