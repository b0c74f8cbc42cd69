// A TCP byte stream through the framing and the codec. The first byte is the size of the pieces that it arrives in.
#include "engine/sio/message_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::byte* data, size_t size) {
    using namespace qel;
    const CipherKey key{};
    engine::MessageStream stream;
    ByteReader in({data, size});
    const size_t pieceSize = in.U8() + 1;
    Bytes message;
    while (in.Remaining() > 0 && !stream.Room().empty()) {
        const ByteView piece = in.Take(std::min({pieceSize, in.Remaining(), stream.Room().size()}));
        std::ranges::copy(piece, stream.Room().begin());
        stream.Add(piece.size());
        while (stream.HasNews() && stream.Take(message, {.key = &key}) > 0) {
            if (message.size() < engine::kMinMessageSize || ByteReader(message).U16() != message.size()) std::abort();
        }
    }
    return 0;
}
