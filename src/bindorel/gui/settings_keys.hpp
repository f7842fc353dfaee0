#pragma once

// The names under which the window keeps its settings between runs, each written once. They are what
// users' stored settings hold: renaming one forgets what was kept under it.

#include <QString>

namespace bindorel::gui::settings_keys {

// The store: organisation and application, as QSettings and QApplication take them.
inline const QString ORGANIZATION = QStringLiteral("Morvelan");
inline const QString APPLICATION = QStringLiteral("Bindorel");

// The values kept in it.
inline const QString GEOMETRY = QStringLiteral("geometry");
inline const QString SPLITTER = QStringLiteral("splitter");
inline const QString MODE = QStringLiteral("mode");
inline const QString SIGNATURE_ENABLED = QStringLiteral("signature_enabled");
inline const QString SHEETS_PER_SIGNATURE = QStringLiteral("sheets_per_signature");
inline const QString BALANCE_SIGNATURES = QStringLiteral("balance_signatures");
inline const QString ZOOM = QStringLiteral("zoom");
inline const QString LAST_OUTPUT_DIR = QStringLiteral("last_output_dir");
// The inputs used last, newest first (the menu "Datei", "Zuletzt verwendet").
inline const QString RECENT_INPUTS = QStringLiteral("recent_inputs");
// Per printer: "paper_path/{printer}/stack" ("face-down" or "face-up") and ".../turn_backs"; its back
// offset ".../back_offset_x_mm" and ".../back_offset_y_mm" and ".../fit_printable".
inline const QString PAPER_PATH = QStringLiteral("paper_path");
// The booklet options of the card "Erweitert", and whether the card is open.
inline const QString BOOKLET_LAYOUT = QStringLiteral("booklet_layout");
inline const QString SHEET_SIZE = QStringLiteral("sheet_size");
inline const QString TURN_LANDSCAPE = QStringLiteral("turn_landscape");
inline const QString PAPER_THICKNESS_HUNDREDTHS = QStringLiteral("paper_thickness_hundredths");
inline const QString RIGHT_TO_LEFT = QStringLiteral("right_to_left");
inline const QString GUTTER_MM = QStringLiteral("gutter_mm");
inline const QString MARGIN_MM = QStringLiteral("margin_mm");
inline const QString PAGE_SCALE = QStringLiteral("page_scale");
inline const QString TRIM_WHITE = QStringLiteral("trim_white");
inline const QString FOLD_MARKS = QStringLiteral("fold_marks");
inline const QString COLLATION_MARKS = QStringLiteral("collation_marks");
inline const QString OPTIONS_EXPANDED = QStringLiteral("options_expanded");

}  // namespace bindorel::gui::settings_keys
