// The showroom loads through Qt 3D's scene loader, both the default model
// beside the program (ASCII FBX) and the glTF copy in the bundle, and every
// material the viewer swaps in by name suffix is there.
#include "support/qt_input.h"

#include <QUrl>
#include <Qt3DCore/QEntity>
#include <Qt3DExtras/QForwardRenderer>
#include <Qt3DExtras/Qt3DWindow>
#include <Qt3DRender/QCamera>
#include <Qt3DRender/QGeometryRenderer>
#include <Qt3DRender/QMaterial>
#include <Qt3DRender/QSceneLoader>
#include <gtest/gtest.h>

namespace {

// Loads the same showroom from two sources and checks the entities that come out. The
// parameterized test builds a small Qt 3D scene around a scene loader, shows the window and waits
// for the loader to finish. It then searches the entity names for the material suffixes listed
// here and inspects a few named entities for their components. Names and entities are read after
// the Ready check, since they come from the finished load.
const char* const kReplacedMaterials[] = {"CarPaint", "DarkGlass", "DarkGloss",   "Dark",  "Chrome",
                                          "Plate",    "Tire",      "ShadowPlane", "Skybox"};
const char* const kKeptMaterials[] = {"WhiteReflector", "RedReflector", "OrangeReflector", "ClearGlass"};

struct SourceCase {
    const char* name;
    QUrl url;
};

class ShowroomLoad : public ::testing::TestWithParam<SourceCase> {};

TEST_P(ShowroomLoad, NamesEveryMaterial) {
    Qt3DExtras::Qt3DWindow window;
    window.resize(320, 240);
    auto* root = new Qt3DCore::QEntity;
    auto* model = new Qt3DCore::QEntity(root);
    auto* loader = new Qt3DRender::QSceneLoader(model);
    loader->setSource(GetParam().url);
    model->addComponent(loader);
    window.setRootEntity(root);
    // Qt3DWindow hands the scene to its engine when it is first shown; without this the loader
    // would not start and the wait would run out.
    window.show();

    const bool finished = testing_support::waitUntil(
        [&] {
            // Error ends the wait as well, so a failed load is reported at once by the status
            // check instead of as a timeout.
            return loader->status() == Qt3DRender::QSceneLoader::Ready ||
                   loader->status() == Qt3DRender::QSceneLoader::Error;
        },
        120000);
    ASSERT_TRUE(finished) << "the loader did not finish";
    ASSERT_EQ(loader->status(), Qt3DRender::QSceneLoader::Ready);

    const QStringList names = loader->entityNames();
    auto endsWith = [&](const char* material) {
        // The material must be what follows the last underscore: "DoorFL-Body_CarPaint" has 20
        // characters and its underscore at index 11, which is 20 - 8 - 1.
        for (const QString& name : names)
            if (name.endsWith(QString("_") + material) &&
                name.lastIndexOf('_') == name.size() - int(strlen(material)) - 1)
                return true;
        return false;
    };
    for (const char* material : kReplacedMaterials)
        EXPECT_TRUE(endsWith(material)) << "no node takes " << material;
    for (const char* material : kKeptMaterials)
        EXPECT_TRUE(endsWith(material)) << "no node keeps " << material;

    // The viewer replaces only entities that carry a material and draws their geometry.
    for (const char* name :
         {"DoorFL-Body_CarPaint", "Wheels-Tire_Tire", "ShadowPlane_ShadowPlane", "Skybox_Skybox"}) {
        Qt3DCore::QEntity* entity = loader->entity(name);
        ASSERT_NE(entity, nullptr) << name;
        // This looks at the entity's own components, so a material or geometry held by a child
        // entity does not count.
        EXPECT_FALSE(entity->componentsOfType<Qt3DRender::QMaterial>().isEmpty()) << name;
        EXPECT_FALSE(entity->componentsOfType<Qt3DRender::QGeometryRenderer>().isEmpty()) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Showroom, ShowroomLoad,
                         ::testing::Values(SourceCase{"Fbx",
                                                      QUrl::fromLocalFile("scene/fbx/showroom2303.fbx")},
                                           SourceCase{"Gltf", QUrl("qrc:/gltf/showroom2303.gltf")}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
