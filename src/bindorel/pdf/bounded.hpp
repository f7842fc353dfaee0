#pragma once

// A bound on decoded stream data. Internal to the engine.

#include <qpdf/Pipeline.hh>

#include <cstddef>
#include <stdexcept>

namespace bindorel::pdf {

// Refusal for data that would inflate beyond its bound.
inline constexpr const char* TOO_BIG = "Die PDF enthält Daten, die entpackt zu groß sind.";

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

}  // namespace bindorel::pdf
