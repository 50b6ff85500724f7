#pragma once

#include <QString>

#include <string>

namespace tk {

// The program's texts are UTF-8 (net/Text.h).
inline QString qtext(const std::string& s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

inline std::string text(const QString& s)
{
    const QByteArray b = s.toUtf8();
    return std::string(b.constData(), std::size_t(b.size()));
}

} // namespace tk
