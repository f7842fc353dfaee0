#pragma once

// Copying objects of an input document into an output document.

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <string>

namespace bindorel::pdf {

// How deep QPDF may go, in nested calls of its own, when it walks what an object references: QPDF walks
// recursively, and about 160 bytes of stack a level keep this well inside the smallest thread stacks
// (512 KB for secondary threads on macOS).
inline constexpr int MAX_COPY_DEPTH = 1000;

// output.copyForeignObject(foreign), for an indirect object of another document, made safe for
// damaged and hostile files:
// - what QPDF's copy will walk is walked first, the way QPDF walks it but without recursion, and a walk
//   deeper than MAX_COPY_DEPTH is refused with InvalidValueError("Die PDF ist zu tief verschachtelt.")
//   before QPDF starts (a chain of a few thousand nested forms would overflow the stack);
// - a page tree node, which QPDF does not copy, gives a null; asked for one directly, QPDF 11.3 hands
//   back an uninitialised object that crashes the output document when it is written or dropped.
// What was walked is remembered per pair of documents, as QPDF remembers what it copied.
QPDFObjectHandle _copy_foreign(QPDF& output, QPDFObjectHandle foreign);

// A value that may reference objects of another document, for output: objects of output stay as they
// are, other indirect objects are copied with _copy_foreign, direct arrays and dictionaries are rebuilt
// around them (entries without a value dropped), plain values copied.
QPDFObjectHandle _copy_value(QPDF& output, QPDFObjectHandle value);

// Puts _copy_value(output, value), for a value of input, at key of holder, a dictionary of output; but a
// direct array or dictionary that a holder before got with the same text becomes one indirect object that
// all of them share: the resources or transparency group that each page of a long document repeats is
// then written once, where each page's form would carry a copy in its dictionary, which is written
// uncompressed. Only for values that output does not change afterwards.
void _put_shared_copy(QPDF& output, QPDF& input, QPDFObjectHandle holder, const std::string& key,
                      QPDFObjectHandle value);

// Whether _copy_foreign has copied foreign, an indirect object of another document, into output: asked
// for itself or reached from what was asked for, while output's record lives.
bool _was_copied(QPDF& output, QPDFObjectHandle foreign);

// While it lives, _copy_foreign keeps its record for output; the record is dropped with it. Each output
// document of a job is covered by one, so records do not pile up over many jobs.
class ForeignCopyRecord {
public:
    explicit ForeignCopyRecord(QPDF& output);
    ~ForeignCopyRecord();
    ForeignCopyRecord(const ForeignCopyRecord&) = delete;
    ForeignCopyRecord& operator=(const ForeignCopyRecord&) = delete;

private:
    unsigned long long output_id_;
};

}  // namespace bindorel::pdf
