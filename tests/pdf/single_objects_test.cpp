// Reading one object of an object stream without QPDF parsing the others, and leaving every stream that
// is not what the file says to QPDF.

#include "bindorel/pdf/internal/single_objects.hpp"
#include "support/raw_pdf.hpp"

#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDF.hh>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace bindorel::pdf {
namespace {

using testing::deflated;
using testing::raw_stream;
using testing::xref_stream_pdf;

const std::string ITEM = "<< /Title (Kapitel 1) /Parent 5 0 R /Dest [3 0 R /XYZ 0 800 null] /C [1 0 0] /Count -2 >>";

// Object 6, an outline item, lives in object stream 7; objstm is that stream's object.
std::unique_ptr<QPDF> open_with_item_in(const std::string& objstm)
{
    const std::string text = xref_stream_pdf(
        {"<< /Type /Catalog /Pages 2 0 R /Outlines 5 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>", raw_stream("", "0 0 m\n"),
         "<< /Type /Outlines /First 6 0 R /Last 6 0 R /Count 1 >>", "", objstm},
        7, [](const std::string& rows) { return rows; }, "");
    auto pdf = std::make_unique<QPDF>();
    pdf->setSuppressWarnings(true);
    auto buffer = std::make_unique<Buffer>(text.size());
    std::copy(text.begin(), text.end(), buffer->getBuffer());
    pdf->processInputSource(std::make_shared<BufferInputSource>("test", buffer.release(), true));
    return pdf;
}

// An object stream of n objects, compressed.
std::string flate_stream(const std::string& head, const std::string& objects, int n = 1)
{
    return raw_stream("/Type /ObjStm /N " + std::to_string(n) + " /First " + std::to_string(head.size()) +
                          " /Filter /FlateDecode",
                      deflated(head + objects));
}

// An object of a stream that is what the file says is read alone, as QPDF would read it; from any other,
// the reference comes back for QPDF to resolve as usual.
TEST(SingleObjectReader, ReadsAnObjectAloneOnlyFromAnObjectStreamThatIsWhatTheFileSays)
{
    struct Case {
        const char* name;
        std::string objstm;
        bool alone;
    };
    const std::vector<Case> cases = {
        {"the only object", flate_stream("6 0 ", ITEM), true},
        // QPDF takes only the objects that the cross-reference stream puts here; 99 is none of them.
        {"behind another, with space around", flate_stream("99 0  6 18 ", "<< /Andere true >> \n" + ITEM + "\n", 2),
         true},
        {"two numbers a line", flate_stream("99 0\n6 12\n", "[1 2 3 4 5] " + ITEM, 2), true},
        {"stored without a filter", raw_stream("/Type /ObjStm /N 1 /First 4", "6 0 " + ITEM), true},
        {"the head names another object", flate_stream("9 0 ", ITEM), false},
        {"an offset beyond the data", flate_stream("6 999 ", ITEM), false},
        {"a number that is none", flate_stream("6 x ", ITEM), false},
        {"an object listed twice",
         raw_stream("/Type /ObjStm /N 2 /First 8 /Filter /FlateDecode", deflated("6 0 6 0 " + ITEM)), false},
        {"fewer pairs than /N", raw_stream("/Type /ObjStm /N 2 /First 4 /Filter /FlateDecode", deflated("6 0 " + ITEM)),
         false},
        {"/First beyond the data",
         raw_stream("/Type /ObjStm /N 1 /First 9999 /Filter /FlateDecode", deflated("6 0 " + ITEM)), false},
        {"a negative /N", raw_stream("/Type /ObjStm /N -1 /First 4 /Filter /FlateDecode", deflated("6 0 " + ITEM)),
         false},
        {"no /ObjStm", raw_stream("/Type /XObject /N 1 /First 4 /Filter /FlateDecode", deflated("6 0 " + ITEM)), false},
        {"a filter nobody knows", raw_stream("/Type /ObjStm /N 1 /First 4 /Filter /Unbekannt", "6 0 " + ITEM), false},
        {"data that is no deflate stream", raw_stream("/Type /ObjStm /N 1 /First 4 /Filter /FlateDecode", "6 0 " + ITEM),
         false},
        {"no stream at all", "<< /Type /ObjStm /N 1 /First 4 >>", false},
        {"nothing at the offset", flate_stream("6 0 ", "   "), false},
        {"null at the offset", flate_stream("6 0 ", "null"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QPDF> pdf = open_with_item_in(c.objstm);
        SingleObjectReader reader(*pdf);
        QPDFObjectHandle read = reader.read(pdf->getObjectByID(6, 0));
        if (!c.alone) {
            EXPECT_TRUE(read.isIndirect());
            EXPECT_EQ(read.getObjGen(), QPDFObjGen(6, 0));
            continue;
        }
        EXPECT_FALSE(read.isIndirect());
        // QPDF's own reading, of a document that has not been read alone from.
        std::unique_ptr<QPDF> fresh = open_with_item_in(c.objstm);
        EXPECT_EQ(read.unparse(), fresh->getObjectByID(6, 0).unparseResolved());
        ASSERT_TRUE(read.getKey("/Parent").isIndirect());
        EXPECT_EQ(read.getKey("/Parent").getObjGen(), QPDFObjGen(5, 0));
        EXPECT_TRUE(read.getKey("/Parent").isDictionary()) << "its references are the document's";
    }
    // What lies in no object stream is what it is.
    std::unique_ptr<QPDF> pdf = open_with_item_in(flate_stream("6 0 ", ITEM));
    SingleObjectReader reader(*pdf);
    EXPECT_EQ(reader.read(pdf->getObjectByID(5, 0)).getObjGen(), QPDFObjGen(5, 0));
    EXPECT_TRUE(reader.read(QPDFObjectHandle::newInteger(5)).isInteger());
}

// A reader decodes no more than its budget in all; what lies beyond it is left to QPDF, and a stream it
// has decoded serves its next objects without decoding again.
TEST(SingleObjectReader, LeavesAStreamQpdfHasReadToQpdf)
{
    std::unique_ptr<QPDF> pdf = open_with_item_in(flate_stream("6 0 ", ITEM));
    SingleObjectReader reader(*pdf);
    reader.read_by_qpdf(QPDFObjGen(3, 0));
    reader.read_by_qpdf(QPDFObjGen(99, 0));
    EXPECT_FALSE(reader.read(pdf->getObjectByID(6, 0)).isIndirect()) << "the page and a missing object lie in no stream";
    reader.read_by_qpdf(QPDFObjGen(6, 0));
    QPDFObjectHandle item = reader.read(pdf->getObjectByID(6, 0));
    EXPECT_TRUE(item.isIndirect());
    EXPECT_EQ(item.getKey("/Title").getUTF8Value(), "Kapitel 1");
}

TEST(SingleObjectReader, DecodesNoMoreThanItsBudget)
{
    const std::string decoded = "6 0 " + ITEM;
    std::unique_ptr<QPDF> pdf = open_with_item_in(flate_stream("6 0 ", ITEM));
    SingleObjectReader short_of_it(*pdf, decoded.size() - 1);
    EXPECT_TRUE(short_of_it.read(pdf->getObjectByID(6, 0)).isIndirect());

    SingleObjectReader just_enough(*pdf, decoded.size());
    EXPECT_FALSE(just_enough.read(pdf->getObjectByID(6, 0)).isIndirect());
    EXPECT_FALSE(just_enough.read(pdf->getObjectByID(6, 0)).isIndirect()) << "read again from the kept stream";
}

}  // namespace
}  // namespace bindorel::pdf
