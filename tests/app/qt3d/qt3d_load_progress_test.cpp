// A model that takes more than a moment to read: the view says how far the
// load got, and closing the window while it runs ends the program without
// the model ever being shown. A program of its own, for the same reason as
// the "Load Model" test: one QApplication per process.
#include "program_under_test.h"
#include "qt3d_impl.h"
#include "common/view_message.h"
#include "support/qt_input.h"
#include "support/x_window.h"
#include "test_models.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// A textured square whose four maps are large pictures of their own:
// decoding four times 8192 x 6144 pixels takes the importer seconds, long
// after the first progress report, however fast the geometry reads. The
// second model is a copy of the first document, naming the same files.
bool writeSlowModels(const QString& first, const QString& second) {
    qt3d_testing::writeSquaresGltf(first, {{"Square", {0, 0, 0}}},
                                   {.textured = true, .textureSize = QSize(8192, 6144), .textureMaps = 4});
    return QFile::copy(first, second);
}

} // namespace

TEST(Qt3DLoadProgress, ALongLoadShowsItsProgressIsReplacedByANewOneAndEndsWithTheWindow) {
    QTemporaryDir dir;
    const QString first = dir.filePath("large texture.gltf");
    const QString second = dir.filePath("second texture.gltf");
    ASSERT_TRUE(writeSlowModels(first, second));

    ProgramUnderTest t;
    // The bundled showroom has finished loading first: its own modelLoaded is not the one looked for.
    ASSERT_TRUE(waitUntil([&] { return t.app.window.renderWindow->isExposed() && !t.app.qt3d->modelLoading(); },
                          60000));
    QSignalSpy progress(&*t.app.qt3d, &Qt3DImpl::modelLoadProgress);
    QSignalSpy loaded(&*t.app.qt3d, &Qt3DImpl::modelLoaded);
    QSignalSpy failed(&*t.app.qt3d, &Qt3DImpl::modelLoadFailed);
    const auto reportsOf = [&](const QString& path) {
        return std::count_if(progress.begin(), progress.end(),
                             [&](const QList<QVariant>& report) { return report.at(0).toString() == path; });
    };
    const auto viewSaysLoading = [&](const QString& path) {
        return t.app.viewMessage->isVisible() &&
               t.app.viewMessage->text().startsWith(QStringLiteral("Loading \"%1\": ").arg(path));
    };

    t.app.openModelDialog = [&] { return first; };
    t.app.loadModelAction->trigger();
    ASSERT_TRUE(waitUntil([&] { return reportsOf(first) > 0 || !loaded.isEmpty() || !failed.isEmpty(); }, 20000));
    // Still running, and what it reports is what the view shows.
    ASSERT_TRUE(loaded.isEmpty() && failed.isEmpty());
    EXPECT_TRUE(viewSaysLoading(first)) << t.app.viewMessage->text().toStdString();

    // A second file chosen meanwhile takes the first one's place.
    t.app.openModelDialog = [&] { return second; };
    t.app.loadModelAction->trigger();
    const qsizetype reportsOfFirst = reportsOf(first);
    ASSERT_TRUE(waitUntil([&] { return reportsOf(second) > 0 || !loaded.isEmpty() || !failed.isEmpty(); }, 20000));
    ASSERT_TRUE(loaded.isEmpty() && failed.isEmpty());
    EXPECT_TRUE(viewSaysLoading(second)) << t.app.viewMessage->text().toStdString();
    EXPECT_EQ(reportsOf(first), reportsOfFirst);
    EXPECT_EQ(t.app.qt3d->modelUrl().toLocalFile(), second);

    // The user closes the window through the window manager while it reads.
    ASSERT_TRUE(closeThroughWindowManager(t.app.window.winId()));
    ASSERT_TRUE(waitUntil([&] { return !t.app.qt3d; }, 20000));
    EXPECT_TRUE(loaded.isEmpty());
    EXPECT_TRUE(failed.isEmpty());
}
