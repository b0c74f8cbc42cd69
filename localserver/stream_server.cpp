// The poll thread, and the callback through which the kit takes each request from its head to its last byte.
#include "localserver/stream_server.h"

#include <fmt/chrono.h>

namespace qel::localserver {
namespace {

constexpr auto kPollLimit = 1000ms;
// Taken at the start of each callback, which keeps the poll thread from spinning while a producer
// is slow. All connections share that thread, so a longer pause slows them all.
constexpr auto kCallbackPause = 5ms;

// The values of the kit's state word.
enum RequestState : uint32_t { kNew = 0, kAwaitingContentType = 1, kAwaitingForm = 2, kSendingBody = 3 };

// The kit carries the handle from call to call in the connection's user word.
SlotHandle SlotOf(const httpd::CallbackArgs& args) {
    return SlotHandle(args.userWord);
}

// The form is parsed after the query, so a name in both takes the form's value. The handler may
// finish the slot before it returns; the headers still wait for the next callback.
void HandOver(httpd::CallbackArgs& args, const UrlCallback& handler) {
    QueryMap query;
    ParseQuery(query, args.request.query);
    if (args.request.method == httpd::Method::Post) ParseQuery(query, args.request.body);
    handler(SlotOf(args), query);
    args.state = kAwaitingContentType;
}

// An answer is either chunked or has a length, never both, because the two headers would
// contradict each other on where the body ends.
std::string FormatHeaders(const SlotInfo& info, std::chrono::seconds now) {
    const std::string date = fmt::format("{:%a, %d %b %Y %H:%M:%S} GMT", fmt::gmtime(now.count()));
    return fmt::format(
        "HTTP/1.1 200 OK\r\nDate: {0}\r\nLast-Modified: {0}\r\n{1}"
        "Connection: close\r\nCache-Control: no-cache\r\nContent-Type: {2}\r\n{3}\r\n",
        date, info.chunked ? "Transfer-Encoding: chunked\r\n" : "", info.contentType,
        info.chunked ? "" : fmt::format("Content-Length: {}\r\n", info.contentLength));
}

// Copies what fits and reports it in outputSize, which SendBody() needs to know how much to erase.
void PutOutput(httpd::CallbackArgs& args, ByteView bytes) {
    args.outputSize = std::min(bytes.size(), args.output.size());
    std::copy_n(bytes.begin(), args.outputSize, args.output.begin());
}

}  // namespace

int CStreamServer::StartServer(uint16_t port, const std::vector<UrlHandlerEntry>& urls) {
    httpd::ContextHandle context = httpd::shttpd_init(m_clock);
    for (const UrlHandlerEntry& url : urls) {
        httpd::shttpd_register_url(*context, url.path, [this, handler = url.handler](httpd::CallbackArgs& args) {
            HandleRequest(args, handler);
        });
    }
    // On failure the local context is destroyed and m_context stays as it was, so after a first
    // failed start StartPollThread() still refuses.
    if (httpd::shttpd_listen(*context, port) < 0) return kCannotListen;
    m_context = std::move(context);
    return 0;
}

int CStreamServer::StartPollThread() {
    if (!m_context) return -1;
    m_pollThread.Start("local-poll", [this](std::stop_token stop) { PollThread(std::move(stop)); });
    return 0;
}

// The thread must end first, because it uses m_context without a lock. The reset here matters when
// the thread was never started.
void CStreamServer::StopServer() {
    m_pollThread.Stop();
    m_context.reset();
}

void CStreamServer::PollThread(std::stop_token stop) {
    while (!stop.stop_requested()) httpd::shttpd_poll(*m_context, kPollLimit, stop);
    m_context.reset();  // on this thread, whose stop spares each connection's last call its pause
}

void CStreamServer::HandleRequest(httpd::CallbackArgs& args, const UrlCallback& handler) {
    m_clock.Sleep(kCallbackPause, Worker::CurrentStopToken());
    // The handle may still be None here. No slot in use has generation 0, so ReleaseSlot() then
    // just gives -1.
    if (args.connectionFailed) {
        ReleaseSlot(SlotOf(args));
        return;
    }
    switch (args.state) {
        case kNew: BeginRequest(args, handler); break;
        case kAwaitingForm:
            if (args.request.HasWholeBody()) HandOver(args, handler);
            break;
        case kAwaitingContentType: SendHeaders(args); break;
        default: SendBody(args);
    }
    // Released only here, after SendHeaders() or SendBody() has let go of the slot's lock.
    // Releasing inside them would lock the same mutex twice.
    if (args.complete) ReleaseSlot(SlotOf(args));
}

void CStreamServer::BeginRequest(httpd::CallbackArgs& args, const UrlCallback& handler) {
    // An unsupported method gets no slot, so it ends below in the same way as a full table:
    // complete, with no output.
    if (args.request.method != httpd::Method::Other) args.userWord = uint32_t(AllocateSlot());
    if (SlotOf(args) == SlotHandle::None) {
        args.complete = true;
    } else if (args.request.method == httpd::Method::Post) {
        args.state = kAwaitingForm;
    } else {
        HandOver(args, handler);
    }
}

void CStreamServer::SendHeaders(httpd::CallbackArgs& args) {
    const LockedSlot slot = LookupSlot(SlotOf(args));
    if (!slot) return;
    SlotInfo& info = slot->info;
    // Until the producer sets a type there is nothing to send, and the next callback looks again.
    // A slot finished without one closes the connection unanswered.
    if (info.contentType.empty()) {
        args.complete = slot->finished;
        return;
    }
    // A length of 0 means not known yet. A producer that gives a length, or chooses chunks, has
    // its headers sent at once; otherwise they wait for the whole body.
    if (info.contentLength == 0 && !info.chunked) {
        if (!slot->finished) return;  // only then is the filled size the answer's length
        info.contentLength = uint32_t(slot->buffer.size());
    }
    PutOutput(args, AsBytes(FormatHeaders(info, m_clock.WallSeconds())));
    args.state = kSendingBody;
}

void CStreamServer::SendBody(httpd::CallbackArgs& args) {
    const LockedSlot slot = LookupSlot(SlotOf(args));
    if (!slot) return;
    Bytes& buffer = slot->buffer;
    PutOutput(args, buffer);
    buffer.erase(buffer.begin(), buffer.begin() + ptrdiff_t(args.outputSize));
    // Both conditions count: a finished slot may still hold bytes, and an empty one may be about
    // to get more. With 5000 bytes left and room for 2048, three calls send 2048, 2048 and 904.
    args.complete = slot->finished && buffer.empty();
    WakeProducer(slot);
}

}  // namespace qel::localserver
