// The OBJ face check between a file and Qt 3D's reader, which reads a face of
// fewer than three corners past its end.
#include "obj_face_check.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

struct FaceCase {
    const char* name;
    const char* obj;
    const char* problem; // empty when the file may be loaded
};

class ObjFaceCheck : public testing::TestWithParam<FaceCase> {};

TEST_P(ObjFaceCheck, RefusesFacesOfFewerThanThreeCorners) {
    const FaceCase& c = GetParam();
    QByteArray bytes(c.obj);
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    EXPECT_EQ(objFaceProblem(buffer).toStdString(), c.problem);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ObjFaceCheck,
    testing::Values(
        FaceCase{"triangle", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", ""},
        FaceCase{"quadWithSlashes", "f 1/1/1 2/2/2 3/3/3 4/4/4\r\n", ""},
        FaceCase{"noFinalNewline", "f 1 2 3", ""},
        FaceCase{"linesAndPointsAreNoFaces", "l 1 2\np 1\nfo 1\n# f 1\n", ""}, FaceCase{"emptyFile", "", ""},
        FaceCase{"twoCorners", "v 0 0 0\nf 1 2 3\nf 1 2\n",
                 "the face on line 3 has fewer than three corners"},
        FaceCase{"cutInAFace", "f 1/1/1 2/1", "the face on line 1 has fewer than three corners"},
        FaceCase{"indentedWithTabs", "\t f\t1  2\t\n", "the face on line 1 has fewer than three corners"},
        FaceCase{"noCorners", "f\n", "the face on line 1 has fewer than three corners"},
        FaceCase{"crlfLines", "f 1 2 3\r\nf 1\r\n", "the face on line 2 has fewer than three corners"}),
    [](const testing::TestParamInfo<FaceCase>& info) { return std::string(info.param.name); });

// The corpus holds such files; both are refused before Qt 3D reads them.
TEST(ObjFaceCheckCorpus, RefusesTheBrokenCorpusFiles) {
    const QDir corpus(QStringLiteral(DUOSCOPE_BROKEN_CORPUS_DIR));
    for (const char* name : {"obj_two_corners.obj", "obj_truncated.obj"}) {
        QFile file(corpus.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        EXPECT_FALSE(objFaceProblem(file).isEmpty()) << name;
    }
}

} // namespace
