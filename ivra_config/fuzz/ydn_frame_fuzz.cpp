/*
 * Fuzz target: YDN frame messages (0x603 from the port) through the server
 * and the product's command set, with the internal answers they wait for.
 * The input is a script: u8 site (bits 0-1 rectifiers 0..3, bit 2 battery
 * strings, bit 3 AcType), then entries {u8 n, n bytes}: an even entry is the
 * payload of a frame message as the port task would send it (tag, address
 * byte, VER, CID1, CID2, u16 BE INFO length, INFO; none of it trusted), an
 * odd one the payload of the answer to every request the frame raised (a
 * value, active-alarm, set or file answer under the request's own type and
 * sequence). Checks: every answer to the port is a whole one, and nothing
 * is left pending once the entries age out.
 */
#include "ydn_fuzz_peers.h"

#include "ivra_msg_types.h"

namespace {

void PlantSite(CYdnServerEX *pServer, u8 u8Site)
{
    std::vector<u8> a = {0, 0, 0, 0, 4, 0};
    auto put = [&a](u16 u) {
        a.push_back(static_cast<u8>(u));
        a.push_back(static_cast<u8>(u >> 8));
    };
    auto type = [&](u16 u16Type, std::vector<std::pair<u16, u16>> ids) {
        put(u16Type);
        put(static_cast<u16>(ids.size()));
        for (const auto &id : ids) {
            put(id.first);
            put(id.second);
            a.insert(a.end(), 20, 0);
        }
    };
    type(0x8001, {{1, 0}});
    type(0x8004, {{4, 0}});
    std::vector<std::pair<u16, u16>> rects;
    for (u16 i = 0; i < (u8Site & 3); i++) {
        rects.push_back({static_cast<u16>(10 + i), 0});
    }
    type(0x8002, rects);
    type(0x8005, (u8Site & 4) ? std::vector<std::pair<u16, u16>>{{20, 1}, {21, 3}} : std::vector<std::pair<u16, u16>>{});
    const u8 au8Change[28] = {0};
    ydnfuzz::Give(pServer, 1, IVRA_MSG_EQ_EQUIP_CHANGE, 0, au8Change, sizeof(au8Change));
    for (const ydnfuzz::Taken &t : ydnfuzz::Take(1)) {
        if (t.u16Type == IVRA_MSG_EQ_GET_EQUIP_INFO) {
            ydnfuzz::Give(pServer, 1, IVRA_MSG_EQ_GET_EQUIP_INFO, t.u16Seq, a.data(), a.size());
        }
    }
    const u8 au8Ac[12] = {1, 0, 1, 0, 0x21, 0x20, 4, 0, static_cast<u8>((u8Site >> 3) & 1), 0, 0, 0};
    ydnfuzz::Give(pServer, 1, IVRA_MSG_EQ_SIG_REPORT, 0, au8Ac, sizeof(au8Ac));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8 *pu8Data, size_t uSize)
{
    CYdnServerEX *pServer = ydnfuzz::Ready();
    if (pServer == nullptr || uSize < 1) {
        return 0;
    }
    PlantSite(pServer, pu8Data[0]);
    (void)ydnfuzz::Take(15);
    size_t uAt = 1;
    for (int iEntry = 0; uAt < uSize; iEntry++) {
        const size_t n = pu8Data[uAt++];
        const size_t uTake = (n <= uSize - uAt) ? n : uSize - uAt;
        const u8 *pu8 = pu8Data + uAt;
        uAt += uTake;
        if (iEntry % 2 == 0) {
            ydnfuzz::Give(pServer, 15, IVRA_MSG_PORT_SEND, 0, pu8, uTake);
        } else {
            for (u16 u16Peer : {u16(1), u16(2), u16(7)}) {
                for (const ydnfuzz::Taken &t : ydnfuzz::Take(u16Peer)) {
                    ydnfuzz::Give(pServer, u16Peer, t.u16Type, t.u16Seq, pu8, uTake);
                }
            }
        }
        ydnfuzz::CheckAnswers(ydnfuzz::Take(15));
    }
    ydnfuzz::Settle(pServer);
    return 0;
}
