/*
 * Turns a GLB into a glTF document and a list of files, rewriting the JSON so that buffers and
 * images are named by URI. The steps depend on their order: buffers first, then buffer views
 * checked against the binary chunk, then images cut out through those views. Each failure returns
 * a fresh result holding only the error. The files are views into the input, so the caller must
 * keep those bytes alive until the files are written.
 */
#include "glb_unpacker.h"

#include "glb_chunks.h"
#include "gltf_node_graph_check.h"
#include "gltf_uri_check.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

constexpr char kBufferFile[] = "buffer0.bin";

UnpackedGlb failure(QString error) {
    UnpackedGlb result;
    result.error = std::move(error);
    return result;
}

// A non-negative whole number of a JSON member, or -1 when it is none.
qint64 wholeNumber(const QJsonObject& object, const char* key, qint64 fallback) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined())
        return fallback;
    // A member that is not a number, such as a string, becomes -1 and is refused by the next test.
    const double number = value.toDouble(-1.0);
    // The negated comparison refuses NaN as well. The upper bound lies below 2^53, where doubles
    // still hold whole numbers exactly, and it keeps the cast to qint64 in range; it is tested
    // before that cast. A value of 12.5 fails the last comparison.
    if (!(number >= 0.0) || number > 9.0e15 || number != double(qint64(number)))
        return -1;
    return qint64(number);
}

QString imageSuffix(const QString& mimeType) {
    if (mimeType == QLatin1String("image/png"))
        return QStringLiteral("png");
    if (mimeType == QLatin1String("image/jpeg"))
        return QStringLiteral("jpg");
    // Qt reads images by their contents; the suffix is only a hint.
    return QStringLiteral("img");
}

} // namespace

UnpackedGlb unpackGlb(QByteArrayView contents, const QString& sourceFolder) {
    const GlbChunks chunks = readGlbChunks(contents);
    if (!chunks.error.isEmpty())
        return failure(chunks.error);
    // readGlbChunks() also takes version 1 apart, but its JSON is not processed here.
    if (chunks.version != 2)
        return failure(
            QStringLiteral("GLB version %1 is not supported (only version 2 is)").arg(chunks.version));

    QJsonParseError parseError;
    // The offset in the error message counts from the start of the JSON chunk, not of the file.
    const QJsonDocument document = QJsonDocument::fromJson(chunks.json.toByteArray(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return failure(QStringLiteral("the GLB's JSON chunk does not read as JSON (%1 at byte %2)")
                           .arg(parseError.errorString())
                           .arg(parseError.offset));
    if (!document.isObject())
        return failure(QStringLiteral("the GLB's JSON chunk is no glTF document"));
    QJsonObject root = document.object();
    // Both checks run before any URI is resolved or any buffer is looked at.
    if (QString problem = gltfNodeGraphProblem(root); !problem.isEmpty())
        return failure(problem);
    if (QString problem = gltfUriProblem(root); !problem.isEmpty())
        return failure(problem);

    UnpackedGlb result;
    const auto external = [&](const QString& uri) { return QDir(sourceFolder).filePath(uri); };

    // Buffer 0 without a URI is the BIN chunk; every other buffer needs a URI.
    QJsonArray buffers = root.value(QLatin1String("buffers")).toArray();
    for (qsizetype i = 0; i < buffers.size(); ++i) {
        QJsonObject buffer = buffers.at(i).toObject();
        const QJsonValue uri = buffer.value(QLatin1String("uri"));
        const qint64 byteLength = wholeNumber(buffer, "byteLength", -1);
        if (byteLength < 0)
            return failure(QStringLiteral("buffer %1 gives no valid byte length").arg(i));
        if (uri.isString()) {
            // A data URI carries its bytes itself, so it must not be turned into a path.
            if (!isGltfDataUri(uri.toString()))
                buffer.insert(QLatin1String("uri"), external(uri.toString()));
        } else if (i == 0 && chunks.hasBinary) {
            // Only a chunk that is too short is an error. A chunk of 1024 bytes for a buffer of
            // 1021 passes, and the three extra bytes are left out of the file.
            if (byteLength > chunks.binary.size())
                return failure(
                    QStringLiteral("buffer 0 gives a length of %1 bytes, but the GLB's binary chunk has %2")
                        .arg(byteLength)
                        .arg(chunks.binary.size()));
            buffer.insert(QLatin1String("uri"), QLatin1String(kBufferFile));
            // This is the first entry pushed, and the code below relies on it: files.front() is
            // the binary buffer whenever there is one.
            result.files.push_back({QString::fromLatin1(kBufferFile), chunks.binary.first(byteLength)});
        } else {
            return failure(QStringLiteral("buffer %1 has neither a URI nor the GLB's binary chunk").arg(i));
        }
        // The JSON classes hand out copies, so the edited buffer has to be written back.
        buffers.replace(i, buffer);
    }
    if (!buffers.isEmpty())
        root.insert(QLatin1String("buffers"), buffers);
    // -1 means that no buffer uses the binary chunk; 0 is a valid, empty buffer.
    const qint64 binaryLength = result.files.empty() ? -1 : result.files.front().bytes.size();

    // Views into the binary chunk must lie inside it; views into other buffers
    // are the reader's to check against the files it reads.
    const QJsonArray views = root.value(QLatin1String("bufferViews")).toArray();
    // One entry for each buffer view. An offset of -1 marks a view that lies outside the binary
    // chunk, which an image here cannot use.
    struct Range {
        qint64 offset = -1;
        qint64 length = -1;
    };
    std::vector<Range> ranges(size_t(views.size()));
    for (qsizetype i = 0; i < views.size(); ++i) {
        const QJsonObject view = views.at(i).toObject();
        const qint64 buffer = wholeNumber(view, "buffer", -1);
        if (buffer < 0 || buffer >= buffers.size())
            return failure(QStringLiteral("buffer view %1 names no buffer of the file").arg(i));
        // A missing offset counts as 0, while a missing length is refused.
        const qint64 offset = wholeNumber(view, "byteOffset", 0);
        const qint64 length = wholeNumber(view, "byteLength", -1);
        if (offset < 0 || length < 0)
            return failure(QStringLiteral("buffer view %1 gives no valid offset and length").arg(i));
        if (buffer == 0 && binaryLength >= 0) {
            // Testing the offset first keeps the difference from going negative, and no sum is
            // needed. With 100 bytes, offset 90 and length 20, the test is 20 > 10 and the view is
            // refused.
            if (offset > binaryLength || length > binaryLength - offset)
                return failure(
                    QStringLiteral(
                        "buffer view %1 (bytes %2 to %3) runs past the GLB's binary chunk of %4 bytes")
                        .arg(i)
                        .arg(offset)
                        .arg(offset + length)
                        .arg(binaryLength));
            ranges[size_t(i)] = {offset, length};
        }
    }

    // Embedded images become files of their own: Qt 3D's reader takes images by URI only.
    QJsonArray images = root.value(QLatin1String("images")).toArray();
    for (qsizetype i = 0; i < images.size(); ++i) {
        QJsonObject image = images.at(i).toObject();
        const QJsonValue uri = image.value(QLatin1String("uri"));
        if (uri.isString()) {
            if (!isGltfDataUri(uri.toString()))
                image.insert(QLatin1String("uri"), external(uri.toString()));
        } else if (image.contains(QLatin1String("bufferView"))) {
            const qint64 view = wholeNumber(image, "bufferView", -1);
            // The index is tested before it is used. An offset of 0 or more also proves that the
            // binary buffer was pushed, so files.front() exists below.
            if (view < 0 || view >= views.size() || ranges[size_t(view)].offset < 0)
                return failure(
                    QStringLiteral("image %1 names no buffer view of the GLB's binary chunk").arg(i));
            // The image's index keeps the names unique, for example image0.png and image1.jpg.
            const QString name = QStringLiteral("image%1.%2")
                                     .arg(i)
                                     .arg(imageSuffix(image.value(QLatin1String("mimeType")).toString()));
            const Range range = ranges[size_t(view)];
            // The view points into the GLB's bytes, not into the vector, so it stays valid when
            // the vector grows.
            result.files.push_back({name, result.files.front().bytes.sliced(range.offset, range.length)});
            // A glTF image has either a buffer view or a URI, so the view goes when the URI is
            // set.
            image.remove(QLatin1String("bufferView"));
            image.remove(QLatin1String("mimeType"));
            image.insert(QLatin1String("uri"), name);
        }
        images.replace(i, image);
    }
    if (!images.isEmpty())
        root.insert(QLatin1String("images"), images);

    result.gltf = QJsonDocument(root).toJson(QJsonDocument::Compact);
    return result;
}
