#include "bindorel/pdf/internal/foreign_copy.hpp"

#include "bindorel/pdf/errors.hpp"
#include "bindorel/pdf/internal/messages.hpp"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace bindorel::pdf {
namespace {

// A copy of a direct value and where it was put first, while it is not yet shared.
struct SharedCopy {
    QPDFObjectHandle copy;
    QPDFObjectHandle first_holder;
    std::string first_key;
};

// The objects of one input that QPDF has reserved in one output, as far as this engine asked for them,
// and the copies of its direct values that the output shares, by their text in the input. A document is
// used by one thread only, so each thread keeps its own records.
struct Record {
    std::set<QPDFObjGen> reserved;
    std::map<std::string, SharedCopy> shared;
};
thread_local std::map<std::pair<unsigned long long, unsigned long long>, Record> records;

// One level of the walk: an object and the position among its children.
struct Level {
    QPDFObjectHandle object;
    std::vector<QPDFObjectHandle> children;
    std::size_t next = 0;
};

std::vector<QPDFObjectHandle> children_of(QPDFObjectHandle object)
{
    std::vector<QPDFObjectHandle> children;
    if (object.isArray()) {
        children = object.getArrayAsVector();
    } else if (object.isDictionary()) {
        // QPDF goes through a dictionary's keys in sorted order, as getKeys() lists them: those of values
        // that are not null.
        for (auto& [key, value] : object.getDictAsMap()) {
            if (!value.isNull()) {
                children.push_back(value);
            }
        }
    } else if (object.isStream()) {
        children.push_back(object.getDict());
    }
    return children;
}

// Whether QPDF's copy enters object at all, and marks it as reserved when it does; the rules of QPDF's
// own walk: page tree nodes are never copied, pages only as the object asked for, an object once
// reserved is not entered again.
bool enters(QPDFObjectHandle object, bool top, std::set<QPDFObjGen>& reserved)
{
    // Only a dictionary can be either; asking costs a look at the document's pages.
    if (object.isDictionary() && (object.isPagesObject() || (!top && object.isPageObject()))) {
        return false;
    }
    if (object.isIndirect()) {
        return reserved.insert(object.getObjGen()).second;
    }
    return true;
}

// Walks what QPDF will walk from foreign, depth first like QPDF, and refuses before the depth of the
// walk exceeds MAX_COPY_DEPTH. Reserved objects stay in the record even after a refusal: a refused job
// does not go on.
void check_depth(QPDFObjectHandle foreign, std::set<QPDFObjGen>& reserved)
{
    if (!enters(foreign, true, reserved)) {
        return;
    }
    std::vector<Level> path;
    path.push_back({foreign, children_of(foreign)});
    while (!path.empty()) {
        Level& level = path.back();
        if (level.next == level.children.size()) {
            path.pop_back();
            continue;
        }
        QPDFObjectHandle child = level.children[level.next++];
        if (!enters(child, false, reserved)) {
            continue;
        }
        if (path.size() >= static_cast<std::size_t>(MAX_COPY_DEPTH)) {
            throw InvalidValueError(messages::TOO_DEEP);
        }
        std::vector<QPDFObjectHandle> grandchildren = children_of(child);
        path.push_back({child, std::move(grandchildren)});
    }
}

}  // namespace

QPDFObjectHandle _copy_foreign(QPDF& output, QPDFObjectHandle foreign)
{
    if (foreign.isPagesObject()) {
        return QPDFObjectHandle::newNull();
    }
    QPDF* input = foreign.getOwningQPDF();
    if (input != nullptr && input != &output) {
        check_depth(foreign, records[{output.getUniqueId(), input->getUniqueId()}].reserved);
    }
    return output.copyForeignObject(foreign);
}

QPDFObjectHandle _copy_value(QPDF& output, QPDFObjectHandle value)
{
    if (value.isIndirect()) {
        return value.getOwningQPDF() == &output ? value : _copy_foreign(output, value);
    }
    if (value.isArray()) {
        std::vector<QPDFObjectHandle> items;
        for (QPDFObjectHandle item : value.aitems()) {
            items.push_back(_copy_value(output, item));
        }
        return QPDFObjectHandle::newArray(items);
    }
    if (value.isDictionary()) {
        QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
        for (auto& [key, item] : value.getDictAsMap()) {
            if (!item.isNull()) {
                dict.replaceKey(key, _copy_value(output, item));
            }
        }
        return dict;
    }
    return value.shallowCopy();
}

bool _was_copied(QPDF& output, QPDFObjectHandle foreign)
{
    QPDF* input = foreign.getOwningQPDF();
    if (input == nullptr || input == &output || !foreign.isIndirect()) {
        return false;
    }
    const auto record = records.find({output.getUniqueId(), input->getUniqueId()});
    return record != records.end() && record->second.reserved.count(foreign.getObjGen()) > 0;
}

void _put_shared_copy(QPDF& output, QPDF& input, QPDFObjectHandle holder, const std::string& key,
                      QPDFObjectHandle value)
{
    if (value.isIndirect() || !(value.isArray() || value.isDictionary())) {
        holder.replaceKey(key, _copy_value(output, value));
        return;
    }
    // Equal texts name the same objects of the input, so their copies are equal too. A value met once
    // stays direct; the second holder makes it indirect for both.
    std::map<std::string, SharedCopy>& shared = records[{output.getUniqueId(), input.getUniqueId()}].shared;
    std::string text = value.unparse();
    const auto found = shared.find(text);
    if (found == shared.end()) {
        QPDFObjectHandle copy = _copy_value(output, value);
        holder.replaceKey(key, copy);
        shared.emplace(std::move(text), SharedCopy{copy, holder, key});
        return;
    }
    SharedCopy& earlier = found->second;
    if (!earlier.copy.isIndirect()) {
        earlier.copy = output.makeIndirectObject(earlier.copy);
        earlier.first_holder.replaceKey(earlier.first_key, earlier.copy);
        earlier.first_holder = QPDFObjectHandle();
    }
    holder.replaceKey(key, earlier.copy);
}

ForeignCopyRecord::ForeignCopyRecord(QPDF& output) : output_id_(output.getUniqueId()) {}

ForeignCopyRecord::~ForeignCopyRecord()
{
    for (auto it = records.begin(); it != records.end();) {
        it = it->first.first == output_id_ ? records.erase(it) : std::next(it);
    }
}

}  // namespace bindorel::pdf
