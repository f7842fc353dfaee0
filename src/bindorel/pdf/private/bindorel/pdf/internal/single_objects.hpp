#pragma once

// QPDF parses a whole object stream the first time it needs one object of it. An outline's items can
// share a stream with objects that nothing here needs, such as a structure element whose kids are tens
// of thousands of references, and parsing those costs more than everything else a booklet needs of the
// stream. This reader parses the one object asked for.

#include <qpdf/InputSource.hh>
#include <qpdf/QPDF.hh>

#include <map>
#include <memory>
#include <vector>

namespace bindorel::pdf {

class SingleObjectReader {
public:
    explicit SingleObjectReader(QPDF& pdf);

    // The value of object: for a reference to an object held in an object stream, a direct copy of it
    // parsed on its own, whose references stay references of pdf; for anything else, or when its stream
    // is not what the file says, object itself, which QPDF resolves as usual.
    QPDFObjectHandle read(QPDFObjectHandle object);

private:
    struct Stream {
        std::shared_ptr<InputSource> data;  // decoded; none when the stream is not usable
        std::map<int, qpdf_offset_t> offsets;  // by object number, into data
    };
    const Stream& stream(int number);

    QPDF& pdf_;
    std::vector<int> stream_of_;  // by object number: its object stream, or 0
    std::map<int, Stream> streams_;
};

}  // namespace bindorel::pdf
