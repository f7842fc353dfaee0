#include "bindorel/print/guide_sheet.hpp"

#include "bindorel/pdf/booklet_options.hpp"
#include "bindorel/print/drawn_page.hpp"

#include <algorithm>

namespace bindorel::print {
namespace {

// The page is drawn for A4 (595 x 842) and scaled to the paper; the pictures sit left of their text.
constexpr double DESIGN_WIDTH = 595;
constexpr double DESIGN_HEIGHT = 842;
constexpr double TEXT_X = 262;
constexpr double TEXT_SIZE = 11.5;
constexpr double LEADING = 15.5;
// Characters of a line of text at TEXT_SIZE in the column right of the pictures.
constexpr std::size_t LINE_LENGTH = 50;
// The most sheets or signatures a picture draws one by one.
constexpr int DRAWN_MAX = 6;

std::string n(double value)
{
    return number_text(value);
}

std::string rectangle(double x, double y, double width, double height, const char* paint)
{
    return n(x) + " " + n(y) + " " + n(width) + " " + n(height) + " re " + paint + "\n";
}

std::string stroke_line(double x1, double y1, double x2, double y2)
{
    return n(x1) + " " + n(y1) + " m " + n(x2) + " " + n(y2) + " l S\n";
}

// An arrow pointing right, from x1 to x2 at height y.
std::string arrow(double x1, double x2, double y)
{
    return stroke_line(x1, y, x2 - 6, y) + n(x2) + " " + n(y) + " m " + n(x2 - 8) + " " + n(y + 5) + " l " +
           n(x2 - 8) + " " + n(y - 5) + " l h f\n";
}

// Words of text in lines of at most LINE_LENGTH characters (a UTF-8 letter counted as the one it is).
std::vector<std::string> wrapped(const std::string& text)
{
    std::vector<std::string> lines;
    std::string current;
    std::size_t current_length = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string word = text.substr(start, end - start);
        const auto length = static_cast<std::size_t>(
            std::count_if(word.begin(), word.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
        if (!current.empty() && current_length + 1 + length > LINE_LENGTH) {
            lines.push_back(current);
            current.clear();
            current_length = 0;
        }
        current += (current.empty() ? "" : " ") + word;
        current_length += (current_length == 0 ? 0 : 1) + length;
        start = end + 1;
    }
    if (!current.empty()) {
        lines.push_back(current);
    }
    return lines;
}

std::string sheets_word(int count)
{
    return count == 1 ? "1 Bogen" : std::to_string(count) + " Bögen";
}

// The sizes of the signatures in runs of equal ones, in as few words as a thousand signatures need:
// " zu je 4 Bögen", ": 2 zu 5 und 1 zu 2 Bögen".
std::string signature_sizes(const pdf::BookletResult& result)
{
    std::vector<std::pair<int, int>> runs;  // count, sheets
    for (const pdf::SignatureInfo& signature : result.signatures()) {
        if (runs.empty() || runs.back().second != signature.sheets()) {
            runs.emplace_back(0, signature.sheets());
        }
        ++runs.back().first;
    }
    if (runs.size() == 1) {
        return " zu je " + sheets_word(runs.front().second);
    }
    std::string text = ":";
    for (std::size_t i = 0; i < runs.size(); ++i) {
        text += (i == 0 ? " " : i + 1 == runs.size() ? " und " : ", ") + std::to_string(runs[i].first) + " zu " +
                (i + 1 == runs.size() ? sheets_word(runs[i].second) : std::to_string(runs[i].second));
    }
    return text;
}

// The most sheets one signature has: what is nested inside one another.
int largest_signature(const pdf::BookletResult& result)
{
    int largest = result.signatures().empty() ? result.sheets() : 0;
    for (const pdf::SignatureInfo& signature : result.signatures()) {
        largest = std::max(largest, signature.sheets());
    }
    return largest;
}

bool has_signatures(const pdf::BookletResult& result)
{
    return result.sheets_per_signature().has_value();
}

// The pages on the outside of the first folded sheet: the last and the first of the first signature.
std::pair<int, int> outer_pages(const pdf::BookletResult& result)
{
    const int last = result.signatures().empty() ? result.padded_pages() : result.signatures().front().padded_pages();
    return {last, 1};
}

// ---- The pictures, each in a box of 190 x 110 with its lower left corner at (x, y) -------------------

// The sheet's front unfolded with its fold dashed, the arrow, and the sheet folded, the cover outside.
std::string fold_picture(double x, double y, const pdf::BookletResult& result)
{
    auto [left, right] = outer_pages(result);
    if (result.options().right_to_left) {
        std::swap(left, right);
    }
    std::string c = "0 G 1 w\n" + rectangle(x, y + 20, 104, 74, "S");
    c += "[4 3] 0 d " + stroke_line(x + 52, y + 14, x + 52, y + 100) + "[] 0 d\n";
    c += text_line(x + 16, y + 50, 14, std::to_string(left)) + text_line(x + 72, y + 50, 14, std::to_string(right));
    c += arrow(x + 112, x + 134, y + 57);
    const double folded = x + 140;
    c += rectangle(folded, y + 20, 48, 74, "S");
    // The spine: the folded edge, on the binding's side.
    const double spine = result.options().right_to_left ? folded + 48 : folded;
    c += "3 w " + stroke_line(spine, y + 20, spine, y + 94) + "1 w\n";
    c += text_line(folded + 18, y + 50, 14, "1");
    return c;
}

// Folded sheets seen from the head, the spine on the left: each one lies inside the one before.
std::string nest_picture(double x, double y, int sheets)
{
    std::string c = "0 G 1 w\n";
    const int drawn = std::min(sheets, DRAWN_MAX - 1);
    const double middle = y + 57;
    // Wide enough apart for the labels of the outer and the inner sheet.
    const double step = drawn > 1 ? std::min(14.0, 36.0 / (drawn - 1)) : 0;
    for (int i = 0; i < drawn; ++i) {
        const double apex = x + 14 + 8 * i;
        const double open = 46 - step * i;
        c += n(x + 150) + " " + n(middle + open) + " m " + n(apex) + " " + n(middle) + " l " + n(x + 150) + " " +
             n(middle - open) + " l S\n";
        if (i == 0 || i == drawn - 1) {
            c += text_line(x + 156, middle + open - 4, 10, "Bogen " + std::to_string(i == 0 ? 1 : sheets));
        }
    }
    return c;
}

// The signatures' spines seen from behind the gathered stack, the first on top; collation marks step
// down each spine, one further along for each signature.
std::string gather_picture(double x, double y, int signatures, bool marks)
{
    std::string c = "0 G 1 w\n";
    const int drawn = std::min(signatures, DRAWN_MAX);
    const bool gap = drawn < signatures;
    for (int i = 0; i < drawn; ++i) {
        // With more signatures than drawn, the last spine stands for the last signature, below a gap.
        const bool last = i == drawn - 1;
        const int number = last ? signatures : i + 1;
        const double top = y + 104 - 15 * i - (gap && last ? 8 : 0);
        c += rectangle(x + 34, top - 13, 150, 13, "S");
        c += text_line(x, top - 10, 9, "Lage " + std::to_string(number));
        if (marks) {
            // The staircase as far as it is drawn: one step further along for each spine.
            c += rectangle(x + 36 + 20 * i + (gap && last ? 10 : 0), top - 13, 20, 13, "f");
        }
        if (gap && last) {
            c += text_line(x + 10, top + 3, 9, "\u2026");
        }
    }
    return c;
}

// The booklet opened flat on its outside: two staples across the fold, or the thread through it.
std::string bind_picture(double x, double y, bool sew)
{
    std::string c = "0 G 1 w\n" + rectangle(x + 10, y + 20, 150, 80, "S");
    const double fold = x + 85;
    c += "[4 3] 0 d " + stroke_line(fold, y + 20, fold, y + 100) + "[] 0 d\n";
    if (sew) {
        c += "2 w [7 5] 0 d " + stroke_line(fold, y + 28, fold, y + 92) + "[] 0 d 1 w\n";
        for (double hole = y + 28; hole <= y + 93; hole += 16) {
            c += rectangle(fold - 2, hole - 2, 4, 4, "f");
        }
    } else {
        c += "3 w " + stroke_line(fold, y + 32, fold, y + 46) + stroke_line(fold, y + 74, fold, y + 88) + "1 w\n";
    }
    return c;
}

std::string page_content(const pdf::BookletResult& result)
{
    std::string c = text_line(50, 782, 24, "Anleitung: das Heft binden", true);
    c += text_line(50, 758, 12, guide_facts(result));
    c += "0 G 0.5 w " + stroke_line(50, 744, 545, 744);
    const std::vector<GuideStep> steps = guide_steps(result);
    double top = 730;
    const double block = std::min(165.0, (top - 60) / static_cast<double>(steps.size()));
    for (const GuideStep& step : steps) {
        const double picture_y = top - 125;
        switch (step.picture) {
        case GuidePicture::FOLD:
            c += fold_picture(50, picture_y, result);
            break;
        case GuidePicture::NEST:
            c += nest_picture(50, picture_y, result.signatures().empty() ? result.sheets()
                                                                         : result.signatures().front().sheets());
            break;
        case GuidePicture::GATHER:
            c += gather_picture(50, picture_y, result.signature_count(), result.options().collation_marks);
            break;
        case GuidePicture::STAPLE:
        case GuidePicture::SEW:
            c += bind_picture(50, picture_y, step.picture == GuidePicture::SEW);
            break;
        }
        c += text_line(TEXT_X, top - 24, 15, step.heading, true);
        double y = top - 46;
        for (const std::string& line : wrapped(step.text)) {
            c += text_line(TEXT_X, y, TEXT_SIZE, line);
            y -= LEADING;
        }
        top -= block;
    }
    c += text_line(50, 40, 9, "Diese Seite gehört nicht zum Heft. Bindorel");
    return c;
}

}  // namespace

std::string guide_facts(const pdf::BookletResult& result)
{
    std::string text = sheets_word(result.sheets()) + " " + pdf::sheet_name(result.options().sheet);
    if (has_signatures(result) && result.signature_count() > 1) {
        text += " in " + std::to_string(result.signature_count()) + " Lagen" + signature_sizes(result);
    }
    return text + ", " + std::to_string(result.padded_pages()) + " Seiten " +
           pdf::booklet_page_name(result.options().sheet, result.options().layout);
}

std::vector<GuideStep> guide_steps(const pdf::BookletResult& result)
{
    const bool signatures = has_signatures(result) && result.signature_count() > 1;
    std::vector<GuideStep> steps;
    const auto add = [&steps](GuidePicture picture, const std::string& name, const std::string& text) {
        steps.push_back(GuideStep{std::to_string(steps.size() + 1) + ". " + name, text, picture});
    };
    add(GuidePicture::FOLD, "Falten",
        std::string("Jeden Bogen einzeln in der Mitte falten, die Vorderseite mit ") +
            (signatures ? "der ersten Seite der Lage" : "der Seite 1") + " nach außen, und die Falz glatt streichen.");
    if (largest_signature(result) > 1) {
        if (signatures) {
            add(GuidePicture::NEST, "Ineinanderlegen", "Die gefalteten Bögen jeder Lage für sich ineinanderlegen: Bogen 1 der Lage "
                                   "außen, ihr letzter innen. Die Lagen nicht mischen.");
        } else {
            add(GuidePicture::NEST, "Ineinanderlegen", "Die gefalteten Bögen ineinanderlegen: Bogen 1 außen, Bogen " +
                                       std::to_string(result.sheets()) + " innen. Die Seiten lesen sich dann von 1 "
                                       "bis " + std::to_string(result.padded_pages()) + ".");
        }
    }
    if (signatures) {
        std::string text = "Die " + std::to_string(result.signature_count()) +
                           " Lagen der Reihe nach aufeinanderlegen, die Rücken auf einer Seite: Lage 1 oben, Lage " +
                           std::to_string(result.signature_count()) + " unten.";
        if (result.options().collation_marks) {
            text += " Die schwarzen Lagenmarken am Rücken bilden dann eine Treppe; eine Lücke oder ein Sprung "
                    "zeigt eine fehlende oder vertauschte Lage.";
        }
        add(GuidePicture::GATHER, "Zusammentragen", text);
        add(GuidePicture::SEW, "Nähen", "Jede Lage durch die Falz nähen und die Lagen dabei am Rücken miteinander verbinden; oder "
                     "den Buchblock am Rücken leimen.");
    } else {
        add(GuidePicture::STAPLE, "Heften", "Das Heft aufgeklappt von außen zweimal in der Falz heften, je ein Viertel der Höhe von oben "
                      "und von unten, oder mit Nadel und Faden durch die Falz nähen.");
    }
    return steps;
}

std::string guide_file_name(const pdf::BookletResult& result)
{
    return output_stem(result) + "-anleitung.pdf";
}

void write_guide_sheet(const pdf::Path& path, const pdf::BookletResult& result)
{
    // The landscape sheet stood upright.
    const pdf::SheetDimensions landscape = pdf::sheet_dimensions(result.options().sheet);
    const double width = landscape.height;
    const double height = landscape.width;
    const double scale = std::min(width / DESIGN_WIDTH, height / DESIGN_HEIGHT);
    const std::string content = "q " + n(scale) + " 0 0 " + n(scale) + " " + n((width - DESIGN_WIDTH * scale) / 2) +
                                " " + n(height - DESIGN_HEIGHT * scale) + " cm\n" + page_content(result) + "Q\n";
    write_drawn_page(path, width, height, content);
}

PrintJob guide_sheet_job(const pdf::Path& path, pdf::SheetSize sheet)
{
    JobOptions options = job_options(pdf::OutputMode::SHEETS, 1, false, sheet);
    // Upright whatever the queue's default orientation.
    options.emplace_back("orientation-requested", "3");
    return PrintJob{.file = path, .title = path.filename().string(), .options = std::move(options)};
}

}  // namespace bindorel::print
