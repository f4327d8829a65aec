/*
 * Looks through the document's buffers, images and shaders and returns a message for the first
 * "uri" that points outside the model's folder. The test works on the text of the path alone and
 * does not touch the file system.
 */
#include "gltf_uri_check.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonValue>
#include <QRegularExpression>
#include <QUrl>

namespace {

// What makes a path reach outside the model's folder, percent-encoded or not.
bool leavesTheFolder(const QString& path) {
    // This also matches a Windows drive such as "C:", which has the form of a one-letter scheme.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    if (path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('\\')) ||
        scheme.match(path).hasMatch())
        return true;
    // Cleaning resolves inner steps first: "a/../b.png" becomes "b.png" and passes, while
    // "a/../../b.png" becomes "../b.png" and is refused.
    const QString clean = QDir::cleanPath(path);
    return clean == QLatin1String("..") || clean.startsWith(QLatin1String("../"));
}

QString uriProblem(const QJsonValue& entry, const char* kind) {
    const QJsonValue uri = entry.toObject().value(QLatin1String("uri"));
    if (!uri.isString())
        return {};
    const QString text = uri.toString();
    // This has to come before the path test, whose scheme pattern would match "data:" as well.
    if (isGltfDataUri(text))
        return {};
    // Both spellings are tested, because "%2e%2e/b.png" only shows its ".." once decoded.
    if (leavesTheFolder(text) || leavesTheFolder(QUrl::fromPercentEncoding(text.toUtf8())))
        return QStringLiteral("the %1 \"%2\" lies outside the model's folder").arg(QLatin1String(kind), text);
    return {};
}

} // namespace

bool isGltfDataUri(const QString& uri) {
    return uri.startsWith(QLatin1String("data:"), Qt::CaseInsensitive);
}

QString gltfUriProblem(const QJsonObject& root) {
    // glTF 2 lists them in arrays, glTF 1 in objects keyed by id.
    for (const auto& [key, kind] :
         {std::pair{"buffers", "buffer"}, std::pair{"images", "image"}, std::pair{"shaders", "shader"}}) {
        const QJsonValue list = root.value(QLatin1String(key));
        if (list.isArray()) {
            for (const QJsonValue& entry : list.toArray())
                if (QString problem = uriProblem(entry, kind); !problem.isEmpty())
                    return problem;
        } else if (list.isObject()) {
            for (const QJsonValue& entry : list.toObject())
                if (QString problem = uriProblem(entry, kind); !problem.isEmpty())
                    return problem;
        }
    }
    return {};
}
