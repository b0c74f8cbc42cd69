/*
 * Parses arbitrary bytes as a peer service list answer, then walks the list, reading the current
 * entry before each step until Next returns 0.
 */
#include "channels/peer_service_list.h"
#include "platform/os/bytes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::byte* data, size_t size) {
    qel::channels::CPeerServiceList list("127.0.0.1");
    qel::CXmlDocument answer;
    answer.LoadAnswer(qel::AsText({data, size}), "<X_GET_PEER_SERVICE_LIST_RESPONSE");
    list.Parse(answer);
    do {
        list.GetCurrent();
    } while (list.Next() != 0);
    return 0;
}
