#pragma once

#include "common/user_file.h"

#include <QString>

namespace all {

// Why readUserFile() refused a file, without the file name it starts with,
// for messages that name the file themselves.
inline QString userFileReason(const UserFileResult& result) {
    const QString error = QString::fromStdString(result.error);
    const qsizetype colon = error.indexOf(QStringLiteral(": "));
    return colon < 0 ? error : error.mid(colon + 2);
}

} // namespace all
