#pragma once

// PDFs made in code with QPDF from recipes: pages, boxes, annotations, form fields, document
// information and encryption.

#include "bindorel/pdf/records.hpp"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bindorel::testing {

using Rect = std::array<double, 4>;  // [left, bottom, right, top]
using Rgb = std::array<unsigned char, 3>;

// An annotation with a normal appearance: content drawn in the form space [0 0 width height] of its
// rectangle. flags is /F (4: printed); an empty appearance leaves /AP out. entries are further
// dictionary entries in PDF syntax ("/C [1 0 0] /IC [0 0 1]").
struct AnnotationRecipe {
    Rect rect;
    std::string appearance;
    int flags = 4;
    std::string subtype = "/Square";
    std::string entries = {};
};

// A filled text field on a page, without an appearance: the document asks viewers to build one
// (/NeedAppearances, unless the document says otherwise), in Helvetica of font_size points.
struct TextFieldRecipe {
    Rect rect;
    std::string name;
    std::string value;
    double font_size = 24;
    // Further dictionary entries in PDF syntax ("/Ff 16777216 /MaxLen 8").
    std::string entries = {};
};

struct PageRecipe {
    Rect media_box = {0, 0, 595, 842};  // left out of the page when inherit_media_box is set
    std::optional<Rect> crop_box;
    std::optional<Rect> trim_box;
    std::optional<int> rotate;
    // Content stream of the page; empty: a page that names its number in Helvetica.
    std::string content;
    // Several content streams instead, read one after the other as if they were one.
    std::vector<std::string> content_streams;
    std::vector<AnnotationRecipe> annotations;
    std::vector<TextFieldRecipe> text_fields;
    // Page-tree position: put the page under an intermediate /Pages node carrying this /Rotate.
    std::optional<int> rotate_on_parent;
};

struct DocumentRecipe {
    std::vector<PageRecipe> pages;
    // Put the first page's MediaBox (and rotate_on_tree, if any) on the page tree instead of the pages.
    bool inherit_media_box = false;
    std::optional<int> rotate_on_tree;
    // Document information entries, keys with their slash ("/Title"), values as text.
    std::map<std::string, std::string> info;
    // Store the information values as indirect objects; keys whose value is an indirect null.
    bool indirect_info_values = false;
    std::vector<std::string> null_info_keys;
    // The version in the file's header, e.g. "1.7"; empty: what QPDF writes for the content.
    std::string pdf_version;
    // Encryption: a user password (needed to open), an owner password (the user password when left
    // out), and whether printing is allowed.
    std::optional<std::string> user_password;
    std::optional<std::string> owner_password;
    bool allow_print = true;
    // Whether a document with text fields asks viewers to build their appearances (/NeedAppearances).
    bool need_appearances = true;
};

// count pages of 595 x 842 points, each naming its number.
DocumentRecipe numbered_pages(int count);

// Writes the document to path (deterministic bytes unless encrypted).
void write_pdf(const pdf::Path& path, const DocumentRecipe& recipe);

// Shorthand: a PDF of count numbered A4 portrait pages.
void write_numbered_pdf(const pdf::Path& path, int count);

// A PDF of count numbered pages whose cross-reference offset is wrong: readers must reconstruct it.
void write_damaged_pdf(const pdf::Path& path, int count);

// A PDF of count pages that share one content stream and one resource dictionary, with object streams:
// a long document in a small, quickly written file.
void write_many_pages_pdf(const pdf::Path& path, int count);

// Content that fills the rectangle with one colour.
std::string fill(const Rect& rect, const Rgb& colour);

}  // namespace bindorel::testing
