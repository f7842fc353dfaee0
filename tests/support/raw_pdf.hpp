#pragma once

// PDFs written by hand, byte for byte, for structures QPDF would not write, and the streams and bombs
// that go into them.

#include <functional>
#include <string>
#include <vector>

namespace bindorel::testing {

// A PDF written by hand, for structures QPDF would not write: the object bodies, numbered from 1 (object 1
// is the catalog), behind a header and in front of a correct cross-reference table and a trailer with
// /Size, /Root 1 0 R and the entries of extra_trailer ("/Info 5 0 R").
std::string raw_pdf(const std::vector<std::string>& objects, const std::string& extra_trailer = "");

// The body of a stream object: "<< {dict} /Length n >>" and the data.
std::string raw_stream(const std::string& dict, const std::string& data);

// A cross-reference stream row with /W [1 4 2].
std::string xref_row(int type, unsigned long long field, int generation);

// A PDF with a cross-reference stream. Objects are numbered from 1; an object whose text is empty lives
// in the object stream with the number objstm, as the only object of it. The last object is the
// cross-reference stream; its rows, followed by data, are compressed with make_data.
std::string xref_stream_pdf(const std::vector<std::string>& objects, int objstm,
                            const std::function<std::string(const std::string&)>& make_data, const std::string& filter);

// data compressed for /FlateDecode.
std::string deflated(const std::string& data);

// Data for /FlateDecode that inflates to prefix followed by `size` zero bytes (any size, gigabytes
// included), made without compressing that much: one fixed-Huffman block of repeated matches, about 1/160
// of size. Nest it in deflated() for a smaller bomb: [/FlateDecode /FlateDecode].
std::string zero_bomb(unsigned long long size, const std::string& prefix = "");

// The sample booklet of the screenshots: A4 pages with a heading, body text with umlauts (WinAnsi),
// a figure placeholder and a page number, written by hand with a correct cross-reference table.
std::string sample_booklet_pdf(int pages);

}  // namespace bindorel::testing
