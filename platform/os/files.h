// Reading and writing files. Failures are results; errno tells why.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/os/owners.h"

namespace qel {

using Path = std::filesystem::path;

// A path as a service or a stored file writes it, where `\` separates too.
Path PathFromText(std::string_view text);

// Any name as one file name: what would lead into another folder is percent-encoded.
std::string AsFileName(std::string_view name);

// Makes the folder and its parents; true when it is there afterwards.
bool MakeFolders(const Path& folder);

// Never removes a folder. False when nothing was removed.
bool RemoveFile(const Path& path);

using File = std::unique_ptr<std::FILE, DeleteWith<::fclose>>;

// With a mode of fopen.
File OpenFile(const Path& path, std::string_view mode);
// False when any write to the file, or the close itself, failed.
bool CloseFile(File file);

std::optional<std::string> ReadRest(std::FILE* file);
std::optional<std::string> ReadFile(const Path& path);

// Replaces a file in one step: the old file stays whole until Commit() succeeds.
class AtomicFile {
public:
    explicit AtomicFile(Path path);
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile();

    bool IsOpen() const { return m_file != nullptr; }
    // A failure shows in Commit().
    void Write(std::string_view bytes);
    bool Commit();

private:
    Path m_path;
    Path m_draft;
    File m_file;
};

bool ReplaceFile(const Path& path, std::string_view contents);

// A new private folder under the system's temporary folder, removed with all that it holds. Throws when it can't be
// made.
class TemporaryFolder {
public:
    TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder();

    const Path& Get() const { return m_path; }

private:
    Path m_path;
};

}  // namespace qel
