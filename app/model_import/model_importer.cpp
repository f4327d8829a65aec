/*
 * Turns the bytes of a model file into a checked and completed scene, or into a reason for
 * refusing it. importModel reads the file and hands it to importModelBytes, which picks a reader
 * by suffix, validates what came back, makes sure something is drawn, and then fills in missing
 * normals and tangents. Cancellation and faults arrive as exceptions, which the handlers at the
 * end turn into an ImportResult with the warnings gathered until then. One ImportContext, local to
 * the call, carries options, warnings and budgets through these stages.
 */
#include "model_import/model_importer.h"

#include "common/user_file.h"
#include "model_import/gltf_document.h"
#include "model_import/gltf_reader.h"
#include "model_import/import_context.h"
#include "model_import/mesh_completion.h"
#include "model_import/obj_reader.h"
#include "model_import/reader_process.h"
#include "model_import/scene_validation.h"

#include <algorithm>
#include <cctype>
#include <climits>

namespace all {

namespace {

std::string lowerSuffix(const std::filesystem::path& path) {
    // "Model.GLB" gives "glb". A file called just ".obj" has no extension for std::filesystem and
    // gives an empty suffix.
    std::string suffix = path.extension().string();
    if (!suffix.empty())
        suffix.erase(0, 1);
    std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return suffix;
}

// Moves the warnings out of the context, so it belongs at the very end of an import.
ImportResult refused(std::string error, ImportContext& context) {
    ImportResult result;
    result.error = std::move(error);
    result.warnings = context.takeWarnings();
    return result;
}

} // namespace

// Entries must be in lower case without the dot, since they are compared exactly with what
// lowerSuffix returns.
const std::vector<std::string_view>& importableModelSuffixes() {
    static const std::vector<std::string_view> suffixes{"gltf", "glb", "obj", "fbx", "ply",
                                                        "stl",  "3mf", "dae", "3ds"};
    return suffixes;
}

bool isImportableModel(const std::filesystem::path& path) {
    const std::string suffix = lowerSuffix(path);
    const auto& known = importableModelSuffixes();
    return std::find(known.begin(), known.end(), suffix) != known.end();
}

ImportResult importModelBytes(std::span<const unsigned char> bytes, const std::filesystem::path& fileName,
                              const std::filesystem::path& folder, const ImportOptions& options) {
    // Stands outside the try block so that the handlers can still take its warnings. It refers to
    // `options` and does not copy them.
    ImportContext context(options, folder);
    const std::string suffix = lowerSuffix(fileName);
    try {
        if (!isImportableModel(fileName))
            return refused("not a model file this program reads (." + suffix + ")", context);
        if (bytes.empty())
            return refused("an empty file", context);
        // tinygltf counts in 32 bits.
        if (bytes.size() > UINT_MAX)
            return refused("a file of 4 GB or more", context);
        context.pollCancel();
        context.progress(0.0f);
        ImportedScene scene;
        // assimp is read in a process of its own: a fault in it must not
        // take the viewer down.
        const auto withAssimp = [&] {
            return readInReaderProcess(bytes, suffix, context, modelReaderProgram());
        };
        if (suffix == "gltf" || suffix == "glb")
            scene = isGltfVersion1(bytes) ? withAssimp() : readGltf(bytes, context);
        else if (suffix == "obj")
            scene = readObj(bytes, context);
        else
            scene = withAssimp();
        // The flag may have been set while the reader ran; this function does not look at it again
        // afterwards.
        context.pollCancel();
        // Must come before the steps below, which index meshes and vertices without checking.
        if (std::string problem = validateImportedScene(scene, options.limits); !problem.empty())
            return refused(problem, context);
        // A mesh that no node refers to does not count, nor does one without primitives.
        bool drawn = false;
        for (const ImportedNode& node : scene.nodes)
            drawn = drawn || (node.mesh >= 0 && !scene.meshes[std::size_t(node.mesh)].primitives.empty());
        if (!drawn)
            return refused("the file holds no triangles to draw", context);
        completeScene(scene);
        context.progress(1.0f);
        ImportResult result;
        result.scene = std::move(scene);
        result.warnings = context.takeWarnings();
        return result;
    } catch (const ImportCancelled&) {
        // This handler and the next two must stand before the one for std::exception, their common
        // base, which would otherwise catch everything first.
        ImportResult result = refused("cancelled", context);
        result.cancelled = true;
        return result;
    } catch (const ImportError& error) {
        return refused(error.what(), context);
    } catch (const std::bad_alloc&) {
        return refused("not enough memory to read the file", context);
    } catch (const std::exception& error) {
        // The libraries under the readers throw their own (nlohmann's, assimp's).
        return refused(std::string("the file does not read: ") + error.what(), context);
    }
}

ImportResult importModel(const std::filesystem::path& path, const ImportOptions& options) {
    UserFileResult read = readUserFile(path, UserFileKind::Model);
    if (!read) {
        ImportResult result;
        // The caller names the model itself; the reason alone follows.
        const std::string prefix = path.filename().string() + ": ";
        // The rfind from 0 matches at the front and nowhere else: for "a.obj", "a.obj: too large"
        // becomes "too large".
        result.error = read.error.rfind(prefix, 0) == 0 ? read.error.substr(prefix.size()) : read.error;
        return result;
    }
    // Named files are looked for beside the file that was really read.
    return importModelBytes(read.file->bytes, path, read.file->path.parent_path(), options);
}

} // namespace all
