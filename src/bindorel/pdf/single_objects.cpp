/*
 * Reads single objects out of object streams by decoding a stream once, indexing its header and
 * parsing just the bytes of the object asked for. Whatever stands in the way, be it a bad header,
 * an exhausted budget or a parse error, the handle passed in is returned unchanged and QPDF
 * resolves it itself. A few decoded streams are kept between calls, failed ones are remembered,
 * and streams reported as parsed by QPDF are bypassed.
 */
#include "bindorel/pdf/internal/single_objects.hpp"

#include "bindorel/pdf/errors.hpp"
#include "bindorel/pdf/internal/bounded.hpp"

#include <qpdf/BufferInputSource.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDFTokenizer.hh>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

namespace bindorel::pdf {
namespace {

// Decoded streams kept for the next objects: an outline's items follow one another through a few streams.
constexpr std::size_t KEPT_STREAMS = 8;

// The pairs of object number and offset at the head of an object stream: n pairs of whole numbers in
// the first bytes. False for anything else.
bool read_header(const std::string& head, long long n, std::map<int, qpdf_offset_t>& offsets)
{
    // Shared by all calls of the lambda, so each goes on where the last stopped: "11 0 12 45" with
    // n = 2 maps 11 to 0 and 12 to 45.
    std::size_t at = 0;
    const auto whole_number = [&](long long& value) {
        while (at < head.size() && std::isspace(static_cast<unsigned char>(head[at]))) {
            ++at;
        }
        const std::size_t start = at;
        value = 0;
        // The bound prevents overflow: a longer number stops with a digit still ahead, which fails
        // the check for white space below.
        while (at < head.size() && std::isdigit(static_cast<unsigned char>(head[at])) && value < (1LL << 40)) {
            value = value * 10 + (head[at++] - '0');
        }
        return at > start && (at == head.size() || std::isspace(static_cast<unsigned char>(head[at])));
    };
    for (long long i = 0; i < n; ++i) {
        long long number = 0;
        long long offset = 0;
        // An object number listed twice fails the whole header, since it would be unclear which
        // offset holds.
        if (!whole_number(number) || !whole_number(offset) || number <= 0 || number > INT32_MAX ||
            !offsets.emplace(static_cast<int>(number), static_cast<qpdf_offset_t>(offset)).second) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The table gives, by object number, the stream that holds the object, or 0 for none. The budget
// is the total of decoded bytes allowed over the reader's life.
SingleObjectReader::SingleObjectReader(QPDF& pdf, std::size_t budget)
    : pdf_(pdf), stream_of_(_object_streams_by_number(pdf)), budget_(budget)
{
}

// Use the pointer before the next call, which may drop that stream. Null means the stream can't be
// used.
const SingleObjectReader::Stream* SingleObjectReader::stream(int number)
{
    for (auto& [kept_number, kept] : kept_) {
        if (kept_number == number) {
            return &kept;
        }
    }
    // A failed stream is not decoded again for each of its objects.
    if (unusable_.count(number) != 0) {
        return nullptr;
    }
    std::optional<Stream> made = decoded(number);
    if (!made) {
        unusable_.insert(number);
        return nullptr;
    }
    // The newest is in front and a hit does not move it, so the stream decoded longest ago goes.
    if (kept_.size() == KEPT_STREAMS) {
        kept_.pop_back();
    }
    kept_.emplace_front(number, std::move(*made));
    return &kept_.front().second;
}

std::optional<SingleObjectReader::Stream> SingleObjectReader::decoded(int number)
{
    try {
        QPDFObjectHandle object_stream = pdf_.getObjectByID(number, 0);
        if (!object_stream.isStream()) {
            return std::nullopt;
        }
        QPDFObjectHandle dict = object_stream.getDict();
        QPDFObjectHandle n = dict.getKey("/N");
        QPDFObjectHandle first = dict.getKey("/First");
        if (!dict.getKey("/Type").isNameAndEquals("/ObjStm") || !n.isInteger() || !first.isInteger() ||
            n.getIntValue() < 0 || first.getIntValue() < 0) {
            return std::nullopt;
        }
        Pl_Buffer collect("object stream");
        Bounded bounded(&collect, std::min(budget_, MAX_OBJECT_STREAM_BYTES));
        bool filtered = false;
        bool read = false;
        try {
            read = pipe_within(object_stream, bounded, qpdf_dl_specialized, &filtered);
        } catch (const InvalidValueError&) {
            budget_ = 0;  // from here on, QPDF reads every object
            return std::nullopt;
        }
        // Without filtering the bytes are still encoded and can't be parsed.
        if (!read || !filtered) {
            return std::nullopt;
        }
        std::unique_ptr<Buffer> buffer(collect.getBuffer());
        const std::size_t size = buffer->getSize();
        // The minimum keeps the unsigned budget from wrapping below zero.
        budget_ -= std::min(budget_, size);
        const auto head_end = static_cast<std::size_t>(first.getIntValue());
        std::map<int, qpdf_offset_t> offsets;
        // The size is checked first, as the string copies head_end bytes from the buffer.
        if (head_end > size ||
            !read_header(std::string(reinterpret_cast<const char*>(buffer->getBuffer()), head_end), n.getIntValue(),
                         offsets)) {
            return std::nullopt;
        }
        for (auto& [object, offset] : offsets) {
            // Offsets count from /First: with 100 bytes and /First 20, up to 80 is accepted, and
            // 45 becomes 65 from the start of the buffer.
            if (static_cast<std::size_t>(offset) > size - head_end) {
                return std::nullopt;
            }
            offset += static_cast<qpdf_offset_t>(head_end);
        }
        Stream made;
        // The input source takes over the buffer, hence release().
        made.data =
            std::make_shared<BufferInputSource>("object stream " + std::to_string(number), buffer.release(), true);
        made.offsets = std::move(offsets);
        return made;
    } catch (const std::exception&) {
        // QPDF reads the stream itself and reports what is wrong with it where that matters.
        return std::nullopt;
    }
}

// Tells the reader that QPDF has resolved this object; read() then leaves the objects of the same
// stream to QPDF. Objects outside any stream are ignored.
void SingleObjectReader::read_by_qpdf(QPDFObjGen object)
{
    if (object.getGen() == 0 && object.getObj() > 0 && static_cast<std::size_t>(object.getObj()) < stream_of_.size()) {
        if (const int holding = stream_of_[static_cast<std::size_t>(object.getObj())]; holding != 0) {
            parsed_by_qpdf_.insert(holding);
        }
    }
}

// The value is parsed afresh on each call, so changing it does not change the document.
QPDFObjectHandle SingleObjectReader::read(QPDFObjectHandle object)
{
    const int holding = _holding_stream(stream_of_, object);
    if (holding == 0 || parsed_by_qpdf_.count(holding) != 0) {
        return object;
    }
    const Stream* held = stream(holding);
    if (held == nullptr) {
        return object;
    }
    const auto offset = held->offsets.find(object.getObjectID());
    // The header does not list the object although the table places it here, so QPDF decides.
    if (offset == held->offsets.end()) {
        return object;
    }
    try {
        // The input is shared by all objects of the stream and stays where the last parse ended,
        // so each read has to seek first.
        held->data->seek(offset->second, SEEK_SET);
        QPDFTokenizer tokenizer;
        bool empty = false;
        // Strings in an object stream are not encrypted on their own: the stream was decrypted whole.
        QPDFObjectHandle value =
            QPDFObjectHandle::parse(held->data, held->data->getName(), tokenizer, empty, nullptr, &pdf_);
        // Nothing, or null: QPDF makes the same of it, and says why where that matters.
        return empty || value.isNull() ? object : value;
    } catch (const std::exception&) {
        return object;
    }
}

}  // namespace bindorel::pdf
