#pragma once

// Conversions between the window's path texts and the engine's paths and path terms.

#include "bindorel/pdf/path_terms.hpp"
#include "bindorel/pdf/records.hpp"

#include <QFile>
#include <QString>

namespace bindorel::gui {

// The path named by text, character for character (no normalisation).
inline pdf::Path path_from_text(const QString& text)
{
#ifdef _WIN32
    return pdf::Path(text.toStdWString());
#else
    return pdf::Path(QFile::encodeName(text).toStdString());
#endif
}

// The text of path, character for character.
inline QString text_from_path(const pdf::Path& path)
{
#ifdef _WIN32
    return QString::fromStdWString(path.native());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

// The path terms on window texts; flavor as in pdf::native_form.
inline QString native_text(const QString& text, pdf::PathFlavor flavor = pdf::host_path_flavor())
{
    return QString::fromStdString(pdf::native_form(text.toStdString(), flavor));
}

}  // namespace bindorel::gui
