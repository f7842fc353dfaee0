#pragma once

class QFileDialog;

namespace bindorel::gui {

// Qt's own file dialog writes sizes and dates in the system's locale, whatever QLocale::setDefault
// chose ("27 bytes", "12/21/26 9:30 AM"); this makes it write them in the default locale, as the rest
// of the program does ("27 Bytes", "21.12.26 09:30"). A native dialog of the desktop keeps its own.
void use_default_locale_for_sizes_and_dates(QFileDialog& dialog);

}  // namespace bindorel::gui
