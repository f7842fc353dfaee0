/*
 * Moves rectangular pieces of paper about on a table and refuses, with PaperError, what paper
 * cannot do. A pile is a vector of pieces, top first; each piece carries its rectangle, its two
 * faces and its own copy of every joint with a neighbour. Moving a piece moves all of these
 * together. After a fold, a push or stacking, the two copies of each joint are compared, and they
 * differ once joined pieces have come apart. Cutting and slitting remove joints, which is what
 * allows such moves. Reading comes last, since it needs all pieces on one rectangle.
 */
#include "support/paper_model.hpp"

#include <algorithm>
#include <cmath>
#include <map>

namespace bindorel::testing {
namespace {

// Absolute tolerance for every comparison of positions. Mirroring and shifting add rounding
// errors, so coordinates that should meet are rarely tested with ==.
constexpr double EPSILON = 1e-6;

bool near(double a, double b)
{
    return std::abs(a - b) < EPSILON;
}

bool same_rect(const Rect& a, const Rect& b)
{
    return near(a.x0, b.x0) && near(a.y0, b.y0) && near(a.x1, b.x1) && near(a.y1, b.y1);
}

// The same segment, whichever end comes first.
bool same_segment(const Segment& a, const Segment& b)
{
    // Mirroring can reverse a segment's ends: one from x = 0 to x = 30, mirrored at 50, runs from
    // 100 to 70. Both orders therefore count as equal.
    return (near(a.x0, b.x0) && near(a.y0, b.y0) && near(a.x1, b.x1) && near(a.y1, b.y1)) ||
           (near(a.x0, b.x1) && near(a.y0, b.y1) && near(a.x1, b.x0) && near(a.y1, b.y0));
}

// The mirror image across the line: a point, a rectangle, a segment, a direction.
double mirrored(double value, double at)
{
    return 2 * at - value;
}

Rect mirrored(const Rect& r, Axis axis, double at)
{
    if (axis == Axis::VERTICAL) {
        // The edges change places to keep x0 below x1: 0 to 30 mirrored at 50 becomes 70 to 100,
        // not 100 to 70. side_of and outline rely on that order.
        return {mirrored(r.x1, at), r.y0, mirrored(r.x0, at), r.y1};
    }
    return {r.x0, mirrored(r.y1, at), r.x1, mirrored(r.y0, at)};
}

Segment mirrored(const Segment& s, Axis axis, double at)
{
    if (axis == Axis::VERTICAL) {
        return {mirrored(s.x0, at), s.y0, mirrored(s.x1, at), s.y1};
    }
    return {s.x0, mirrored(s.y0, at), s.x1, mirrored(s.y1, at)};
}

Direction mirrored(Direction d, Axis axis)
{
    // A vertical line leaves up and down alone, so an upright page stays upright; a horizontal one
    // turns {0, 1} into {0, -1}, and the page stands on its head.
    return axis == Axis::VERTICAL ? Direction{-d.x, d.y} : Direction{d.x, -d.y};
}

// A piece turned over the line: its faces swap, and everything on it is mirrored.
void turn_over(Piece& piece, Axis axis, double at)
{
    piece.rect = mirrored(piece.rect, axis, at);
    // The faces swap before their directions are mirrored, but both are mirrored over the same
    // line, so each page keeps its own direction through the swap.
    std::swap(piece.top, piece.bottom);
    piece.top.up = mirrored(piece.top.up, axis);
    piece.bottom.up = mirrored(piece.bottom.up, axis);
    for (auto& joint : piece.joints) {
        joint.second = mirrored(joint.second, axis, at);
    }
}

// Which side of the line the piece lies on; refused for a piece across it.
Part side_of(const Piece& piece, Axis axis, double at)
{
    const double low = axis == Axis::VERTICAL ? piece.rect.x0 : piece.rect.y0;
    const double high = axis == Axis::VERTICAL ? piece.rect.x1 : piece.rect.y1;
    // Touching the line is not crossing it: with the line at 100, a piece from 0 to 100 is LOW and
    // one from 100 to 200 is HIGH.
    if (high <= at + EPSILON) {
        return Part::LOW;
    }
    if (low >= at - EPSILON) {
        return Part::HIGH;
    }
    throw PaperError("the line runs through the cell of page " + std::to_string(piece.top.page) + "/" +
                     std::to_string(piece.bottom.page));
}

// The segment two rectangles share along an edge, if they touch along one.
bool shared_edge(const Rect& a, const Rect& b, Segment& edge)
{
    // Tries a's right edge against b's left, then a's left against b's right; the second loop does
    // the same for top and bottom. The overlap must be longer than EPSILON, so pieces that touch
    // only at a corner are not joined. edge is written only when the result is true.
    for (const auto& [x, ok] : {std::pair{a.x1, near(a.x1, b.x0)}, std::pair{a.x0, near(a.x0, b.x1)}}) {
        const double y0 = std::max(a.y0, b.y0);
        const double y1 = std::min(a.y1, b.y1);
        if (ok && y1 - y0 > EPSILON) {
            edge = {x, y0, x, y1};
            return true;
        }
    }
    for (const auto& [y, ok] : {std::pair{a.y1, near(a.y1, b.y0)}, std::pair{a.y0, near(a.y0, b.y1)}}) {
        const double x0 = std::max(a.x0, b.x0);
        const double x1 = std::min(a.x1, b.x1);
        if (ok && x1 - x0 > EPSILON) {
            edge = {x0, y, x1, y};
            return true;
        }
    }
    return false;
}

Direction up_of(bool upside_down)
{
    return upside_down ? Direction{0, -1} : Direction{0, 1};
}

}  // namespace

void PrintTo(const ReadPage& page, std::ostream* out)
{
    *out << page.page << (page.upright ? "" : " (turned)");
}

Rect PaperPile::outline() const
{
    if (pieces_.empty()) {
        throw PaperError("an empty pile");
    }
    // Starts from a real piece, not from zeros, which would pull the table's origin into the
    // outline.
    Rect all = pieces_.front().rect;
    for (const Piece& piece : pieces_) {
        all = {std::min(all.x0, piece.rect.x0), std::min(all.y0, piece.rect.y0), std::max(all.x1, piece.rect.x1),
               std::max(all.y1, piece.rect.y1)};
    }
    return all;
}

PaperPile PaperPile::printed(int sheet, double width, double height, const std::vector<PrintedCell>& front,
                             const std::vector<PrintedCell>& back, Turn duplex)
{
    PaperPile pile;
    std::vector<double> columns;
    std::vector<double> rows;
    for (const PrintedCell& cell : front) {
        columns.push_back(cell.x);
        rows.push_back(cell.y);
    }
    std::sort(columns.begin(), columns.end());
    std::sort(rows.begin(), rows.end());
    // Counts the distinct starts after the first, up to value; starts must be sorted. With starts
    // 0, 0, 100, 100 the value 100 gives index 1, because the repeated 100 is not counted again.
    const auto index_in = [](const std::vector<double>& starts, double value) {
        int index = 0;
        for (std::size_t i = 1; i < starts.size(); ++i) {
            if (starts[i] > starts[i - 1] + EPSILON && starts[i] <= value + EPSILON) {
                ++index;
            }
        }
        return index;
    };
    for (const PrintedCell& cell : front) {
        if (cell.x < -EPSILON || cell.y < -EPSILON || cell.x + cell.width > width + EPSILON ||
            cell.y + cell.height > height + EPSILON) {
            throw PaperError("the cell of page " + std::to_string(cell.page) + " lies beyond the sheet");
        }
        // The id joins sheet and position, so the third cell of sheet 2 gets 2002. Stacked sheets
        // need ids that differ, since joints name their partners by id alone; this holds for up to
        // 1000 cells a sheet.
        Piece piece{static_cast<int>(pile.pieces_.size()) + sheet * 1000,
                    sheet,
                    index_in(columns, cell.x),
                    index_in(rows, cell.y),
                    {cell.x, cell.y, cell.x + cell.width, cell.y + cell.height},
                    {cell.page, up_of(cell.upside_down)},
                    {},
                    {}};
        pile.pieces_.push_back(piece);
    }
    // Visits each pair in both orders, so both pieces record the joint. check_joints looks for
    // that second entry and takes its absence for a tear.
    for (Piece& a : pile.pieces_) {
        for (const Piece& b : pile.pieces_) {
            Segment edge{};
            if (a.id != b.id && shared_edge(a.rect, b.rect, edge)) {
                a.joints.emplace_back(b.id, edge);
            }
        }
    }
    if (!back.empty()) {
        // Turned as the printer turns it, the sheet shows its blank back on top, in the
        // coordinates the back cells use. Each back cell can then be matched by its rectangle and
        // written to the top face; the second turn brings the front up again.
        pile.turn(duplex);
        for (const PrintedCell& cell : back) {
            const Rect rect{cell.x, cell.y, cell.x + cell.width, cell.y + cell.height};
            const auto behind = std::find_if(pile.pieces_.begin(), pile.pieces_.end(),
                                             [&](const Piece& piece) { return same_rect(piece.rect, rect); });
            if (behind == pile.pieces_.end()) {
                throw PaperError("the back cell of page " + std::to_string(cell.page) + " lies behind no front cell");
            }
            // A page number other than 0 means an earlier back cell has already filled this face.
            if (behind->top.page != 0) {
                throw PaperError("two back cells lie behind one front cell");
            }
            behind->top = {cell.page, up_of(cell.upside_down)};
        }
        pile.turn(duplex);
    }
    return pile;
}

PaperPile PaperPile::stacked(const std::vector<PaperPile>& top_first)
{
    PaperPile pile;
    if (top_first.empty()) {
        return pile;
    }
    // The lowest pile stays where it is and the others are shifted to its lower left corner. An
    // empty pile among them is refused by outline.
    const Rect base = top_first.back().outline();
    for (const PaperPile& part : top_first) {
        const Rect own = part.outline();
        const double dx = base.x0 - own.x0;
        const double dy = base.y0 - own.y0;
        for (Piece piece : part.pieces_) {
            // Joints are shifted by the same amounts as the rectangle, or the next check would
            // report a tear.
            piece.rect = {piece.rect.x0 + dx, piece.rect.y0 + dy, piece.rect.x1 + dx, piece.rect.y1 + dy};
            for (auto& joint : piece.joints) {
                joint.second = {joint.second.x0 + dx, joint.second.y0 + dy, joint.second.x1 + dx, joint.second.y1 + dy};
            }
            pile.pieces_.push_back(piece);
        }
    }
    check_joints(pile.pieces_);
    return pile;
}

void PaperPile::turn(Turn edge)
{
    const Rect all = outline();
    const bool landscape = all.x1 - all.x0 > all.y1 - all.y0;
    // The short edges of a landscape outline are its left and right ones: turned over them, left and
    // right change places.
    const Axis axis = (edge == Turn::SHORT_EDGE) == landscape ? Axis::VERTICAL : Axis::HORIZONTAL;
    // Turning about the middle of the outline leaves the outline in place, so a second turn over
    // the same edge restores the pile exactly, apart from rounding.
    const double at = axis == Axis::VERTICAL ? (all.x0 + all.x1) / 2 : (all.y0 + all.y1) / 2;
    for (Piece& piece : pieces_) {
        turn_over(piece, axis, at);
    }
    // What lay at the bottom now lies on top, so the order reverses along with the faces.
    std::reverse(pieces_.begin(), pieces_.end());
}

void PaperPile::fold(Axis axis, double at, Part moving, Place place, const PieceFilter& pieces)
{
    std::vector<Piece> staying;
    std::vector<Piece> moved;
    for (const Piece& piece : pieces_) {
        // The side is worked out before the filter is asked, so a piece across the line stops the
        // fold even if the filter would leave it out. The filter sees pieces as they lie before
        // the fold.
        if (side_of(piece, axis, at) == moving && (!pieces || pieces(piece))) {
            moved.push_back(piece);
        } else {
            staying.push_back(piece);
        }
    }
    if (moved.empty()) {
        throw PaperError("nothing to fold");
    }
    // Turned over the line, the moving part lies the other way up: its lowest piece comes on top, over
    // the pile or under it.
    for (Piece& piece : moved) {
        turn_over(piece, axis, at);
    }
    // With A above B in the moving part and C staying, a fold over the pile gives B, A, C and one
    // under it gives C, B, A.
    std::reverse(moved.begin(), moved.end());
    staying.insert(place == Place::OVER ? staying.begin() : staying.end(), moved.begin(), moved.end());
    // Checked on the new arrangement before it replaces pieces_, so a refused fold changes
    // nothing.
    check_joints(staying);
    pieces_ = std::move(staying);
}

void PaperPile::push_together(double low, double high, Part kept)
{
    const double middle = (low + high) / 2;
    if (kept == Part::LOW) {
        // The same push seen in a mirror: the pile is mirrored, pushed towards its high end and mirrored
        // back.
        mirror(middle);
        // Mirrored at the middle, the two lines change places, so the same low and high values
        // still describe the strip.
        push_together(low, high, Part::HIGH);
        mirror(middle);
        return;
    }
    // The two layers: which pieces lie on top where the strip has two.
    std::map<int, bool> upper;
    std::map<double, bool> seen_at;
    for (const Piece& piece : pieces_) {
        // The first piece met at a given left edge is the upper one, as the pile runs from the top
        // down. Rounding to thousandths lets nearly equal edges share one map key. This must be
        // settled before any piece moves.
        bool& seen = seen_at[std::round(piece.rect.x0 * 1000) / 1000];
        upper[piece.id] = !seen;
        seen = true;
    }
    std::vector<Piece> high_end;
    std::vector<Piece> lower_middle_high;
    std::vector<Piece> lower_middle_low;
    std::vector<Piece> low_end;
    std::vector<Piece> upper_middle_low;
    std::vector<Piece> upper_middle_high;
    const auto translate = [](Piece& piece, double dx) {
        piece.rect = {piece.rect.x0 + dx, piece.rect.y0, piece.rect.x1 + dx, piece.rect.y1};
        for (auto& joint : piece.joints) {
            joint.second = {joint.second.x0 + dx, joint.second.y0, joint.second.x1 + dx, joint.second.y1};
        }
    };
    // All four groups land on the kept end. With low = 100 and high = 200, the middle line is 150:
    // a piece from 50 to 100 is turned to 100 to 150, then carried to 200 to 250. One from 150 to
    // 200 is turned over at 200 to 200 to 250, and one from 100 to 150 is carried there by 100.
    for (Piece piece : pieces_) {
        if (side_of(piece, Axis::VERTICAL, high) == Part::HIGH) {
            high_end.push_back(piece);
        } else if (side_of(piece, Axis::VERTICAL, low) == Part::LOW) {
            // Turned over at the low line, then carried to the high one, where the low line now lies.
            turn_over(piece, Axis::VERTICAL, low);
            translate(piece, high - low);
            low_end.push_back(piece);
        } else if (side_of(piece, Axis::VERTICAL, middle) == Part::HIGH) {
            // A half of a fin beside the spine: turned over at the high line.
            turn_over(piece, Axis::VERTICAL, high);
            (upper[piece.id] ? upper_middle_high : lower_middle_high).push_back(piece);
        } else {
            // The other half of a fin, turned over at the fin's ridge and again at the spine: carried.
            translate(piece, high - low);
            (upper[piece.id] ? upper_middle_low : lower_middle_low).push_back(piece);
        }
    }
    // This end was turned over as a whole, so its two layers change order. The middle groups were
    // already split by layer and need no reversal.
    std::reverse(low_end.begin(), low_end.end());
    std::vector<Piece> pile = high_end;
    // The order goes round the spine, top first: kept end, lower middle, other end, upper middle.
    // Changing it would change the page order that read returns.
    for (const std::vector<Piece>* part : {&lower_middle_high, &lower_middle_low, &low_end, &upper_middle_low,
                                           &upper_middle_high}) {
        pile.insert(pile.end(), part->begin(), part->end());
    }
    check_joints(pile);
    pieces_ = std::move(pile);
}

void PaperPile::mirror(double at)
{
    // Faces are not swapped and the order stays, unlike in turn_over, so a second call at the same
    // place undoes the first.
    for (Piece& piece : pieces_) {
        piece.rect = mirrored(piece.rect, Axis::VERTICAL, at);
        piece.top.up = mirrored(piece.top.up, Axis::VERTICAL);
        piece.bottom.up = mirrored(piece.bottom.up, Axis::VERTICAL);
        for (auto& joint : piece.joints) {
            joint.second = mirrored(joint.second, Axis::VERTICAL, at);
        }
    }
}

std::pair<PaperPile, PaperPile> PaperPile::cut(Axis axis, double at) const
{
    PaperPile low;
    PaperPile high;
    std::map<int, Part> part_of;
    // All sides are settled first, because deciding on a joint needs the side of its partner,
    // which may come later in the pile. A piece across the line is refused here.
    for (const Piece& piece : pieces_) {
        part_of[piece.id] = side_of(piece, axis, at);
    }
    for (Piece piece : pieces_) {
        const Part part = part_of[piece.id];
        // Only joints across the line go; those within one part still hold it together. Each part
        // keeps the pile's order.
        piece.joints.erase(std::remove_if(piece.joints.begin(), piece.joints.end(),
                                          [&](const auto& joint) { return part_of[joint.first] != part; }),
                           piece.joints.end());
        (part == Part::LOW ? low : high).pieces_.push_back(piece);
    }
    return {low, high};
}

void PaperPile::slit(const Segment& segment)
{
    const auto on_segment = [&](const Segment& s) {
        const auto inside = [&](double x, double y) {
            // The product is not negative when x lies between the two ends, whichever comes first.
            // For a slit from y = 50 to y = 150, y = 100 gives 50 * 50 = 2500, while y = 200 gives
            // 150 * -50 and lies outside.
            const double along_x = (x - segment.x0) * (segment.x1 - x);
            const double along_y = (y - segment.y0) * (segment.y1 - y);
            const bool on_line = near(segment.x0, segment.x1) ? near(x, segment.x0) : near(y, segment.y0);
            return on_line && along_x >= -EPSILON && along_y >= -EPSILON;
        };
        // Both ends must lie on the slit, so a joint it covers only in part stays whole.
        return inside(s.x0, s.y0) && inside(s.x1, s.y1);
    };
    for (Piece& piece : pieces_) {
        piece.joints.erase(std::remove_if(piece.joints.begin(), piece.joints.end(),
                                          [&](const auto& joint) { return on_segment(joint.second); }),
                           piece.joints.end());
    }
}

void PaperPile::check_joints(const std::vector<Piece>& pieces)
{
    std::map<int, const Piece*> by_id;
    for (const Piece& piece : pieces) {
        by_id[piece.id] = &piece;
    }
    for (const Piece& piece : pieces) {
        for (const auto& [other, segment] : piece.joints) {
            const auto found = by_id.find(other);
            if (found == by_id.end()) {
                continue;  // in another pile: joined pieces are never apart unless cut
            }
            // Each piece's copy of the joint moved with that piece. When a fold at x = 100 moves
            // one of two pieces joined along x = 50, its copy goes to 150 while the other stays at
            // 50: torn. A joint on the fold line itself stays put in both.
            const auto back = std::find_if(found->second->joints.begin(), found->second->joints.end(),
                                           [&](const auto& joint) { return joint.first == piece.id; });
            if (back == found->second->joints.end() || !same_segment(back->second, segment)) {
                throw PaperError("the paper would tear between pages " + std::to_string(piece.top.page) + "/" +
                                 std::to_string(piece.bottom.page) + " and " +
                                 std::to_string(found->second->top.page) + "/" +
                                 std::to_string(found->second->bottom.page));
            }
        }
    }
}

std::vector<ReadPage> PaperPile::read() const
{
    std::vector<ReadPage> pages;
    const Rect first = outline();
    for (const Piece& piece : pieces_) {
        // Comparing with the outline of the whole pile is enough: if one piece is smaller or
        // shifted, it differs from the outline or makes another differ.
        if (!same_rect(piece.rect, first)) {
            throw PaperError("the pieces do not lie on one another");
        }
        for (const Face& face : {piece.top, piece.bottom}) {
            if (face.page != 0) {
                // Leafed over the spine, a bottom face's top keeps pointing where it pointed.
                pages.push_back({face.page, face.up == Direction{0, 1}});
            }
        }
    }
    return pages;
}

namespace {

bool joined_along_x(const Piece& piece, double x)
{
    // Both ends must have this x, so a horizontal joint that merely starts at the edge does not
    // count as a spine.
    return std::any_of(piece.joints.begin(), piece.joints.end(), [&](const auto& joint) {
        return near(joint.second.x0, x) && near(joint.second.x1, x);
    });
}

}  // namespace

bool PaperPile::bound_at_left() const
{
    return !pieces_.empty() && joined_along_x(pieces_.front(), pieces_.front().rect.x0);
}

bool PaperPile::bound_at_right() const
{
    return !pieces_.empty() && joined_along_x(pieces_.front(), pieces_.front().rect.x1);
}

}  // namespace bindorel::testing
