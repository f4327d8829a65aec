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
#include <gtest/gtest.h>

using namespace Qt3DRender;

namespace {

QVector3D v(const all::Float3& f) {
    return QVector3D(f[0], f[1], f[2]);
}

QTexture2D* textureOf(QParameter* parameter) {
    return qobject_cast<QTexture2D*>(parameter->value().value<QAbstractTexture*>());
}

QUrl imageSource(QTexture2D* texture) {
    const auto images = texture->textureImages();
    EXPECT_EQ(images.size(), 1);
    auto* image = images.isEmpty() ? nullptr : qobject_cast<QTextureImage*>(images.first());
    EXPECT_NE(image, nullptr);
    if (image) {
        EXPECT_EQ(image->parent(), texture);
    }
    return image ? image->source() : QUrl();
}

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
    EXPECT_TRUE(pass->renderStates().isEmpty());
    EXPECT_TRUE(pass->filterKeys().isEmpty());
    ASSERT_NE(pass->shaderProgram(), nullptr);
    EXPECT_TRUE(pass->shaderProgram()->vertexShaderCode().startsWith("#version 150 core"));
    EXPECT_TRUE(pass->shaderProgram()->fragmentShaderCode().startsWith("#version 150 core"));
}

} // namespace

TEST(ShowroomMaterials, TableHoldsTheNineInstancesInOrder) {
    const char* names[] = {"CarPaint", "DarkGlass", "DarkGloss",   "Dark",  "Chrome",
                           "Plate",    "Tire",      "ShadowPlane", "Skybox"};
    ASSERT_EQ(all::kShowroomMaterials.size(), 9u);
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(all::kShowroomMaterials[i].name, QLatin1String(names[i]));
        EXPECT_EQ(all::kShowroomMaterials[i].kind,
                  i == 8 ? all::ShowroomMaterialKind::Skybox : all::ShowroomMaterialKind::Glossy);
    }
    const all::ShowroomMaterial& carPaint = all::kShowroomMaterials[0];
    EXPECT_EQ(carPaint.textures.semMap, u":/gltf/venice1-env-2k.png");
    EXPECT_EQ(v(carPaint.parameters.normalScaling), QVector3D(-1, 1, 1.5f));
    EXPECT_EQ(carPaint.parameters.semGain, 2.5f);
    EXPECT_EQ(v(carPaint.parameters.difInner), QVector3D(1, 0.5f, 0.7f));
    const all::ShowroomMaterial& tire = all::kShowroomMaterials[6];
    EXPECT_EQ(tire.textures.normalMap, u":/gltf/tire-normal.png");
    EXPECT_EQ(tire.parameters.difGain, 0.1f);
    EXPECT_EQ(tire.parameters.postVertexColor, 0.09f);
    const all::ShowroomMaterial& shadow = all::kShowroomMaterials[7];
    EXPECT_EQ(shadow.textures.diffuseMap, u":/gltf/shadow-car-2-opaque.png");
    EXPECT_EQ(v(shadow.parameters.difOuter), QVector3D(0.37f, 0.37f, 0.42f));
    EXPECT_EQ(all::kShowroomMaterials[8].textures.diffuseMap, u":/gltf/venice1-env-spec0_05-512.png");
}

TEST(ShowroomMaterials, EveryGlossyInstanceCarriesItsValuesAsUniformsInOrder) {
    for (const all::ShowroomMaterial& entry : all::kShowroomMaterials) {
        if (entry.kind != all::ShowroomMaterialKind::Glossy)
            continue;
        SCOPED_TRACE(entry.name.toString().toStdString());
        std::unique_ptr<QMaterial> material(all::createShowroomMaterial(entry, nullptr));
        ASSERT_NE(qobject_cast<all::GlossyMaterial*>(material.get()), nullptr);
        expectSingleCorePass(*material);

        const all::GlossyParameters& p = entry.parameters;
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
        ASSERT_EQ(parameters.size(), 14);
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(parameters[int(i)]->name(), expected[i].first);
            EXPECT_EQ(parameters[int(i)]->value(), expected[i].second) << expected[i].first.toStdString();
            EXPECT_EQ(parameters[int(i)]->value().metaType(), expected[i].second.metaType())
                << expected[i].first.toStdString();
        }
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
        for (int i = 0; i < 3; ++i) {
            QParameter* parameter = parameters[11 + i];
            EXPECT_EQ(parameter->name(), QLatin1String(textures[i].name));
            QTexture2D* texture = textureOf(parameter);
            ASSERT_NE(texture, nullptr) << textures[i].name;
            EXPECT_EQ(imageSource(texture), QUrl::fromLocalFile(textures[i].path.toString()));
            EXPECT_EQ(texture->format(), QAbstractTexture::RGBA8_UNorm);
            EXPECT_EQ(texture->generateMipMaps(), textures[i].mipmaps) << textures[i].name;
            EXPECT_EQ(texture->minificationFilter(), textures[i].min) << textures[i].name;
            EXPECT_EQ(texture->magnificationFilter(), textures[i].mag) << textures[i].name;
            EXPECT_EQ(texture->wrapMode()->x() == QTextureWrapMode::Repeat, textures[i].repeat)
                << textures[i].name;
            EXPECT_EQ(texture->maximumAnisotropy(), textures[i].anisotropy) << textures[i].name;
        }
    }
}

TEST(ShowroomMaterials, SkyboxReadsOnlyTheDiffusePath) {
    const all::ShowroomMaterial& entry = all::kShowroomMaterials[8];
    std::unique_ptr<QMaterial> material(all::createShowroomMaterial(entry, nullptr));
    ASSERT_NE(qobject_cast<all::SkyboxMaterial*>(material.get()), nullptr);
    expectSingleCorePass(*material);
    const auto parameters = material->parameters();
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
