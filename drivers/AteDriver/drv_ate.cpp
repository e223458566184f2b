/*
 * The ATE simulation mode: DRV_AteCtl, the TCP task "adp_ate_task" that
 * serves one tester at a time on port 4005, and the simulated operations
 * the drivers call first.
 *
 * The store lives while the mode runs. The simulated operations take a
 * reference to it before they test the mode-active flag, so the task ending
 * the mode (which clears the flag, then drops its own reference) never frees
 * the store or its locks under a driver call that is using them.
 */
#include "drv_ate.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "ate_store.h"
#include "board.h"
#include "board_net.h"
#include "drv_adapter.h"
#include "drv_eeprom.h"
#include "qta.h"

// Start builds a run (the store plus a listening socket), publishes it and creates the task. From
// then on the task ends the run, so Stop only withdraws the request flag and waits. Driver calls
// take the run through ActiveRun and lock just the part of the store they touch, while the task
// applies tester frames to the same store. The requested flag is what DRV_AteCtl wants and the
// active flag is what the driver calls see; they differ for a while because the task notices a
// stop only after its current wait.
#define ATE_LOG(...) DRV_AdpLog("AteDriver", __LINE__, __VA_ARGS__)

namespace {

constexpr u32 kTaskPriority = 122;
constexpr u32 kTaskStack = 768;
constexpr u32 kWaitMs = 100;
constexpr u32 kPollMs = 1000;
constexpr int kBacklog = 10;
constexpr u32 kCalibOffset = 0x40;

// Destroying a run does not close its listening descriptor; EndRun has to do that before it drops
// the reference.
struct AteRun {
    AteSimStore store;
    int iListenFd = -1;
    u32 u32Task = 0;
};

std::shared_ptr<AteRun> g_pRun;          /* through std::atomic_load / atomic_store */
std::atomic<u8> g_u8Active{0};
std::atomic<u8> g_u8Requested{0};
std::atomic<bool> g_bCalibLoaded{false};
AteCalib g_stCalib;                      /* written once, before the mode is first active */

// A null result makes the caller return -1, which sends the driver to the hardware. A call that
// took its reference just before EndRun finishes on the old store, and what it writes there is
// lost with that run.
std::shared_ptr<AteRun> ActiveRun()
{
    std::shared_ptr<AteRun> pRun = std::atomic_load(&g_pRun);
    return (pRun != nullptr && g_u8Active.load() != 0) ? pRun : nullptr;
}

void PrintBytes(const char *pszWhat, const u8 *pu8, u32 u32Len)
{
    printf("%s(len = %d):\n", pszWhat, static_cast<int>(u32Len));
    for (u32 i = 0; i < u32Len; ++i) {
        printf("%2x,", pu8[i]);
        // One condition covers both the full row and the last byte, so exactly 20 bytes end with
        // one newline, not two; 45 bytes print as rows of 20, 20 and 5.
        if (i % 20 == 19 || i + 1 == u32Len) {
            printf("\n");
        }
    }
    fflush(stdout);
}

void LoadCalib()
{
    u32 u32Index = DRV_CurrentBoard()->index;
    u8 au8Record[156] = {0};
    // Boards other than 3 and 5 have no record here and skip the EEPROM. A failed read is passed
    // on as length 0, so the built-in table is used and the start still succeeds.
    u32 u32Want = (u32Index == 3) ? 68u : (u32Index == 5 ? 156u : 0u);
    i32 i32Got = (u32Want > 0) ? DRV_EepromRead(EEPROM0_ID, kCalibOffset, au8Record, u32Want) : 0;
    g_stCalib = AteCalibFor(u32Index, au8Record, (i32Got > 0) ? static_cast<u32>(i32Got) : 0u);
}

// Runs in the task on its way out, or in Start when the task could not be created. Clearing g_pRun
// comes last because Start takes a null there as leave to build the next run, and the port must be
// closed by then.
void EndRun()
{
    std::shared_ptr<AteRun> pRun = std::atomic_load(&g_pRun);
    g_u8Active.store(0);
    if (pRun != nullptr && pRun->iListenFd >= 0) {
        close(pRun->iListenFd);
        pRun->iListenFd = -1;
    }
    std::atomic_store(&g_pRun, std::shared_ptr<AteRun>());
}

void AteTask(u32, u32, u32, u32)
{
    printf("%s: tid = %d\n", "adp_ate_task", static_cast<int>(syscall(SYS_gettid)));
    std::shared_ptr<AteRun> pRun = std::atomic_load(&g_pRun);
    int iClient = -1;
    while (pRun != nullptr) {
        // While a tester is connected only its socket is watched, so a second one stays in the
        // listen backlog until the first has gone.
        int iWaitFd = (iClient >= 0) ? iClient : pRun->iListenFd;
        int iReady = BRD_WaitReadable(iWaitFd, kPollMs);
        if (iReady > 0 && iClient < 0) {
            iClient = accept4(pRun->iListenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (iClient < 0) {
                printf("error comes when call accept!\n");
                break;
            }
        } else if (iReady > 0) {
            // A newly zeroed buffer for each receive meets AteHandleFrame's condition on the bytes
            // past the request; bytes of an earlier, longer frame must not remain there.
            u8 au8Buf[ATE_FRAME_BUF] = {0};
            ssize_t got = recv(iClient, au8Buf, ATE_FRAME_MAX, 0);
            if (got > 0) {
                PrintBytes("recv", au8Buf, static_cast<u32>(got));
                u32 u32Reply = AteHandleFrame(pRun->store, au8Buf, static_cast<u32>(got));
                // With MSG_NOSIGNAL a tester that has already closed yields an error here instead
                // of a SIGPIPE that could end the process; the next recv then closes the client.
                ssize_t sent = send(iClient, au8Buf, u32Reply, MSG_NOSIGNAL);
                (void)sent;
                PrintBytes("send", au8Buf, u32Reply);
            } else {
                close(iClient);
                iClient = -1;
                printf("close clifd!\n");
            }
        }
        // Tested after every wait, including one that timed out, so a silent tester delays a stop
        // by about kPollMs at most.
        if (g_u8Requested.load() == 0) {
            if (iClient >= 0) {
                close(iClient);
            }
            printf("adp_ate_task will over!\n");
            break;
        }
    }
    fflush(stdout);
    EndRun();
}

i32 Start()
{
    if (g_u8Active.load() != 0) {
        return 0;
    }
    g_u8Requested.store(1);
    // EndRun clears the active flag before g_pRun. Without this wait a new run could be published
    // in between and then be wiped by the old task's final store.
    while (std::atomic_load(&g_pRun) != nullptr) {
        ATE_LOG("pstAtePort != NULL");
        QTA_TaskDelay(kWaitMs);
    }
    std::shared_ptr<AteRun> pRun(new (std::nothrow) AteRun());
    if (pRun == nullptr) {
        ATE_LOG("malloc err!");
        g_u8Requested.store(0);
        return -1;
    }
    int iFd = BRD_NetSocket(AF_INET, SOCK_STREAM, 0);
    if (iFd < 0) {
        ATE_LOG("socket err!");
        g_u8Requested.store(0);
        return -1;
    }
    int iOn = 1;
    // Lets a restart bind while connections of the previous run are still in TIME_WAIT; a port on
    // which another socket listens is still refused.
    setsockopt(iFd, SOL_SOCKET, SO_REUSEADDR, &iOn, sizeof(iOn));
    sockaddr_in stAddr{};
    stAddr.sin_family = AF_INET;
    stAddr.sin_port = htons(DRV_ATE_PORT);
    stAddr.sin_addr.s_addr = htonl(INADDR_ANY);
    if (BRD_NetBind(iFd, reinterpret_cast<const sockaddr *>(&stAddr), sizeof(stAddr)) != 0) {
        ATE_LOG("bind to port %d failure!", static_cast<int>(DRV_ATE_PORT));
        close(iFd);
        g_u8Requested.store(0);
        return -1;
    }
    if (listen(iFd, kBacklog) != 0) {
        ATE_LOG("listen err!");
        close(iFd);
        g_u8Requested.store(0);
        return -1;
    }
    // From here EndRun closes the descriptor; the failure paths above had to close it themselves.
    pRun->iListenFd = iFd;
    if (!g_bCalibLoaded.exchange(true)) {
        LoadCalib();
    }
    // The run must be published before the task exists, because AteTask loads it once at its
    // beginning and would end at once on a null.
    std::atomic_store(&g_pRun, pRun);
    // Set before the task is created: a task that ended quickly could otherwise clear the flag
    // first, and the mode would then stay active with no task behind it.
    g_u8Active.store(1);
    const u32 au32Args[4] = {0, 0, 0, 0};
    if (QTA_TaskCreate("adp_ate_task", &pRun->u32Task, AteTask, kTaskPriority, kTaskStack, 0, au32Args) != QTA_OK) {
        g_u8Requested.store(0);
        EndRun();
        return -1;
    }
    return 0;
}

i32 Stop()
{
    if (g_u8Active.load() == 0) {
        return 0;
    }
    g_u8Requested.store(0);
    while (g_u8Active.load() != 0) {
        QTA_TaskDelay(kWaitMs);
    }
    // An inactive flag does not yet mean that g_pRun is empty, so the task gets one more interval
    // to finish EndRun.
    QTA_TaskDelay(kWaitMs);
    return 0;
}

}  // namespace

void DRV_AteResetForTest(void)
{
    Stop();   /* ends adp_ate_task and waits until its run is gone */
    // Stop returns at once when the flag is already 0, which can be before the task has dropped
    // its run, so the pointer itself is checked.
    while (std::atomic_load(&g_pRun) != nullptr) {
        QTA_TaskDelay(kWaitMs);
    }
    g_u8Requested.store(0);
    g_bCalibLoaded.store(false);
    g_stCalib = AteCalib{};
}

i32 DRV_AteCtl(u16 u16DevId, u8 u8Cmd, u32 *pu32Arg)
{
    i32 i32Ret = DRV_CfgInit();
    if (i32Ret < 0) {
        ATE_LOG("DRV_CfgInit err %d", i32Ret);
        return -1;
    }
    if (u16DevId != ATE0_ID) {
        ATE_LOG("ATE0_ID != u16AteId");
        return -1;
    }
    if (pu32Arg == nullptr) {
        return -1;
    }
    if (u8Cmd == DRV_ATE_CMD_STATE) {
        *pu32Arg = g_u8Active.load();
        return 0;
    }
    if (u8Cmd == DRV_ATE_CMD_SWITCH) {
        return (*pu32Arg != 0) ? Start() : Stop();
    }
    return 0;
}

i32 DRV_AteDoWrite(u16 u16RelayId, u8 u8State)
{
    std::shared_ptr<AteRun> pRun = ActiveRun();
    if (pRun == nullptr) {
        return -1;
    }
    // Only the low byte of the id selects the relay, and numbers above 63 fall on the last one: a
    // low byte of 9 changes bit 9, 200 changes bit 63. Of the state only bit 0 counts.
    u32 u32Relay = u16RelayId & 0xFFu;
    u32Relay = (u32Relay > ATE_RELAYS - 1) ? ATE_RELAYS - 1 : u32Relay;
    std::lock_guard<std::mutex> lock(pRun->store.mtxDo);
    pRun->store.u64Relays = (pRun->store.u64Relays & ~(u64{1} << u32Relay)) | (u64{u8State & 1u} << u32Relay);
    return 0;
}

i32 DRV_AteDiRead(u32 *pu32Words, u16 u16Count)
{
    std::shared_ptr<AteRun> pRun = ActiveRun();
    if (pRun == nullptr) {
        return -1;
    }
    std::lock_guard<std::mutex> lock(pRun->store.mtxDi);
    // Words of the caller's array beyond the fifth are left as they were.
    u32 u32Words = (u16Count < ATE_DI_WORDS) ? u16Count : ATE_DI_WORDS;
    memcpy(pu32Words, pRun->store.au32Di, u32Words * sizeof(u32));
    return 0;
}

i32 DRV_AteAdcReadChannel(u16 u16DevId, u16 u16Channel, i32 *pi32Value)
{
    std::shared_ptr<AteRun> pRun = ActiveRun();
    if (pRun == nullptr) {
        return -1;
    }
    if (u16DevId == ADC0_ID) {
        std::lock_guard<std::mutex> lock(pRun->store.mtxSprad);
        *pi32Value = pRun->store.ai32Sprad[(u16Channel > ATE_SPRAD_VALUES - 1) ? ATE_SPRAD_VALUES - 1 : u16Channel];
        return 0;
    }
    if (u16DevId == ADC2_ID) {
        std::lock_guard<std::mutex> lock(pRun->store.mtxLmp);
        *pi32Value = pRun->store.ai32Lmp[(u16Channel > ATE_LMP_VALUES - 1) ? ATE_LMP_VALUES - 1 : u16Channel];
        return 0;
    }
    return -1;   /* no injected value: the hardware answers */
}

i32 DRV_AteAdcReadBlock(u16 u16DevId, u16 *pu16Buf, u16 u16Count)
{
    std::shared_ptr<AteRun> pRun = ActiveRun();
    if (pRun == nullptr) {
        return -1;
    }
    AteSimStore &store = pRun->store;
    if (u16DevId == ADC0_ID) {
        std::lock_guard<std::mutex> lock(store.mtxSprad);
        // Stops at the shorter of buffer and store. The cast keeps the low 16 bits, so -7 is
        // delivered as 65529.
        for (u32 i = 0; i < u16Count && i < ATE_SPRAD_VALUES; ++i) {
            pu16Buf[i] = static_cast<u16>(store.ai32Sprad[i]);
        }
    } else if (u16DevId == ADC1_ID) {
        std::lock_guard<std::mutex> lock(store.mtxAds);
        // The lock covers the whole conversion, so a frame cannot change the values halfway
        // through a block. The table needs no lock because it is filled before the mode becomes
        // active.
        AteConvertBlock(g_stCalib, store.ai32Ads, pu16Buf, u16Count);
    } else if (u16DevId == ADC2_ID) {
        std::lock_guard<std::mutex> lock(store.mtxLmp);
        for (u32 i = 0; i < u16Count && i < ATE_LMP_VALUES; ++i) {
            pu16Buf[i] = static_cast<u16>(store.ai32Lmp[i]);
        }
    }
    return 0;
}

i32 DRV_AteCapRead(u8 u8Channel, const u32 au32Duty[2], u32 *pu32Value)
{
    std::shared_ptr<AteRun> pRun = ActiveRun();
    if (pRun == nullptr) {
        return -1;
    }
    std::lock_guard<std::mutex> lock(pRun->store.mtxFan);
    *pu32Value = AteCaptureOf(pRun->store.au32Fan, au32Duty, u8Channel);
    return 0;
}
