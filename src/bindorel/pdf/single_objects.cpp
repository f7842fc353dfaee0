#include "bindorel/pdf/internal/single_objects.hpp"

#include "bindorel/pdf/internal/bounded.hpp"
#include "bindorel/pdf/internal/input_guards.hpp"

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

// The pairs of object number and offset at the head of an object stream: n pairs of whole numbers in
// the first bytes. False for anything else.
bool read_header(const std::string& head, long long n, std::map<int, qpdf_offset_t>& offsets)
{
    std::size_t at = 0;
    const auto whole_number = [&](long long& value) {
        while (at < head.size() && std::isspace(static_cast<unsigned char>(head[at]))) {
            ++at;
        }
        const std::size_t start = at;
        value = 0;
        while (at < head.size() && std::isdigit(static_cast<unsigned char>(head[at])) && value < (1LL << 40)) {
            value = value * 10 + (head[at++] - '0');
        }
        return at > start && (at == head.size() || std::isspace(static_cast<unsigned char>(head[at])));
    };
    for (long long i = 0; i < n; ++i) {
        long long number = 0;
        long long offset = 0;
        if (!whole_number(number) || !whole_number(offset) || number <= 0 || number > INT32_MAX ||
            !offsets.emplace(static_cast<int>(number), static_cast<qpdf_offset_t>(offset)).second) {
            return false;
        }
    }
    return true;
}

}  // namespace

SingleObjectReader::SingleObjectReader(QPDF& pdf) : pdf_(pdf), stream_of_(_object_streams_by_number(pdf)) {}

const SingleObjectReader::Stream& SingleObjectReader::stream(int number)
{
    const auto found = streams_.find(number);
    if (found != streams_.end()) {
        return found->second;
    }
    Stream& made = streams_[number];
    try {
        QPDFObjectHandle object_stream = pdf_.getObjectByID(number, 0);
        if (!object_stream.isStream()) {
            return made;
        }
        QPDFObjectHandle dict = object_stream.getDict();
        QPDFObjectHandle n = dict.getKey("/N");
        QPDFObjectHandle first = dict.getKey("/First");
        if (!dict.getKey("/Type").isNameAndEquals("/ObjStm") || !n.isInteger() || !first.isInteger() ||
            n.getIntValue() < 0 || first.getIntValue() < 0) {
            return made;
        }
        Pl_Buffer collect("object stream");
        Bounded bounded(&collect, MAX_OBJECT_STREAM_BYTES);
        bool filtered = false;
        if (!pipe_within(object_stream, bounded, qpdf_dl_specialized, &filtered) || !filtered) {
            return made;
        }
        std::unique_ptr<Buffer> buffer(collect.getBuffer());
        const std::size_t size = buffer->getSize();
        const auto head_end = static_cast<std::size_t>(first.getIntValue());
        std::map<int, qpdf_offset_t> offsets;
        if (head_end > size ||
            !read_header(std::string(reinterpret_cast<const char*>(buffer->getBuffer()), head_end), n.getIntValue(),
                         offsets)) {
            return made;
        }
        for (auto& [object, offset] : offsets) {
            if (static_cast<std::size_t>(offset) > size - head_end) {
                return made;
            }
            offset += static_cast<qpdf_offset_t>(head_end);
        }
        made.data =
            std::make_shared<BufferInputSource>("object stream " + std::to_string(number), buffer.release(), true);
        made.offsets = std::move(offsets);
    } catch (const std::exception&) {
        // QPDF reads the stream itself and reports what is wrong with it where that matters.
        made = Stream{};
    }
    return made;
}

QPDFObjectHandle SingleObjectReader::read(QPDFObjectHandle object)
{
    if (!object.isIndirect() || object.getGeneration() != 0 || object.getObjectID() <= 0) {
        return object;
    }
    const auto number = static_cast<std::size_t>(object.getObjectID());
    if (number >= stream_of_.size() || stream_of_[number] == 0) {
        return object;
    }
    const Stream& held = stream(stream_of_[number]);
    const auto offset = held.offsets.find(object.getObjectID());
    if (!held.data || offset == held.offsets.end()) {
        return object;
    }
    try {
        held.data->seek(offset->second, SEEK_SET);
        QPDFTokenizer tokenizer;
        bool empty = false;
        // Strings in an object stream are not encrypted on their own: the stream was decrypted whole.
        QPDFObjectHandle value =
            QPDFObjectHandle::parse(held.data, held.data->getName(), tokenizer, empty, nullptr, &pdf_);
        // Nothing, or null: QPDF makes the same of it, and says why where that matters.
        return empty || value.isNull() ? object : value;
    } catch (const std::exception&) {
        return object;
    }
}

}  // namespace bindorel::pdf
