// The camera motion from spacenavd's events: any bytes, cut into messages as
// our navigation library cuts them, move a camera the way it does. However
// extreme the values, every camera that comes out is finite and keeps
// orthonormal axes, and no event moves it more than full deflection may.
#include "camera_motion.h"
#include "spacenav_protocol.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <span>

namespace {

void expectOrthonormal(const glm::dmat4& camera) {
    for (int axis = 0; axis < 3; ++axis) {
        if (std::abs(glm::length(glm::dvec3(camera[axis])) - 1.0) > 1e-6)
            std::abort();
        for (int other = axis + 1; other < 3; ++other)
            if (std::abs(glm::dot(glm::dvec3(camera[axis]), glm::dvec3(camera[other]))) > 1e-6)
                std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data), size);
    spacenav::MessageReader reader;
    const glm::dvec3 pivot(0.0, 0.75, 0.0);
    const glm::dmat4 start = glm::translate(glm::dmat4(1.0), glm::dvec3(0.0, 0.75, 10.0));
    glm::dmat4 camera = start;
    for (const spacenav::Event& event : reader.append(bytes)) {
        if (event.kind != spacenav::EventKind::Motion)
            continue;
        const spacenav::ViewMotion motion = spacenav::toViewMotion(event.axes);
        // Each axis within full deflection, whatever the daemon sent.
        for (int axis = 0; axis < 3; ++axis)
            if (std::abs(motion.translation[axis]) > 1.0 || std::abs(motion.rotation[axis]) > 1.0)
                std::abort();
        const double before = glm::length(glm::dvec3(camera[3]) - pivot);
        camera = spacenav::moveCamera(camera, pivot, motion);
        if (!spacenav::isFinite(camera))
            std::abort();
        expectOrthonormal(camera);
        // Turning keeps the distance to the pivot; translation changes it by
        // at most the step full deflection on three axes makes.
        const double after = glm::length(glm::dvec3(camera[3]) - pivot);
        const double step = std::max(before, 0.1) * spacenav::kDistancesPerEvent * std::sqrt(3.0);
        if (after > before + step + 1e-9 * before)
            std::abort();
    }
    return 0;
}
