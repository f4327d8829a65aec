// The photograph quad: exact vertex data for each size, rebuilt only on change.
#include "stereo_image_geometry.h"
#include "stereo_image_material.h"
#include "stereo_image_mesh.h"

#include <QSignalSpy>
#include <Qt3DCore/QAttribute>
#include <Qt3DCore/QBuffer>
#include <Qt3DRender/QParameter>
#include <Qt3DRender/QTexture>
#include <cstring>
#include <gtest/gtest.h>

using Side = StereoImageMesh::Side;

namespace {

// The u range is the left eye's; the test adds 0.5 to get the right eye's. The v range holds for
// both eyes, since the halves lie side by side and are cropped alike.
struct CropCase {
    const char* name;
    QVector2D viewport;
    QVector2D image;
    float uMinLeft, uMaxLeft, vMin, vMax;
};

class StereoImageCrop : public testing::TestWithParam<CropCase> {};

// The buffer holds 16 floats: 4 vertices of two position and two texture values, 64 bytes in all.
// The array starts zeroed and the copy is limited to the shorter of the two sizes, so a buffer of
// the wrong length fails the check without reading or writing out of bounds.
StereoImageGeometry::Vertices bufferContents(const StereoImageGeometry& geometry) {
    StereoImageGeometry::Vertices vertices{};
    const QByteArray data = geometry.vertexBuffer()->data();
    EXPECT_EQ(data.size(), 64);
    std::memcpy(vertices.data(), data.constData(), std::min<size_t>(data.size(), sizeof(vertices)));
    return vertices;
}

} // namespace

TEST_P(StereoImageCrop, BufferHoldsTheStripWithTheCroppedHalf) {
    const CropCase& c = GetParam();
    for (Side side : {Side::Left, Side::Right}) {
        StereoImageGeometry geometry(side);
        geometry.setViewportSize(c.viewport);
        geometry.setImageSize(c.image);
        // In texture coordinates the right eye's half of the picture starts at 0.5.
        const float du = side == Side::Right ? 0.5f : 0.0f;
        // Strip order: top left, bottom left, top right, bottom right, each as x, y, u, v. The top
        // vertices take vMin, so v grows downwards through the picture.
        const float expected[16] = {-1, 1, c.uMinLeft + du, c.vMin, -1, -1, c.uMinLeft + du, c.vMax,
                                    1,  1, c.uMaxLeft + du, c.vMin, 1,  -1, c.uMaxLeft + du, c.vMax};
        // The tolerance covers the rounded aspect 0.888889 in the table.
        const auto actual = bufferContents(geometry);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(actual[i], expected[i], 5e-4f)
                << c.name << (side == Side::Left ? " left" : " right") << ", float " << i;
    }
}

// Here a is the viewport's aspect and b the aspect of half the picture, so 3840 x 2160 gives 1920
// / 2160 = 0.889. The larger one decides which axis is cropped, around the middle of the half. For
// NarrowView 0.8 / 0.889 = 0.9 of the width remains: 0.45 of u centred on 0.25, which is 0.025 to
// 0.475.
INSTANTIATE_TEST_SUITE_P(Sizes, StereoImageCrop,
                         testing::Values(
                             // a = 1 > b = 0.5: full width of the half, v cropped to 0.25..0.75.
                             CropCase{"Initial", {1, 1}, {1, 1}, 0.0f, 0.5f, 0.25f, 0.75f},
                             // a = 1.6 > b = 0.889: v about 0.222..0.778.
                             CropCase{"WideView",
                                      {1600, 1000},
                                      {3840, 2160},
                                      0.0f,
                                      0.5f,
                                      0.5f - 0.5f * 0.888889f / 1.6f,
                                      0.5f + 0.5f * 0.888889f / 1.6f},
                             // a = 0.8 < b: full height, u 0.025..0.475.
                             CropCase{"NarrowView", {800, 1000}, {3840, 2160}, 0.025f, 0.475f, 0.0f, 1.0f},
                             // a == b takes the second branch: the whole half, v 0..1.
                             CropCase{"SameAspect", {1000, 1000}, {2000, 1000}, 0.0f, 0.5f, 0.0f, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StereoImageGeometry, AttributesReadTheInterleavedBuffer) {
    StereoImageGeometry geometry(Side::Left);
    const auto attributes = geometry.attributes();
    ASSERT_EQ(attributes.size(), 2);
    EXPECT_EQ(attributes[0], geometry.positionAttribute());
    EXPECT_EQ(attributes[1], geometry.texCoordAttribute());
    // A position is two floats, 8 bytes, so the texture coordinates start at byte 8 and the next
    // vertex at byte 16. A wrong stride or offset would read positions as texture coordinates.
    for (auto [attribute, name, offset] : {std::tuple{geometry.positionAttribute(), "vertexPosition", 0u},
                                           std::tuple{geometry.texCoordAttribute(), "vertexTexCoord", 8u}}) {
        EXPECT_EQ(attribute->name(), QString::fromLatin1(name));
        EXPECT_EQ(attribute->vertexBaseType(), Qt3DCore::QAttribute::Float);
        EXPECT_EQ(attribute->vertexSize(), 2u);
        EXPECT_EQ(attribute->attributeType(), Qt3DCore::QAttribute::VertexAttribute);
        EXPECT_EQ(attribute->byteStride(), 16u);
        EXPECT_EQ(attribute->byteOffset(), offset);
        EXPECT_EQ(attribute->count(), 4u);
        EXPECT_EQ(attribute->buffer(), geometry.vertexBuffer());
    }
}

TEST(StereoImageGeometry, SameSizeTwiceRebuildsAndSignalsOnce) {
    StereoImageGeometry geometry(Side::Left);
    QSignalSpy viewportChanges(&geometry, &StereoImageGeometry::viewportSizeChanged);
    QSignalSpy imageChanges(&geometry, &StereoImageGeometry::imageSizeChanged);
    // Counts rewrites of the vertex data, which is what a repeated size must not cause.
    QSignalSpy uploads(geometry.vertexBuffer(), &Qt3DCore::QBuffer::dataChanged);

    geometry.setViewportSize({1600, 1000});
    geometry.setViewportSize({1600, 1000});
    EXPECT_EQ(viewportChanges.count(), 1);
    EXPECT_EQ(viewportChanges.at(0).at(0).value<QVector2D>(), QVector2D(1600, 1000));
    EXPECT_EQ(uploads.count(), 1);

    geometry.setImageSize({3840, 2160});
    geometry.setImageSize({3840, 2160});
    EXPECT_EQ(imageChanges.count(), 1);
    // A running total: one rebuild for the viewport and one for the picture, none for the two
    // repeated calls.
    EXPECT_EQ(uploads.count(), 2);
    EXPECT_EQ(geometry.imageSize(), QVector2D(3840, 2160));
}

TEST(StereoImageMesh, DelegatesToItsGeometryAndForwardsBothSignals) {
    StereoImageMesh mesh(Side::Right);
    EXPECT_EQ(mesh.primitiveType(), Qt3DRender::QGeometryRenderer::TriangleStrip);
    // The mesh must draw the same geometry object it passes its sizes to, or a resize would never
    // show.
    EXPECT_EQ(mesh.geometry(), mesh.stereoImageGeometry());
    QSignalSpy viewportChanges(&mesh, &StereoImageMesh::viewportSizeChanged);
    QSignalSpy imageChanges(&mesh, &StereoImageMesh::imageSizeChanged);

    // These are the sizes of the NarrowView case, where u starts at 0.025. On the right side that
    // becomes 0.525, which is the third float of the first vertex, checked at the end.
    mesh.setViewportSize({800, 1000});
    mesh.setImageSize({3840, 2160});
    EXPECT_EQ(mesh.stereoImageGeometry()->viewportSize(), QVector2D(800, 1000));
    EXPECT_EQ(mesh.imageSize(), QVector2D(3840, 2160));
    EXPECT_EQ(viewportChanges.count(), 1);
    EXPECT_EQ(imageChanges.count(), 1);
    // The right side reads the picture's right half.
    EXPECT_NEAR(bufferContents(*mesh.stereoImageGeometry())[2], 0.525f, 1e-5f);
}

TEST(StereoImageMaterial, BindsThePictureAndReportsItsSize) {
    // No check here depends on the picture being loaded: the address is only compared, and the
    // size is set by hand further down.
    StereoImageMaterial material(QUrl::fromLocalFile(QStringLiteral(":/13_3840x2160_sbs.jpg")));
    EXPECT_EQ(material.texture->source(), QUrl::fromLocalFile(QStringLiteral(":/13_3840x2160_sbs.jpg")));
    const auto parameters = material.parameters();
    ASSERT_EQ(parameters.size(), 1);
    EXPECT_EQ(parameters[0]->name(), QStringLiteral("stereoImageMap"));
    EXPECT_EQ(parameters[0]->value().value<Qt3DRender::QAbstractTexture*>(), material.texture);

    QSignalSpy sizeChanges(&material, &StereoImageMaterial::textureSizeChanged);
    material.texture->setSize(300, 100);
    // At least one, not exactly one, because setSize() changes width and height as separate
    // properties and each may signal.
    EXPECT_GE(sizeChanges.count(), 1);
    EXPECT_EQ(material.textureSize(), QVector2D(300, 100));
}
