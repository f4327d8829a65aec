// The nine showroom materials: their table values, uniforms and textures.
#include "glossy_material.h"
#include "showroom_materials.h"
#include "skybox_material.h"

#include <QVector3D>
#include <Qt3DRender/QEffect>
#include <Qt3DRender/QGraphicsApiFilter>
#include <Qt3DRender/QParameter>
#include <Qt3DRender/QRenderPass>
#include <Qt3DRender/QShaderProgram>
#include <Qt3DRender/QTechnique>
#include <Qt3DRender/QTexture>
#include <Qt3DRender/QTextureImage>
#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <iterator>

using namespace Qt3DRender;

namespace {

// Checks the showroom material table and the Qt 3D materials built from it, by reading node
// properties without opening a window. The table is first compared with a second copy written out
// here. Each glossy entry is then turned into a material whose shader pass, uniforms and textures
// are compared with that same entry, so a wrong table value shows up in the first test only. The
// skybox entry gets a shorter check of its own.
QVector3D v(const all::Float3& f) {
    return QVector3D(f[0], f[1], f[2]);
}

// Gives null when the parameter holds no texture or one of another class, so callers assert on the
// result before they use it.
QTexture2D* textureOf(QParameter* parameter) {
    return qobject_cast<QTexture2D*>(parameter->value().value<QAbstractTexture*>());
}

// ASSERT macros need a function returning void, so this one records failures with EXPECT and
// guards the empty list and the null image by hand. The empty URL it then returns also fails the
// caller's comparison.
QUrl imageSource(QTexture2D* texture) {
    const auto images = texture->textureImages();
    EXPECT_EQ(images.size(), 1);
    auto* image = images.isEmpty() ? nullptr : qobject_cast<QTextureImage*>(images.first());
    EXPECT_NE(image, nullptr);
    if (image) {
        // As a child of its texture, the image is deleted together with it by Qt's parent
        // ownership.
        EXPECT_EQ(image->parent(), texture);
    }
    return image ? image->source() : QUrl();
}

// The ASSERT checks guard the pointers and the first() calls after them. When one fails, only this
// helper returns, and the calling test continues.
void expectSingleCorePass(QMaterial& material) {
    QEffect* effect = material.effect();
    ASSERT_NE(effect, nullptr);
    ASSERT_EQ(effect->techniques().size(), 1);
    QTechnique* technique = effect->techniques().first();
    EXPECT_EQ(technique->graphicsApiFilter()->api(), QGraphicsApiFilter::OpenGL);
    EXPECT_EQ(technique->graphicsApiFilter()->profile(), QGraphicsApiFilter::CoreProfile);
    EXPECT_EQ(technique->graphicsApiFilter()->majorVersion(), 3);
    EXPECT_EQ(technique->graphicsApiFilter()->minorVersion(), 2);
    EXPECT_TRUE(technique->filterKeys().isEmpty());
    ASSERT_EQ(technique->renderPasses().size(), 1);
    QRenderPass* pass = technique->renderPasses().first();
    // With no render states of its own, the pass leaves depth testing, culling and blending to the
    // frame graph and the defaults.
    EXPECT_TRUE(pass->renderStates().isEmpty());
    EXPECT_TRUE(pass->filterKeys().isEmpty());
    ASSERT_NE(pass->shaderProgram(), nullptr);
    // GLSL 1.50 is the shading language of OpenGL 3.2, so this version line has to agree with the
    // API filter checked above.
    EXPECT_TRUE(pass->shaderProgram()->vertexShaderCode().startsWith("#version 150 core"));
    EXPECT_TRUE(pass->shaderProgram()->fragmentShaderCode().startsWith("#version 150 core"));
}

} // namespace

namespace {

// The showroom's look written out once more, independently of the program's
// table, so that a typo there fails here.
struct ExpectedInstance {
    const char* name;
    bool skybox;
    const char* semMap;
    const char* diffuseMap;
    const char* normalMap;
    // normalScaling, semInner, semOuter, semGain, difInner, difOuter, difGain, postVertexColor
    std::array<float, 18> parameters;
};

const ExpectedInstance kExpected[] = {
    {"CarPaint",
     false,
     ":/gltf/venice1-env-2k.png",
     ":/white.png",
     ":/normal.png",
     {-1, 1, 1.5f, 0.1f, 0.1f, 0.1f, 1, 1, 1, 2.5f, 1, 0.5f, 0.7f, 0, 0, 0, 0, 1}},
    {"DarkGlass",
     false,
     ":/white.png",
     ":/white.png",
     ":/normal.png",
     {-1, 1, 1.5f, 0.08f, 0.08f, 0.08f, 1, 1, 1, 1.5f, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"DarkGloss",
     false,
     ":/gltf/venice1-env-2k.png",
     ":/white.png",
     ":/normal.png",
     {1, 1, 1, 0, 0, 0, 0.7f, 0.7f, 0.7f, 1, 0, 0, 0, 0, 0, 0, 0, 1}},
    {"Dark",
     false,
     ":/gltf/venice1-env-spec0_05-512.png",
     ":/white.png",
     ":/normal.png",
     {1, 1, 1.5f, 0, 0, 0, 1, 1, 1, 0.3f, 0, 0, 0, 0, 0, 0, 0, 1}},
    {"Chrome",
     false,
     ":/gltf/venice1-env-spec0_05-512.png",
     ":/white.png",
     ":/normal.png",
     {1, 1, 0.5f, 1, 1, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0.8f}},
    {"Plate",
     false,
     ":/white.png",
     ":/gltf/plate-halden.png",
     ":/gltf/plate-halden-normal.png",
     {1, 1, 1, 0.25f, 0.25f, 0.25f, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0}},
    {"Tire",
     false,
     ":/gltf/venice1-env-spec0_05-512.png",
     ":/white.png",
     ":/gltf/tire-normal.png",
     {1, 1, 1, 0, 0, 0, 1, 1, 1, 0.5f, 0, 0, 0, 1, 1, 1, 0.1f, 0.09f}},
    {"ShadowPlane",
     false,
     ":/white.png",
     ":/gltf/shadow-car-2-opaque.png",
     ":/normal.png",
     {1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0.37f, 0.37f, 0.42f, 0.37f, 0.37f, 0.42f, 1, 0}},
    {"Skybox", true, ":/white.png", ":/gltf/venice1-env-spec0_05-512.png", ":/normal.png", {}},
};

// Copies the struct's memory as it lies, so the fields must be declared in the order used by the
// expected rows. The size assertion stops the build when a field is added or removed, but swapping
// two fields of equal size is noticed only through differing values.
std::array<float, 18> flatten(const all::GlossyParameters& p) {
    std::array<float, 18> values{};
    static_assert(sizeof(p) == sizeof(values));
    std::memcpy(values.data(), &p, sizeof(values));
    return values;
}

} // namespace

TEST(ShowroomMaterials, TableHoldsTheNineInstancesWithTheirTexturesAndValuesInOrder) {
    // Has to be fatal: the loop indexes both tables with the same i, and a shorter program table
    // would be read past its end.
    ASSERT_EQ(all::kShowroomMaterials.size(), std::size(kExpected));
    for (size_t i = 0; i < std::size(kExpected); ++i) {
        const ExpectedInstance& expected = kExpected[i];
        const all::ShowroomMaterial& entry = all::kShowroomMaterials[i];
        SCOPED_TRACE(expected.name);
        EXPECT_EQ(entry.name, QLatin1String(expected.name));
        EXPECT_EQ(entry.kind,
                  expected.skybox ? all::ShowroomMaterialKind::Skybox : all::ShowroomMaterialKind::Glossy);
        EXPECT_EQ(entry.textures.semMap, QLatin1String(expected.semMap));
        EXPECT_EQ(entry.textures.diffuseMap, QLatin1String(expected.diffuseMap));
        EXPECT_EQ(entry.textures.normalMap, QLatin1String(expected.normalMap));
        // The skybox row leaves its expected numbers at zero as a filler, so they are not
        // compared.
        if (!expected.skybox) {
            // Exact: each value is the float nearest to the written number.
            EXPECT_EQ(flatten(entry.parameters), expected.parameters);
        }
    }
}

TEST(ShowroomMaterials, EveryGlossyInstanceCarriesItsValuesAsUniformsInOrder) {
    for (const all::ShowroomMaterial& entry : all::kShowroomMaterials) {
        if (entry.kind != all::ShowroomMaterialKind::Glossy)
            continue;
        SCOPED_TRACE(entry.name.toString().toStdString());
        // The unique_ptr is the owner here and deletes the material at the end of each pass
        // through the loop.
        std::unique_ptr<QMaterial> material(all::createShowroomMaterial(entry, nullptr));
        ASSERT_NE(qobject_cast<all::GlossyMaterial*>(material.get()), nullptr);
        expectSingleCorePass(*material);

        const all::GlossyParameters& p = entry.parameters;
        // Position, name, value and type are all compared. normalMapGain, postGain and gammax are
        // the same for every glossy material; the other eight come from the table entry.
        const std::vector<std::pair<QString, QVariant>> expected{
            {"normalMapGain", 2.0f},
            {"semInner", v(p.semInner)},
            {"semOuter", v(p.semOuter)},
            {"semGain", p.semGain},
            {"difInner", v(p.difInner)},
            {"difOuter", v(p.difOuter)},
            {"difGain", p.difGain},
            {"normalScaling", v(p.normalScaling)},
            {"postVertexColor", p.postVertexColor},
            {"postGain", 1.0f},
            {"gammax", 1.2},
        };
        const auto parameters = material->parameters();
        // Eleven plain uniforms at indices 0 to 10, then three textures at 11 to 13.
        ASSERT_EQ(parameters.size(), 14);
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(parameters[int(i)]->name(), expected[i].first);
            EXPECT_EQ(parameters[int(i)]->value(), expected[i].second) << expected[i].first.toStdString();
            // QVariant can convert between number types when comparing, so a float 2 and a double
            // 2 count as equal. The type therefore needs a check of its own.
            EXPECT_EQ(parameters[int(i)]->value().metaType(), expected[i].second.metaType())
                << expected[i].first.toStdString();
        }
        // Index 10 is gammax. Naming the type outright keeps the test strict even if the 1.2 in
        // the list above is turned into a float.
        EXPECT_EQ(parameters[10]->value().metaType(), QMetaType::fromType<double>());

        const struct {
            const char* name;
            QStringView path;
            bool mipmaps;
            QAbstractTexture::Filter min, mag;
            bool repeat;
            float anisotropy;
        } textures[] = {
            {"semMap", entry.textures.semMap, true, QAbstractTexture::LinearMipMapLinear,
             QAbstractTexture::Linear, false, 16.0f},
            {"diffuseMap", entry.textures.diffuseMap, true, QAbstractTexture::Nearest,
             QAbstractTexture::Linear, true, 16.0f},
            {"normalMap", entry.textures.normalMap, false, QAbstractTexture::Nearest,
             QAbstractTexture::Nearest, true, 1.0f},
        };
        // The rows above follow the order of the texture parameters, so row i belongs to parameter
        // 11 + i.
        for (int i = 0; i < 3; ++i) {
            QParameter* parameter = parameters[11 + i];
            EXPECT_EQ(parameter->name(), QLatin1String(textures[i].name));
            QTexture2D* texture = textureOf(parameter);
            ASSERT_NE(texture, nullptr) << textures[i].name;
            // The expected URL is made with fromLocalFile even for resource paths starting with a
            // colon. A material using the qrc scheme for the same image would fail here.
            EXPECT_EQ(imageSource(texture), QUrl::fromLocalFile(textures[i].path.toString()));
            // UNorm passes the stored values to the shader as they are, whereas an sRGB format
            // would convert them to linear on sampling.
            EXPECT_EQ(texture->format(), QAbstractTexture::RGBA8_UNorm);
            EXPECT_EQ(texture->generateMipMaps(), textures[i].mipmaps) << textures[i].name;
            EXPECT_EQ(texture->minificationFilter(), textures[i].min) << textures[i].name;
            EXPECT_EQ(texture->magnificationFilter(), textures[i].mag) << textures[i].name;
            // For semMap the expected false only rules out Repeat: any other wrap mode passes, and
            // only the x direction is looked at.
            EXPECT_EQ(texture->wrapMode()->x() == QTextureWrapMode::Repeat, textures[i].repeat)
                << textures[i].name;
            EXPECT_EQ(texture->maximumAnisotropy(), textures[i].anisotropy) << textures[i].name;
        }
    }
}

TEST(ShowroomMaterials, SkyboxReadsOnlyTheDiffusePath) {
    // Index 8 is the last of the nine rows. The table test holds the skybox to this place, so
    // reordering the table breaks both tests.
    const all::ShowroomMaterial& entry = all::kShowroomMaterials[8];
    std::unique_ptr<QMaterial> material(all::createShowroomMaterial(entry, nullptr));
    ASSERT_NE(qobject_cast<all::SkyboxMaterial*>(material.get()), nullptr);
    expectSingleCorePass(*material);
    const auto parameters = material->parameters();
    // Two numbers and one texture: the entry's semMap and normalMap paths get no parameter at all.
    ASSERT_EQ(parameters.size(), 3);
    EXPECT_EQ(parameters[0]->name(), QStringLiteral("postGain"));
    EXPECT_EQ(parameters[0]->value(), QVariant(1.0f));
    EXPECT_EQ(parameters[1]->name(), QStringLiteral("gammax"));
    EXPECT_EQ(parameters[1]->value(), QVariant(1.2));
    EXPECT_EQ(parameters[2]->name(), QStringLiteral("diffuseMap"));
    QTexture2D* texture = textureOf(parameters[2]);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(imageSource(texture),
              QUrl::fromLocalFile(QStringLiteral(":/gltf/venice1-env-spec0_05-512.png")));
    EXPECT_TRUE(texture->generateMipMaps());
    EXPECT_EQ(texture->wrapMode()->y(), QTextureWrapMode::Repeat);
}
