#pragma once

#include <QByteArray>
#include <QString>

namespace pictures::wmf {

// The text of a text record in the character set of its font: the Windows code page the
// charset names, or the Symbol font's own letters (Greek and mathematical signs) mapped
// to the Unicode characters they show.
QString decodeText(const QByteArray& bytes, quint8 charset, const QString& face);

} // namespace pictures::wmf
