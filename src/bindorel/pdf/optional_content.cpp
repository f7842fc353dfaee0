#include "bindorel/pdf/internal/optional_content.hpp"

#include "bindorel/pdf/internal/foreign_copy.hpp"

#include <set>
#include <vector>

namespace bindorel::pdf {
namespace {

// Nesting of a configuration's /Order beyond what any layer panel shows; deeper levels, and loops of
// indirect arrays, are left out.
constexpr int MAX_ORDER_DEPTH = 32;

// The groups of input that output keeps, and their copies there.
class KeptGroups {
public:
    KeptGroups(QPDF& output, QPDFObjectHandle groups) : output_(output)
    {
        for (QPDFObjectHandle group : groups.aitems()) {
            if (group.isIndirect() && group.isDictionary() && _was_copied(output, group)) {
                kept_.insert(group.getObjGen());
                copies_.push_back(_copy_foreign(output, group));
            }
        }
    }

    bool empty() const { return copies_.empty(); }
    QPDFObjectHandle copies() const { return QPDFObjectHandle::newArray(copies_); }

    bool keeps(QPDFObjectHandle item) const
    {
        return item.isIndirect() && kept_.count(item.getObjGen()) > 0;
    }
    QPDFObjectHandle copy_of(QPDFObjectHandle group) const { return _copy_foreign(output_, group); }

    // The kept groups of a list of groups, as their copies; null for no list.
    QPDFObjectHandle narrowed(QPDFObjectHandle list) const
    {
        if (!list.isArray()) {
            return QPDFObjectHandle::newNull();
        }
        std::vector<QPDFObjectHandle> items;
        for (QPDFObjectHandle item : list.aitems()) {
            if (keeps(item)) {
                items.push_back(copy_of(item));
            }
        }
        return QPDFObjectHandle::newArray(items);
    }

    // A layer panel's tree: groups, nested arrays of them and labels (text at the head of an array).
    // Nested arrays left without a group are left out, with their label. An indirect array is taken
    // once: a damaged tree that repeats one would otherwise be walked over and over.
    QPDFObjectHandle narrowed_order(QPDFObjectHandle order, std::set<QPDFObjGen>& seen, int depth = 0) const
    {
        std::vector<QPDFObjectHandle> items;
        bool has_group = false;
        for (QPDFObjectHandle item : order.aitems()) {
            if (keeps(item)) {
                items.push_back(copy_of(item));
                has_group = true;
            } else if (item.isArray() && depth < MAX_ORDER_DEPTH &&
                       (!item.isIndirect() || seen.insert(item.getObjGen()).second)) {
                QPDFObjectHandle nested = narrowed_order(item, seen, depth + 1);
                if (!nested.isNull()) {
                    items.push_back(nested);
                    has_group = true;
                }
            } else if (item.isString()) {
                items.push_back(item.shallowCopy());
            }
        }
        return has_group || depth == 0 ? QPDFObjectHandle::newArray(items) : QPDFObjectHandle::newNull();
    }

private:
    QPDF& output_;
    std::set<QPDFObjGen> kept_;
    std::vector<QPDFObjectHandle> copies_;
};

void copy_plain(QPDFObjectHandle from, QPDFObjectHandle to, const char* key)
{
    QPDFObjectHandle value = from.getKey(key);
    if (value.isName() || value.isString()) {
        to.replaceKey(key, value.shallowCopy());
    } else if (value.isArray()) {
        std::vector<QPDFObjectHandle> names;
        for (QPDFObjectHandle item : value.aitems()) {
            if (item.isName()) {
                names.push_back(item.shallowCopy());
            }
        }
        to.replaceKey(key, QPDFObjectHandle::newArray(names));
    }
}

// One configuration (/D or an entry of /Configs) with its lists narrowed to the kept groups: which are
// on and off, locked, grouped as radio buttons, ordered for a panel, and set by usage when the document
// is viewed, printed or exported (/AS).
QPDFObjectHandle narrowed_configuration(QPDFObjectHandle config, const KeptGroups& groups)
{
    QPDFObjectHandle result = QPDFObjectHandle::newDictionary();
    if (!config.isDictionary()) {
        return result;
    }
    for (const char* key : {"/Name", "/Creator", "/BaseState", "/Intent", "/ListMode"}) {
        copy_plain(config, result, key);
    }
    for (const char* key : {"/ON", "/OFF", "/Locked"}) {
        if (QPDFObjectHandle list = groups.narrowed(config.getKey(key)); list.isArray()) {
            result.replaceKey(key, list);
        }
    }
    if (QPDFObjectHandle order = config.getKey("/Order"); order.isArray()) {
        std::set<QPDFObjGen> seen;
        result.replaceKey("/Order", groups.narrowed_order(order, seen));
    }
    if (QPDFObjectHandle radio = config.getKey("/RBGroups"); radio.isArray()) {
        std::vector<QPDFObjectHandle> sets;
        for (QPDFObjectHandle set : radio.aitems()) {
            QPDFObjectHandle narrowed = groups.narrowed(set);
            if (narrowed.isArray() && narrowed.getArrayNItems() > 0) {
                sets.push_back(narrowed);
            }
        }
        result.replaceKey("/RBGroups", QPDFObjectHandle::newArray(sets));
    }
    if (QPDFObjectHandle usages = config.getKey("/AS"); usages.isArray()) {
        std::vector<QPDFObjectHandle> applications;
        for (QPDFObjectHandle usage : usages.aitems()) {
            if (!usage.isDictionary()) {
                continue;
            }
            QPDFObjectHandle narrowed = groups.narrowed(usage.getKey("/OCGs"));
            if (!narrowed.isArray() || narrowed.getArrayNItems() == 0) {
                continue;
            }
            QPDFObjectHandle application = QPDFObjectHandle::newDictionary();
            copy_plain(usage, application, "/Event");
            copy_plain(usage, application, "/Category");
            application.replaceKey("/OCGs", narrowed);
            applications.push_back(application);
        }
        result.replaceKey("/AS", QPDFObjectHandle::newArray(applications));
    }
    return result;
}

}  // namespace

void _carry_optional_content(QPDF& input, QPDF& output)
{
    QPDFObjectHandle properties = input.getRoot().getKey("/OCProperties");
    if (!properties.isDictionary()) {
        return;
    }
    const KeptGroups groups(output, properties.getKey("/OCGs"));
    if (groups.empty()) {
        return;
    }
    QPDFObjectHandle carried = QPDFObjectHandle::newDictionary();
    carried.replaceKey("/OCGs", groups.copies());
    carried.replaceKey("/D", narrowed_configuration(properties.getKey("/D"), groups));
    if (QPDFObjectHandle configs = properties.getKey("/Configs"); configs.isArray()) {
        std::vector<QPDFObjectHandle> alternatives;
        for (QPDFObjectHandle config : configs.aitems()) {
            if (config.isDictionary()) {
                alternatives.push_back(narrowed_configuration(config, groups));
            }
        }
        carried.replaceKey("/Configs", QPDFObjectHandle::newArray(alternatives));
    }
    output.getRoot().replaceKey("/OCProperties", output.makeIndirectObject(carried));
}

std::string _within_membership(QPDFObjectHandle annotation, QPDFObjectHandle resources, const std::string& drawing)
{
    QPDFObjectHandle membership = annotation.getKey("/OC");
    if (!membership.isDictionary() || drawing.empty()) {
        return drawing;
    }
    QPDFObjectHandle names = resources.getKey("/Properties");
    if (!names.isDictionary()) {
        names = QPDFObjectHandle::newDictionary();
        resources.replaceKey("/Properties", names);
    }
    int next = 1;
    const std::string name = resources.getUniqueResourceName("/OCa", next);
    names.replaceKey(name, membership);
    return "/OC " + name + " BDC\n" + drawing + "EMC\n";
}

}  // namespace bindorel::pdf
