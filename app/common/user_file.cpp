#include "common/user_file.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace all {

namespace {

constexpr std::uint64_t kMiB = 1024ull * 1024ull;

struct KindEntry {
    std::string_view name;
    std::uint64_t limit;
};

// One table for every kind: a model of a million triangles as text is about
// 100 MB, so 1 GiB leaves room; photos and images stay far below what their
// decoders would be allowed to allocate anyway.
constexpr std::array<KindEntry, 4> kKinds{{
    {"model", 1024 * kMiB},
    {"model resource", 512 * kMiB},
    {"photo", 256 * kMiB},
    {"image", 256 * kMiB},
}};

const KindEntry& entry(UserFileKind kind) {
    return kKinds.at(static_cast<std::size_t>(kind));
}

std::string displayName(const std::filesystem::path& path) {
    return path.filename().string();
}

UserFileResult refuse(const std::filesystem::path& path, std::string_view reason) {
    UserFileResult result;
    std::string name = displayName(path);
    if (name.empty())
        name = path.string();
    result.error = name + ": " + std::string(reason);
    return result;
}

std::string typeName(mode_t mode) {
    if (S_ISDIR(mode))
        return "a folder, not a file";
    if (S_ISFIFO(mode))
        return "a pipe, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device, not a regular file";
    if (S_ISSOCK(mode))
        return "a socket, not a regular file";
    return "not a regular file";
}

// Closes the descriptor on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    int release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

std::string limitText(UserFileKind kind, std::uint64_t limit) {
    const std::string amount = limit >= kMiB && limit % kMiB == 0 ? std::to_string(limit / kMiB) + " MB"
                                                                  : std::to_string(limit) + " bytes";
    return "larger than the " + amount + " a " + std::string(entry(kind).name) + " file may have";
}

} // namespace

std::uint64_t userFileLimit(UserFileKind kind) {
    return entry(kind).limit;
}

std::string_view userFileKindName(UserFileKind kind) {
    return entry(kind).name;
}

UserFileResult readUserFile(const std::filesystem::path& path, UserFileKind kind) {
    return readUserFile(path, kind, userFileLimit(kind));
}

namespace {

// Opens `path` and checks what the descriptor is. Empty `error` when it is a
// regular file within `limit`; `fd` then holds it and `size` its length.
std::string openChecked(const std::filesystem::path& path, UserFileKind kind, std::uint64_t limit,
                        int extraFlags, int& fd, off_t& size) {
    fd = -1;
    if (path.empty())
        return refuse(path, "no file named").error;
    // O_NONBLOCK: opening a FIFO with no writer returns at once instead of
    // waiting for one. O_NOCTTY: a terminal device never becomes ours.
    const int opened = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | extraFlags);
    if (opened < 0)
        return refuse(path, std::strerror(errno)).error;
    Descriptor owner(opened);
    struct stat info {};
    if (::fstat(opened, &info) != 0)
        return refuse(path, std::strerror(errno)).error;
    if (!S_ISREG(info.st_mode))
        return refuse(path, typeName(info.st_mode)).error;
    if (static_cast<std::uint64_t>(info.st_size) > limit)
        return refuse(path, limitText(kind, limit)).error;
    if (info.st_size == 0)
        return refuse(path, "an empty file").error;
    fd = owner.release();
    size = info.st_size;
    return {};
}

UserFileResult readOpened(const std::filesystem::path& path, UserFileKind kind, std::uint64_t limit,
                          int extraFlags) {
    int opened = -1;
    off_t size = 0;
    if (std::string error = openChecked(path, kind, limit, extraFlags, opened, size); !error.empty()) {
        UserFileResult result;
        result.error = std::move(error);
        return result;
    }
    const Descriptor fd(opened);
    // Reads on a regular file do not block; clear the flag all the same so a
    // file system that honours it cannot hand us a short read with EAGAIN.
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags >= 0)
        ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);

    UserFile file;
    std::error_code error;
    file.path = std::filesystem::canonical(path, error);
    if (error)
        file.path = path;
    // The size fstat gave is a hint: the file may grow or shrink while we
    // read. Read until the end, and refuse it if it grows past the limit.
    file.bytes.resize(static_cast<std::size_t>(size));
    std::size_t filled = 0;
    for (;;) {
        if (filled == file.bytes.size()) {
            if (filled >= limit) {
                // Exactly at the limit: one more byte means it is over.
                unsigned char probe = 0;
                const ssize_t extra = ::read(fd.get(), &probe, 1);
                if (extra > 0)
                    return refuse(path, limitText(kind, limit));
                if (extra < 0 && errno == EINTR)
                    continue;
                break;
            }
            const std::size_t grown =
                std::min<std::uint64_t>(limit, std::max<std::size_t>(filled * 2, 64 * 1024));
            file.bytes.resize(grown);
        }
        const ssize_t count = ::read(fd.get(), file.bytes.data() + filled, file.bytes.size() - filled);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return refuse(path, std::strerror(errno));
        }
        if (count == 0)
            break;
        filled += static_cast<std::size_t>(count);
    }
    if (filled == 0)
        return refuse(path, "an empty file");
    file.bytes.resize(filled);
    file.bytes.shrink_to_fit();

    UserFileResult result;
    result.file = std::move(file);
    return result;
}

} // namespace

UserFileResult readUserFile(const std::filesystem::path& path, UserFileKind kind, std::uint64_t limit) {
    return readOpened(path, kind, limit, 0);
}

std::string checkUserFile(const std::filesystem::path& path, UserFileKind kind) {
    int fd = -1;
    off_t size = 0;
    std::string error = openChecked(path, kind, userFileLimit(kind), 0, fd, size);
    const Descriptor owner(fd);
    return error;
}

UserFileResult readUserFileInside(const std::filesystem::path& folder, std::string_view reference,
                                  UserFileKind kind) {
    const std::filesystem::path relative{std::string(reference)};
    if (reference.empty())
        return refuse(relative, "no file named");
    if (reference.find('\0') != std::string_view::npos)
        return refuse(relative, "a name with a NUL byte");
    if (relative.is_absolute() || relative.has_root_name() || relative.has_root_directory())
        return refuse(relative, "an absolute path, outside the model's folder");
    for (const auto& part : relative)
        if (part == "..")
            return refuse(relative, "a path that climbs out of the model's folder");

    std::error_code error;
    const std::filesystem::path root = std::filesystem::canonical(folder, error);
    if (error)
        return refuse(folder, error.message());
    const std::filesystem::path target = std::filesystem::weakly_canonical(root / relative, error);
    if (error)
        return refuse(relative, error.message());
    // Compare whole path elements, so "/models/a" does not contain "/models/ab".
    auto rootPart = root.begin();
    auto targetPart = target.begin();
    for (; rootPart != root.end(); ++rootPart, ++targetPart)
        if (targetPart == target.end() || *rootPart != *targetPart)
            return refuse(relative, "outside the model's folder");
    // The resolved name is opened without following a link at its end, so a
    // link put there after the check cannot point the open somewhere else.
    return readOpened(target, kind, userFileLimit(kind), O_NOFOLLOW);
}

} // namespace all
