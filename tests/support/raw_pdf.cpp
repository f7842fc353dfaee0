/*
 * Assembles PDF files and Flate data as plain strings, taking byte offsets from the length of the
 * text built so far. Object bodies, stream bodies from raw_stream among them, go in by position:
 * the first becomes object 1, and references inside the bodies must count the same way. raw_pdf
 * closes the file with a classic cross-reference table, xref_stream_pdf with a cross-reference
 * stream whose rows pass through a function of the caller. The functions share no state;
 * sample_booklet_pdf runs the whole path from bodies to file.
 */
#include "support/raw_pdf.hpp"

#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Flate.hh>

#include <memory>

namespace bindorel::testing {

std::string raw_pdf(const std::vector<std::string>& objects, const std::string& extra_trailer)
{
    // The comment of four bytes above 127 marks the file as binary. Both lines together take 15
    // bytes, so object 1 starts at offset 15.
    std::string text = "%PDF-1.7\n%\xe2\xe3\xcf\xd3\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(text.size());
        text += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = text.size();
    // Entry 0 heads the list of free objects, so the count is one more than the objects. An entry
    // must be exactly 20 bytes long, hence the space before the newline.
    text += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        const std::string digits = std::to_string(offset);
        // Padded to ten digits: offset 15 becomes 0000000015. An offset must not have more digits
        // than that.
        text += std::string(10 - digits.size(), '0') + digits + " 00000 n \n";
    }
    text += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R " + extra_trailer +
            " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return text;
}

std::string raw_stream(const std::string& dict, const std::string& data)
{
    // /Length counts the data alone; the newline before endstream lies outside it.
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

std::string deflated(const std::string& data)
{
    Pl_Buffer buffer("deflated");
    Pl_Flate flate("deflate", &buffer, Pl_Flate::a_deflate);
    flate.write(reinterpret_cast<const unsigned char*>(data.data()), data.size());
    // Pushes out what the compressor still holds. getBuffer() may be called only after this, and
    // it hands the buffer over to the caller.
    flate.finish();
    std::unique_ptr<Buffer> bytes(buffer.getBuffer());
    return std::string(reinterpret_cast<const char*>(bytes->getBuffer()), bytes->getSize());
}

std::string zero_bomb(unsigned long long size, const std::string& prefix)
{
    // Deflate packs bits from the least significant end; Huffman codes go in from their first bit.
    std::string out = "\x78\x01";  // zlib header: deflate, 32 KB window, no dictionary
    unsigned int bits = 0;
    int used = 0;
    const auto put = [&](unsigned int value, int count) {
        for (int i = 0; i < count; ++i) {
            bits |= ((value >> i) & 1u) << used;
            if (++used == 8) {
                out.push_back(static_cast<char>(bits));
                bits = 0;
                used = 0;
            }
        }
    };
    // Sends the highest bit first, the reverse of put, which starts with the lowest.
    const auto put_code = [&](unsigned int code, int count) {
        for (int i = count - 1; i >= 0; --i) {
            put((code >> i) & 1u, 1);
        }
    };
    put(1, 1);  // the last block
    put(1, 2);  // fixed Huffman codes
    unsigned long long a = 1;
    unsigned long long b = 0;
    for (unsigned char byte : prefix) {
        // Fixed literal codes: 0 to 143 take 8 bits counted from 0x30, 144 to 255 take 9 bits from
        // 0x190. Byte 65 becomes 0x71, byte 200 becomes 0x1C8.
        if (byte < 144) {
            put_code(0x30u + byte, 8);
        } else {
            put_code(0x190u + (byte - 144u), 9);
        }
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    unsigned long long left = size;
    // A match copies earlier output, so one zero has to stand there first: the prefix may be empty
    // or end in another byte.
    if (left > 0) {
        put_code(0x30, 8);  // the literal 0
        --left;
    }
    // 13 bits stand for 258 bytes. Size 1000 makes one literal, three matches (774 bytes) and 225
    // more literals.
    while (left >= 258) {
        put_code(0xC5, 8);  // length 258 (code 285), no extra bits
        put_code(0, 5);     // distance 1
        left -= 258;
    }
    while (left > 0) {
        put_code(0x30, 8);
        --left;
    }
    put_code(0, 7);  // end of block
    // The unused bits of the last byte stay zero, as the checksum starts on a byte boundary.
    if (used > 0) {
        out.push_back(static_cast<char>(bits));
    }
    // Adler-32: zero bytes leave the sum of the bytes as it is and add it once a byte to the sum of sums.
    b = (b + a * (size % 65521)) % 65521;
    // With no prefix and size 1000, b is 1000 and a is 1, which gives 0x03E80001, written highest
    // byte first.
    const unsigned long long adler = (b << 16) | a;
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((adler >> shift) & 0xff));
    }
    return out;
}

std::string sample_booklet_pdf(int pages)
{
    // WinAnsi octal escapes: \344 ä, \366 ö, \374 ü, \337 ß.
    const std::vector<std::string> body = {
        "Liebe Mitglieder, in diesem Heft finden Sie die Termine f\\374r das",
        "Fr\\374hjahr, Berichte aus den Gruppen und die Ergebnisse der letzten",
        "Versammlung. Wir danken allen, die bei der Gestaltung geholfen haben.",
        "Die Treffen finden wie gewohnt im Gemeindehaus statt; bitte bringen",
        "Sie f\\374r die Werkstatt eigenes Material mit. Gr\\366\\337ere Gruppen melden",
        "sich bitte eine Woche vorher an, damit gen\\374gend Pl\\344tze bereitstehen.",
    };
    std::string kids;
    for (int p = 0; p < pages; ++p) {
        // Objects 1 to 4 are the catalog, the page tree and two fonts; page p (from 0) is object 5
        // + 2p and its content 6 + 2p. The pushes below must keep this order.
        kids += std::to_string(5 + 2 * p) + " 0 R ";
    }
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Count " + std::to_string(pages) + " /Kids [ " + kids + "] >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>",
    };
    for (int p = 0; p < pages; ++p) {
        const std::string number = std::to_string(p + 1);
        // Four pages make a chapter: p = 5 gives "Kapitel 2.2".
        std::string content = "BT /F2 26 Tf 64 760 Td (Kapitel " + std::to_string(p / 4 + 1) + "." +
                              std::to_string(p % 4 + 1) + ") Tj ET\n";
        int y = 712;
        // Twelve lines, 18 points apart, run from 712 down to 514 and so stay above the figure,
        // whose top edge is at 470.
        for (int round = 0; round < 2; ++round) {
            for (const std::string& line : body) {
                content += "BT /F1 12 Tf 64 " + std::to_string(y) + " Td (" + line + ") Tj ET\n";
                y -= 18;
            }
        }
        content += "0.86 0.82 0.76 rg 64 250 467 220 re f\n";
        content += "0.45 0.40 0.35 rg BT /F1 14 Tf 250 354 Td (Abbildung " + number + ") Tj ET\n";
        // Back to black, since the caption's fill colour would otherwise carry over to the page
        // number.
        content += "0 0 0 rg BT /F1 10 Tf 290 40 Td (Seite " + number + ") Tj ET\n";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R "
                          "/F2 4 0 R >> >> /Contents " + std::to_string(6 + 2 * p) + " 0 R >>");
        objects.push_back(raw_stream("", content));
    }
    return raw_pdf(objects);
}

// A cross-reference stream row with /W [1 4 2].
std::string xref_row(int type, unsigned long long field, int generation)
{
    // Seven bytes, high bytes first: type 1, field 300, generation 0 gives 01 00 00 01 2C 00 00.
    // Bits of field above the 32nd are dropped.
    std::string row(1, static_cast<char>(type));
    for (int shift = 24; shift >= 0; shift -= 8) {
        row.push_back(static_cast<char>((field >> shift) & 0xff));
    }
    row.push_back(static_cast<char>((generation >> 8) & 0xff));
    row.push_back(static_cast<char>(generation & 0xff));
    return row;
}

// A PDF with a cross-reference stream. Objects are numbered from 1; an object whose text is empty lives
// in the object stream with the number objstm, as the only object of it. The last object is the
// cross-reference stream; its rows, followed by data, are compressed with make_data.
std::string xref_stream_pdf(const std::vector<std::string>& objects, int objstm,
                            const std::function<std::string(const std::string&)>& make_data, const std::string& filter)
{
    std::string text = "%PDF-1.7\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Recorded for empty objects too, so that offsets and objects share their indexes.
        offsets.push_back(text.size());
        if (!objects[i].empty()) {
            text += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
        }
    }
    const int self = static_cast<int>(objects.size()) + 1;
    const std::size_t xref = text.size();
    std::string rows = xref_row(0, 0, 65535);
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // In a row of type 2 the last field is the index within the object stream, here 0.
        rows += objects[i].empty() ? xref_row(2, static_cast<unsigned>(objstm), 0) : xref_row(1, offsets[i], 0);
    }
    // The stream lists itself as well: three objects make self 4, /Size 5 and five rows of 7
    // bytes.
    rows += xref_row(1, xref, 0);
    // filter goes into the dictionary as given, so it has to describe what make_data did to the
    // rows.
    const std::string data = make_data(rows);
    text += std::to_string(self) + " 0 obj\n" +
            raw_stream("/Type /XRef /Size " + std::to_string(self + 1) + " /W [1 4 2] /Root 1 0 R " + filter, data) +
            "\nendobj\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return text;
}

}  // namespace bindorel::testing
