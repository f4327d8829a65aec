#include "obj_face_check.h"

#include <QByteArray>
#include <QByteArrayView>

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The number of blank-separated words in `text`.
int wordCount(QByteArrayView text) {
    int words = 0;
    bool inWord = false;
    for (const char c : text) {
        if (isBlank(c)) {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            ++words;
        }
    }
    return words;
}

} // namespace

QString objFaceProblem(QIODevice& file) {
    qint64 lineNumber = 0;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        ++lineNumber;
        QByteArrayView rest(line);
        while (!rest.isEmpty() && isBlank(rest.front()))
            rest = rest.sliced(1);
        if (rest.size() < 2 || rest[0] != 'f' || !isBlank(rest[1]))
            continue;
        if (wordCount(rest.sliced(1)) < 3)
            return QStringLiteral("the face on line %1 has fewer than three corners").arg(lineNumber);
    }
    return {};
}
