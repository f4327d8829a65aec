#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace all {

// What a file the user gave us is for. Each kind has its own size limit, and
// the refusal names it, so a user knows what would have been accepted.
enum class UserFileKind {
    Model,
    // Buffers, textures and material libraries named by a model file.
    ModelResource,
    Photo,
    Image,
};

std::uint64_t userFileLimit(UserFileKind kind);
// "model", "model resource", "photo", "image": for messages.
std::string_view userFileKindName(UserFileKind kind);

struct UserFile {
    // After the kernel resolved every symlink: what was really read.
    std::filesystem::path path;
    // The whole file, read once. Readers parse these bytes and never open the
    // file a second time, so a file swapped after the checks changes nothing.
    std::vector<unsigned char> bytes;
};

struct UserFileResult {
    // Set when the file was read.
    std::optional<UserFile> file;
    // One line naming the file and the reason, when it was not.
    std::string error;

    explicit operator bool() const { return file.has_value(); }
};

// Every file the user names goes through here. The file is opened without
// blocking, so a FIFO can never hang the program; the descriptor's own type
// decides (a symlink to /dev/zero is a device, not a file); anything but a
// regular file, an empty file or a file larger than the limit, is refused at
// once; and the
// bytes are read into memory, never mapped, so a file truncated under us
// cannot raise SIGBUS.
UserFileResult readUserFile(const std::filesystem::path& path, UserFileKind kind);
UserFileResult readUserFile(const std::filesystem::path& path, UserFileKind kind, std::uint64_t limit);

// The same checks as readUserFile without reading: empty when readUserFile
// would read the file as it is now, else the line it would refuse it with.
// For answering early (the command line) what the load will read once later.
std::string checkUserFile(const std::filesystem::path& path, UserFileKind kind);

// A file named inside another one (a model's texture or buffer). `reference`
// is relative to `folder`; it is refused unless, with every symlink resolved,
// it lies inside `folder`. Absolute references, and references that climb out
// with "..", are refused before anything is opened.
UserFileResult readUserFileInside(const std::filesystem::path& folder, std::string_view reference,
                                  UserFileKind kind);

} // namespace all
