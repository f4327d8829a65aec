#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Aurel::Render {

// The engine's own shaders, compiled into the library as a small read-only
// file tree: "shaders/null.vert.spv", "shaders/stereo/stereo-fsq.frag.spv"
// and so on. Leading and trailing '/' of a path are ignored.

// The SPIR-V words of a built-in file. Throws std::system_error with
// std::errc::no_such_file_or_directory, naming the path, when there is none.
std::vector<uint32_t> builtinShaderCode(std::string_view path);

// The same words without a copy; empty when there is no such file.
std::span<const uint32_t> findBuiltinShader(std::string_view path) noexcept;

// Every path of the tree, for listings and tests.
std::vector<std::string> builtinShaderPaths();

} // namespace Aurel::Render
