// `cmake --install` into a temporary prefix, then the installed program started
// from an unrelated working directory, as a desktop menu starts it.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr int kTimeoutMs = 240000;

// One installation for every test of the program.
class InstallTest : public testing::Test {
public:
    static void SetUpTestSuite() {
        s_prefix = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(s_prefix->isValid());
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral(CMAKE_COMMAND),
                      {"--install", QStringLiteral(DUOSCOPE_BUILD_DIR), "--prefix", s_prefix->path()});
        ASSERT_TRUE(install.waitForFinished(kTimeoutMs));
        ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();
        s_installed = true;
    }
    static void TearDownTestSuite() { s_prefix.reset(); }

protected:
    void SetUp() override { ASSERT_TRUE(s_installed) << "cmake --install failed"; }

    static std::unique_ptr<QTemporaryDir> s_prefix;
    static bool s_installed;
};
std::unique_ptr<QTemporaryDir> InstallTest::s_prefix;
bool InstallTest::s_installed = false;

TEST_F(InstallTest, InstalledProgramFindsItsSceneAndLibraryFromAnotherFolder) {
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());

    const QDir root(s_prefix->path());
    const QString libraryDir = QStringLiteral(DUOSCOPE_INSTALL_LIBDIR);
    for (const QString& file :
         {QStringLiteral("bin/Duoscope_Qt3D"), QStringLiteral("bin/duoscope_model_reader"),
          libraryDir + "/libTDxNavLib.so", QStringLiteral("share/duoscope/scene/fbx/showroom2303.fbx"),
          QStringLiteral("share/applications/duoscope-qt3d.desktop"),
          QStringLiteral("share/icons/hicolor/scalable/apps/duoscope.svg"),
          QStringLiteral("share/mime/packages/duoscope.xml")})
        EXPECT_TRUE(QFile::exists(root.filePath(file))) << file.toStdString();
    EXPECT_FALSE(QFile::exists(root.filePath("bin/libTDxNavLib.so"))) << "libraries go to lib/";

    QFile desktop(root.filePath("share/applications/duoscope-qt3d.desktop"));
    ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
    const QString entry = QString::fromUtf8(desktop.readAll());
    for (const char* line : {"Exec=Duoscope_Qt3D %f", "Icon=duoscope", "model/gltf-binary", "image/x-mpo"})
        EXPECT_TRUE(entry.contains(QLatin1String(line))) << line;

    // Nothing of the build tree on the way: no scene folder in the working
    // directory, no library search path. The dynamic loader's trace shows where
    // the navigation library came from.
    QProcess program;
    program.setWorkingDirectory(elsewhere.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("LD_LIBRARY_PATH");
    environment.insert("LD_DEBUG", "files");
    program.setProcessEnvironment(environment);
    program.start(root.filePath("bin/Duoscope_Qt3D"), {"--output", "shot.png", "--size", "160x90"});
    ASSERT_TRUE(program.waitForFinished(kTimeoutMs));
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << "the default model in the installed scene folder loads:\n"
                                     << err.right(4000).toStdString();
    const QImage shot(QDir(elsewhere.path()).filePath("shot.png"));
    EXPECT_EQ(shot.size(), QSize(160, 90));
    // The loader names the library as the run path spelled it (bin/../lib or
    // lib/../lib, after whichever of our objects opened it).
    const QString installedLibrary = QDir::cleanPath(root.filePath(libraryDir + "/libTDxNavLib.so"));
    const QRegularExpression initialised(QStringLiteral("calling init: (\\S*libTDxNavLib\\.so)"));
    QStringList loaded;
    for (QRegularExpressionMatchIterator it = initialised.globalMatch(err); it.hasNext();)
        loaded << QDir::cleanPath(it.next().captured(1));
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer's runtime intercepts dlopen and calls the loader from its
    // own code, so the loader searches the runtime's run path, not the
    // program's, and the library is not found there (the program goes on
    // without the SpaceMouse). Only builds without it can show the run path.
    EXPECT_TRUE(loaded.isEmpty()) << loaded.join(' ').toStdString();
#else
    EXPECT_EQ(loaded, QStringList{installedLibrary})
        << "the navigation library is found through the run path";
#endif
}

// A user's FBX file is read by the model reader installed beside the
// program (here the installed showroom, named on the command line as a
// user's file would be), with nothing of the build tree on the way.
TEST_F(InstallTest, InstalledProgramReadsAssimpsFormatsThroughTheReaderBesideIt) {
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QDir root(s_prefix->path());
    QProcess program;
    program.setWorkingDirectory(elsewhere.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("LD_LIBRARY_PATH");
    program.setProcessEnvironment(environment);
    program.start(root.filePath("bin/Duoscope_Qt3D"),
                  {root.filePath("share/duoscope/scene/fbx/showroom2303.fbx"), "--output", "shot.png",
                   "--size", "160x90"});
    ASSERT_TRUE(program.waitForFinished(kTimeoutMs));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << QString::fromLocal8Bit(program.readAllStandardError()).toStdString();
    EXPECT_EQ(QImage(QDir(elsewhere.path()).filePath("shot.png")).size(), QSize(160, 90));
}

// The Vulkan program installed beside it: its menu entry names only what it
// opens, and started from another folder it renders the bundled terrain from
// the installed scene folder (without it the picture would hold nothing but
// the background).
TEST_F(InstallTest, InstalledVulkanProgramFindsItsSceneFromAnotherFolder) {
    const QDir root(s_prefix->path());
    ASSERT_TRUE(QFile::exists(root.filePath("bin/Duoscope_Vulkan")));
    QFile desktop(root.filePath("share/applications/duoscope-vulkan.desktop"));
    ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
    const QString entry = QString::fromUtf8(desktop.readAll());
    for (const char* line : {"Exec=Duoscope_Vulkan %f", "Icon=duoscope", "model/obj", "image/x-mpo"})
        EXPECT_TRUE(entry.contains(QLatin1String(line))) << line;
    EXPECT_FALSE(entry.contains(QLatin1String("gltf"))) << "it opens OBJ models only";

    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    QProcess program;
    program.setWorkingDirectory(elsewhere.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("LD_LIBRARY_PATH");
    program.setProcessEnvironment(environment);
    program.start(root.filePath("bin/Duoscope_Vulkan"), {"--output", "shot.png", "--size", "160x90"});
    ASSERT_TRUE(program.waitForFinished(kTimeoutMs));
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << err.right(4000).toStdString();
    EXPECT_FALSE(err.contains("Cannot open the model file")) << err.right(4000).toStdString();
    const QImage shot(QDir(elsewhere.path()).filePath("shot.png"));
    ASSERT_EQ(shot.size(), QSize(160, 90));
    int grass = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            grass += c.green() > c.red() + 10 && c.green() > c.blue() + 10 ? 1 : 0;
        }
    EXPECT_GT(grass, shot.width() * shot.height() / 2) << "the terrain fills the view";
}

} // namespace
