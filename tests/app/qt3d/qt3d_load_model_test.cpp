// "Load Model" with a chosen file. A program of its own: Qt 3D's scene loader
// never finished in a second QApplication of one process, and the wiring
// tests make one per test.
#include "program_under_test.h"
#include "qt3d_impl.h"
#include "support/qt_input.h"
#include "test_models.h"

#include <QAction>
#include <QDir>
#include <QTemporaryDir>
#include <Qt3DRender/QSceneLoader>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {} // namespace

TEST(Qt3DLoadModel, ChosenFileIsLoadedByItsLocalPathWhateverItsCharacters) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("my #1 model?%41 dir");
    ASSERT_TRUE(QDir().mkpath(folder));

    ProgramUnderTest t;
    ASSERT_TRUE(waitUntil([&] { return t.app.window.renderWindow->isExposed(); }));
    // glTF goes to Qt 3D's reader as it is, GLB unpacked into glTF first.
    for (const char* name : {"square.gltf", "square.glb"}) {
        const QString path = folder + "/" + name;
        qt3d_testing::writeSquaresGltf(path, {{"Square_Chrome", {0, 0, 0}}},
                                       {.binary = path.endsWith(".glb")});
        t.app.openModelDialog = [&] { return path; };
        t.app.loadModelAction->trigger();

        Qt3DRender::QSceneLoader* loader = t.app.qt3d->sceneLoader();
        EXPECT_EQ(Qt3DImpl::openedUrl(loader).toLocalFile(), path);
        EXPECT_TRUE(waitUntil([&] { return loader->status() == Qt3DRender::QSceneLoader::Ready; }, 20000))
            << name << ": status " << loader->status();
        EXPECT_NE(loader->entity("Square_Chrome"), nullptr) << name;
    }
}
