// OBJ text through the OBJ reader and the vertex assembly, whole and group by
// group: every index must name a vertex of its own mesh, and the index lists
// must be whole triangles.
#include "Aurel/formats/obj_loader.h"

#include <cstdlib>
#include <string>

namespace {

void checkMesh(const Aurel::MeshData& mesh) {
    if (mesh.indices.size() % 3 != 0 || mesh.vertices.size() > mesh.indices.size())
        std::abort();
    for (uint32_t index : mesh.indices)
        if (index >= mesh.vertices.size())
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (auto mesh = Aurel::parseObj(text))
        checkMesh(*mesh);
    if (auto groups = Aurel::parseObjGroups(text))
        for (const Aurel::ObjGroup& group : *groups) {
            if (group.mesh.indices.empty())
                std::abort();
            checkMesh(group.mesh);
        }
    return 0;
}
