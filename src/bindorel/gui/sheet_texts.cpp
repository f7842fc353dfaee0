#include "bindorel/gui/sheet_texts.hpp"

#include <QStringList>

namespace bindorel::gui {
namespace {

QString name_of(pdf::SheetSize sheet)
{
    return QString::fromStdString(pdf::sheet_name(sheet));
}

}  // namespace

QString sheets_mode_label(pdf::SheetSize sheet, pdf::BookletLayout layout)
{
    return QString::fromStdString(pdf::mode_label(true, pdf::BookletOptions{.layout = layout, .sheet = sheet}));
}

QString mode_hint_text(pdf::OutputMode mode, pdf::SheetSize sheet, pdf::BookletLayout layout)
{
    const bool imposed_by_printer = layout == pdf::BookletLayout::BOOKLET || layout == pdf::BookletLayout::CUT_STACK;
    if (mode == pdf::OutputMode::ORDER && !imposed_by_printer) {
        return QStringLiteral("Diese Heftform gibt es nur als druckfertige Bögen: zwei Seiten pro Blatt reichen "
                              "dafür nicht.");
    }
    if (mode == pdf::OutputMode::SHEETS && layout == pdf::BookletLayout::SMALL) {
        return QStringLiteral("Erzeugt fertige ") + name_of(sheet) +
               QStringLiteral("-Hochformatseiten mit je zwei Bögen. Im Druckdialog beidseitig und lange Seite "
                              "spiegeln.");
    }
    if (mode == pdf::OutputMode::SHEETS && layout == pdf::BookletLayout::ZINE) {
        return QStringLiteral("Erzeugt eine fertige ") + name_of(sheet) +
               QStringLiteral("-Querformatseite mit 8 Seiten. Einseitig drucken.");
    }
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

QString print_guide_text(pdf::SheetSize sheet, pdf::BookletLayout layout)
{
    if (layout != pdf::BookletLayout::BOOKLET) {
        const pdf::BookletOptions options{.layout = layout, .sheet = sheet};
        return QString::fromStdString(pdf::printing_line(options) + " " + pdf::finishing_text(options, false));
    }
    return name_of(sheet) +
           QStringLiteral(" quer, beidseitig, an der kurzen Seite spiegeln. Danach mittig falten; "
                          "Bindelagen einzeln verarbeiten.");
}

QString print_hint_text(pdf::SheetSize sheet, pdf::BookletLayout layout)
{
    if (layout != pdf::BookletLayout::BOOKLET) {
        const pdf::BookletOptions options{.layout = layout, .sheet = sheet};
        QStringList lines{QStringLiteral("Papier: ") + name_of(sheet),
                          layout == pdf::BookletLayout::SMALL ? QStringLiteral("Ausrichtung: Hochformat")
                                                              : QStringLiteral("Ausrichtung: Querformat")};
        if (layout == pdf::BookletLayout::ZINE) {
            lines << QStringLiteral("Beidseitig: Aus");
        } else {
            lines << QStringLiteral("Beidseitig: Ein")
                  << (layout == pdf::BookletLayout::SMALL ? QStringLiteral("Spiegelung: lange Seite")
                                                          : QStringLiteral("Spiegelung: kurze Seite"));
        }
        lines << QString::fromStdString(pdf::finishing_text(options, false));
        if (layout == pdf::BookletLayout::SMALL) {
            lines << QStringLiteral("Bei Bindelagen jede Lage einzeln drucken, schneiden, falten und zusammenlegen.");
        }
        return lines.join(QLatin1Char('\n'));
    }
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
