#pragma once

#include <QString>

#include <string>

namespace tk {

// The program's texts are 8-bit (Latin-1); a character outside Latin-1 becomes "?".
inline QString qtext(const std::string& s)
{
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

inline std::string text(const QString& s)
{
    const QByteArray b = s.toLatin1();
    return std::string(b.constData(), std::size_t(b.size()));
}

} // namespace tk
