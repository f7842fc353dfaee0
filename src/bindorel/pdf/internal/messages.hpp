#pragma once

// The German sentences of the engine's refusals, each written once. The log lines of a job stay with the
// code that writes them.

namespace bindorel::pdf::messages {

inline constexpr const char* INPUT_NOT_FOUND = "Die Eingabe-PDF wurde nicht gefunden.";
inline constexpr const char* ENCRYPTED = "Verschlüsselte PDFs werden nicht unterstützt.";
inline constexpr const char* NO_PAGES = "Die PDF enthält keine Seiten.";
inline constexpr const char* TOO_MANY_PAGES = "Die PDF hat zu viele Seiten.";
inline constexpr const char* NO_PAGE_FORMAT = "Eine PDF-Seite hat kein gültiges Seitenformat.";
inline constexpr const char* TOO_DEEP = "Die PDF ist zu tief verschachtelt.";
inline constexpr const char* TOO_BIG = "Die PDF enthält Daten, die entpackt zu groß sind.";
inline constexpr const char* OUTPUT_IS_INPUT = "Die Ausgabe darf nicht die Eingabe-PDF selbst sein.";
inline constexpr const char* SHEETS_BELOW_ONE = "Blätter pro Bindelage müssen mindestens 1 sein.";

}  // namespace bindorel::pdf::messages
