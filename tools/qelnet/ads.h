// The stand-in operator's ads. Each is a card of one plain colour with a caption, so a screenshot tells which is
// showing.
#pragma once

#include "ads/database/ad_record.h"
#include "tools/qelnet/cards.h"

namespace qel::qelnet {

struct Ad {
    uint32_t id = 0;
    uint32_t usage = 0;
    Card card;
};

// These are chosen for kMainChannel.
inline constexpr Ad kImageStartAd{
    1, ads::kUsageStart, {Medium::Image, 0xD9622B, "Sunrise Coffee", "Roasted this morning", 3s}};
inline constexpr Ad kHtmlStartAd{
    2, ads::kUsageStart, {Medium::Html, 0x1E8C4E, "Greenway Cycles", "Take the long way home", 3s}};
inline constexpr Ad kVideoStartAd{
    3, ads::kUsageStart, {Medium::Video, 0x7A3DB8, "Violet Air", "Wake up somewhere else", 4s}};
inline constexpr Ad kFirstBreakAd{
    4, ads::kUsageBreak, {Medium::Video, 0xC2185B, "Berry Good Jam", "Summer, in a jar", 3s}};
inline constexpr Ad kSecondBreakAd{
    5, ads::kUsageBreak, {Medium::Video, 0x0F9BA8, "Lagoon Books", "Dive into a story", 3s}};

// Shown before a channel without ads, and when no other start ad fits.
inline constexpr Ad kSpecialStartAd{
    6, ads::kUsageSpecial | ads::kUsageStart, {Medium::Image, 0x1F4FC4, "Qel", "Live television, shared", 2s}};
// Ends a break that the other ads don't fill.
inline constexpr Ad kSpecialBreakAd{7,
                                    ads::kUsageSpecial | ads::kUsageBreak,
                                    {Medium::Video, 0x8F8A12, "Stay with us", "The programme goes on in a moment", 3s}};

}  // namespace qel::qelnet
