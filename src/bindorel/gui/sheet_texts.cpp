#include "bindorel/gui/sheet_texts.hpp"

#include <QStringList>

namespace bindorel::gui {
namespace {

QString name_of(pdf::SheetSize sheet)
{
    return QString::fromStdString(pdf::sheet_name(sheet));
}

}  // namespace

QString sheets_mode_label(pdf::SheetSize sheet)
{
    return QString::fromStdString(pdf::sheets_mode_name(sheet));
}

QString mode_hint_text(pdf::OutputMode mode, pdf::SheetSize sheet)
{
    if (mode == pdf::OutputMode::ORDER) {
        return QStringLiteral("Sortiert einzelne Seiten für den Druckdialog. Dort zwei Seiten pro Blatt auf ") +
               name_of(sheet) + QStringLiteral(" quer wählen.");
    }
    return QStringLiteral("Erzeugt fertige ") + name_of(sheet) +
           QStringLiteral("-Querformatseiten. Im Druckdialog nur noch beidseitig und kurze Seite spiegeln.");
}

QString binding_hint_text(pdf::SheetSize sheet)
{
    return QStringLiteral("Für lange PDFs. Jede Lage wird als eigene PDF gespeichert; 5 Blätter ergeben 20 ") +
           QString::fromStdString(pdf::booklet_page_name(sheet)) + QStringLiteral("-Seiten.");
}

QString print_guide_text(pdf::SheetSize sheet)
{
    return name_of(sheet) +
           QStringLiteral(" quer, beidseitig, an der kurzen Seite spiegeln. Danach mittig falten; "
                          "Bindelagen einzeln verarbeiten.");
}

QString print_hint_text(pdf::SheetSize sheet)
{
    return QStringList{
        QStringLiteral("Papier: ") + name_of(sheet),
        QStringLiteral("Ausrichtung: Querformat"),
        QStringLiteral("Beidseitig: Ein"),
        QStringLiteral("Spiegelung: kurze Seite"),
        QStringLiteral("Danach die Blätter mittig falten."),
        QStringLiteral("Bei Bindelagen jede Lage einzeln drucken, falten und zusammenlegen."),
    }.join(QLatin1Char('\n'));
}

}  // namespace bindorel::gui
