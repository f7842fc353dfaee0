/*
 * Draws the two kinds of annotation that show a ready-made picture: the symbol of a text note and
 * the rubber stamp. Both choose the picture by the annotation's /Name, fall back to a default for
 * a missing or unknown name, and fit it to the rectangle they are given. The note is drawn on a
 * fixed grid that a matrix scales to the page, so its bounds are set beforehand and frozen. The
 * stamp is calculated in page coordinates, with its label measured and narrowed to fit the frame.
 */
#include "bindorel/pdf/internal/appearance_icons.hpp"

#include "bindorel/pdf/internal/appearance_text.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace bindorel::pdf::appearance {

// The symbols are designed on a grid of 24 by 24 with the origin at the lower left. In a rectangle
// 48 wide the scale is 2, so grid x 12 lands 24 to the right of its left edge. Width and height
// scale separately, so a rectangle that is not square stretches the symbol.
void draw_note_icon(Canvas& canvas, QPDFObjectHandle annotation, const Box& rect)
{
    canvas.include(rect);
    canvas.op("q");
    canvas.number(rect.width() / 24);
    canvas.raw("0 0 ");
    canvas.number(rect.height() / 24);
    canvas.number(rect.left);
    canvas.number(rect.bottom);
    canvas.op("cm");
    // From here on points are grid coordinates, which would spoil bounds kept in page coordinates.
    // The rectangle was included above, before the matrix.
    canvas.freeze_bounds();
    const Colour background = colour_of(annotation.getKey("/C"));
    if (background.present()) {
        canvas.colour(background, false);
        canvas.rounded_rectangle({0.5, 0.5, 23.5, 23.5}, 3);
        paint(canvas, true, false);
    }
    const std::string icon = name_of(annotation.getKey("/Name"));
    // Called twice, for the shadow and for the symbol itself. It must set no colour, since the
    // caller's grey is what tells the two apart; it sets its line width anew each time because the
    // note branch changes it.
    const auto symbol = [&canvas, &icon]() {
        canvas.op("2 w 1 J 1 j");
        if (icon == "/Comment") {
            canvas.rounded_rectangle({3, 8, 21, 21}, 3);
            paint(canvas, false, true);
            canvas.move({8, 8});
            canvas.line({6.5, 3});
            canvas.line({12, 8});
            paint(canvas, false, true);
        } else if (icon == "/Key") {
            canvas.ellipse({16, 16}, 4, 4);
            canvas.move({13, 13});
            canvas.line({5, 5});
            canvas.move({7, 7});
            canvas.line({9, 5});
            canvas.move({9.5, 9.5});
            canvas.line({11.5, 7.5});
            paint(canvas, false, true);
        } else if (icon == "/Help") {
            // The ring and the hook of the question mark are stroked together; the dot is a
            // separate path because it is filled.
            canvas.ellipse({12, 12}, 9.5, 9.5);
            canvas.move({8.5, 15});
            canvas.curve({8.5, 19.5}, {15.5, 19.5}, {15.5, 15});
            canvas.curve({15.5, 12}, {12, 12.5}, {12, 9.5});
            canvas.line({12, 8.5});
            paint(canvas, false, true);
            canvas.ellipse({12, 5.5}, 1.3, 1.3);
            paint(canvas, true, false);
        } else if (icon == "/Paragraph" || icon == "/NewParagraph") {
            canvas.move({12, 4});
            canvas.line({12, 20});
            canvas.move({16, 4});
            canvas.line({16, 20});
            canvas.line({10, 20});
            paint(canvas, false, true);
            canvas.ellipse({10, 15.5}, 3.5, 4.5);
            paint(canvas, true, false);
        } else if (icon == "/Insert") {
            canvas.move({5, 5});
            canvas.line({12, 19});
            canvas.line({19, 5});
            paint(canvas, false, true);
        } else if (icon == "/Cross") {
            canvas.move({6, 6});
            canvas.line({18, 18});
            canvas.move({6, 18});
            canvas.line({18, 6});
            paint(canvas, false, true);
        } else if (icon == "/Circle") {
            canvas.ellipse({12, 12}, 7, 7);
            paint(canvas, false, true);
        } else if (icon == "/Check") {
            canvas.move({5, 12});
            canvas.line({10, 6});
            canvas.line({19, 18});
            paint(canvas, false, true);
        } else if (icon == "/Star") {
            // Ten corners, alternating between radius 9 and 3.8 and 36 degrees apart, starting at
            // the top: the first is at 12, 20.5, the second at about 9.8, 14.6.
            for (int i = 0; i < 10; ++i) {
                const double angle = M_PI / 2 + i * M_PI / 5;
                const double r = i % 2 == 0 ? 9 : 3.8;
                const Point p{12 + r * std::cos(angle), 11.5 + r * std::sin(angle)};
                i == 0 ? canvas.move(p) : canvas.line(p);
            }
            canvas.op("h");
            paint(canvas, true, false);
        } else {
            // The note: a sheet of paper with lines of text and a pin.
            canvas.move({6, 3});
            canvas.line({18, 3});
            canvas.line({18, 19});
            canvas.line({6, 19});
            canvas.op("h");
            paint(canvas, false, true);
            canvas.op("1.5 w");
            for (double y : {7.0, 10.5, 14.0}) {
                canvas.move({9, y});
                canvas.line({15, y});
            }
            paint(canvas, false, true);
            canvas.ellipse({12, 19.5}, 2.2, 2.2);
            paint(canvas, true, false);
        }
    };
    // A darker shadow below and to the right, the symbol above it.
    canvas.op("q 1 0 0 1 0.6 -0.6 cm 0.533 g 0.533 G");
    symbol();
    // Q comes first, to undo the shadow's offset along with its grey; the lighter grey set after
    // it holds until the last Q.
    canvas.op("Q 0.729 g 0.729 G");
    symbol();
    canvas.op("Q");
    // Only after that Q do points mean page coordinates again.
    canvas.thaw_bounds();
    canvas.drawn();
}

// Draws a frame and a label in the colour of the named stamp. A rectangle too small or too narrow
// for the frame gets no drawing at all, and drawn() is then not called.
void draw_stamp(Canvas& canvas, QPDFObjectHandle annotation, const Box& rect)
{
    struct Label {
        std::string_view name;
        std::string_view text;
        int colour;  // 0 blue, 1 red, 2 grey
    };
    static constexpr std::array<Label, 14> LABELS = {{
        {"/Approved", "Approved", 0},
        {"/Experimental", "Experimental", 0},
        {"/NotApproved", "Not Approved", 1},
        {"/AsIs", "As Is", 0},
        {"/Expired", "Expired", 1},
        {"/NotForPublicRelease", "Not For Public Release", 1},
        {"/Confidential", "Confidential", 1},
        {"/Final", "Final", 0},
        {"/Sold", "Sold", 1},
        {"/Departmental", "Departmental", 0},
        {"/ForComment", "For Comment", 0},
        {"/TopSecret", "Top Secret", 1},
        {"/Draft", "Draft", 2},
        {"/ForPublicRelease", "For Public Release", 0},
    }};
    static constexpr std::array<std::array<double, 3>, 3> COLOURS = {{{0, 0.298, 0.431}, {0.749, 0.012, 0.012},
                                                                      {0.212, 0.212, 0.212}}};
    const std::string name = name_of(annotation.getKey("/Name"));
    // Index 12 is /Draft, the default for a missing or unknown name; moving entries in LABELS
    // means changing this number.
    Label label = LABELS[12];
    for (const Label& known : LABELS) {
        if (known.name == name) {
            label = known;
        }
    }
    const auto& rgb = COLOURS[static_cast<std::size_t>(label.colour)];
    const Colour colour{{rgb[0], rgb[1], rgb[2]}};
    canvas.include(rect);
    // For a stamp of 100 by 50 the frame is 5 thick and its path lies 2.5 + 1.5 = 4 inside the
    // edge, leaving a box of 92 by 42. The inset follows the height, so a stamp of 10 by 200 would
    // get a negative width; the test below catches that.
    const double frame = std::min(rect.width(), rect.height()) / 10;
    const double inset = frame / 2 + rect.height() * 0.03;
    const Box box{rect.left + inset, rect.bottom + inset, rect.right - inset, rect.top - inset};
    if (frame <= 0 || box.width() <= frame * 2 || box.height() <= frame * 2) {
        return;
    }
    canvas.colour(colour, true);
    Border line;
    line.width = frame;
    // Must come before the path, whose points take their margin from the frame's thickness.
    canvas.stroke_style(line);
    canvas.rounded_rectangle(box, frame);
    paint(canvas, false, true);

    // The label fills the frame: its capitals half as tall as the stamp, centred, narrowed (down to
    // half) where it is longer than four fifths of its width; a short label keeps its natural spacing.
    Font font;
    font.name = "/Helv";
    font.dictionary = standard_font("/Helvetica");
    const std::string text(label.text);
    // Helvetica's capitals are 0.718 of the font size high, so a stamp 50 high gets size 38.3 and
    // capitals of 27.5.
    double size = rect.height() * 0.55 / 0.718;
    const double room = rect.width() * 0.8;
    double squeeze = 1;
    const double natural = font.width(text, size);
    if (natural > room) {
        // Narrowing comes first, and the size shrinks only when half width is not enough. With
        // room 80, a label 100 wide is squeezed to 0.8 at full size; one 200 wide is squeezed to
        // 0.5 and its size cut to 0.8, which gives 80 again.
        squeeze = std::max(room / natural, 0.5);
        size *= std::min(room / (natural * squeeze), 1.0);
    }
    // Measured again, as the size may have changed; the label is centred by this width.
    const double width = font.width(text, size) * squeeze;
    canvas.resource("/Font", font.name, font.dictionary);
    canvas.op("BT");
    canvas.raw(font.name + " ");
    canvas.number(size);
    canvas.op("Tf");
    // Tz takes a percentage, so 0.8 is written as 80.
    canvas.number(squeeze * 100);
    canvas.op("Tz");
    canvas.colour(colour, false);
    canvas.raw("1 0 0 1 ");
    canvas.number((rect.left + rect.right) / 2 - width / 2);
    // Centres the capitals, nearly: at height 50 the baseline is at 11 and their top at 38.5,
    // which leaves 11.5 above.
    canvas.number(rect.bottom + rect.height() * 0.22);
    canvas.op("Tm");
    canvas.op(hex_string(text) + " Tj");
    canvas.op("ET");
    canvas.drawn();
}

}  // namespace bindorel::pdf::appearance
