#pragma once

// The fonts generated text takes its glyphs from: TrueType programs read with HarfBuzz, either a
// document's own embedded font or one of the system's fonts, which fontconfig finds.

#include <hb.h>

#include <memory>
#include <string>
#include <vector>

namespace bindorel::pdf {

// A TrueType font program (glyphs in a glyf table), ready for shaping and subsetting. Its HarfBuzz
// font is immutable and scaled to the units per em, so positions come in font units; threads may
// share it.
class FontFace {
public:
    // The face index of data, a TrueType file or collection; nullptr when HarfBuzz cannot read it, it
    // has no glyf table or no Unicode character map.
    static std::unique_ptr<FontFace> from_data(std::string data, unsigned index = 0);
    static std::unique_ptr<FontFace> from_file(const std::string& path, unsigned index);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    bool covers(char32_t character) const;
    hb_face_t* face() const { return face_; }
    hb_font_t* font() const { return font_; }
    double units_per_em() const { return units_per_em_; }
    // Font units in thousandths of an em, as PDF font metrics take them.
    double thousandths(double units) const { return units * 1000 / units_per_em_; }
    // Letters, digits and hyphens only, as a PDF font name may hold them.
    const std::string& postscript_name() const { return postscript_name_; }
    // Above and below the baseline (negative), in thousandths of an em.
    double ascent() const { return ascent_; }
    double descent() const { return descent_; }
    double cap_height() const { return cap_height_; }

private:
    FontFace(hb_blob_t* blob, unsigned index);
    hb_face_t* face_ = nullptr;
    hb_font_t* font_ = nullptr;
    double units_per_em_ = 1000;
    std::string postscript_name_;
    double ascent_ = 800;
    double descent_ = -200;
    double cap_height_ = 700;
};

// The system's sans-serif font that covers character, in fontconfig's order of preference (the
// first that covers it); nullptr when none does. Fonts are read when first needed and stay loaded;
// safe to call from any thread.
const FontFace* _system_face_for(char32_t character);

// The system's first sans-serif TrueType font, whose blank box stands for characters no font covers;
// nullptr on a system without any.
const FontFace* _primary_system_face();

}  // namespace bindorel::pdf
