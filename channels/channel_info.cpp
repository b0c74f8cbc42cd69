#include "channels/channel_info.h"

#include <fmt/core.h>

namespace qel::channels {
namespace {

template <typename Visitor>
void ForEachListField(Visitor visit) {
    visit(changed::kNumber, &ChannelInfo::number);
    visit(changed::kName, &ChannelInfo::name);
    visit(changed::kDescription, &ChannelInfo::description);
    visit(changed::kLocked, &ChannelInfo::locked);
    visit(changed::kSubscription, &ChannelInfo::subscription);
    visit(changed::kB, &ChannelInfo::b);
    visit(changed::kAdFlag, &ChannelInfo::adFlag);
    visit(changed::kC, &ChannelInfo::c);
    visit(changed::kKind, &ChannelInfo::kind);
    visit(changed::kLanguage, &ChannelInfo::language);
}

}  // namespace

ChangeMask ChannelInfo::Diff(const ChannelInfo& before, const ChannelInfo& after) {
    ChangeMask mask = 0;
    ForEachListField([&](ChangeMask bit, auto field) {
        if (before.*field != after.*field) mask |= bit;
    });
    return mask;
}

void ChannelInfo::Apply(ChannelInfo& target, const ChannelInfo& source, ChangeMask mask) {
    ForEachListField([&](ChangeMask bit, auto field) {
        if ((mask & bit) != 0) target.*field = source.*field;
    });
}

std::string ChannelStreamAddress::ToString() const {
    const auto digit = [this](int place) { return (fchid >> (4 * place)) & 0xF; };
    return fmt::format("{}.{}.{}.{}", ChannelId(), digit(2), digit(1), digit(0));
}

}  // namespace qel::channels
