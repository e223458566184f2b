/*
 * The factory-test service: a production test station (the tester) drives
 * the running unit over TCP port 4006 (ate_net.h) with the frames and
 * commands of ate_app.h. Task "ATE_TASK" (priority 8, stack 1408) owns
 * message module 25 (event bit 0x1, queue 20) and polls the connection on a
 * 100 ms timer (event bit 0x2): at most one frame per tick. The answers of
 * the managers and port tasks it asks arrive on its queue; equipment that
 * comes or goes (0x108, subscribed with 0x107 at start) is pushed to the
 * tester.
 *
 * No login: anyone who reaches port 4006 can set signals, press keys,
 * restore the factory settings and restart the unit.
 */
#ifndef ATE_SERVICE_H
#define ATE_SERVICE_H

#include "ate_app.h"
#include "ate_net.h"
#include "qta_types.h"

#define ATE_TASK_NAME       "ATE_TASK"
#define ATE_TASK_PRIORITY   8u
#define ATE_TASK_STACK      1408u
#define ATE_EVT_MSG         0x1u
#define ATE_EVT_POLL        0x2u
#define ATE_QUEUE_DEPTH     20u
#define ATE_POLL_MS         100u
#define ATE_MEM_NAME        "Ate frame"

class CIvraAtePluginBase {
public:
    virtual ~CIvraAtePluginBase() = default;
    virtual u16 Init() = 0;
    virtual void SetPortCodeTable(const AtePortCodeTable *pstTable) = 0;
};

class CAteService : public CIvraAtePluginBase {
public:
    /* The singleton; null when its memory handle or memory cannot be had. */
    static CAteService *GetInstance();
    /* Task, poll timer, module 25, transport, application layer and the
     * equipment-change subscription: 0, or the failing step's code. */
    u16 Init() override;
    void SetPortCodeTable(const AtePortCodeTable *pstTable) override;

    static void TaskMain(u32 u32Arg0, u32 u32Arg1, u32 u32Arg2, u32 u32Arg3);
    static void OnPollTimer(uintptr_t uTaskId);
    void PollFrame();
    void DrainMessages();
    /* A frame delivered by the master/slave port task (module 10); replies go out over TCP. */
    void OnSerialFrame(const MsgHead *pstMsg);

private:
    explicit CAteService(u32 u32Handle) : m_u32Handle(u32Handle) {}

    u32 m_u32TaskId = 0;
    u32 m_u32TimerId = 0;
    AteAppLayer m_stApp{};
    CAteNetAdapter m_adapter;
    u32 m_u32Handle;
};

CIvraAtePluginBase *IvraGetAtePluginInstance(void);

#endif
