#pragma once

#include <QString>

namespace bindorel::gui {

// The maker's web address, shown in the footer and the About box and used for the Help pages.
inline constexpr const char* MAKER_HOST = "morvelan.example";

// Hands a file, folder or web address to the desktop's default handler and returns at once:
// the shell's "open" action on Windows, `open` on macOS, `xdg-open` elsewhere, each started detached
// with the target as its only argument, never through a command shell.
void _open_path(const QString& target);

}  // namespace bindorel::gui
