// A GLB file taken apart into a glTF document and its files, for Qt 3D's reader.
#include "glb_test_bytes.h"
#include "glb_unpacker.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

using glb_testing::u32;

// GLB chunks are aligned to 4 bytes. The outer remainder keeps aligned input unchanged: 5 bytes
// get 3 more, 8 bytes get 0 rather than 4. The JSON chunk is filled with spaces, which a JSON
// parser skips, and the binary one with zeros.
QByteArray padded(QByteArray bytes, char with) {
    bytes.append(QByteArray((4 - bytes.size() % 4) % 4, with));
    return bytes;
}

// A version 2 GLB of `json` and, when given, a BIN chunk of `binary`.
QByteArray glb(const QByteArray& json, const QByteArray& binary = {}) {
    const QByteArray jsonChunk = padded(json, ' ');
    // A chunk is its length, its type and its data; the length counts the padding but not these 8
    // bytes of header.
    QByteArray body = u32(quint32(jsonChunk.size())) + "JSON" + jsonChunk;
    // Null, not empty, means "no chunk": the default argument is null, while an empty but non-null
    // array would still write a BIN chunk of length 0.
    if (!binary.isNull()) {
        const QByteArray binChunk = padded(binary, '\0');
        // The explicit size keeps the zero byte that completes the four-byte type; converted as a
        // C string it would end after three.
        body += u32(quint32(binChunk.size())) + QByteArray("BIN\0", 4) + binChunk;
    }
    // The total covers the 12 bytes of magic, version and length as well as the chunks.
    return "glTF" + u32(2) + u32(quint32(12 + body.size())) + body;
}

// 24 bytes, matching buffer 0's byteLength and needing no padding: 16 of plain data, then the 8
// that view 1 takes as the image.
const QByteArray kBinary = "0123456789abcdefPNGDATA!";

// Buffer 0 is the BIN chunk; view 0 its first 16 bytes, view 1 the image.
const QByteArray kModel = R"({"asset":{"version":"2.0"},"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],
    "buffers":[{"byteLength":24},{"uri":"more.bin","byteLength":4}],
    "bufferViews":[{"buffer":0,"byteLength":16},{"buffer":0,"byteOffset":16,"byteLength":8}],
    "images":[{"bufferView":1,"mimeType":"image/png"},{"uri":"textures/side.jpg"}]})";

QJsonObject document(const UnpackedGlb& unpacked) {
    return QJsonDocument::fromJson(unpacked.gltf).object();
}

} // namespace

TEST(GlbUnpacker, BufferAndEmbeddedImagesBecomeFilesAndOtherUrisPointBackToTheGlbsFolder) {
    const QByteArray file = glb(kModel, kBinary);
    const UnpackedGlb unpacked = unpackGlb(file, "/models");
    ASSERT_TRUE(unpacked.error.isEmpty()) << unpacked.error.toStdString();
    // Two files, not four: the buffer and the image that already have a URI are not unpacked. The
    // check is an assertion because the entries are indexed next.
    ASSERT_EQ(unpacked.files.size(), 2u);
    EXPECT_EQ(unpacked.files[0].name, "buffer0.bin");
    // The buffer is written whole, image bytes included, so the offsets of the buffer views still
    // hold.
    EXPECT_EQ(unpacked.files[0].bytes, QByteArrayView(kBinary));
    EXPECT_EQ(unpacked.files[1].name, "image0.png");
    EXPECT_EQ(unpacked.files[1].bytes, QByteArrayView("PNGDATA!"));

    const QJsonObject root = document(unpacked);
    const QJsonArray buffers = root["buffers"].toArray();
    EXPECT_EQ(buffers[0].toObject()["uri"].toString(), "buffer0.bin");
    EXPECT_EQ(buffers[1].toObject()["uri"].toString(), "/models/more.bin");
    const QJsonArray images = root["images"].toArray();
    // The whole object is compared, so bufferView and mimeType must be gone and the URI alone must
    // remain.
    EXPECT_EQ(images[0].toObject(), (QJsonObject{{"uri", "image0.png"}}));
    EXPECT_EQ(images[1].toObject()["uri"].toString(), "/models/textures/side.jpg");
    EXPECT_EQ(root["nodes"], QJsonDocument::fromJson(kModel).object()["nodes"]) << "the rest stays as it was";
}

// One refused input; `problem` is a part of the expected reason, so the wording around it may
// change freely.
struct BrokenGlb {
    const char* name;
    QByteArray file;
    const char* problem;
};

class GlbUnpackerRefuses : public testing::TestWithParam<BrokenGlb> {};

TEST_P(GlbUnpackerRefuses, WithAReasonAndNothingToWrite) {
    const BrokenGlb& c = GetParam();
    const UnpackedGlb unpacked = unpackGlb(c.file, "/models");
    EXPECT_TRUE(unpacked.error.contains(QLatin1String(c.problem)))
        << '"' << unpacked.error.toStdString() << '"';
    // A refusal must leave no partial result: neither files nor a document, even where the fault
    // lies in a late part such as an image.
    EXPECT_TRUE(unpacked.files.empty());
    EXPECT_TRUE(unpacked.gltf.isEmpty());
}

// Works on its own copy, so the shared kModel stays as it is. Every occurrence is replaced, and
// text that is not found changes nothing, so a pattern has to match kModel to the letter.
QByteArray replaced(QByteArray bytes, const char* what, const char* with) {
    return bytes.replace(what, with);
}

// Most faults are put into the JSON before glb() wraps it, so the container's lengths stay right
// and the named fault is what gets refused. Version1 and Truncated change the finished bytes
// instead. In ViewPastTheChunk the offset 4294967290 plus the length 8 is 4294967298, which would
// wrap to 2 in 32 bits and seem to fit into the 24 bytes; the sum has to be taken in a wider type.
INSTANTIATE_TEST_SUITE_P(
    Cases, GlbUnpackerRefuses,
    testing::Values(
        BrokenGlb{"Empty", {}, "cut off after 0 bytes"},
        BrokenGlb{"Truncated", glb(kModel, kBinary).left(60), "but the file has 60"},
        BrokenGlb{"Version1", replaced(glb(kModel, kBinary), "glTF\x02", "glTF\x01"), "version 1"},
        BrokenGlb{"NotJson", glb("{ not json", kBinary), "does not read as JSON"},
        BrokenGlb{"JsonArray", glb("[1]", kBinary), "no glTF document"},
        BrokenGlb{"BufferLongerThanTheChunk",
                  glb(replaced(kModel, "\"byteLength\":24", "\"byteLength\":4000"), kBinary),
                  "length of 4000 bytes, but the GLB's binary chunk has 24"},
        BrokenGlb{"NoBinaryChunk", glb(kModel), "neither a URI nor the GLB's binary chunk"},
        BrokenGlb{"ViewPastTheChunk",
                  glb(replaced(kModel, "\"byteOffset\":16", "\"byteOffset\":4294967290"), kBinary),
                  "runs past the GLB's binary chunk"},
        BrokenGlb{"NegativeView", glb(replaced(kModel, "\"byteOffset\":16", "\"byteOffset\":-8"), kBinary),
                  "no valid offset"},
        BrokenGlb{
            "ViewOfNoBuffer",
            glb(replaced(kModel, "{\"buffer\":0,\"byteOffset\"", "{\"buffer\":7,\"byteOffset\""), kBinary),
            "names no buffer"},
        BrokenGlb{"ImageOfNoView", glb(replaced(kModel, "\"bufferView\":1", "\"bufferView\":9"), kBinary),
                  "image 0 names no buffer view"},
        BrokenGlb{"UriOutside", glb(replaced(kModel, "textures/side.jpg", "../../etc/passwd"), kBinary),
                  "outside the model's folder"},
        BrokenGlb{"NodeCycle", glb(replaced(kModel, "[{\"mesh\":0}]", "[{\"children\":[0]}]"), kBinary),
                  "cycle"}),
    [](const testing::TestParamInfo<BrokenGlb>& info) { return std::string(info.param.name); });

// The committed broken GLB files: each is refused with a reason.
TEST(GlbUnpacker, RefusesEveryBrokenGlbOfTheCorpus) {
    const QDir corpus(QStringLiteral(DUOSCOPE_BROKEN_CORPUS_DIR));
    const QStringList files = corpus.entryList({QStringLiteral("*.glb")}, QDir::Files);
    // An empty or misplaced folder would let the loop below pass without checking a single file.
    ASSERT_GE(files.size(), 5) << corpus.path().toStdString();
    for (const QString& name : files) {
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const UnpackedGlb unpacked = unpackGlb(bytes, corpus.path());
        if (name == QLatin1String("glb_huge_count.glb")) {
            // Sound as a container; the accessor count is Qt 3D's to survive.
            EXPECT_TRUE(unpacked.error.isEmpty()) << unpacked.error.toStdString();
            // Skips the refusal check at the end of the loop, which holds for the other files.
            continue;
        }
        EXPECT_FALSE(unpacked.error.isEmpty()) << name.toStdString();
    }
}
