#pragma once

// Links and the outline of an input, pointed at the output pages that carry their targets.

#include "bindorel/pdf/internal/composition.hpp"
#include "bindorel/pdf/internal/single_objects.hpp"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace bindorel::pdf {

// Where the source pages of one output document went, in the order they were placed.
class PageTargets {
public:
    // source was appended unchanged as copy (mode "order").
    void add_copy(QPDFPageObjectHelper source, QPDFObjectHandle copy);
    // source was drawn into a cell of sheet (mode "sheets"), placed as mapping says.
    void add_cell(QPDFPageObjectHelper source, QPDFObjectHandle sheet, const CellMapping& mapping);

    struct Target {
        QPDFPageObjectHelper source;
        QPDFObjectHandle page;  // the output page that shows source
        bool copied;            // page is source's own copy; else a sheet with source in a cell
        CellMapping mapping;    // where source lies on the sheet
    };

    // The target of an input page, or nullptr when the page lies in no cell or copy of this output.
    const Target* find(QPDFObjGen source) const;
    const std::vector<QPDFObjGen>& order() const { return order_; }
    bool empty() const { return order_.empty(); }

private:
    std::map<QPDFObjGen, Target> targets_;
    std::vector<QPDFObjGen> order_;
};

// What the links and the outline of one input lead to, read once and shared by every output made from
// it: its named destinations (the name tree, read whole at the first name, and the catalog's /Dests),
// the page each destination points at, and its outline with each entry's destination resolved. Used by
// one thread, like the document.
class InputNavigation {
public:
    explicit InputNavigation(QPDF& input);
    InputNavigation(const InputNavigation&) = delete;
    InputNavigation& operator=(const InputNavigation&) = delete;

    // An internal destination as given (explicit, or named by a name or a string), resolved.
    struct Destination {
        QPDFObjectHandle dest = QPDFObjectHandle::newNull();  // the explicit destination, or null
        std::optional<QPDFObjGen> page;                       // the input page it points at
    };
    Destination destination(QPDFObjectHandle given);

    struct OutlineEntry {
        QPDFObjectHandle title;                               // its /Title, or an empty text for none
        std::vector<std::pair<std::string, QPDFObjectHandle>> style;  // its /C and /F, as given
        std::optional<Destination> destination;               // when it has an internal one
        std::string name;  // the name it is given by (a name with its slash, a text after "("); else empty
        QPDFObjectHandle action = QPDFObjectHandle::newNull();  // an external action of the input, or null
        bool open = false;
        std::vector<OutlineEntry> children;
    };
    // The input's outline, without loops and within the bounds of real outlines.
    const std::vector<OutlineEntry>& outline();

private:
    QPDFObjectHandle resolved(QPDFObjectHandle dest);
    std::optional<QPDFObjGen> page_of(QPDFObjectHandle dest);
    QPDFObjectHandle named(const std::string& name);
    void read_name_tree(QPDFObjectHandle root);
    std::vector<OutlineEntry> read_outline(SingleObjectReader& items, QPDFObjectHandle next, int depth,
                                           std::set<QPDFObjGen>& seen, std::size_t& read);

    QPDF& input_;
    std::optional<std::map<std::string, QPDFObjectHandle>> names_;
    std::optional<std::vector<OutlineEntry>> outline_;
    // The name tree's nodes and the destinations QPDF has read before the outline is read; then none.
    std::vector<QPDFObjGen> read_by_qpdf_;

};

// Makes what a reader clicks in the input work in output, for the pages placed there:
// - internal links (explicit destinations, named ones resolved, on /Dest or a /GoTo action) point at the
//   output page that shows their target; in a sheet, the link is carried into its cell (rectangle and
//   quad points mapped by the cell's placement, destination coordinates by the target's); links to
//   pages of other outputs are dropped; links to other documents and the web are kept.
// - the input's outline becomes output's, each entry pointing at the page that shows its target; an
//   entry whose target lies in another output stays only as the title of entries below it that lie
//   here.
// Nothing happens for inputs without links and outline. Named destinations are resolved, not carried.
void _carry_navigation(InputNavigation& input, QPDF& output, const PageTargets& targets);

}  // namespace bindorel::pdf
