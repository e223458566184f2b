/*
 * The CAN bridge daemon (see lpd_daemon.h).
 */
#include "lpd_daemon.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <libgen.h>
#include <net/if.h>
#include <pthread.h>
#include <sys/stat.h>
#include <syslog.h>
#include <termios.h>
#include <unistd.h>

#include "lpd_log.h"
#include "lpd_sys.h"

CRwS s_cRwSerial;
CRwC s_cRwC;
CFp s_cFrameParse;

namespace {

const CRwS_Operators kRwSOps = {CRwS_WriteSerial};
const CRwC_Operators kRwCOps = {nullptr};

constexpr unsigned kSerialIdleUs = 10000;
constexpr unsigned kDispatchIdleUs = 100;
constexpr unsigned kCanWaitMs = 1000;
constexpr int kCanRcvBuf = 4096;

bool g_bWatchStarted = false;
time_t g_tLastTraffic = 0;

speed_t SpeedOf(int iBaud)
{
    switch (iBaud) {
    case 110: return B110;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 9600: return B9600;
    case 19200: return B19200;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B38400;
    }
}

const char *TimeText(char *pszOut, size_t uSize)
{
    struct timeval stNow;
    LPD_Now(&stNow);
    struct tm stTm;
    time_t tSec = stNow.tv_sec;
    localtime_r(&tSec, &stTm);
    strftime(pszOut, uSize, "%Y-%m-%d %H:%M:%S", &stTm);
    return pszOut;
}

void SignalCallback(int iSignal)
{
    /* only async-signal-safe calls here */
    if (iSignal == SIGUSR2) {
        SetLogLevel(LOG_DEBUG);
        SetLogMode(1);
        const char kText[] = "SetLogLevel(LOG_DEBUG);\n";
        ssize_t n = write(STDOUT_FILENO, kText, sizeof(kText) - 1);
        (void)n;
    } else if (iSignal == SIGUSR1) {
        SetLogLevel(LOG_ERR);
        SetLogMode(1);
        const char kText[] = "SetLogLevel(LOG_ERR);\n";
        ssize_t n = write(STDOUT_FILENO, kText, sizeof(kText) - 1);
        (void)n;
    }
}

/* Exits when another process of this program's name runs. */
void make_stand_alone(const char *pszArgv0)
{
    char szPath[256];
    snprintf(szPath, sizeof(szPath), "%s", pszArgv0);
    const char *pszName = basename(szPath);
    if (LPD_OthersNamed(pszName) > 0) {
        PrintfOut("\n Another %s has been already running,process exit!\n", pszArgv0);
        exit(0);
    }
}

void daemon_init()
{
    fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0) {
        exit(1);
    }
    if (pid > 0) {
        printf("Parent Porcess ID is %d\n", static_cast<int>(getpid()));
        printf("Child Process ID is %d\n", static_cast<int>(pid));
        fflush(stdout);
        exit(0);
    }
    setsid();
    LPD_DetachStd();
    LPD_ChdirRoot();
    /* files the daemon makes are not writable by others */
    umask(022);
    LPD_NoteStarted();
    LPD_OpenSyslog();
    LPD_Syslog(LOG_INFO, "daemon_init: quit");
    printf("%s quit \n", "daemon_init");
}

void PrintHelp()
{
    printf("description: open log trace\n");
    printf("kill -12 `pidof lumportd` \n\n");
    printf("description: watch log trace\n");
    printf("tail -f %s \n\n", LPD_LOG_PATH);
    printf("description: close log trace\n");
    printf("kill -10 `pidof lumportd` \n\n");
    printf("description: see software version\n");
    printf("/home/driver-module/lumportd -v \n\n");
}

}  // namespace

int ComOpenSet(const char *pszPort, int iBaudrate)
{
    const int iFd = LPD_PortOpen(pszPort);
    if (iFd < 0) {
        printf("%s: fail.-1 == m_port\n", "ComOpenSet");
        return -1;
    }
    struct termios stTio;
    memset(&stTio, 0, sizeof(stTio));
    LPD_PortGetAttr(iFd, &stTio);
    const speed_t speed = SpeedOf(iBaudrate);
    cfsetispeed(&stTio, speed);
    cfsetospeed(&stTio, speed);
    stTio.c_lflag &= static_cast<tcflag_t>(~(ISIG | ICANON | ECHO | ECHOE));
    stTio.c_cflag &= static_cast<tcflag_t>(~(CSIZE | PARODD | CSTOPB));
    stTio.c_cflag |= CS8 | PARENB | CMSPAR | CLOCAL | CREAD;
    stTio.c_oflag &= static_cast<tcflag_t>(~OPOST);
    stTio.c_iflag &= static_cast<tcflag_t>(~(INPCK | ICRNL | IUCLC | IXON | IXANY | IXOFF));
    stTio.c_cc[VTIME] = 5;
    stTio.c_cc[VMIN] = 0;
    if (LPD_PortSetAttr(iFd, &stTio) != 0) {
        LPD_PortClose(iFd);
        printf("%s: fail.-1 == tcsetattr()\n", "ComOpenSet");
        return -1;
    }
    return iFd;
}

void CRwS_Init(CRwS *rws, CFp *fp)
{
    rws->ops = &kRwSOps;
    rws->m_pfnIoctl = nullptr;
    for (unsigned i = 0; i < VS_PORTS; ++i) {
        char szDev[32];
        snprintf(szDev, sizeof(szDev), "/dev/ttySV%u", i);
        rws->m_fdArray[i] = ComOpenSet(szDev, 9600);
        if (rws->m_fdArray[i] >= 0) {
            DebugOut("%s: succeed open() dev[i] =%s,m_fdArray[i] = %d\n", "CRwS_Init", szDev, rws->m_fdArray[i]);
        } else {
            ReleaseOut("%s: fail. m_fdArray[i] =%d dev[i]=%s\n", "CRwS_Init", rws->m_fdArray[i], szDev);
        }
    }
    rws->m_cFp = fp;
    DebugOut("%s: quit succeed \n", "CRwS_Init");
}

int CRwS_ReadCom(CRwS *rws, int iFd, RWBUFK *pRec)
{
    memset(pRec, 0, sizeof(*pRec));
    pRec->cmd = TIOC_READ;
    if (iFd < 0) {
        return -1;
    }
    const int iRet = (rws->m_pfnIoctl != nullptr) ? rws->m_pfnIoctl(iFd, TIOC_READ, pRec)
                                                  : LPD_PortIoctl(iFd, TIOC_READ, pRec);
    if (iRet == 0) {
        DebugOut("[sf read com]: read data ");
        PrintfOut("cmd =0x%x can_id =0x%x can_dlc = %u ", pRec->cmd, pRec->buf.can_id, pRec->buf.can_dlc);
        PrintCanFrame(&pRec->buf);
    }
    return iRet;
}

int CRwC_Open(CRwC *rwc)
{
    int iBufResult = -1;
    rwc->siSktId = LPD_CanOpen(rwc->ifr, kCanRcvBuf, &iBufResult);
    if (rwc->siSktId < 0) {
        /* a socket, interface or bind that fails is reported: no frame will come */
        ReleaseOut("%s: quit fail. no socket on %s: %s\n", "CRwC_Open", rwc->ifr, strerror(errno));
    }
    rwc->tSelectTime.tv_sec = 0;
    rwc->tSelectTime.tv_usec = 1000;
    DebugOut("%s: quit result = %d can1 fd =%d\n", "CRwC_Open", iBufResult, rwc->siSktId);
    return (rwc->siSktId >= 0) ? iBufResult : -1;
}

void CRwC_Init(CRwC *rwc, CFp *fp)
{
    rwc->ops = &kRwCOps;
    rwc->m_cFp = fp;
    rwc->siSktId = -1;
    rwc->readfd = -1;
    rwc->m_pfnSend = nullptr;
    snprintf(rwc->ifr, sizeof(rwc->ifr), "%s", LPD_CAN_IF);
    memset(&rwc->m_RingQM, 0, sizeof(rwc->m_RingQM));
    const int32_t iRet = RingQM_Init(&rwc->m_RingQM, LPD_RX_SLOTS);
    if (iRet != 0) {
        ReleaseOut("%s: quit fail. RingQM_Init call ret = %d \n", "CRwC_Init", iRet);
        return;
    }
    const int iOpen = CRwC_Open(rwc);
    if (iOpen >= 0) {
        DebugOut("%s: quit succeed.\n", "CRwC_Init");
    } else {
        ReleaseOut("%s: quit fail. CRwC_Open call ret = %d \n", "CRwC_Init", iOpen);
    }
}

void ResetCan1()
{
    short sFlags = 0;
    if (LPD_IfGetFlags(LPD_CAN_IF, &sFlags) == 0) {
        LPD_IfSetFlags(LPD_CAN_IF, static_cast<short>(sFlags & ~(IFF_UP | IFF_RUNNING)));
    }
    if (LPD_IfGetFlags(LPD_CAN_IF, &sFlags) == 0) {
        LPD_IfSetFlags(LPD_CAN_IF, static_cast<short>(sFlags | IFF_UP | IFF_RUNNING));
    }
    ReleaseOut("%s: reboot can1\n", "ResetCan1");
}

void can_exception_check(int iStatus, int)
{
    const time_t tNow = LPD_MonoSeconds();
    if (!g_bWatchStarted) {
        g_bWatchStarted = true;
        g_tLastTraffic = tNow;
    }
    if (iStatus == 1) {
        g_tLastTraffic = tNow;
        return;
    }
    if (tNow - g_tLastTraffic >= LPD_SILENT_RESTART_S) {
        ResetCan1();
        g_tLastTraffic = tNow;
        char szTime[32];
        ReleaseOut("%s: reboot can1, time is : %s \n", "can_exception_check", TimeText(szTime, sizeof(szTime)));
    }
}

bool RwSerial_Pass(CRwS *rws)
{
    bool bAny = false;
    for (unsigned i = 0; i < VS_PORTS; ++i) {
        RWBUFK stRec;
        if (CRwS_ReadCom(rws, rws->m_fdArray[i], &stRec) == 0) {
            bAny = true;
            rws->m_cFp->ops->SerToCan_Write(rws->m_cFp, &stRec.buf);
        }
    }
    return bAny;
}

uint32_t RwCanWCom_Round(CRwC *rwc)
{
    memset(rwc->m_struBuf, 0, sizeof(rwc->m_struBuf));
    uint32_t uiCount = 0;
    if (RingQM_PopNFront(&rwc->m_RingQM, rwc->m_struBuf, LPD_MAX_POP_BUF, &uiCount) != 0 || uiCount == 0) {
        LPD_SleepUs(kDispatchIdleUs);
        can_exception_check(0, rwc->siSktId);
        return 0;
    }
    DebugOut("%s: PopNFront call. MAX_POP_BUF =%u OutBufCount = %u \n", "Thread_RwCanWCom", LPD_MAX_POP_BUF, uiCount);
    for (uint32_t i = 0; i < uiCount; ++i) {
        rwc->m_cFp->ops->CanToSer_Write(rwc->m_cFp, &rwc->m_struBuf[i]);
    }
    can_exception_check(1, rwc->siSktId);
    return uiCount;
}

void *Thread_RwSerial(void *pArg)
{
    CRwS *rws = static_cast<CRwS *>(pArg);
    DebugOut("%s enter\n", "Thread_RwSerial");
    LPD_SleepUs(1000);
    for (;;) {
        if (!RwSerial_Pass(rws)) {
            LPD_SleepUs(kSerialIdleUs);
        }
    }
    return nullptr;
}

void *Thread_RwCan(void *pArg)
{
    CRwC *rwc = static_cast<CRwC *>(pArg);
    DebugOut("%s: enter \n", "Thread_RwCan");
    unsigned uiTimeouts = 0;
    for (;;) {
        const int iReady = LPD_CanWait(rwc->siSktId, kCanWaitMs);
        if (iReady == 0) {
            uiTimeouts = (uiTimeouts >= 4) ? 1 : uiTimeouts + 1;
            continue;
        }
        if (iReady < 0) {
            continue;
        }
        uiTimeouts = 0;
        BUF_T stFrame;
        memset(&stFrame, 0, sizeof(stFrame));
        const ssize_t got = LPD_CanRead(rwc->siSktId, &stFrame, sizeof(stFrame));
        DebugOut("[sf read can]: read data ");
        PrintCanFrame(&stFrame);
        if (got > 0) {
            RingQM_PushBack(&rwc->m_RingQM, &stFrame);
        }
    }
    return nullptr;
}

void *Thread_RwCanWCom(void *pArg)
{
    CRwC *rwc = static_cast<CRwC *>(pArg);
    DebugOut("%s: enter \n", "Thread_RwCanWCom");
    for (;;) {
        RwCanWCom_Round(rwc);
    }
    return nullptr;
}

int Thread_Create(pthread_t *pThread, void *(*pfnEntry)(void *), void *pArg)
{
    DebugOut("%s: enter\n", "Thread_Create");
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setscope(&attr, PTHREAD_SCOPE_PROCESS);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    const int iRet = pthread_create(pThread, &attr, pfnEntry, pArg);
    pthread_attr_destroy(&attr);
    if (iRet != 0) {
        /* the process scope is not had everywhere: the system's scope then */
        pthread_attr_init(&attr);
        pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
        const int iAgain = pthread_create(pThread, &attr, pfnEntry, pArg);
        pthread_attr_destroy(&attr);
        if (iAgain != 0) {
            DebugOut("%s: pthread_create call fail\n", "Thread_Create");
            return -1;
        }
    }
    DebugOut("%s: quit succeed\n", "Thread_Create");
    return 0;
}

void InitSignals()
{
    struct sigaction stAct;
    memset(&stAct, 0, sizeof(stAct));
    stAct.sa_handler = SignalCallback;
    sigemptyset(&stAct.sa_mask);
    stAct.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &stAct, nullptr);
    sigaction(SIGUSR2, &stAct, nullptr);
}

int LPD_Main(int argc, char **argv)
{
    SetLogMode(0);
    const char *pszArg = (argc > 1) ? argv[1] : "";
    if (strcmp(pszArg, "-v") == 0) {
        printf("version: %s\n", LPD_VERSION);
        printf("compile time:%s %s\n", __DATE__, __TIME__);
        return 0;
    }
    if (strcmp(pszArg, "-h") == 0) {
        PrintHelp();
        return 0;
    }
    if (!LPD_SysInit()) {
        return 1;
    }
    make_stand_alone(argv[0]);
    const bool bForeground = strcmp(pszArg, "-d") == 0;
    if (!bForeground) {
        SetLogMode(1);
        daemon_init();
    }
    SetLogLevel(bForeground ? LOG_DEBUG : LOG_ERR);
    InitSignals();
    DebugOut("%s:  enter argc =%d argv[0] =%s argv[1] =%s\n", "main", argc, argv[0], (argc > 1) ? argv[1] : "(null)");
    g_pfnRingQDebug = DebugOut;
    CRwS_Init(&s_cRwSerial, &s_cFrameParse);
    CFp_Init(&s_cFrameParse, &s_cRwSerial, &s_cRwC);
    CRwC_Init(&s_cRwC, &s_cFrameParse);
    pthread_t thSerial;
    pthread_t thDispatch;
    Thread_Create(&thSerial, Thread_RwSerial, &s_cRwSerial);
    Thread_Create(&thDispatch, Thread_RwCanWCom, &s_cRwC);
    Thread_RwCan(&s_cRwC);
    return 0;
}
