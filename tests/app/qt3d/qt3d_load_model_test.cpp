// "Load Model" with a chosen file. A program of its own: Qt 3D's scene loader
// never finished in a second QApplication of one process, and the wiring
// tests make one per test.
#include "program_under_test.h"
#include "qt3d_impl.h"
#include "support/qt_input.h"
#include "test_models.h"

#include <QAction>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <Qt3DCore/QEntity>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {} // namespace

TEST(Qt3DLoadModel, ChosenFileIsLoadedByItsLocalPathWhateverItsCharacters) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("my #1 model?%41 dir");
    ASSERT_TRUE(QDir().mkpath(folder));

    ProgramUnderTest t;
    ASSERT_TRUE(waitUntil([&] { return t.app.window.renderWindow->isExposed(); }));
    // glTF and GLB alike go through the importer, named by their local path.
    for (const char* name : {"square.gltf", "square.glb"}) {
        const QString path = folder + "/" + name;
        qt3d_testing::writeSquaresGltf(path, {{"Square_Chrome", {0, 0, 0}}},
                                       {.binary = path.endsWith(".glb")});
        t.app.openModelDialog = [&] { return path; };
        QSignalSpy loaded(&*t.app.qt3d, &Qt3DImpl::modelLoaded);
        t.app.loadModelAction->trigger();

        EXPECT_EQ(t.app.qt3d->modelUrl().toLocalFile(), path);
        EXPECT_TRUE(waitUntil([&] { return !loaded.isEmpty(); }, 20000)) << name;
        EXPECT_NE(t.app.qt3d->modelEntity()->findChild<Qt3DCore::QEntity*>("Square_Chrome"), nullptr) << name;
    }
}
