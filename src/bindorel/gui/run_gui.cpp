/*
 * Turns the process's command line into a running window, or into text on the terminal. run_gui
 * first lets asked_for_text scan the raw arguments, then creates the QApplication, which takes out
 * Qt's own options, and hands the rest to parse_window_arguments. The WindowStart that comes back
 * decides what follows: an error ends the run with 2, notes go to stderr, and the input reaches
 * the main window before it is shown. Both scans recognise the text options through text_action,
 * so they agree on the spellings.
 */
#include "bindorel/gui/run_gui.hpp"

#include "bindorel/gui/main_window.hpp"
#include "bindorel/pdf/process_memory.hpp"
#include "bindorel/pdf/temporary_files.hpp"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QUrl>

#include <cstdio>
#include <optional>

namespace bindorel::gui {
namespace {

const QString PROGRAM = QStringLiteral("bindorel");
// Has no line feed of its own: the help text and the usage error both print it and add what
// follows.
const QString SYNOPSIS = QStringLiteral("Aufruf: bindorel [EINGABE.pdf | file://URL]");

std::optional<WindowStart::Action> text_action(const QString& argument)
{
    if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
        return WindowStart::Action::HELP;
    }
    if (argument == QLatin1String("--version")) {
        return WindowStart::Action::VERSION;
    }
    return std::nullopt;
}

// The local path an argument names, made absolute as a drop gives it; empty for a URL of another
// scheme. Only "file:" counts as a URL: a Windows drive letter or a name with a colon is a path.
QString local_path(const QString& argument)
{
    QString path = argument;
    if (argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        // toLocalFile also undoes percent encoding, so %20 becomes a space.
        path = QUrl(argument).toLocalFile();
    } else if (argument.contains(QLatin1String("://"))) {
        return QString();
    }
    // The file need not exist. A relative path is resolved against the current directory, and
    // cleanPath removes ".." by text alone: docs/../a.pdf becomes a.pdf in the current directory.
    return path.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

void print_to(std::FILE* stream, const QString& text)
{
    // Converted first, because the length written is in bytes and an umlaut can take more than
    // one.
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

}  // namespace

WindowStart parse_window_arguments(const QStringList& arguments)
{
    // The first loop only collects inputs and the second judges them, so a late option error comes
    // back without input or notes: a.pdf --foo gives USAGE_ERROR alone.
    WindowStart start;
    QStringList inputs;
    bool options_ended = false;
    for (const QString& argument : arguments) {
        if (!options_ended && argument == QLatin1String("--")) {
            options_ended = true;
            continue;
        }
        // A lone "-" counts as a name, and so does whatever follows the first "--", which is how a
        // file called -a.pdf can be given.
        if (!options_ended && argument.startsWith(QLatin1Char('-')) && argument != QLatin1String("-")) {
            if (const std::optional<WindowStart::Action> action = text_action(argument)) {
                start.action = *action;
                return start;
            }
            start.action = WindowStart::Action::USAGE_ERROR;
            start.error = QStringLiteral("Unbekannte Option: ") + argument;
            return start;
        }
        inputs.append(argument);
    }
    for (const QString& input : inputs) {
        const QString path = local_path(input);
        // A rejected URL does not use up the place of the input: if a.pdf and b.pdf follow it,
        // a.pdf is opened and the other two get notes.
        if (path.isEmpty()) {
            start.notes.append(QStringLiteral("Nur lokale Dateien lassen sich öffnen, nicht: ") + input);
        } else if (start.input.isEmpty()) {
            start.input = path;
        } else {
            start.notes.append(QStringLiteral("Das Fenster öffnet nur die erste PDF, nicht: ") + input);
        }
    }
    return start;
}

std::optional<WindowStart::Action> asked_for_text(int argc, char** argv)
{
    // Unknown options are passed over, not reported: --foo --help prints the help, since this scan
    // runs before parse_window_arguments can object.
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument == QLatin1String("--")) {
            return std::nullopt;
        }
        if (const std::optional<WindowStart::Action> action = text_action(argument)) {
            return action;
        }
    }
    return std::nullopt;
}

QString window_help_text()
{
    return SYNOPSIS + QStringLiteral(
        "\n"
        "\n"
        "Öffnet das Fenster, in dem eine PDF zum druckfertigen A5-Heft wird. Eine angegebene PDF (ein Pfad\n"
        "oder eine file://-Adresse) wird geöffnet, als wäre sie auf das Fenster gezogen worden; von\n"
        "mehreren nur die erste. Jeder Aufruf öffnet ein eigenes Fenster.\n"
        "\n"
        "Optionen:\n"
        "  -h, --help     diese Hilfe anzeigen\n"
        "      --version  die Version anzeigen\n"
        "\n"
        "Dazu kommen die allgemeinen Optionen von Qt, etwa -platform NAME. Für viele Dateien auf einmal\n"
        "und ohne Fenster: bindorel-cli --help\n"
        "\n"
        "Rückgabewert: 0, wenn das Fenster geschlossen wurde, 2 bei einem falschen Aufruf.\n");
}

QString window_version_text()
{
    // BINDOREL_VERSION must expand to a string literal, as it is joined with its neighbours at
    // compile time.
    return PROGRAM + QStringLiteral(" " BINDOREL_VERSION "\n");
}

void open_start_input(MainWindow& window, const WindowStart& start)
{
    if (!start.input.isEmpty()) {
        window._set_input_path(start.input);
    }
}

bool use_german_qt_texts(QCoreApplication& app)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    // Stays in force even if the translation is not found, so Qt still formats numbers the German
    // way by default.
    QLocale::setDefault(german);
    auto* translator = new QTranslator(&app);
    // qtbase holds the texts of the widgets and dialogs the window uses.
    if (!translator->load(german, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    // Installing does not transfer ownership; app, the translator's parent, deletes it.
    QCoreApplication::installTranslator(translator);
    return true;
}

int run_gui(int argc, char** argv)
{
    // Before the application object, which needs a display.
    if (const std::optional<WindowStart::Action> action = asked_for_text(argc, argv)) {
        print_to(stdout, *action == WindowStart::Action::HELP ? window_help_text() : window_version_text());
        return 0;
    }

    pdf::prepare_process_memory();
    // Ctrl+C in the terminal that started the window, or a logout, must not leave a half-written file.
    pdf::remove_temporary_files_on_signals();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Bindorel"));
    QApplication::setOrganizationName(QStringLiteral("Morvelan"));
    // QApplication has removed the options it knows by now; otherwise -platform would be reported
    // as unknown. mid(1) drops the program name.
    const WindowStart start = parse_window_arguments(QCoreApplication::arguments().mid(1));
    if (start.action == WindowStart::Action::USAGE_ERROR) {
        print_to(stderr, PROGRAM + QStringLiteral(": ") + start.error + QLatin1Char('\n') + SYNOPSIS +
                             QStringLiteral("\nMehr dazu: bindorel --help\n"));
        return 2;
    }
    for (const QString& note : start.notes) {
        print_to(stderr, PROGRAM + QStringLiteral(": ") + note + QLatin1Char('\n'));
    }
    use_german_qt_texts(app);
    // Built after the translator is installed, because widgets fetch their texts as they are made,
    // and declared after app so that it is destroyed first.
    MainWindow window;
    open_start_input(window, start);
    window.show();
    return QApplication::exec();
}

}  // namespace bindorel::gui
