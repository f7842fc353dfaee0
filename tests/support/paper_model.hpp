#pragma once

// Paper in code: printed sheets as pieces of paper, one per cell, joined where the sheet is whole, that
// can be turned over, folded, cut, slit and stacked; afterwards the pile is read as a reader leafs
// through it. It knows nothing of the engine: the tests feed it the engine's placement and the steps the
// program's printing instructions name.

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace bindorel::testing {

// A cell of a printed side as the printed page shows it: the page it carries (0 for none) in
// [x, x + width] x [y, y + height] of that side, upright or turned half round.
struct PrintedCell {
    int page;
    double x;
    double y;
    double width;
    double height;
    bool upside_down = false;
};

// Which edge a sheet is turned over: as a duplex printer turns it between its sides, or as a hand does.
enum class Turn { SHORT_EDGE, LONG_EDGE };

// A straight line across the table: x = at (VERTICAL) or y = at (HORIZONTAL).
enum class Axis { VERTICAL, HORIZONTAL };

// The part of a pile on one side of a line: LOW is left of a vertical line or below a horizontal one.
enum class Part { LOW, HIGH };

// Where a folded part comes to lie: over the rest of the pile or under it.
enum class Place { OVER, UNDER };

// A direction on the table, one of the four unit steps.
struct Direction {
    int x;
    int y;
    bool operator==(const Direction&) const = default;
};

// One face of a piece: the page printed on it (0: nothing) and where the page's top points on the table.
struct Face {
    int page = 0;
    Direction up = {0, 1};
};

struct Rect {
    double x0;
    double y0;
    double x1;
    double y1;
};

// A line segment on the table where two pieces are joined.
struct Segment {
    double x0;
    double y0;
    double x1;
    double y1;
};

struct Piece {
    int id;
    // Where the piece was printed: its sheet (1-based) and its cell's column and row (from the lower left).
    int sheet;
    int column;
    int row;
    Rect rect;
    Face top;
    Face bottom;
    // The pieces it is still joined to, and along which segment (as this piece has it).
    std::vector<std::pair<int, Segment>> joints;
};

using PieceFilter = std::function<bool(const Piece&)>;

// What a reader sees, in order: each printed face's page and whether it stands upright.
struct ReadPage {
    int page;
    bool upright;
    bool operator==(const ReadPage&) const = default;
};

// "3" for an upright page, "3 (turned)" for one that is not: how test failures name a read page.
void PrintTo(const ReadPage& page, std::ostream* out);

// Thrown when a step cannot be done to paper: a fold or cut through a cell, a back cell behind no front
// cell, a fold that would tear two joined pieces apart, a pile whose pieces do not lie on one another.
class PaperError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A pile of pieces on the table, the first the top one.
class PaperPile {
public:
    // One sheet of width x height, printed on its front and, when back is not empty, on its back as a
    // duplex printer does it: turned over the given edge between the sides. The pile lies front up.
    static PaperPile printed(int sheet, double width, double height, const std::vector<PrintedCell>& front,
                             const std::vector<PrintedCell>& back, Turn duplex);

    // Piles laid on one another, the first on top, each moved onto the lower left corner of the last.
    static PaperPile stacked(const std::vector<PaperPile>& top_first);

    // Turned over an edge of the pile's outline.
    void turn(Turn edge);

    // The pieces on the moving side of the line (those of them pieces accepts, or all) turned over the
    // line onto the other side, laid over or under the pile. Refused when a piece lies across the line
    // or the fold would tear joined pieces apart.
    void fold(Axis axis, double at, Part moving, Place place, const PieceFilter& pieces = {});

    // A strip of two layers, slit between the vertical lines x = low and x = high along the edge where
    // its layers are joined, pushed together from its ends until those lines meet: the middle opens,
    // the upper layer's middle folding out upwards and the lower layer's downwards, and the four double
    // leaves that meet at the spine are laid flat onto the one at the kept end, going round: that end,
    // the lower layer's middle, the other end, the upper layer's middle.
    void push_together(double low, double high, Part kept = Part::HIGH);

    // Cut right through along the line: the two parts, LOW first.
    std::pair<PaperPile, PaperPile> cut(Axis axis, double at) const;

    // Cut along a segment only: the pieces joined along it come apart there.
    void slit(const Segment& segment);

    // The pile read as a booklet: the faces from the top down, each piece's top face before its bottom
    // face, those without a page left out. Refused unless all pieces lie exactly on one another.
    std::vector<ReadPage> read() const;

    // Whether the top piece is joined to another along its left (right: false) edge: the spine.
    bool bound_at_left() const;
    bool bound_at_right() const;

    const std::vector<Piece>& pieces() const { return pieces_; }
    Rect outline() const;

private:
    // The pile as a mirror across x = at shows it: left and right change places, nothing is turned.
    void mirror(double at);
    // Refuses pieces that were joined and no longer meet along their joint: torn paper. A step that
    // would tear leaves the pile as it was.
    static void check_joints(const std::vector<Piece>& pieces);
    std::vector<Piece> pieces_;
};

}  // namespace bindorel::testing
