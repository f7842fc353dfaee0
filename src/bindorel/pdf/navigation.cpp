#include "bindorel/pdf/internal/navigation.hpp"

#include "bindorel/pdf/internal/foreign_copy.hpp"
#include "bindorel/pdf/internal/single_objects.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <map>
#include <memory>
#include <set>
#include <vector>
#include <string>
#include <string_view>

namespace bindorel::pdf {

void PageTargets::add_copy(QPDFPageObjectHelper source, QPDFObjectHandle copy)
{
    const QPDFObjGen key = source.getObjectHandle().getObjGen();
    if (targets_.emplace(key, Target{source, copy, true, CellMapping{}}).second) {
        order_.push_back(key);
    }
}

void PageTargets::add_cell(QPDFPageObjectHelper source, QPDFObjectHandle sheet, const CellMapping& mapping)
{
    const QPDFObjGen key = source.getObjectHandle().getObjGen();
    if (targets_.emplace(key, Target{source, sheet, false, mapping}).second) {
        order_.push_back(key);
    }
}

const PageTargets::Target* PageTargets::find(QPDFObjGen source) const
{
    const auto found = targets_.find(source);
    return found == targets_.end() ? nullptr : &found->second;
}

namespace {

// Outlines nest a few levels; deeper ones, and chains of named destinations, are not followed.
constexpr int MAX_OUTLINE_DEPTH = 64;
constexpr int MAX_NAME_HOPS = 8;
// Name trees are a few levels deep; deeper levels are not read.
constexpr std::size_t MAX_NAME_TREE_DEPTH = 64;
// Entries read from one outline at most; a real one has a few thousand.
constexpr std::size_t MAX_OUTLINE_ENTRIES = 1'000'000;

using Target = PageTargets::Target;

QPDFObjectHandle number(double value)
{
    return QPDFObjectHandle::newReal(_pdf_number_rounded(value));
}

// A plain value (number, name, text, boolean, null) made anew, owned by no document.
QPDFObjectHandle fresh(QPDFObjectHandle value)
{
    if (value.isInteger()) {
        return QPDFObjectHandle::newInteger(value.getIntValue());
    }
    if (value.isReal()) {
        return QPDFObjectHandle::newReal(value.getRealValue());
    }
    if (value.isName()) {
        return QPDFObjectHandle::newName(value.getName());
    }
    if (value.isString()) {
        return QPDFObjectHandle::newString(value.getStringValue());
    }
    if (value.isBool()) {
        return QPDFObjectHandle::newBool(value.getBoolValue());
    }
    return QPDFObjectHandle::newNull();
}

// A value of the input rebuilt in output, as the job copies document information.
QPDFObjectHandle copied(QPDF& output, QPDFObjectHandle value, int depth = 0)
{
    if (value.isIndirect()) {
        return _copy_foreign(output, value);
    }
    if (depth > MAX_OUTLINE_DEPTH) {
        return QPDFObjectHandle::newNull();
    }
    if (value.isArray()) {
        std::vector<QPDFObjectHandle> items;
        for (QPDFObjectHandle item : value.aitems()) {
            items.push_back(copied(output, item, depth + 1));
        }
        return QPDFObjectHandle::newArray(items);
    }
    if (value.isDictionary()) {
        QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
        for (const std::string& key : value.getKeys()) {
            dict.replaceKey(key, copied(output, value.getKey(key), depth + 1));
        }
        return dict;
    }
    return fresh(value);
}

// Actions that leave the document (the web, other files): they work from any output as they are.
bool is_external(QPDFObjectHandle action)
{
    if (!action.isDictionary()) {
        return false;
    }
    QPDFObjectHandle kind = action.getKey("/S");
    return kind.isName() && (kind.getName() == "/URI" || kind.getName() == "/GoToR" || kind.getName() == "/Launch" ||
                             kind.getName() == "/GoToE");
}

// The internal destination of a link or an outline entry, as given: /Dest, or the /D of a /GoTo action;
// null for none.
QPDFObjectHandle given_destination(QPDFObjectHandle dest, QPDFObjectHandle action)
{
    if (!dest.isNull()) {
        return dest;
    }
    if (action.isDictionary() && action.getKey("/S").isNameAndEquals("/GoTo")) {
        return action.getKey("/D");
    }
    return QPDFObjectHandle::newNull();
}

QPDFObjectHandle given_destination(QPDFObjectHandle holder)
{
    return given_destination(holder.getKey("/Dest"), holder.getKey("/A"));
}

// The key of a destination given by name: a name with its slash, a text after "(" (names and texts are
// looked up in different places); empty for one given otherwise.
std::string destination_name(QPDFObjectHandle given)
{
    if (given.isName()) {
        return given.getName();
    }
    if (given.isString()) {
        return '(' + given.getStringValue();
    }
    return {};
}

// Where an internal destination of the input leads in this output.
struct Resolved {
    bool internal = false;  // it names a page of the input
    const Target* target = nullptr;  // the output page showing that page, when it lies here
    QPDFObjectHandle dest;  // the explicit destination
};

// A named destination as this output carries it, and the one link that holds it while no other does.
struct NamedDestination {
    QPDFObjectHandle dest;  // null when its target lies on no page of the output
    QPDFObjectHandle first_link;
};

class Navigation {
public:
    Navigation(InputNavigation& input, QPDF& output, const PageTargets& targets)
        : input_(input), output_(output), targets_(targets)
    {
    }

    Resolved resolve(QPDFObjectHandle given)
    {
        const InputNavigation::Destination destination = input_.destination(given);
        return at(destination);
    }

    Resolved at(const InputNavigation::Destination& destination) const
    {
        Resolved result;
        result.dest = destination.dest;
        if (destination.page) {
            result.internal = true;
            result.target = targets_.find(*destination.page);
        }
        return result;
    }

    // The explicit destination on the output page that shows its target. A copied page keeps the
    // coordinates; on a sheet they are mapped through the cell's placement, turning with the page.
    QPDFObjectHandle mapped(Resolved resolved)
    {
        const Target& target = *resolved.target;
        std::vector<QPDFObjectHandle> items = resolved.dest.getArrayAsVector();
        if (target.copied) {
            items[0] = target.page;
            for (std::size_t i = 1; i < items.size(); ++i) {
                items[i] = fresh(items[i]);
            }
            return QPDFObjectHandle::newArray(items);
        }
        const std::array<double, 6>& m = target.mapping.matrix;
        // A page turned by a quarter swaps the axes: x on the sheet comes from y on the page.
        const bool swapped = m[0] == 0 && m[3] == 0;
        const auto value = [&](std::size_t index) -> std::optional<double> {
            if (index < items.size() && items[index].isNumber()) {
                const double v = items[index].getNumericValue();
                if (std::isfinite(v)) {
                    return v;
                }
            }
            return std::nullopt;
        };
        // The sheet's x from the page's coordinate that feeds it, and the same for y.
        const auto sheet_x = [&](std::optional<double> page_x, std::optional<double> page_y) -> QPDFObjectHandle {
            const std::optional<double> from = swapped ? page_y : page_x;
            return from ? number((swapped ? m[2] : m[0]) * *from + m[4]) : QPDFObjectHandle::newNull();
        };
        const auto sheet_y = [&](std::optional<double> page_x, std::optional<double> page_y) -> QPDFObjectHandle {
            const std::optional<double> from = swapped ? page_x : page_y;
            return from ? number((swapped ? m[1] : m[3]) * *from + m[5]) : QPDFObjectHandle::newNull();
        };
        const std::string kind = items.size() > 1 && items[1].isName() ? items[1].getName() : "/Fit";
        std::vector<QPDFObjectHandle> result = {target.page};
        const auto name = [](const char* text) { return QPDFObjectHandle::newName(text); };
        if (kind == "/XYZ") {
            result.push_back(name("/XYZ"));
            result.push_back(sheet_x(value(2), value(3)));
            result.push_back(sheet_y(value(2), value(3)));
            result.push_back(value(4) ? number(*value(4)) : QPDFObjectHandle::newNull());
        } else if (kind == "/FitH" || kind == "/FitBH") {
            // A top edge on the page: a top edge on the sheet, or a left edge when the page is turned.
            const bool bounded = kind == "/FitBH";
            result.push_back(name(swapped ? (bounded ? "/FitBV" : "/FitV") : kind.c_str()));
            result.push_back(swapped ? sheet_x(std::nullopt, value(2)) : sheet_y(std::nullopt, value(2)));
        } else if (kind == "/FitV" || kind == "/FitBV") {
            const bool bounded = kind == "/FitBV";
            result.push_back(name(swapped ? (bounded ? "/FitBH" : "/FitH") : kind.c_str()));
            result.push_back(swapped ? sheet_y(value(2), std::nullopt) : sheet_x(value(2), std::nullopt));
        } else if (kind == "/FitR" && value(2) && value(3) && value(4) && value(5)) {
            const Box box = mapped_box({*value(2), *value(3), *value(4), *value(5)}, m);
            result.push_back(name("/FitR"));
            for (double v : {box.left, box.bottom, box.right, box.top}) {
                result.push_back(number(v));
            }
        } else {
            result.push_back(name(kind == "/FitB" ? "/FitB" : "/Fit"));
        }
        return QPDFObjectHandle::newArray(result);
    }

    static Box mapped_box(const Box& box, const std::array<double, 6>& m)
    {
        double xs[4];
        double ys[4];
        int i = 0;
        for (double px : {box.left, box.right}) {
            for (double py : {box.bottom, box.top}) {
                xs[i] = m[0] * px + m[2] * py + m[4];
                ys[i] = m[1] * px + m[3] * py + m[5];
                ++i;
            }
        }
        return {*std::min_element(xs, xs + 4), *std::min_element(ys, ys + 4), *std::max_element(xs, xs + 4),
                *std::max_element(ys, ys + 4)};
    }

    // Mode "order": the copied annotations of each page follow their targets; links to pages of other
    // outputs are dropped, and other annotations lose such an action.
    void point_copied_annotations(Target target)
    {
        QPDFObjectHandle originals = target.source.getObjectHandle().getKey("/Annots");
        QPDFObjectHandle copies = target.page.getKey("/Annots");
        if (!originals.isArray() || !copies.isArray() || originals.getArrayNItems() != copies.getArrayNItems()) {
            return;
        }
        std::vector<QPDFObjectHandle> kept;
        bool dropped = false;
        for (int i = 0; i < originals.getArrayNItems(); ++i) {
            QPDFObjectHandle original = originals.getArrayItem(i);
            QPDFObjectHandle copy = copies.getArrayItem(i);
            QPDFObjectHandle given = original.isDictionary() ? given_destination(original) : QPDFObjectHandle::newNull();
            if (given.isNull() || !copy.isDictionary()) {
                kept.push_back(copy);
                continue;
            }
            const Resolved resolved = resolve(given);
            if (resolved.target != nullptr) {
                point_at(copy, original, mapped(resolved));
                kept.push_back(copy);
            } else if (copy.getKey("/Subtype").isNameAndEquals("/Link")) {
                dropped = true;
            } else {
                copy.removeKey("/Dest");
                copy.removeKey("/A");
                kept.push_back(copy);
            }
        }
        if (dropped) {
            target.page.replaceKey("/Annots", QPDFObjectHandle::newArray(kept));
        }
    }

    // Mode "sheets": the input page's links as new links on the sheet, over the page's part of the cell.
    void carry_links_into_cell(Target target)
    {
        QPDFObjectHandle annotations = target.source.getObjectHandle().getKey("/Annots");
        if (!annotations.isArray()) {
            return;
        }
        QPDFObjectHandle sheet_annotations;
        for (QPDFObjectHandle link : annotations.aitems()) {
            if (!link.isDictionary()) {
                continue;
            }
            LinkEntries entries(link, null_);
            const std::optional<Box> given_rect = _rectangle(entries.rect);
            if (!entries.subtype.isNameAndEquals("/Link") || !given_rect) {
                continue;
            }
            std::map<std::string, QPDFObjectHandle> carried;
            // What would be null is left out, as replaceKey leaves it out.
            const auto put = [&carried](const std::string& key, QPDFObjectHandle value) {
                if (!value.isNull()) {
                    carried[key] = value;
                }
            };
            QPDFObjectHandle given = given_destination(entries.dest, entries.action);
            NamedDestination* named = nullptr;
            if (!given.isNull()) {
                named = named_destination(given);
                QPDFObjectHandle dest = named != nullptr ? named->dest : mapped_destination(given);
                if (dest.isNull()) {
                    continue;
                }
                put("/Dest", dest);
            } else if (QPDFObjectHandle action = entries.action; is_external(action)) {
                QPDFObjectHandle copy = copied(output_, action);
                if (copy.isDictionary() && !action.isIndirect()) {
                    copy.removeKey("/Next");
                }
                put("/A", copy);
            } else {
                continue;
            }
            const CellMapping& cell = target.mapping;
            Box rect = mapped_box(*given_rect, cell.matrix);
            rect = {std::max(rect.left, cell.shown.left), std::max(rect.bottom, cell.shown.bottom),
                    std::min(rect.right, cell.shown.right), std::min(rect.top, cell.shown.top)};
            if (!(rect.width() > 0 && rect.height() > 0)) {
                continue;
            }
            put("/Type", annot_);
            put("/Subtype", link_);
            put("/Rect", QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
                             number(rect.left), number(rect.bottom), number(rect.right), number(rect.top)}));
            for (std::size_t i = 0; i < LinkEntries::KEPT.size(); ++i) {
                if (QPDFObjectHandle value = entries.kept[i]; value.isInitialized() && !value.isNull()) {
                    put(std::string(LinkEntries::KEPT[i]), copied_once(value));
                }
            }
            carry_border(entries, carried, cell, rect);
            if (QPDFObjectHandle quads = entries.quads;
                quads.isArray() && quads.getArrayNItems() > 0 && quads.getArrayNItems() % 8 == 0) {
                put("/QuadPoints", mapped_points(quads, cell.matrix));
            }
            put("/P", target.page);
            if (!sheet_annotations.isInitialized()) {
                sheet_annotations = target.page.getKey("/Annots");
                if (!sheet_annotations.isArray()) {
                    sheet_annotations = QPDFObjectHandle::newArray();
                    target.page.replaceKey("/Annots", sheet_annotations);
                }
            }
            QPDFObjectHandle made = output_.makeIndirectObject(QPDFObjectHandle::newDictionary(carried));
            sheet_annotations.appendItem(made);
            if (named != nullptr) {
                share(*named, made);
            }
        }
    }

    // A value of a link copied into this output, an array once per text: the links of a document repeat
    // their colour. Nothing changes the copy once it is made, so the links share it.
    QPDFObjectHandle copied_once(QPDFObjectHandle value)
    {
        if (value.isIndirect() || !value.isArray()) {
            return copied(output_, value);
        }
        std::string text = value.unparse();
        auto found = copied_arrays_.find(text);
        if (found == copied_arrays_.end()) {
            found = copied_arrays_.emplace(std::move(text), copied(output_, value)).first;
        }
        return found->second;
    }

    // A link's destination on this output, or null when its target lies on no page of it.
    QPDFObjectHandle mapped_destination(QPDFObjectHandle given)
    {
        const Resolved resolved = resolve(given);
        return resolved.target != nullptr ? mapped(resolved) : null_;
    }

    // A destination given by name, resolved and mapped once per output: an index or a table of contents
    // names the same destination many times. Null for one given as an array.
    NamedDestination* named_destination(QPDFObjectHandle given)
    {
        const std::string key = destination_name(given);
        if (key.empty()) {
            return nullptr;
        }
        return &named(key, [&] { return mapped_destination(given); });
    }

    // The output's destination of a name, mapped by map() the first time the name is asked for.
    template <typename Map>
    NamedDestination& named(const std::string& key, const Map& map)
    {
        auto found = named_links_.find(key);
        if (found == named_links_.end()) {
            found = named_links_.emplace(key, NamedDestination{map(), {}}).first;
        }
        return found->second;
    }

    // The links and outline entries that name one destination refer to a single object of it once there
    // are two of them; the array written into every link would make most of the bytes of a long
    // document's links. Nothing changes the array once it is made.
    void share(NamedDestination& named, QPDFObjectHandle link)
    {
        if (named.dest.isIndirect()) {
            return;
        }
        if (!named.first_link.isInitialized()) {
            named.first_link = link;
            return;
        }
        named.dest = output_.makeIndirectObject(named.dest);
        named.first_link.replaceKey("/Dest", named.dest);
        link.replaceKey("/Dest", named.dest);
        named.first_link = QPDFObjectHandle();
    }

    // The entries of a link that carrying it reads, null where it lacks them, found in one pass over its
    // dictionary: getKey makes a new null object for each key a dictionary lacks, and a link is asked
    // for a dozen.
    struct LinkEntries {
        LinkEntries(QPDFObjectHandle link, const QPDFObjectHandle& null)
            : subtype(null), rect(null), dest(null), action(null), style(null), border(null), colour(null),
              quads(null)
        {
            static constexpr std::array<std::pair<std::string_view, QPDFObjectHandle LinkEntries::*>, 8> READ = {{
                {"/Subtype", &LinkEntries::subtype},
                {"/Rect", &LinkEntries::rect},
                {"/Dest", &LinkEntries::dest},
                {"/A", &LinkEntries::action},
                {"/BS", &LinkEntries::style},
                {"/Border", &LinkEntries::border},
                {"/C", &LinkEntries::colour},
                {"/QuadPoints", &LinkEntries::quads},
            }};
            for (auto& [key, value] : link.getDictAsMap()) {
                const std::string_view name = key;
                for (const auto& [read, member] : READ) {
                    if (name == read) {
                        this->*member = value;
                    }
                }
                if (const auto found = std::find(KEPT.begin(), KEPT.end(), name); found != KEPT.end()) {
                    kept[static_cast<std::size_t>(found - KEPT.begin())] = value;
                }
            }
        }
        // Carried as they are, in this order.
        static constexpr std::array<std::string_view, 5> KEPT = {"/F", "/H", "/C", "/NM", "/Contents"};
        QPDFObjectHandle subtype, rect, dest, action, style, border, colour, quads;
        std::array<QPDFObjectHandle, KEPT.size()> kept;  // uninitialised for an entry the link lacks
    };

    // A link's border shrinks with the page into the cell: its width, dash and corners scaled as the
    // page is. Viewers stroke it along the rectangle's edges, half of it outside: the width is at most
    // half the rectangle's shorter side and twice its distance from the edges of the page in the
    // cell, so that a border never covers its link nor reaches beyond the cell.
    void carry_border(LinkEntries& link, std::map<std::string, QPDFObjectHandle>& carried, const CellMapping& cell,
                      const Box& rect)
    {
        const std::array<double, 6>& m = cell.matrix;
        const double scale = std::sqrt(std::abs(m[0] * m[3] - m[1] * m[2]));
        const double room = std::min({rect.left - cell.shown.left, rect.bottom - cell.shown.bottom,
                                      cell.shown.right - rect.right, cell.shown.top - rect.top});
        const double widest = std::max(std::min(std::min(rect.width(), rect.height()) / 2, 2 * room), 0.0);
        const auto scaled = [scale](QPDFObjectHandle value, double fallback) {
            const double given = value.isNumber() ? value.getNumericValue() : fallback;
            return std::isfinite(given) && given > 0 ? given * scale : 0.0;
        };
        const auto scaled_dash = [&scaled](QPDFObjectHandle dash) {
            std::vector<QPDFObjectHandle> items;
            for (QPDFObjectHandle item : dash.aitems()) {
                items.push_back(number(scaled(item, 0)));
            }
            return QPDFObjectHandle::newArray(items);
        };
        QPDFObjectHandle style = link.style;
        QPDFObjectHandle border = link.border;
        if (style.isDictionary()) {
            QPDFObjectHandle carried_style = QPDFObjectHandle::newDictionary();
            for (const char* key : {"/Type", "/S"}) {
                if (QPDFObjectHandle value = style.getKey(key); value.isName()) {
                    carried_style.replaceKey(key, QPDFObjectHandle::newName(value.getName()));
                }
            }
            carried_style.replaceKey("/W", number(std::min(scaled(style.getKey("/W"), 1), widest)));
            if (QPDFObjectHandle dash = style.getKey("/D"); dash.isArray()) {
                carried_style.replaceKey("/D", scaled_dash(dash));
            }
            carried["/BS"] = carried_style;
        } else if (border.isArray() && border.getArrayNItems() >= 3) {
            const double horizontal = scaled(border.getArrayItem(0), 0);
            const double vertical = scaled(border.getArrayItem(1), 0);
            const double width = std::min(scaled(border.getArrayItem(2), 1), widest);
            const bool dashed = border.getArrayNItems() >= 4 && border.getArrayItem(3).isArray();
            if (horizontal == 0 && vertical == 0 && width == 0 && !dashed) {
                // No border, as most links have: the links share one array, which nothing changes.
                if (!no_border_.isInitialized()) {
                    no_border_ = QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{number(0), number(0), number(0)});
                }
                carried["/Border"] = no_border_;
                return;
            }
            std::vector<QPDFObjectHandle> items = {number(horizontal), number(vertical), number(width)};
            if (dashed) {
                items.push_back(scaled_dash(border.getArrayItem(3)));
            }
            carried["/Border"] = QPDFObjectHandle::newArray(items);
        } else if (!link.colour.isNull()) {
            // Without either, a coloured link has a border one point wide.
            carried["/Border"] = QPDFObjectHandle::newArray(
                std::vector<QPDFObjectHandle>{number(0), number(0), number(std::min(scale, widest))});
        }
    }

    void carry_outline()
    {
        std::vector<Entry> entries = kept(input_.outline());
        if (entries.empty()) {
            return;
        }
        QPDFObjectHandle root = output_.makeIndirectObject(QPDFObjectHandle::newDictionary());
        root.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
        const int visible = link_entries(entries, root);
        root.replaceKey("/Count", QPDFObjectHandle::newInteger(visible));
        output_.getRoot().replaceKey("/Outlines", root);
    }

private:
    // An entry of the input's outline kept in this output. Its destination or action is of the output;
    // a handle never set stands for none (a null object made per entry and output would cost more than
    // the rest of the entry).
    struct Entry {
        const InputNavigation::OutlineEntry* read = nullptr;
        QPDFObjectHandle dest;
        QPDFObjectHandle action;
        NamedDestination* named = nullptr;  // the output's destination of that name, shared with links
        std::vector<Entry> children;
    };

    static QPDFObjectHandle mapped_points(QPDFObjectHandle points, const std::array<double, 6>& m)
    {
        std::vector<QPDFObjectHandle> items;
        for (int i = 0; i + 1 < points.getArrayNItems(); i += 2) {
            const double px = points.getArrayItem(i).getNumericValue();
            const double py = points.getArrayItem(i + 1).getNumericValue();
            items.push_back(number(m[0] * px + m[2] * py + m[4]));
            items.push_back(number(m[1] * px + m[3] * py + m[5]));
        }
        return QPDFObjectHandle::newArray(items);
    }

    // A link of the output following the original's destination: /Dest stays /Dest, a /GoTo action
    // gets a copy of its own with the new /D.
    static void point_at(QPDFObjectHandle copy, QPDFObjectHandle original, QPDFObjectHandle dest)
    {
        if (!original.getKey("/Dest").isNull()) {
            copy.replaceKey("/Dest", dest);
            return;
        }
        QPDFObjectHandle action = copy.getKey("/A");
        QPDFObjectHandle own = action.isDictionary() ? action.shallowCopy() : QPDFObjectHandle::newDictionary();
        own.replaceKey("/S", QPDFObjectHandle::newName("/GoTo"));
        own.replaceKey("/D", dest);
        copy.replaceKey("/A", own);
    }

    // The entries of a level of the input's outline that this output keeps, with theirs below them.
    std::vector<Entry> kept(const std::vector<InputNavigation::OutlineEntry>& level)
    {
        std::vector<Entry> entries;
        for (const InputNavigation::OutlineEntry& read : level) {
            Entry entry;
            entry.read = &read;
            entry.children = kept(read.children);
            bool keep = true;
            if (read.destination) {
                const Resolved resolved = at(*read.destination);
                if (resolved.target != nullptr && !read.name.empty()) {
                    // Tables of contents and the outline name the same destinations.
                    entry.named = &named(read.name, [&] { return mapped(resolved); });
                } else if (resolved.target != nullptr) {
                    entry.dest = mapped(resolved);
                } else if (resolved.internal) {
                    // Its page lies in another output: kept only to carry entries that lie here.
                    keep = !entry.children.empty();
                }
            } else if (QPDFObjectHandle action = read.action; !action.isNull()) {
                entry.action = copied(output_, action);
            }
            if (keep) {
                entries.push_back(std::move(entry));
            }
        }
        return entries;
    }

    // Writes entries as the children of parent; returns how many entries below parent an open
    // parent shows.
    int link_entries(std::vector<Entry>& entries, QPDFObjectHandle parent)
    {
        std::vector<QPDFObjectHandle> made;
        int visible = 0;
        for (Entry& entry : entries) {
            std::map<std::string, QPDFObjectHandle> keys = {{"/Title", fresh(entry.read->title)}, {"/Parent", parent}};
            if (entry.named != nullptr) {
                keys["/Dest"] = entry.named->dest;
            } else if (entry.dest.isInitialized()) {
                keys["/Dest"] = entry.dest;
            } else if (entry.action.isInitialized() && !entry.action.isNull()) {
                keys["/A"] = entry.action;
            }
            for (const auto& [key, value] : entry.read->style) {
                if (QPDFObjectHandle copy = copied(output_, value); !copy.isNull()) {
                    keys[key] = copy;
                }
            }
            QPDFObjectHandle item = output_.makeIndirectObject(QPDFObjectHandle::newDictionary(keys));
            if (entry.named != nullptr) {
                share(*entry.named, item);
            }
            ++visible;
            if (!entry.children.empty()) {
                const int below = link_entries(entry.children, item);
                const bool open = entry.read->open;
                item.replaceKey("/Count", QPDFObjectHandle::newInteger(open ? below : -below));
                visible += open ? below : 0;
            }
            made.push_back(item);
        }
        for (std::size_t i = 0; i < made.size(); ++i) {
            if (i > 0) {
                made[i].replaceKey("/Prev", made[i - 1]);
            }
            if (i + 1 < made.size()) {
                made[i].replaceKey("/Next", made[i + 1]);
            }
        }
        parent.replaceKey("/First", made.front());
        parent.replaceKey("/Last", made.back());
        return visible;
    }

    InputNavigation& input_;
    QPDF& output_;
    const PageTargets& targets_;
    std::map<std::string, NamedDestination> named_links_;
    std::map<std::string, QPDFObjectHandle> copied_arrays_;  // by their text in the input
    QPDFObjectHandle no_border_;
    // Names never change, so every link of the output shares these.
    const QPDFObjectHandle annot_ = QPDFObjectHandle::newName("/Annot");
    const QPDFObjectHandle link_ = QPDFObjectHandle::newName("/Link");
    const QPDFObjectHandle null_ = QPDFObjectHandle::newNull();
};

bool has_annotations(QPDFObjectHandle page)
{
    QPDFObjectHandle annotations = page.getKey("/Annots");
    return annotations.isArray() && annotations.getArrayNItems() > 0;
}

}  // namespace

InputNavigation::InputNavigation(QPDF& input) : input_(input) {}

InputNavigation::Destination InputNavigation::destination(QPDFObjectHandle given)
{
    Destination result;
    result.dest = resolved(given);
    if (!result.dest.isNull()) {
        result.page = page_of(result.dest);
    }
    return result;
}

QPDFObjectHandle InputNavigation::resolved(QPDFObjectHandle dest)
{
    for (int hop = 0; hop < MAX_NAME_HOPS; ++hop) {
        if (!outline_ && dest.isIndirect()) {
            read_by_qpdf_.push_back(dest.getObjGen());
        }
        if (dest.isArray()) {
            return dest.getArrayNItems() > 0 ? dest : QPDFObjectHandle::newNull();
        }
        if (dest.isDictionary()) {
            dest = dest.getKey("/D");
        } else if (dest.isName()) {
            // Names of PDF 1.1 live in the catalog's /Dests.
            dest = input_.getRoot().getKey("/Dests").getKeyIfDict(dest.getName());
        } else if (dest.isString()) {
            dest = named(dest.getUTF8Value());
        } else {
            break;
        }
    }
    return QPDFObjectHandle::newNull();
}

std::optional<QPDFObjGen> InputNavigation::page_of(QPDFObjectHandle dest)
{
    QPDFObjectHandle page = dest.getArrayItem(0);
    if (page.isDictionary() && page.isIndirect()) {
        return page.getObjGen();
    }
    if (page.isInteger()) {
        // A page number, as some producers write it, counted from 0.
        const std::vector<QPDFObjectHandle>& pages = input_.getAllPages();
        const long long index = page.getIntValue();
        if (index >= 0 && index < static_cast<long long>(pages.size())) {
            return pages[static_cast<std::size_t>(index)].getObjGen();
        }
    }
    return std::nullopt;
}

QPDFObjectHandle InputNavigation::named(const std::string& name)
{
    if (!names_) {
        // The name tree is read whole once: a search per link would walk it from its root each time.
        names_.emplace();
        try {
            read_name_tree(input_.getRoot().getKey("/Names").getKeyIfDict("/Dests"));
        } catch (const std::exception&) {
            // A damaged tree names what was read before the damage; other links stay without a target.
        }
    }
    const auto found = names_->find(name);
    return found == names_->end() ? QPDFObjectHandle::newNull() : found->second;
}

void InputNavigation::read_name_tree(QPDFObjectHandle root)
{
    // Depth first and in order, as a search would meet the names, the first of a name twice kept. A
    // walk of its own: QPDF's iterator costs tens of thousands of instructions per name. Nodes met again
    // and levels beyond real trees (a few deep) are not followed; entries that are not a string and a
    // value are passed over.
    struct Level {
        QPDFObjectHandle kids;
        int next = 0;
    };
    std::set<QPDFObjGen> seen;
    std::vector<Level> path;
    QPDFObjectHandle node = root;
    while (true) {
        if (!outline_ && node.isIndirect()) {
            read_by_qpdf_.push_back(node.getObjGen());
        }
        if (node.isDictionary() && (!node.isIndirect() || seen.insert(node.getObjGen()).second)) {
            if (QPDFObjectHandle pairs = node.getKey("/Names"); pairs.isArray()) {
                const int count = pairs.getArrayNItems();
                for (int i = 0; i + 1 < count; i += 2) {
                    if (QPDFObjectHandle key = pairs.getArrayItem(i); key.isString()) {
                        names_->emplace(key.getUTF8Value(), pairs.getArrayItem(i + 1));
                    }
                }
            }
            if (QPDFObjectHandle kids = node.getKey("/Kids"); kids.isArray() && path.size() < MAX_NAME_TREE_DEPTH) {
                path.push_back({kids});
            }
        }
        while (!path.empty() && path.back().next >= path.back().kids.getArrayNItems()) {
            path.pop_back();
        }
        if (path.empty()) {
            return;
        }
        node = path.back().kids.getArrayItem(path.back().next++);
    }
}

const std::vector<InputNavigation::OutlineEntry>& InputNavigation::outline()
{
    if (!outline_) {
        outline_.emplace();
        QPDFObjectHandle outlines = input_.getRoot().getKey("/Outlines");
        if (outlines.isDictionary()) {
            std::set<QPDFObjGen> seen;
            std::size_t read = 0;
            SingleObjectReader items(input_);
            // Items that share a stream with the pages, their tree's nodes, the name tree or the
            // destinations read so far come from what QPDF holds already.
            for (QPDFObjectHandle page : input_.getAllPages()) {
                items.read_by_qpdf(page.getObjGen());
                if (QPDFObjectHandle parent = page.getKey("/Parent"); parent.isIndirect()) {
                    items.read_by_qpdf(parent.getObjGen());
                }
            }
            for (const QPDFObjGen& object : read_by_qpdf_) {
                items.read_by_qpdf(object);
            }
            *outline_ = read_outline(items, outlines.getKey("/First"), 0, seen, read);
        }
        // Only the outline's reader asks for them.
        read_by_qpdf_ = {};
    }
    return *outline_;
}

std::vector<InputNavigation::OutlineEntry> InputNavigation::read_outline(SingleObjectReader& items,
                                                                         QPDFObjectHandle next, int depth,
                                                                         std::set<QPDFObjGen>& seen,
                                                                         std::size_t& read)
{
    std::vector<OutlineEntry> entries;
    if (depth >= MAX_OUTLINE_DEPTH) {
        return entries;
    }
    for (QPDFObjectHandle item; read < MAX_OUTLINE_ENTRIES; next = item.getKey("/Next")) {
        if (next.isIndirect() && !seen.insert(next.getObjGen()).second) {
            break;
        }
        // Read on its own: what shares its object stream is rarely needed.
        item = items.read(next);
        if (!item.isDictionary()) {
            break;
        }
        ++read;
        OutlineEntry entry;
        QPDFObjectHandle title = item.getKey("/Title");
        entry.title = title.isString() ? title : QPDFObjectHandle::newString("");
        for (const char* key : {"/C", "/F"}) {
            if (item.hasKey(key)) {
                if (QPDFObjectHandle value = item.getKey(key); value.isArray() || value.isInteger()) {
                    entry.style.emplace_back(key, value);
                }
            }
        }
        entry.children = read_outline(items, item.getKey("/First"), depth + 1, seen, read);
        QPDFObjectHandle count = item.getKey("/Count");
        entry.open = count.isInteger() && count.getIntValue() > 0;
        if (QPDFObjectHandle given = given_destination(item); !given.isNull()) {
            entry.destination = destination(given);
            entry.name = destination_name(given);
        } else if (QPDFObjectHandle action = item.getKey("/A"); is_external(action)) {
            entry.action = action;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

void _carry_navigation(InputNavigation& input, QPDF& output, const PageTargets& targets)
{
    if (targets.empty()) {
        return;
    }
    Navigation navigation(input, output, targets);
    for (const QPDFObjGen& key : targets.order()) {
        const Target& target = *targets.find(key);
        if (!has_annotations(target.source.getObjectHandle())) {
            continue;
        }
        if (target.copied) {
            navigation.point_copied_annotations(target);
        } else {
            navigation.carry_links_into_cell(target);
        }
    }
    navigation.carry_outline();
}

}  // namespace bindorel::pdf
