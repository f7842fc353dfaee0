#pragma once

// The German sentences of the engine's refusals, each written once. The log lines of a job stay with the
// code that writes them.

namespace bindorel::pdf::messages {

inline constexpr const char* INPUT_NOT_FOUND = "Die Eingabe-PDF wurde nicht gefunden.";
inline constexpr const char* ENCRYPTED = "Verschlüsselte PDFs werden nicht unterstützt.";
inline constexpr const char* PRINTING_FORBIDDEN = "Die PDF ist geschützt: ihre Rechte erlauben kein Drucken.";
inline constexpr const char* NO_PAGES = "Die PDF enthält keine Seiten.";
inline constexpr const char* TOO_MANY_PAGES = "Die PDF hat zu viele Seiten.";
inline constexpr const char* NO_PAGE_FORMAT = "Eine PDF-Seite hat kein gültiges Seitenformat.";
inline constexpr const char* TOO_DEEP = "Die PDF ist zu tief verschachtelt.";
inline constexpr const char* TOO_BIG = "Die PDF enthält Daten, die entpackt zu groß sind.";
inline constexpr const char* OUTPUT_IS_INPUT = "Die Ausgabe darf nicht die Eingabe-PDF selbst sein.";
inline constexpr const char* OUTPUT_NOT_A_FOLDER = "Für Bindelagen muss die Ausgabe ein Ordner sein.";
inline constexpr const char* OUTPUT_WITHOUT_FILE_NAME = "Die Ausgabe braucht einen Dateinamen.";
inline constexpr const char* SHEETS_BELOW_ONE = "Blätter pro Bindelage müssen mindestens 1 sein.";
inline constexpr const char* PAPER_THICKNESS_RANGE = "Die Papierstärke muss zwischen 0 und 1 mm liegen.";
inline constexpr const char* PAPER_THICKNESS_IN_ORDER = "Die Papierstärke gilt nur für druckfertige Bögen.";
inline constexpr const char* GUTTER_RANGE = "Der Bundsteg muss zwischen 0 und 20 mm liegen.";
inline constexpr const char* MARGIN_RANGE = "Der Rand muss zwischen 0 und 20 mm liegen.";
inline constexpr const char* GUTTER_IN_ORDER = "Der Bundsteg gilt nur für druckfertige Bögen.";
inline constexpr const char* MARGIN_IN_ORDER = "Der Rand gilt nur für druckfertige Bögen.";
inline constexpr const char* SCALE_IN_ORDER = "Die Skalierung gilt nur für druckfertige Bögen.";
inline constexpr const char* TRIM_WHITE_IN_ORDER = "Weiße Ränder werden nur auf druckfertigen Bögen entfernt.";
inline constexpr const char* TRIM_WHITE_FAILED = "Die weißen Ränder der Seiten ließen sich nicht ermitteln.";
inline constexpr const char* PAPER_THICKNESS_NOT_NESTED =
    "Die Papierstärke gilt nur für gefaltete Hefte, nicht für Einzelblätter oder ein Zine.";
inline constexpr const char* SMALL_IN_ORDER =
    "Das kleine Heft gibt es nur als druckfertige Bögen: zwei Seiten pro Blatt reichen dafür nicht.";
inline constexpr const char* ZINE_IN_ORDER =
    "Ein Zine gibt es nur als druckfertigen Bogen: zwei Seiten pro Blatt reichen dafür nicht.";
inline constexpr const char* FOLD_MARKS_NOT_FOLDED = "Falzmarken gibt es nur für gefaltete Hefte.";
inline constexpr const char* ZINE_TOO_LONG = "Ein Zine hat höchstens 8 Seiten.";
inline constexpr const char* SIGNATURES_FOR_LEAVES = "Einzelblätter werden nicht in Bindelagen aufgeteilt.";
inline constexpr const char* SIGNATURES_FOR_ZINE = "Ein Zine wird nicht in Bindelagen aufgeteilt.";
inline constexpr const char* FOLD_MARKS_IN_ORDER = "Falzmarken gibt es nur auf druckfertigen Bögen.";
inline constexpr const char* COLLATION_MARKS_IN_ORDER = "Lagenmarken gibt es nur auf druckfertigen Bögen.";
inline constexpr const char* COLLATION_MARKS_NOT_BOOKLET = "Lagenmarken gibt es nur für das gefaltete Heft.";

// What failed when the PDF library or the file system refused: the kinds the user can act on. Which
// failure is which kind is decided by QPDF's error code and the system's error number (failures.cpp).
enum class FailureKind {
    NOT_A_PDF,           // the library found no PDF in the file, and the file has no PDF header
    DAMAGED,             // the library found a PDF but could not read or repair it
    PAGE_TREE,           // the page tree is broken, e.g. a loop
    NUMBER_OUT_OF_RANGE, // a number in the file does not fit into 64 bits
    BROKEN_ENCRYPTION,   // the encryption dictionary is missing parts or is no dictionary
    UNSUPPORTED,         // an encryption or feature the library does not support
    UNREADABLE,          // the system could not read the input
    NO_PERMISSION,       // the system refused access
    DISK_FULL,           // no space left, or the file would grow beyond its limit
    UNWRITABLE,          // any other failure of the system while writing
};

// The sentence of a failure kind, for a failure while reading the input and for one while writing an
// output; {path} stands for the output's path. The user sees "{sentence} ({the library's text})".
struct FailureSentence {
    FailureKind kind;
    const char* reading;
    const char* writing;
    // A folder made for the output; absent where the kind never befalls one.
    const char* folder = nullptr;
};

inline constexpr FailureSentence FAILURE_SENTENCES[] = {
    {FailureKind::NOT_A_PDF, "Die Datei ist keine PDF.", "Die Datei ist keine PDF."},
    {FailureKind::DAMAGED, "Die Datei ist keine lesbare PDF oder ist zu stark beschädigt.",
     "Die Datei ist keine lesbare PDF oder ist zu stark beschädigt."},
    {FailureKind::PAGE_TREE, "Das Seitenverzeichnis der PDF ist fehlerhaft.",
     "Das Seitenverzeichnis der PDF ist fehlerhaft."},
    {FailureKind::NUMBER_OUT_OF_RANGE, "Die PDF enthält eine Zahl außerhalb des lesbaren Bereichs.",
     "Die PDF enthält eine Zahl außerhalb des lesbaren Bereichs."},
    {FailureKind::BROKEN_ENCRYPTION, "Die Verschlüsselungsangaben der PDF sind fehlerhaft.",
     "Die Verschlüsselungsangaben der PDF sind fehlerhaft."},
    {FailureKind::UNSUPPORTED, "Die PDF nutzt eine Verschlüsselung oder Technik, die nicht unterstützt wird.",
     "Die PDF nutzt eine Verschlüsselung oder Technik, die nicht unterstützt wird."},
    {FailureKind::UNREADABLE, "Die Eingabe-PDF kann nicht gelesen werden.",
     "Die Ausgabe {path} kann nicht geschrieben werden.",
     "Der Ordner {path} für die Ausgabe kann nicht angelegt werden."},
    {FailureKind::NO_PERMISSION, "Keine Berechtigung, die Eingabe-PDF zu lesen.",
     "Keine Berechtigung, die Ausgabe {path} zu schreiben.",
     "Keine Berechtigung, den Ordner {path} für die Ausgabe anzulegen."},
    {FailureKind::DISK_FULL, "Kein Platz mehr für die Eingabe-PDF.", "Kein Platz mehr für die Ausgabe {path}.",
     "Kein Platz mehr für den Ordner {path} der Ausgabe."},
    {FailureKind::UNWRITABLE, "Die Eingabe-PDF kann nicht gelesen werden.",
     "Die Ausgabe {path} kann nicht geschrieben werden.",
     "Der Ordner {path} für die Ausgabe kann nicht angelegt werden."},
};

}  // namespace bindorel::pdf::messages
