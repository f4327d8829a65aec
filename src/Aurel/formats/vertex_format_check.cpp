/*
 * Checks a shader's inputs against a mesh's attributes by location and stops at the first one that
 * does not fit. Attributes that no input asks for are ignored, so one mesh can serve shaders that
 * read fewer of them.
 */
#include "Aurel/formats/vertex_format_check.h"

#include "TarnFoundation/logging.h"

#include <algorithm>
#include <spdlog/spdlog.h>

namespace Aurel {

bool isCompatibleWithVertexFormat(const std::vector<ShaderVertexInput>& vertexAttributes,
                                  const TarnGpu::VertexOptions* vertexFormat) {
    if (!vertexFormat)
        return vertexAttributes.empty();
    for (const auto& input : vertexAttributes) {
        if (input.name == "gl_VertexIndex")
            continue;
        const auto& attributes = vertexFormat->attributes;
        auto match =
            std::find_if(attributes.begin(), attributes.end(),
                         [&](const TarnGpu::VertexAttribute& a) { return a.location == input.location; });
        // A missing attribute fails without a log line, unlike a format mismatch.
        if (match == attributes.end())
            return false;
        // Formats must be equal; there is no conversion between, say, three and four components.
        if (match->format != input.format) {
            TarnFoundation::createLogger("shader program")
                ->warn("Shader Attribute (name: {}, location: {}) expects format: {} but VertexFormat "
                       "attribute at "
                       "matching location has format: {}",
                       input.name, input.location, uint32_t(input.format), uint32_t(match->format));
            return false;
        }
    }
    return true;
}

} // namespace Aurel
