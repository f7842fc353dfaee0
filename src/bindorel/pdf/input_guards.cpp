#include "bindorel/pdf/internal/input_guards.hpp"

#include "bindorel/pdf/errors.hpp"
#include "bindorel/pdf/internal/bounded.hpp"
#include "bindorel/pdf/internal/input_file.hpp"
#include "bindorel/pdf/internal/messages.hpp"
#include "bindorel/pdf/internal/quiet_qpdf.hpp"

#include <qpdf/Pl_Discard.hh>
#include <qpdf/QPDFTokenizer.hh>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <map>
#include <optional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace bindorel::pdf {
namespace {

// QPDF walks the page tree recursively, so a tree nested deeper than any real document (real trees are a
// few levels deep) is refused before QPDF overflows the stack on it.
constexpr int MAX_PAGE_TREE_DEPTH = 256;

// The nodes QPDF descends into: dictionaries with /Kids.
bool is_node(QPDFObjectHandle object)
{
    return object.isDictionary() && object.hasKey("/Kids");
}

// What a cross-reference stream may decode to: QPDF reads each one whole, into memory, while it opens the
// file. Real ones take a few bytes per object.
constexpr std::size_t MAX_XREF_STREAM_BYTES = std::size_t{128} << 20;
// How much stored data of one is read for the check, and how many sections are followed along /Prev.
constexpr std::size_t MAX_XREF_STREAM_STORED = std::size_t{64} << 20;
constexpr int MAX_XREF_SECTIONS = 256;

class AnyMatch final : public InputSource::Finder {
public:
    bool check() override { return true; }
};

// The stored data of the stream whose dictionary has just been read, up to its /Length, or up to
// "endstream" when the length is not given as a number; empty when neither can be found.
std::string stored_stream_data(const std::shared_ptr<InputSource>& input, QPDFObjectHandle dict)
{
    // The data starts after the line end that follows "stream".
    char eol[2] = {0, 0};
    qpdf_offset_t start = input->tell();
    input->read(eol, 2);
    if (eol[0] == '\r' && eol[1] == '\n') {
        start += 2;
    } else if (eol[0] == '\n' || eol[0] == '\r') {
        start += 1;
    }
    std::size_t length = 0;
    if (QPDFObjectHandle value = dict.getKey("/Length"); value.isInteger() && value.getIntValue() >= 0) {
        length = static_cast<std::size_t>(std::min<long long>(value.getIntValue(), MAX_XREF_STREAM_STORED));
    } else {
        AnyMatch match;
        if (!input->findFirst("endstream", start, MAX_XREF_STREAM_STORED, match)) {
            return {};
        }
        length = static_cast<std::size_t>(input->tell() - start);
    }
    std::string data(length, '\0');
    input->seek(start, SEEK_SET);
    data.resize(input->read(data.data(), data.size()));
    return data;
}

// Reads "N G obj << ... >> stream" at the input's position; the dictionary, or null for anything else.
QPDFObjectHandle stream_dictionary(const std::shared_ptr<InputSource>& input, QPDFTokenizer& tokenizer, QPDF& scratch)
{
    const QPDFTokenizer::Token number = tokenizer.readToken(input, "xref", true, 100);
    const QPDFTokenizer::Token generation = tokenizer.readToken(input, "xref", true, 100);
    const QPDFTokenizer::Token keyword = tokenizer.readToken(input, "xref", true, 100);
    // Tokens have == only; C++17 (the fuzz build) makes no != of it.
    if (number.getType() != QPDFTokenizer::tt_integer || generation.getType() != QPDFTokenizer::tt_integer ||
        !(keyword == QPDFTokenizer::Token(QPDFTokenizer::tt_word, "obj"))) {
        return QPDFObjectHandle::newNull();
    }
    bool empty = false;
    QPDFObjectHandle dict = QPDFObjectHandle::parse(input, "xref stream", tokenizer, empty, nullptr, &scratch);
    if (!dict.isDictionary() ||
        !(tokenizer.readToken(input, "xref", true, 100) == QPDFTokenizer::Token(QPDFTokenizer::tt_word, "stream"))) {
        return QPDFObjectHandle::newNull();
    }
    return dict;
}

// Decodes the stream whose dictionary has just been read once, counting, and refuses it beyond the bound.
void check_stream_size(const std::shared_ptr<InputSource>& input, QPDFObjectHandle dict, QPDF& scratch)
{
    const std::string data = stored_stream_data(input, dict);
    QPDFObjectHandle stream = QPDFObjectHandle::newStream(&scratch);
    stream.replaceStreamData(data, dict.getKey("/Filter"), dict.getKey("/DecodeParms"));
    Pl_Discard discard;
    Bounded bounded(&discard, MAX_XREF_STREAM_BYTES);
    pipe_within(stream, bounded, qpdf_dl_specialized);
}

// The most one stored byte can decode to through a filter: deflate codes at best 258 bytes in two bits,
// an LZW code of nine bits or more stands for at most 4096 bytes, a run-length pair for 128, an ASCII85
// "z" for 4. Absent for any other filter.
std::optional<double> expansion_of(QPDFObjectHandle filter)
{
    if (!filter.isName()) {
        return std::nullopt;
    }
    const std::string name = filter.getName();
    if (name == "/FlateDecode" || name == "/Fl") {
        return 1032.0;
    }
    if (name == "/LZWDecode" || name == "/LZW") {
        return 4096.0;
    }
    if (name == "/RunLengthDecode" || name == "/RL") {
        return 128.0;
    }
    if (name == "/ASCII85Decode" || name == "/A85") {
        return 4.0;
    }
    if (name == "/ASCIIHexDecode" || name == "/AHx") {
        return 1.0;
    }
    return std::nullopt;
}

// Counts the bytes that pass.
class Counter final : public Pipeline {
public:
    Counter() : Pipeline("counter", nullptr) {}
    void write(unsigned char const*, std::size_t len) override { count += len; }
    void finish() override {}
    std::size_t count = 0;
};

// Whether the stream's data could decode beyond bound, judged from its stored size and its filters
// without decoding it: only streams whose filters all have a known bound and that use no predictor (whose
// row width alone can make much from little) are judged; any other could.
bool could_exceed(QPDFObjectHandle stream, std::size_t bound)
{
    QPDFObjectHandle dict = stream.getDict();
    QPDFObjectHandle filters = dict.getKey("/Filter");
    std::vector<QPDFObjectHandle> chain;
    if (filters.isArray()) {
        chain = filters.getArrayAsVector();
    } else if (!filters.isNull()) {
        chain.push_back(filters);
    }
    QPDFObjectHandle parameters = dict.getKey("/DecodeParms");
    std::vector<QPDFObjectHandle> all_parameters =
        parameters.isArray() ? parameters.getArrayAsVector() : std::vector<QPDFObjectHandle>{parameters};
    for (QPDFObjectHandle& entry : all_parameters) {
        if (entry.isDictionary() && !entry.getKey("/Predictor").isNull()) {
            return true;
        }
    }
    double factor = 1.0;
    for (QPDFObjectHandle& filter : chain) {
        const std::optional<double> expansion = expansion_of(filter);
        if (!expansion) {
            return true;
        }
        factor *= *expansion;
    }
    // The stored bytes as QPDF reads them, which may differ from a wrong /Length; no decoding.
    Counter stored;
    if (!stream.pipeStreamData(&stored, nullptr, 0, qpdf_dl_none, true, false)) {
        return true;
    }
    return static_cast<double>(stored.count) * factor > static_cast<double>(bound);
}

}  // namespace

std::vector<int> _object_streams_by_number(QPDF& pdf)
{
    // Objects in object streams have generation 0, and object numbers are dense: a table by number.
    std::vector<int> stream_of;
    for (const auto& [object, entry] : pdf.getXRefTable()) {
        if (entry.getType() == 2 && object.getGen() == 0 && object.getObj() > 0) {
            const auto number = static_cast<std::size_t>(object.getObj());
            if (number >= stream_of.size()) {
                stream_of.resize(number + 1, 0);
            }
            stream_of[number] = entry.getObjStreamNumber();
        }
    }
    return stream_of;
}

ObjectStreamGuard::ObjectStreamGuard(QPDF& pdf) : pdf_(pdf), stream_of_(_object_streams_by_number(pdf)) {}

int _holding_stream(const std::vector<int>& streams_by_number, QPDFObjectHandle object)
{
    if (!object.isIndirect() || object.getGeneration() != 0 || object.getObjectID() <= 0) {
        return 0;
    }
    const auto number = static_cast<std::size_t>(object.getObjectID());
    return number < streams_by_number.size() ? streams_by_number[number] : 0;
}

void ObjectStreamGuard::before_reading(QPDFObjectHandle object)
{
    if (const int stream = _holding_stream(stream_of_, object); stream != 0) {
        check(stream);
    }
}

void ObjectStreamGuard::check_all()
{
    // Objects of one stream mostly follow each other: each run of them asks once.
    int last = 0;
    for (const int number : stream_of_) {
        if (number != 0 && number != last) {
            check(number);
        }
        last = number;
    }
}

void ObjectStreamGuard::check(int number)
{
    if (!checked_.insert(number).second) {
        return;
    }
    try {
        QPDFObjectHandle stream = pdf_.getObjectByID(number, 0);
        if (!stream.isStream() || !could_exceed(stream, MAX_OBJECT_STREAM_BYTES)) {
            return;
        }
        Pl_Discard discard;
        Bounded bounded(&discard, MAX_OBJECT_STREAM_BYTES);
        pipe_within(stream, bounded, qpdf_dl_specialized);
    } catch (const InvalidValueError&) {
        throw;
    } catch (const std::exception&) {
        // Any other fault of the stream is QPDF's to report, or to ignore where no page needs it.
    }
}

// The height of the page tree, counted in nodes along its longest path, found without recursion; each
// node is measured once, so shared subtrees cost nothing more. A loop is not followed: QPDF reports it.
void _check_page_tree_depth(QPDF& pdf, ObjectStreamGuard& streams)
{
    QPDFObjectHandle root = pdf.getRoot().getKey("/Pages");
    if (!is_node(root)) {
        return;
    }
    struct Level {
        QPDFObjectHandle node;
        std::vector<QPDFObjectHandle> kids;
        std::size_t next = 0;
        int height = 1;
    };
    std::map<QPDFObjGen, int> heights;
    std::set<QPDFObjGen> on_path;
    std::vector<Level> path;
    const auto enter = [&](QPDFObjectHandle node) {
        QPDFObjectHandle kids = node.getKey("/Kids");
        streams.before_reading(kids);
        path.push_back({node, kids.isArray() ? kids.getArrayAsVector() : std::vector<QPDFObjectHandle>{}});
        on_path.insert(node.getObjGen());
    };
    enter(root);
    while (!path.empty()) {
        Level& level = path.back();
        if (level.next == level.kids.size()) {
            const int height = level.height;
            on_path.erase(level.node.getObjGen());
            heights[level.node.getObjGen()] = height;
            path.pop_back();
            if (!path.empty()) {
                path.back().height = std::max(path.back().height, height + 1);
            }
            continue;
        }
        QPDFObjectHandle kid = level.kids[level.next++];
        streams.before_reading(kid);
        if (!is_node(kid) || on_path.count(kid.getObjGen()) > 0) {
            continue;
        }
        if (const auto known = heights.find(kid.getObjGen()); known != heights.end()) {
            level.height = std::max(level.height, known->second + 1);
        } else {
            enter(kid);
        }
        if (path.back().height > MAX_PAGE_TREE_DEPTH || static_cast<int>(path.size()) > MAX_PAGE_TREE_DEPTH) {
            throw InvalidValueError(messages::TOO_DEEP);
        }
    }
}

// Follows the file's cross-reference sections from startxref, as QPDF will read them, and decodes each
// cross-reference stream once, counting, before QPDF holds it whole. Anything unexpected is left for
// QPDF to report or repair: only a stream beyond the bound is refused here.
void _check_cross_reference_streams(const std::string& file_name)
{
    try {
        QPDF scratch;
        _silence(scratch);
        scratch.emptyPDF();
        const std::shared_ptr<InputSource> input = _input_file(file_name);
        input->seek(0, SEEK_END);
        const qpdf_offset_t end = input->tell();
        const qpdf_offset_t tail_start = end > 1054 ? end - 1054 : 0;  // where QPDF looks for startxref
        std::string tail(static_cast<std::size_t>(end - tail_start), '\0');
        input->seek(tail_start, SEEK_SET);
        tail.resize(input->read(tail.data(), tail.size()));
        const std::size_t at = tail.rfind("startxref");
        if (at == std::string::npos) {
            return;
        }
        long long offset = std::atoll(tail.c_str() + at + 9);
        std::set<long long> seen;
        QPDFTokenizer tokenizer;
        for (int section = 0; section < MAX_XREF_SECTIONS && offset > 0 && offset < end && seen.insert(offset).second;
             ++section) {
            input->seek(offset, SEEK_SET);
            QPDFObjectHandle dict;
            if (tokenizer.readToken(input, "xref", true, 100) == QPDFTokenizer::Token(QPDFTokenizer::tt_word, "xref")) {
                // A table; its trailer may name a stream of a hybrid file.
                AnyMatch match;
                if (!input->findFirst("trailer", input->tell(), 0, match)) {
                    return;
                }
                tokenizer.readToken(input, "xref", true, 100);
                bool empty = false;
                dict = QPDFObjectHandle::parse(input, "trailer", tokenizer, empty, nullptr, &scratch);
                if (QPDFObjectHandle stream = dict.getKey("/XRefStm"); stream.isInteger()) {
                    input->seek(stream.getIntValue(), SEEK_SET);
                    if (QPDFObjectHandle stream_dict = stream_dictionary(input, tokenizer, scratch);
                        stream_dict.isDictionary()) {
                        check_stream_size(input, stream_dict, scratch);
                    }
                }
            } else {
                input->seek(offset, SEEK_SET);
                dict = stream_dictionary(input, tokenizer, scratch);
                if (!dict.isDictionary()) {
                    return;
                }
                check_stream_size(input, dict, scratch);
            }
            QPDFObjectHandle previous = dict.getKey("/Prev");
            offset = previous.isInteger() ? previous.getIntValue() : 0;
        }
    } catch (const InvalidValueError&) {
        throw;
    } catch (const std::exception&) {
        // QPDF meets the same damage when it opens the file, and reports or repairs it.
    }
}

}  // namespace bindorel::pdf
