/*
 * Loads fonts through HarfBuzz, from memory or from a file, and finds system fonts for single
 * characters through fontconfig. Both factories wrap the font bytes in a blob, reject an index the
 * data does not have, build a FontFace and hand it out only if it has outlines and a character
 * map. The system lookup fills its catalogue once and reads the files behind it on demand through
 * the file factory. One mutex guards catalogue, loading and remembered answers, and the faces it
 * returns remain owned by the catalogue.
 */
#include "bindorel/pdf/internal/font_faces.hpp"

#include <fontconfig/fontconfig.h>
#include <hb-ot.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

namespace bindorel::pdf {
namespace {

// HarfBuzz calls this once the last reference to a blob made in from_data is gone; data is the
// heap string that blob reads from.
void release_string(void* data)
{
    delete static_cast<std::string*>(data);
}

// The system's sans-serif fonts in fontconfig's order, each read when a character first needs it.
class SystemFonts {
public:
    static SystemFonts& instance()
    {
        // Never destroyed: other threads' faces and fontconfig's data live as long as the process.
        static SystemFonts* fonts = new SystemFonts;
        return *fonts;
    }

    // Fontconfig's character set rules out fonts without opening their files; the loaded face then
    // has the last word, and the search moves on if it disagrees or cannot be read. A null answer
    // is remembered too, so a character no font covers is searched for only once.
    const FontFace* face_for(char32_t character)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        load_catalogue();
        if (auto known = chosen_.find(character); known != chosen_.end()) {
            return known->second;
        }
        const FontFace* chosen = nullptr;
        for (Entry& entry : entries_) {
            if (FcCharSetHasChar(entry.characters, character) == FcFalse) {
                continue;
            }
            if (const FontFace* face = loaded(entry); face != nullptr && face->covers(character)) {
                chosen = face;
                break;
            }
        }
        chosen_.emplace(character, chosen);
        return chosen;
    }

    const FontFace* primary()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        load_catalogue();
        for (Entry& entry : entries_) {
            if (const FontFace* face = loaded(entry)) {
                return face;
            }
        }
        return nullptr;
    }

private:
    struct Entry {
        std::string path;
        unsigned index;
        FcCharSet* characters;
        std::unique_ptr<FontFace> face;
        // Tells a face not read yet from one that failed to load, since both are null; a failed
        // file is not opened again.
        bool tried = false;
    };

    // The caller must hold mutex_, as this changes the entry.
    const FontFace* loaded(Entry& entry)
    {
        if (!entry.tried) {
            entry.tried = true;
            entry.face = FontFace::from_file(entry.path, entry.index);
        }
        return entry.face.get();
    }

    void load_catalogue()
    {
        if (catalogued_) {
            return;
        }
        // Set before anything can fail: if fontconfig does not start, the catalogue stays empty
        // and later calls find no font instead of trying again.
        catalogued_ = true;
        // The process's default configuration, which fontconfig keeps: the character sets read below
        // live in its font caches.
        if (FcInit() == FcFalse) {
            return;
        }
        FcConfig* config = FcConfigGetCurrent();
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
        // Both substitutions have to come before the sort, which expects a pattern completed with
        // the configured rules and defaults.
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        // FcFalse turns trimming off, so fonts that add no new characters stay listed. They are
        // needed when an earlier font with the same characters is skipped below or fails to load.
        FcFontSet* sorted = FcFontSort(config, pattern, FcFalse, nullptr, &result);
        FcPatternDestroy(pattern);
        if (sorted == nullptr) {
            return;
        }
        for (int i = 0; i < sorted->nfont; ++i) {
            FcPattern* font = sorted->fonts[i];
            FcChar8* file = nullptr;
            FcChar8* format = nullptr;
            FcCharSet* characters = nullptr;
            int index = 0;
            // Only TrueType outlines become CIDFontType2 fonts.
            if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch ||
                FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch ||
                std::string(reinterpret_cast<const char*>(format)) != "TrueType" ||
                FcPatternGetCharSet(font, FC_CHARSET, 0, &characters) != FcResultMatch) {
                continue;
            }
            FcPatternGetInteger(font, FC_INDEX, 0, &index);
            // The path is copied and the character set gets its own reference, because both belong
            // to the font set destroyed after the loop.
            entries_.push_back({reinterpret_cast<const char*>(file), static_cast<unsigned>(std::max(index, 0)),
                                FcCharSetCopy(characters), nullptr});
        }
        FcFontSetDestroy(sorted);
    }

    std::mutex mutex_;
    bool catalogued_ = false;
    std::vector<Entry> entries_;
    std::map<char32_t, const FontFace*> chosen_;
};

}  // namespace

// Takes over the caller's reference to blob; the face holds its own, so the one passed in is
// released at once.
FontFace::FontFace(hb_blob_t* blob, unsigned index) : face_(hb_face_create(blob, index))
{
    hb_blob_destroy(blob);
    units_per_em_ = std::max(hb_face_get_upem(face_), 16u);
    font_ = hb_font_create(face_);
    const auto scale = static_cast<int>(units_per_em_);
    // With the scale equal to the units per em, HarfBuzz reports positions in font units: at 2048
    // units per em, an ascender of 1900 is read as 1900.
    hb_font_set_scale(font_, scale, scale);
    hb_font_make_immutable(font_);

    char name[64] = {};
    unsigned length = sizeof name;
    hb_ot_name_get_utf8(face_, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &length, name);
    // Keeps letters, digits and hyphens, so "Foo Sans-Bold" becomes "FooSans-Bold". The cast
    // matters because isalnum is undefined for negative char values.
    for (const char* c = name; *c != '\0'; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c)) != 0 || *c == '-') {
            postscript_name_ += *c;
        }
    }
    if (postscript_name_.empty()) {
        postscript_name_ = "Font";
    }
    hb_position_t position = 0;
    // A metric the font does not provide leaves its member at its initial value; a cap height of
    // zero or less counts as not provided.
    if (hb_ot_metrics_get_position(font_, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, &position)) {
        ascent_ = thousandths(position);
    }
    if (hb_ot_metrics_get_position(font_, HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, &position)) {
        descent_ = thousandths(position);
    }
    if (hb_ot_metrics_get_position(font_, HB_OT_METRICS_TAG_CAP_HEIGHT, &position) && position > 0) {
        cap_height_ = thousandths(position);
    }
}

FontFace::~FontFace()
{
    hb_font_destroy(font_);
    hb_face_destroy(face_);
}

bool FontFace::covers(char32_t character) const
{
    hb_codepoint_t glyph = 0;
    // Glyph 0 is the "missing character" glyph, so a mapping to it does not count as coverage.
    return hb_font_get_nominal_glyph(font_, character, &glyph) && glyph != 0;
}

namespace {

// Takes ownership and destroys the face when it is rejected. A font with CFF outlines has no glyf
// table, so its length is 0 and the result is null; from_data has no other check of the outline
// format.
std::unique_ptr<FontFace> usable(std::unique_ptr<FontFace> face)
{
    hb_blob_t* glyphs = hb_face_reference_table(face->face(), HB_TAG('g', 'l', 'y', 'f'));
    const bool outlines = hb_blob_get_length(glyphs) > 0;
    hb_blob_destroy(glyphs);
    hb_set_t* unicodes = hb_set_create();
    hb_face_collect_unicodes(face->face(), unicodes);
    const bool mapped = !hb_set_is_empty(unicodes);
    hb_set_destroy(unicodes);
    return outlines && mapped ? std::move(face) : nullptr;
}

}  // namespace

std::unique_ptr<FontFace> FontFace::from_data(std::string data, unsigned index)
{
    // The blob points into the string without copying it, so the string lives on the heap until
    // release_string deletes it.
    auto* owned = new std::string(std::move(data));
    hb_blob_t* blob = hb_blob_create(owned->data(), static_cast<unsigned>(owned->size()), HB_MEMORY_MODE_READONLY,
                                     owned, release_string);
    // Indexes count from 0: a file with one face accepts only 0, and data with no recognisable
    // face accepts none. No FontFace exists yet to take over the blob, so it is released here.
    if (hb_face_count(blob) <= index) {
        hb_blob_destroy(blob);
        return nullptr;
    }
    return usable(std::unique_ptr<FontFace>(new FontFace(blob, index)));
}

std::unique_ptr<FontFace> FontFace::from_file(const std::string& path, unsigned index)
{
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(path.c_str());
    if (blob == nullptr) {
        return nullptr;
    }
    if (hb_face_count(blob) <= index) {
        hb_blob_destroy(blob);
        return nullptr;
    }
    return usable(std::unique_ptr<FontFace>(new FontFace(blob, index)));
}

const FontFace* _system_face_for(char32_t character)
{
    return SystemFonts::instance().face_for(character);
}

const FontFace* _primary_system_face()
{
    return SystemFonts::instance().primary();
}

}  // namespace bindorel::pdf
