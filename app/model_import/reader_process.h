#pragma once

#include "model_import/imported_scene.h"

#include <filesystem>
#include <span>
#include <string_view>

namespace all {

class ImportContext;

// The reader program, duoscope_model_reader, in this program's own folder:
// never looked for on PATH or in the working directory.
std::filesystem::path modelReaderProgram();

// Reads a file of assimp's formats (readWithAssimp) in a process of its own,
// so that a fault in assimp costs that process and not the viewer. The child
// gets the bytes over a socket and asks for any other file the model names,
// which is read here through the context, inside the model's folder. It is
// bounded in memory, processor time and time to answer, killed when the
// context is cancelled and always reaped. Its answer is read as outside data.
// Throws ImportError (naming what became of the child) or ImportCancelled.
ImportedScene readInReaderProcess(std::span<const unsigned char> bytes, std::string_view suffix,
                                  ImportContext& context, const std::filesystem::path& program);

} // namespace all
