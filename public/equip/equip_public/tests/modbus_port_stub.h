/*
 * The Modbus port module of the models' in-process tests: a queue for the
 * requests a model posts (0x608, 0x609) and the port's answers built from
 * them (key and tag echoed, the result, the answer frame), handed straight
 * to the model or the factory. A small device of holding registers answers
 * reads and writes like a slave would; a missing register gives the
 * exception result.
 */
#ifndef MODBUS_PORT_STUB_H
#define MODBUS_PORT_STUB_H

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "ivra_modules.h"
#include "msg_manager.h"
#include "qta.h"

namespace modeltest {

using Bytes = std::vector<u8>;

struct MbSeen {
    u16 u16Type = 0;
    u16 u16Seq = 0;
    u16 u16Src = 0;
    Bytes payload;
    u16 Key() const { return static_cast<u16>(payload.at(0) | payload.at(1) << 8); }
    u16 Tag() const { return static_cast<u16>(payload.at(4) | payload.at(5) << 8); }
    u8 Slave() const { return payload.at(7); }
    u8 Function() const { return payload.at(8); }
    u16 Register() const { return static_cast<u16>(payload.at(9) << 8 | payload.at(10)); }
    u16 Count() const { return static_cast<u16>(payload.at(11) << 8 | payload.at(12)); }
};

/* An answer message of the port: payload {key, tag, result, n, frame, 4 bytes}, n + 10 long. */
inline MsgHead *MbAnswer(u16 u16Type, u16 u16Seq, u16 u16Key, u16 u16Tag, u8 u8Result, const Bytes &frame)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_PORT_MODBUS5, u16Type, u16Seq, static_cast<u16>(frame.size() + 10));
    if (pstMsg == nullptr) {
        return nullptr;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    pu8[0] = static_cast<u8>(u16Key);
    pu8[1] = static_cast<u8>(u16Key >> 8);
    pu8[2] = static_cast<u8>(u16Tag);
    pu8[3] = static_cast<u8>(u16Tag >> 8);
    pu8[4] = u8Result;
    pu8[5] = static_cast<u8>(frame.size());
    std::copy(frame.begin(), frame.end(), pu8 + 6);
    return pstMsg;
}

/* A message with exactly this payload. */
inline MsgHead *RawMessage(u16 u16Type, const Bytes &payload)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_PORT_MODBUS5, u16Type, 0, static_cast<u16>(payload.size()));
    if (pstMsg != nullptr) {
        std::copy(payload.begin(), payload.end(), IVRA_MsgPayload(pstMsg));
    }
    return pstMsg;
}

/* A read answer frame: slave, 3, byte count, the values big-endian. */
inline Bytes ReadFrame(u8 u8Slave, const std::vector<u16> &values)
{
    Bytes frame{u8Slave, 3, static_cast<u8>(2 * values.size())};
    for (u16 v : values) {
        frame.push_back(static_cast<u8>(v >> 8));
        frame.push_back(static_cast<u8>(v));
    }
    return frame;
}

class ModbusPortStub {
public:
    using Handler = std::function<u16(const MsgHead *)>;

    /* Takes the port module's queue (module 19) for the test. */
    void Attach()
    {
        static u32 s_u32Task = 0;
        if (s_u32Task == 0) {
            ASSERT_EQ(0u, QTA_TaskCreate("MBSTUB", &s_u32Task, Idle, 20, 0, 0, nullptr));
        }
        ASSERT_EQ(0u, IVRA_MsgModuleReg(IVRA_MODULE_PORT_MODBUS5, s_u32Task, 0x1, 64));
    }
    /* The requests posted since the last call. */
    std::vector<MbSeen> Take()
    {
        std::vector<MbSeen> out;
        MsgHead *pstMsg = nullptr;
        while (IVRA_MsgRecv(IVRA_MODULE_PORT_MODBUS5, &pstMsg, 0) == 0 && pstMsg != nullptr) {
            MbSeen seen;
            seen.u16Type = pstMsg->u16MsgType;
            seen.u16Seq = pstMsg->u16Sequence;
            seen.u16Src = pstMsg->u16SrcModule;
            seen.payload.assign(IVRA_MsgPayload(pstMsg), IVRA_MsgPayload(pstMsg) + pstMsg->u16PayloadLen);
            IVRA_MsgFree(pstMsg);
            pstMsg = nullptr;
            out.push_back(seen);
        }
        return out;
    }
    /* Hands the answer to the handler and frees it; the handler's result. */
    static u16 Deliver(const Handler &handler, MsgHead *pstMsg)
    {
        EXPECT_NE(nullptr, pstMsg);
        const u16 u16Ret = handler(pstMsg);
        IVRA_MsgFree(pstMsg);
        return u16Ret;
    }
    static u16 Reply(const Handler &handler, const MbSeen &req, u8 u8Result, const Bytes &frame)
    {
        return Deliver(handler, MbAnswer(req.u16Type, req.u16Seq, req.Key(), req.Tag(), u8Result, frame));
    }

    /* The device of holding registers per slave address. */
    std::map<u8, std::map<u16, u16>> regs;
    std::vector<MbSeen> served;

    /* Answers the request from the registers: 0 answered, 7 exception. */
    u16 Serve(const Handler &handler, const MbSeen &req)
    {
        served.push_back(req);
        const u8 u8Slave = req.Slave();
        auto &dev = regs[u8Slave];
        if (req.Function() == 3) {
            std::vector<u16> values;
            for (u16 i = 0; i < req.Count(); ++i) {
                auto it = dev.find(static_cast<u16>(req.Register() + i));
                if (it == dev.end()) {
                    return Reply(handler, req, 7, Bytes{u8Slave, 0x83, 2});
                }
                values.push_back(it->second);
            }
            return Reply(handler, req, 0, ReadFrame(u8Slave, values));
        }
        if (req.Function() == 6) {
            if (dev.find(req.Register()) == dev.end()) {
                return Reply(handler, req, 7, Bytes{u8Slave, 0x86, 2});
            }
            dev[req.Register()] = req.Count();
            return Reply(handler, req, 0, Bytes(req.payload.begin() + 7, req.payload.begin() + 13));
        }
        if (req.Function() == 16) {
            for (u16 i = 0; i < req.Count(); ++i) {
                const size_t at = 14 + 2u * i;
                dev[static_cast<u16>(req.Register() + i)] = static_cast<u16>(req.payload.at(at) << 8 | req.payload.at(at + 1));
            }
            return Reply(handler, req, 0, Bytes(req.payload.begin() + 7, req.payload.begin() + 13));
        }
        return 0;
    }
    /* Serves everything posted since the last call; the number served. */
    size_t ServeAll(const Handler &handler)
    {
        const std::vector<MbSeen> reqs = Take();
        for (const MbSeen &req : reqs) {
            Serve(handler, req);
        }
        return reqs.size();
    }

private:
    static void Idle(u32, u32, u32, u32)
    {
        for (;;) {
            QTA_TaskDelay(100000);
        }
    }
};

}  // namespace modeltest

#endif
