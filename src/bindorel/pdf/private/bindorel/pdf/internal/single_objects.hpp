#pragma once

// QPDF parses a whole object stream the first time it needs one object of it. An outline's items can
// share a stream with objects that nothing here needs, such as a structure element whose kids are tens
// of thousands of references, and parsing those costs more than everything else a booklet needs of the
// stream. This reader parses the one object asked for.

#include "bindorel/pdf/internal/input_guards.hpp"

#include <qpdf/InputSource.hh>
#include <qpdf/QPDF.hh>

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace bindorel::pdf {

class SingleObjectReader {
public:
    // What one reader decodes of object streams in all, at most: as much as QPDF may hold of one. Beyond
    // it, and for a stream beyond QPDF's own bound, QPDF reads the objects as usual, so that a file made
    // to have an outline's items in huge streams, or alternate between them, costs no more than before.
    static constexpr std::size_t DECODE_BUDGET = MAX_OBJECT_STREAM_BYTES;

    explicit SingleObjectReader(QPDF& pdf, std::size_t budget = DECODE_BUDGET);

    // The value of object: for a reference to an object held in an object stream, a direct copy of it
    // parsed on its own, whose references stay references of pdf; for anything else, or when its stream
    // is not what the file says, object itself, which QPDF resolves as usual.
    QPDFObjectHandle read(QPDFObjectHandle object);

    // QPDF has read the object of that number (or tried to): the stream that holds it, if any, is parsed
    // already, and read() gives its objects back for QPDF to resolve from what it holds.
    void read_by_qpdf(QPDFObjGen object);

private:
    struct Stream {
        std::shared_ptr<InputSource> data;  // decoded
        std::map<int, qpdf_offset_t> offsets;  // by object number, into data
    };
    // The decoded stream, or null for one that is not usable or is beyond the budget.
    const Stream* stream(int number);
    std::optional<Stream> decoded(int number);

    QPDF& pdf_;
    std::vector<int> stream_of_;  // by object number: its object stream, or 0
    std::size_t budget_;  // what may still be decoded
    std::deque<std::pair<int, Stream>> kept_;  // the streams read last, the latest first
    std::set<int> unusable_;
    std::set<int> parsed_by_qpdf_;
};

}  // namespace bindorel::pdf
