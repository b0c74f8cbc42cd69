// The catalogue's stores with a few channels and groups in them, for the channel service's answers to act on.
#pragma once

#include "channels/channel_updater.h"

namespace qel::channels {

struct ChannelStores {
    ChannelStores() {
        ApplyList(R"(<X_GET_CHANNEL_LIST_RESPONSE result="success" docver="3.0" type="full" version="2008">
            <CH FCHID="4096"><N>a</N><NUM>1</NUM></CH><CH FCHID="8192"><N>b</N><NUM>2</NUM><T>S</T></CH>
            <CHS CHID="3"><N>c</N><NUM>2</NUM></CHS>
            <G ID="1" N="x"><GC>1</GC><G ID="2" N="y"><GC>1</GC><GC>2</GC></G></G><G ID="3" N="z"><GC>3</GC></G>
            </X_GET_CHANNEL_LIST_RESPONSE>)");
    }

    void ApplyList(std::string_view answer) {
        CXmlDocument list;
        list.LoadBuffer(answer);
        store.UpdateStaticInfo(list, state, {true, live, subscriptions});
    }

    CUpdateNotifier notifier;
    CStaticUpdate store{notifier};
    CDynamicUpdate live{notifier};
    CSubscribeUpdate subscriptions;
    ListState state;
};

}  // namespace qel::channels
