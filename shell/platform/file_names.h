#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace platform {

// File names on Linux are bytes, the toolkit's names are Unicode. A name that is not
// valid UTF-8 (a Latin-1 name from an old archive) keeps each stray byte as a lone
// surrogate U+DC80..U+DCFF, so its exact bytes come back for every file operation.
QString decodeFileName(QByteArrayView bytes);
QByteArray encodeFileName(const QString& name);

// The name as a person reads it: stray bytes shown as the Latin-1 letters they most
// likely were.
QString displayFileName(const QString& name);

} // namespace platform
