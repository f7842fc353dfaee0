#pragma once

// The guards against hostile input: checks that run while a PDF is opened, each before QPDF would do
// something that a crafted file could turn into a stack overflow or an allocation of gigabytes. Each
// refuses with InvalidValueError and the engine's sentence for it; damage that QPDF reports or repairs
// itself is left to QPDF.

#include <qpdf/QPDF.hh>

#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace bindorel::pdf {

// Before QPDF opens the file named file_name (UTF-8): follows its cross-reference sections from
// startxref and along /Prev, as QPDF will, and decodes each cross-reference stream once, counting.
// Refuses one that decodes beyond its bound ("Die PDF enthält Daten, die entpackt zu groß sind.").
void _check_cross_reference_streams(const std::string& file_name);

// What an object stream may decode to: QPDF reads one whole, into memory, when it needs an object of it.
// Real ones hold a few hundred objects in well under a megabyte.
inline constexpr std::size_t MAX_OBJECT_STREAM_BYTES = std::size_t{256} << 20;

// For each object number of an opened pdf, the object stream that holds the object, or 0.
std::vector<int> _object_streams_by_number(QPDF& pdf);
// The object stream that holds object by such a table, or 0 for a direct object or one held in none.
int _holding_stream(const std::vector<int>& streams_by_number, QPDFObjectHandle object);

// Guards the object streams of an opened pdf: QPDF reads an object stream whole, into memory, the first
// time it needs an object of it. Each stream is checked once, before QPDF reads it: one whose stored size
// and filters show that it cannot decode beyond its bound is not decoded; any other is decoded once,
// counting, and refused beyond the bound ("Die PDF enthält Daten, die entpackt zu groß sind."). Any other
// fault of a stream is left to QPDF, which reports it where it needs the stream and ignores it elsewhere.
class ObjectStreamGuard {
public:
    explicit ObjectStreamGuard(QPDF& pdf);
    // Checks the object stream that holds object, if it is held in one, before object is read.
    void before_reading(QPDFObjectHandle object);
    // Checks every object stream of the file, for a reader that may need any object.
    void check_all();

private:
    void check(int number);

    QPDF& pdf_;
    std::vector<int> stream_of_;  // by object number: its object stream, or 0
    std::set<int> checked_;
};

// Refuses a page tree of an opened pdf nested deeper than any real document
// ("Die PDF ist zu tief verschachtelt."), before QPDF walks it recursively; checks the object stream of
// every node and /Kids array with streams before it reads it.
void _check_page_tree_depth(QPDF& pdf, ObjectStreamGuard& streams);

}  // namespace bindorel::pdf
