#include "obj_face_check.h"

#include <QByteArray>

QString objFaceProblem(QIODevice& file) {
    qint64 lineNumber = 0;
    while (!file.atEnd()) {
        // One space between words, none around them: a face line is "f" and
        // one word per corner.
        const QByteArray line = file.readLine().simplified();
        ++lineNumber;
        if ((line == "f" || line.startsWith("f ")) && line.count(' ') < 3)
            return QStringLiteral("the face on line %1 has fewer than three corners").arg(lineNumber);
    }
    return {};
}
