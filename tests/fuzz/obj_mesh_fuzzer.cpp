// OBJ text through the OBJ reader and the vertex assembly: every index must
// name a vertex, and the index list must be whole triangles.
#include "Aurel/gui/obj_loader.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto mesh = Aurel::parseObj(std::string(reinterpret_cast<const char*>(data), size));
    if (mesh) {
        if (mesh->indices.size() % 3 != 0 || mesh->vertices.size() > mesh->indices.size())
            std::abort();
        for (uint32_t index : mesh->indices)
            if (index >= mesh->vertices.size())
                std::abort();
    }
    return 0;
}
