#pragma once

#include "common/user_file.h"

#include <QString>

namespace all {

// Why readUserFile() refused a file, without the file name it starts with,
// for messages that name the file themselves.
inline QString userFileReason(const std::string& line) {
    const QString error = QString::fromStdString(line);
    const qsizetype colon = error.indexOf(QStringLiteral(": "));
    return colon < 0 ? error : error.mid(colon + 2);
}

inline QString userFileReason(const UserFileResult& result) {
    return userFileReason(result.error);
}

} // namespace all
