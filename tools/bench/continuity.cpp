/*
 * Scores a player by replaying the source's timetable from the player's first packet on and
 * counting the packets that had come by their deadlines.
 */
#include "tools/bench/continuity.h"

#include <algorithm>
#include <unordered_map>

namespace qel::bench {

size_t Fingerprint(ByteView packet) {
    return std::hash<std::string_view>()(AsText(packet));
}

double Continuity(std::span<const TimedPacket> sent, std::span<const TimedPacket> received, Milliseconds end) {
    if (received.empty()) return 0;
    const auto first = std::ranges::find(sent, received.front().fingerprint, &TimedPacket::fingerprint);
    if (first == sent.end()) return 0;

    std::unordered_map<size_t, Milliseconds> arrivals;
    // try_emplace keeps the first arrival when a packet comes twice.
    for (const TimedPacket& packet : received) arrivals.try_emplace(packet.fingerprint, packet.time);

    const Milliseconds playBegins = received.front().time + kPlayerBuffer;
    int due = 0;
    int inTime = 0;
    for (const TimedPacket& packet : std::span(first, sent.end())) {
        // If the first packet has source time 4 s and came at 50 s, one of 5 s is due at 51.1 s.
        // Lateness never moves later deadlines.
        const Milliseconds deadline = playBegins + (packet.time - first->time);
        // Stopping here relies on `sent` being in order of time.
        if (deadline > end) break;
        ++due;
        const auto arrival = arrivals.find(packet.fingerprint);
        if (arrival != arrivals.end() && arrival->second <= deadline) ++inTime;
    }
    return due == 0 ? 0 : double(inTime) / due;
}

}  // namespace qel::bench
