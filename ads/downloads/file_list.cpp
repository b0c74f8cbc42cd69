#include "ads/downloads/file_list.h"

#include "ads/downloads/xml_reading.h"
#include "platform/os/log.h"
#include "platform/os/product.h"

namespace qel::ads {
namespace {

// Where the files of an element go. An F element inherits what it doesn't name from its FILES element.
struct Place {
    Path base;
    std::string localDir;
};

Place PlaceOf(const CXmlElement& element, Place place, const BaseFolders& bases) {
    if (element.AttributeIs(u"basedir", "UserHomeDirectory")) place.base = bases.User();
    if (element.AttributeIs(u"basedir", "ApplicationRootDirectory")) place.base = bases.Application();
    place.localDir = element.NarrowAttribute(u"localdir").value_or(place.localDir);
    return place;
}

bool ReadFileFacts(const CXmlElement& element, DownloadFileEntry& entry) {
    for (const CXmlElement& child : element.Children()) {
        if (child.IsNamed("L") && !ReadLifetime(child, entry)) return false;
        if (!child.Text()) continue;
        if (child.IsNamed("CHID")) entry.channels.push_back(NumberOf(child));
        if (child.IsNamed("U")) entry.urls.push_back(child.NarrowText());
        if (child.IsNamed("V")) entry.version = NumberOf(child);
        if (child.IsNamed("C")) entry.checksum = child.NarrowText();
    }
    entry.life = entry.HasLifetime() ? Life::Unactived : Life::Actived;
    return !entry.urls.empty();
}

std::optional<DownloadFileEntry> ParseFileElement(const CXmlElement& element, FileType type, const Place& place,
                                                  const BaseFolders& bases) {
    const auto name = element.NarrowAttribute(u"name");
    if (!name) return std::nullopt;
    const auto folder = FolderUnder(place.base, place.localDir);
    if (!folder || !bases.MayWrite(*folder, *name)) {
        Log("CDownloadFileDatabase::ParseFileElement - Dropping '{}' in '{}': unsafe path.", *name, place.localDir);
        return std::nullopt;
    }
    DownloadFileEntry entry{.fileType = type, .folder = *folder, .name = *name};
    if (!ReadFileFacts(element, entry)) return std::nullopt;
    return entry;
}

std::vector<uint32_t> ChannelsOf(const CXmlElement& element) {
    std::vector<uint32_t> channels;
    for (const CXmlElement& child : element.Children()) {
        if (child.Text()) channels.push_back(NumberOf(child));
    }
    return channels;
}

FileList ParseFiles(const CXmlElement& files, const FileKind& kind, const BaseFolders& bases) {
    FileList list{.type = kind.type};
    if (const CXmlElement* noFile = FindChild(files, "NF")) list.channelsWithoutFile = ChannelsOf(*noFile);
    const Place place = PlaceOf(files, {bases.Application(), std::string(kind.defaultFolder)}, bases);
    for (const CXmlElement& child : files.Children()) {
        if (child.IsNamed("R")) ReadInterval(child, list.interval);
        if (!child.IsNamed("F")) continue;
        if (auto entry = ParseFileElement(child, kind.type, PlaceOf(child, place, bases), bases)) {
            list.files.push_back(std::move(*entry));
        }
    }
    return list;
}

}  // namespace

std::string BuildListRequest(FileType type, std::string_view country, int64_t now) {
    return fmt::format(R"(<X_GET_DOWNLOAD_FILE_LIST docver="2.0" timestamp="{}"><APP>{}</APP><APPVER>{}</APPVER>)"
                       "<IP_ADDR></IP_ADDR><LOCALE><COUNTRY>{}</COUNTRY></LOCALE><FILE_TYPE>{}</FILE_TYPE>"
                       "<USER_PROFILE_CODE></USER_PROFILE_CODE></X_GET_DOWNLOAD_FILE_LIST>",
                       now, kAppName, kAppVersion, XmlEscape(country), KindOf(type).name);
}

std::optional<FileList> ParseListResponse(std::string_view answer, const BaseFolders& bases) {
    CXmlDocument document;
    const AnswerError error =
        LoadResponse(document, answer, "X_GET_DOWNLOAD_FILE_LIST_RESPONSE", "CDownloadFileDatabase::ParseListResponse");
    if (error != AnswerError::None || !document.GetRoot()->AttributeValue(u"timestamp")) return std::nullopt;
    const CXmlElement* files = FindChild(*document.GetRoot(), "FILES");
    if (files == nullptr) return std::nullopt;
    const FileKind* kind = FindKind(files->NarrowAttribute(u"type").value_or(""));
    if (kind == nullptr) return std::nullopt;
    return ParseFiles(*files, *kind, bases);
}

void ReadInterval(const CXmlElement& element, std::optional<int32_t>& interval) {
    constexpr int32_t kUnchanged = -1;
    if (element.Text() && element.IntValue() != kUnchanged) interval = element.IntValue();
}

bool ReadLifetime(const CXmlElement& element, DownloadFileEntry& entry) {
    const auto read = [&](std::u16string_view name, int64_t& time) {
        const auto value = TimeAttribute(element, name);
        time = value.value_or(time);
        return value || !element.AttributeValue(name);
    };
    return read(u"start", entry.start) && read(u"end", entry.end);
}

}  // namespace qel::ads
