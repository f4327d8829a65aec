/*
 * Embeds compiled shader words in the library and serves them by path. A constant table pairs each
 * path with its array; findBuiltinShader trims the requested path and scans that table, and
 * builtinShaderCode builds on it, adding a copy and an exception for a miss. The table is
 * constant, so lookups share no mutable state.
 */
#include "Aurel/render/builtin_shaders.h"

#include <array>
#include <system_error>

namespace Aurel::Render {

namespace {

// Generated at build time by glslc as comma-separated words.
constexpr uint32_t kNullVert[] = {
#include "shaders/null.vert.inc"
};
constexpr uint32_t kNullFrag[] = {
#include "shaders/null.frag.inc"
};
constexpr uint32_t kStereoFsqVert[] = {
#include "shaders/stereo/stereo-fsq.vert.inc"
};
constexpr uint32_t kStereoFsqFrag[] = {
#include "shaders/stereo/stereo-fsq.frag.inc"
};
constexpr uint32_t kAnaglyphFsqVert[] = {
#include "shaders/stereo/anaglyph-fsq.vert.inc"
};
constexpr uint32_t kAnaglyphFsqFrag[] = {
#include "shaders/stereo/anaglyph-fsq.frag.inc"
};
constexpr uint32_t kTopBottomFsqVert[] = {
#include "shaders/stereo/top-bottom-fsq.vert.inc"
};
constexpr uint32_t kTopBottomFsqFrag[] = {
#include "shaders/stereo/top-bottom-fsq.frag.inc"
};
constexpr uint32_t kRowInterleavedFsqVert[] = {
#include "shaders/stereo/row-interleaved-fsq.vert.inc"
};
constexpr uint32_t kRowInterleavedFsqFrag[] = {
#include "shaders/stereo/row-interleaved-fsq.frag.inc"
};
constexpr uint32_t kAnaglyphDuboisFsqVert[] = {
#include "shaders/stereo/anaglyph-dubois-fsq.vert.inc"
};
constexpr uint32_t kAnaglyphDuboisFsqFrag[] = {
#include "shaders/stereo/anaglyph-dubois-fsq.frag.inc"
};

// A non-owning table row: both views point at static data, so a span handed out stays valid for
// the life of the program.
struct File {
    std::string_view path;
    std::span<const uint32_t> words;
};

// A new shader needs its word array above and a row here; paths are stored without outer slashes,
// since lookups compare against the trimmed form.
constexpr std::array kFiles{
    File{"shaders/null.vert.spv", kNullVert},
    File{"shaders/null.frag.spv", kNullFrag},
    File{"shaders/stereo/stereo-fsq.vert.spv", kStereoFsqVert},
    File{"shaders/stereo/stereo-fsq.frag.spv", kStereoFsqFrag},
    File{"shaders/stereo/anaglyph-fsq.vert.spv", kAnaglyphFsqVert},
    File{"shaders/stereo/anaglyph-fsq.frag.spv", kAnaglyphFsqFrag},
    File{"shaders/stereo/top-bottom-fsq.vert.spv", kTopBottomFsqVert},
    File{"shaders/stereo/top-bottom-fsq.frag.spv", kTopBottomFsqFrag},
    File{"shaders/stereo/row-interleaved-fsq.vert.spv", kRowInterleavedFsqVert},
    File{"shaders/stereo/row-interleaved-fsq.frag.spv", kRowInterleavedFsqFrag},
    File{"shaders/stereo/anaglyph-dubois-fsq.vert.spv", kAnaglyphDuboisFsqVert},
    File{"shaders/stereo/anaglyph-dubois-fsq.frag.spv", kAnaglyphDuboisFsqFrag},
};

// Only the ends are trimmed: "//shaders/null.vert.spv/" becomes "shaders/null.vert.spv", while
// inner slashes stay. A path of slashes alone ends up empty and matches no row.
std::string_view normalised(std::string_view path) noexcept {
    while (!path.empty() && path.front() == '/')
        path.remove_prefix(1);
    while (!path.empty() && path.back() == '/')
        path.remove_suffix(1);
    return path;
}

} // namespace

std::span<const uint32_t> findBuiltinShader(std::string_view path) noexcept {
    // Still a view into the caller's characters, so the lookup allocates nothing.
    const std::string_view wanted = normalised(path);
    for (const File& file : kFiles)
        if (file.path == wanted)
            return file.words;
    return {};
}

std::vector<uint32_t> builtinShaderCode(std::string_view path) {
    const std::span<const uint32_t> words = findBuiltinShader(path);
    // An empty span is the lookup's sign for a miss. The error carries the path as the caller
    // wrote it, untrimmed.
    if (words.empty())
        throw std::system_error(std::make_error_code(std::errc::no_such_file_or_directory),
                                std::string(path));
    return {words.begin(), words.end()};
}

std::vector<std::string> builtinShaderPaths() {
    std::vector<std::string> paths;
    for (const File& file : kFiles)
        paths.emplace_back(file.path);
    return paths;
}

} // namespace Aurel::Render
