#pragma once

// A bound on decoded stream data.

#include "bindorel/pdf/errors.hpp"
#include "bindorel/pdf/internal/messages.hpp"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <cstddef>
#include <exception>
#include <stdexcept>

namespace bindorel::pdf {

// Passes at most a budget of bytes on and refuses the rest, so that a few kilobytes that inflate to
// gigabytes are never held or written whole. QPDF turns the refusal into a failed read of the stream,
// which it does not report as an error; the reader asks exceeded() afterwards.
class Bounded final : public Pipeline {
public:
    Bounded(Pipeline* downstream, std::size_t budget) : Pipeline("bounded", downstream), left_(budget) {}

    void write(unsigned char const* data, std::size_t len) override
    {
        if (len > left_) {
            exceeded_ = true;
            throw std::length_error("stream data beyond its budget");
        }
        left_ -= len;
        getNext()->write(data, len);
    }

    void finish() override { getNext()->finish(); }

    bool exceeded() const { return exceeded_; }

private:
    std::size_t left_;
    bool exceeded_ = false;
};

// Pipes the data of stream, decoded up to level, into bounded, which may carry on a budget from earlier
// streams; data beyond the budget is refused with InvalidValueError(messages::TOO_BIG). Returns what
// QPDF's pipeStreamData returns (false for data it could not read, which it does not report as an
// error), and sets *filtered to whether it decoded.
inline bool pipe_within(QPDFObjectHandle stream, Bounded& bounded, qpdf_stream_decode_level_e level,
                        bool* filtered = nullptr)
{
    bool attempted = false;
    bool read = false;
    try {
        read = stream.pipeStreamData(&bounded, &attempted, 0, level, true, false);
    } catch (const std::exception&) {
        // QPDF catches the refusal for streams read from the file, not for streams held in memory.
        if (!bounded.exceeded()) {
            throw;
        }
    }
    if (bounded.exceeded()) {
        throw InvalidValueError(messages::TOO_BIG);
    }
    if (filtered != nullptr) {
        *filtered = attempted;
    }
    return read;
}

}  // namespace bindorel::pdf
