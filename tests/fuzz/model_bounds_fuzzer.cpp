// Vertex positions as the loaded models' buffers hold them: any bytes, with
// an offset, stride and count taken from the input, as a broken model file
// could declare them.
#include "model_bounds.h"

#include <QMatrix4x4>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::int32_t layout[3] = {};
    if (size < sizeof(layout))
        return 0;
    std::memcpy(layout, data, sizeof(layout));
    const QByteArrayView bytes(data + sizeof(layout), qsizetype(size - sizeof(layout)));
    std::optional<ModelBox> box;
    extendByPositions(box, bytes, layout[0], layout[1], layout[2], QMatrix4x4());
    if (box) {
        for (float value : {box->minimum.x(), box->minimum.y(), box->minimum.z(), box->maximum.x(),
                            box->maximum.y(), box->maximum.z()})
            if (!std::isfinite(value))
                std::abort();
        if (box->minimum.x() > box->maximum.x() || box->minimum.y() > box->maximum.y() ||
            box->minimum.z() > box->maximum.z())
            std::abort();
    }
    return 0;
}
