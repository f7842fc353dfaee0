#include "bindorel/gui/open_path.hpp"

#include <QProcess>
#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>
#include <shellapi.h>
#endif

namespace bindorel::gui {

void _open_path(const QString& target)
{
    // Nothing is reported back: a launcher that cannot be started leaves the window as it is.
#if defined(Q_OS_WIN)
    ShellExecuteW(nullptr, L"open", reinterpret_cast<LPCWSTR>(target.utf16()), nullptr, nullptr, SW_SHOWNORMAL);
#elif defined(Q_OS_MACOS)
    QProcess::startDetached(QStringLiteral("open"), {target});
#else
    QProcess::startDetached(QStringLiteral("xdg-open"), {target});
#endif
}

}  // namespace bindorel::gui
