/*
 * Turns the saved lists of download files into XML text and back. Both directions walk the same
 * tree: the root with its timestamp, a FILES element for each list, and an F element for each
 * file. Reading is strict about the root but lenient below it, where a faulty file is dropped
 * alone and the rest of its list is kept. A file's path is checked against the base folders before
 * its other facts are read.
 */
#include "ads/downloads/database_xml.h"

#include <algorithm>

#include "ads/downloads/file_list.h"
#include "ads/downloads/time_text.h"
#include "ads/downloads/xml_reading.h"
#include "platform/os/log.h"
#include "platform/os/text.h"

namespace qel::ads {
namespace {

// By the values of DownloadStatus and Life.
constexpr auto kStatusNames =
    std::to_array<std::string_view>({"Down_InvalidUrl", "Down_Completed", "Down_Downloading", "Down_NotStart",
                                     "Down_Failure", "Down_PrepareDown", "Down_unableDown"});
constexpr auto kLifeNames = std::to_array<std::string_view>({"Unactived", "Actived", "Expired"});

// The position of a name is the enum's value, so "Down_Failure" at index 4 gives Down_Failure. An
// unknown name leaves the value as it was, which for a new record is its default.
template <typename Enum>
void ReadNamedValue(const CXmlElement& element, std::span<const std::string_view> names, Enum& value) {
    for (size_t index = 0; index < names.size(); ++index) {
        if (EqualsNoCase(names[index], element.NarrowText())) value = Enum(index);
    }
}

// A time that the format can't hold is written as the nearest that it can. 0 would mean "none".
std::string LifetimeText(int64_t time) {
    // A negative time becomes 1, and anything beyond the last second of 9999 becomes that second.
    constexpr int64_t kEndOfYear9999 = 253'402'300'799;
    return FormatTimeString(std::clamp<int64_t>(time, 1, kEndOfYear9999));
}

// Status and life index the name arrays unchecked, so a new enum value needs its name at the same
// position.
std::string BuildFileElement(const DownloadFileRecord& file) {
    std::string text =
        fmt::format("<F dir=\"{}\" name=\"{}\">\n", XmlEscape(file.folder.native()), XmlEscape(file.name));
    for (const std::string& url : file.urls) text += fmt::format("<RemoteLocation>{}</RemoteLocation>", XmlEscape(url));
    // Written as signed: channel 4294967295 becomes -1, and the version is treated alike.
    for (const uint32_t channel : file.channels) text += fmt::format("<CHID>{}</CHID>", int32_t(channel));
    text += fmt::format("<Version>{}</Version><Checksum>{}</Checksum><Status>{}</Status>", int32_t(file.version),
                        XmlEscape(file.checksum), kStatusNames[size_t(file.status)]);
    // Without a lifetime the life isn't written either, and the file is read back with the
    // default, Actived.
    if (file.HasLifetime()) {
        text += fmt::format(R"(<Lifetime start="{}" end="{}"/><Life>{}</Life>)", LifetimeText(file.start),
                            LifetimeText(file.end), kLifeNames[size_t(file.life)]);
    }
    return text + "\n</F>";
}

// False drops the file: its lifetime can't be read, or it has no URL, and a record must have one
// because the queueing code indexes the list unchecked.
bool ReadFileFacts(const CXmlElement& element, DownloadFileRecord& file) {
    for (const CXmlElement& child : element.Children()) {
        // Comes before the test for text, since a Lifetime element carries attributes only.
        if (child.IsNamed("Lifetime") && !ReadLifetime(child, file)) return false;
        if (!child.Text()) continue;
        // Channels and URLs add up over repeated elements; of the single values below, the last
        // usable one wins.
        if (child.IsNamed("CHID")) file.channels.push_back(NumberOf(child));
        if (child.IsNamed("RemoteLocation")) file.urls.push_back(child.NarrowText());
        if (child.IsNamed("Version")) file.version = NumberOf(child);
        if (child.IsNamed("Checksum")) file.checksum = child.NarrowText();
        if (child.IsNamed("Status")) ReadNamedValue(child, kStatusNames, file.status);
        if (child.IsNamed("Life")) ReadNamedValue(child, kLifeNames, file.life);
    }
    return !file.urls.empty();
}

std::optional<DownloadFileRecord> LoadFileElement(const CXmlElement& element, FileType type, const BaseFolders& bases) {
    const auto dir = element.NarrowAttribute(u"dir");
    const auto name = element.NarrowAttribute(u"name");
    if (!dir || !name) return std::nullopt;
    const auto folder = bases.StoredFolder(*dir);
    if (!folder || !bases.MayWrite(*folder, *name)) {
        Log("CDownloadFileDatabase::LoadFileElement - Dropping '{}' in '{}': unsafe path.", *name, *dir);
        return std::nullopt;
    }
    // Takes the folder as StoredFolder() normalized it, not as it was stored, so that one file has
    // one path. The inner braces fill the base entry; the record's own fields keep their defaults,
    // so no task is set.
    DownloadFileRecord file{{.fileType = type, .folder = *folder, .name = *name}};
    if (!ReadFileFacts(element, file)) return std::nullopt;
    return file;
}

SavedList ParseList(const CXmlElement& element, std::string_view typeName, const BaseFolders& bases) {
    const FileKind* kind = FindKind(typeName);
    // A type name that isn't among the three counts as ChannelPicture.
    SavedList list{.type = kind != nullptr ? kind->type : FileType::ChannelPicture,
                   .updated = TimeAttribute(element, u"updated")};
    for (const CXmlElement& child : element.Children()) {
        if (child.IsNamed("RequestTime")) ReadInterval(child, list.interval);
        if (!child.IsNamed("F")) continue;
        if (auto file = LoadFileElement(child, list.type, bases)) list.files.push_back(std::move(*file));
    }
    return list;
}

}  // namespace

// A list without an interval is written with the default of its kind, for example 300 for
// CHANNEL_PICTURE, and has that interval set when it is read again. A missing time is written as
// 0.
std::string BuildDatabaseXml(const SavedDatabase& database) {
    std::string text = fmt::format(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DownloadFileDatabase version=\"1.0\" timestamp=\"{}\">",
        FormatTimeString(database.timestamp.value_or(0)));
    for (const SavedList& list : database.lists) {
        const FileKind& kind = KindOf(list.type);
        text += fmt::format(R"(<FILES type="{}" updated="{}"><RequestTime>{}</RequestTime>)", kind.name,
                            FormatTimeString(list.updated.value_or(0)), list.interval.value_or(kind.defaultInterval));
        for (const DownloadFileRecord& file : list.files) text += BuildFileElement(file);
        text += "</FILES>";
    }
    return text + "</DownloadFileDatabase>";
}

std::optional<SavedDatabase> ParseDatabaseXml(std::string_view text, const BaseFolders& bases) {
    CXmlDocument document;
    if (document.LoadBuffer(text) != CXmlDocument::Result::Loaded) return std::nullopt;
    const CXmlElement& root = *document.GetRoot();
    // The version only has to be present; its value isn't compared.
    if (!root.IsNamed("DownloadFileDatabase") || !root.AttributeValue(u"version")) return std::nullopt;

    SavedDatabase database{.timestamp = TimeAttribute(root, u"timestamp")};
    for (const CXmlElement& child : root.Children()) {
        const auto typeName = child.NarrowAttribute(u"type");
        if (child.IsNamed("FILES") && typeName) database.lists.push_back(ParseList(child, *typeName, bases));
    }
    return database;
}

}  // namespace qel::ads
