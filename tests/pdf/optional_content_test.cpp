// Optional content in the outputs, read back with QPDF: what differs between screen and paper (print
// usage, print events) and which groups each output keeps.

#include "bindorel/pdf.hpp"
#include "support/files.hpp"
#include "support/raw_pdf.hpp"
#include "support/recipes.hpp"

#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bindorel::pdf {
namespace {

using testing::TempDir;

// A document whose pages each draw in one layer, named by the page's group key ("" for none). The
// groups: "Wasserzeichen" (W: printed off, shown on screen, by its usage and the print and view
// events), "Antworten" (A: off by default), "Notizen" (N: on), "Unbenutzt" (U: used by no page).
// Page 1 also carries a printable annotation in layer W unless told otherwise.
class LayeredInput {
public:
    // Builds the whole input in memory, with one page per entry of page_groups in that order. An
    // empty key gives a page without a layer, and a key other than W, A, N or U makes groups_.at()
    // throw. The groups must exist before the configuration and the pages, because both store
    // references to them.
    explicit LayeredInput(const std::vector<std::string>& page_groups, bool annotation_in_layer = true)
    {
        pdf_.emptyPDF();
        groups_["W"] = group("Wasserzeichen", "/Usage << /Print << /PrintState /OFF >> /View << /ViewState /ON >> >>");
        groups_["A"] = group("Antworten", "");
        groups_["N"] = group("Notizen", "");
        groups_["U"] = group("Unbenutzt", "");
        // The lists start empty and are filled below, since text parsed without a document to
        // refer to cannot contain indirect references.
        QPDFObjectHandle config = QPDFObjectHandle::parse(
            "<< /Name (Standard) /ON [] /OFF [] /Order [] /RBGroups [] /AS [ "
            "<< /Event /Print /Category [/Print] /OCGs [] >> << /Event /View /Category [/View] /OCGs [] >> ] >>");
        // getKey hands back a handle to the same array that config holds, so appendItem changes
        // config in place. The order W, N matters: the first test expects /ON to read
        // Wasserzeichen, Notizen.
        for (const char* key : {"W", "N"}) {
            config.getKey("/ON").appendItem(groups_[key]);
        }
        config.getKey("/OFF").appendItem(groups_["A"]);
        // A panel tree with a labelled branch for U alone, which no output keeps.
        QPDFObjectHandle order = config.getKey("/Order");
        order.appendItem(groups_["W"]);
        // A nested array whose first item is a string is a labelled branch. The label has an
        // umlaut, so it goes through newUnicodeString, which takes UTF-8 and encodes it for PDF;
        // newString would store the bytes as they are.
        order.appendItem(QPDFObjectHandle::newArray(
            std::vector<QPDFObjectHandle>{QPDFObjectHandle::newUnicodeString("Lösungen"), groups_["A"], groups_["N"]}));
        order.appendItem(QPDFObjectHandle::newArray(
            std::vector<QPDFObjectHandle>{QPDFObjectHandle::newString("Leer"), groups_["U"]}));
        // The radio-button set pairs a group in use with U, so the first test can see the set
        // shrink to A alone instead of disappearing or keeping U.
        config.getKey("/RBGroups").appendItem(
            QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{groups_["A"], groups_["U"]}));
        // Both events, print at index 0 and view at index 1, govern W. The first test relies on
        // these positions.
        for (int i = 0; i < 2; ++i) {
            config.getKey("/AS").getArrayItem(i).getKey("/OCGs").appendItem(groups_["W"]);
        }
        // The map iterates by key, so /OCGs lists A, N, U, W whatever the order of creation. The
        // expected name lists in the tests follow from this order.
        QPDFObjectHandle all = QPDFObjectHandle::newArray();
        for (const auto& [key, value] : groups_) {
            all.appendItem(value);
        }
        QPDFObjectHandle properties = QPDFObjectHandle::newDictionary();
        properties.replaceKey("/OCGs", all);
        properties.replaceKey("/D", config);
        // An alternative configuration that turns off W and U. With U unused, W alone should
        // remain in its /OFF list.
        properties.replaceKey("/Configs", QPDFObjectHandle::parse("[ << /Name (Druck) /OFF [] >> ]"));
        properties.getKey("/Configs").getArrayItem(0).getKey("/OFF").appendItem(groups_["W"]);
        properties.getKey("/Configs").getArrayItem(0).getKey("/OFF").appendItem(groups_["U"]);
        pdf_.getRoot().replaceKey("/OCProperties", properties);

        int number = 0;
        for (const std::string& key : page_groups) {
            ++number;
            std::string content = "0 0 1 rg 100 100 200 200 re f\n";
            QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
            // The layer takes two matching parts: the BDC and EMC operators around the drawing,
            // and a /Properties entry that resolves the name /L to the group. A page with an empty
            // key gets neither, so its content uses no group.
            if (!key.empty()) {
                content = "/OC /L BDC\n" + content + "EMC\n";
                resources.replaceKey("/Properties", QPDFObjectHandle::newDictionary());
                resources.getKey("/Properties").replaceKey("/L", groups_.at(key));
            }
            QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 595 842] >>");
            page.replaceKey("/Resources", resources);
            page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf_, content));
            if (number == 1 && annotation_in_layer) {
                QPDFObjectHandle appearance =
                    QPDFObjectHandle::newStream(&pdf_, "1 0 0 rg 0 0 50 50 re f\n");
                // The new stream's dictionary has none of these keys yet, so merging simply copies
                // them in. They turn the plain stream into a form XObject, which an annotation
                // appearance has to be.
                appearance.getDict().mergeResources(
                    QPDFObjectHandle::parse("<< /Type /XObject /Subtype /Form /BBox [0 0 50 50] >>"));
                QPDFObjectHandle annotation = pdf_.makeIndirectObject(QPDFObjectHandle::parse(
                    "<< /Type /Annot /Subtype /Stamp /F 4 /Rect [300 300 350 350] >>"));
                // This entry alone puts W to use, even when page 1 draws in no layer itself. Tests
                // that need W unused must pass false for annotation_in_layer.
                annotation.replaceKey("/OC", groups_["W"]);
                annotation.replaceKey("/AP", QPDFObjectHandle::newDictionary());
                annotation.getKey("/AP").replaceKey("/N", appearance);
                page.replaceKey("/Annots", QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{annotation}));
            }
            // The false appends the page at the end, which keeps page numbers in step with
            // page_groups.
            QPDFPageDocumentHelper(pdf_).addPage(QPDFPageObjectHelper(pdf_.makeIndirectObject(page)), false);
        }
    }

    void write(const Path& path)
    {
        // path.string() returns a temporary. Naming it keeps the characters alive for as long as
        // the writer may refer to them.
        const std::string name = path.string();
        QPDFWriter writer(pdf_, name.c_str());
        writer.write();
    }

private:
    // The usage text is spliced in as raw PDF syntax, so it must be empty or hold complete key and
    // value pairs. The group is made indirect so that lists, pages and annotations all refer to
    // one object, which the tests check by object number.
    QPDFObjectHandle group(const std::string& name, const std::string& usage)
    {
        QPDFObjectHandle dict = QPDFObjectHandle::parse("<< /Type /OCG " + usage + " >>");
        dict.replaceKey("/Name", QPDFObjectHandle::newUnicodeString(name));
        return pdf_.makeIndirectObject(dict);
    }

    // Owns the objects behind the handles in groups_. Being declared first, it is destroyed after
    // them.
    QPDF pdf_;
    std::map<std::string, QPDFObjectHandle> groups_;
};

// Handles taken from the document depend on it, so callers keep the returned pointer for as long
// as they read from them.
std::unique_ptr<QPDF> open(const Path& path)
{
    auto pdf = std::make_unique<QPDF>();
    pdf->processFile(path.string().c_str());
    return pdf;
}

std::string name_of(QPDFObjectHandle group)
{
    return group.getKey("/Name").getUTF8Value();
}

// Flattens a list for comparison: a group gives its name, a string its text, and a nested array
// just its first entry in brackets, so [(Lösungen) A N] becomes "[Lösungen]". Nested arrays must
// not be empty, because front() is called on the result, and the list must not contain itself,
// because the recursion has no cycle check.
std::vector<std::string> names_of(QPDFObjectHandle list)
{
    std::vector<std::string> names;
    for (QPDFObjectHandle item : list.aitems()) {
        names.push_back(item.isArray() ? "[" + names_of(item).front() + "]" : item.isString() ? item.getUTF8Value()
                                                                                               : name_of(item));
    }
    return names;
}

// The group a content stream's marked content names through its resources.
QPDFObjectHandle layer_of(QPDFObjectHandle resources, const std::string& name = "/L")
{
    return resources.getKey("/Properties").getKey(name);
}

// U is missing from the page list, so each place in the configuration that names it should lose
// it, while W, A and N keep their states.
TEST(OptionalContent, PrintUsageAndEventsComeAlongForTheGroupsInUse)
{
    TempDir dir;
    LayeredInput({"W", "A", "", "N"}).write(dir / "ebenen.pdf");
    for (OutputMode mode : {OutputMode::ORDER, OutputMode::SHEETS}) {
        SCOPED_TRACE(mode == OutputMode::ORDER ? "order" : "sheets");
        const Path output = dir / "ausgabe.pdf";
        create_booklet_pdf(dir / "ebenen.pdf", output, mode);
        std::unique_ptr<QPDF> written = open(output);
        QPDFObjectHandle properties = written->getRoot().getKey("/OCProperties");
        // Stops the test here on failure, since all the following checks read from inside this
        // dictionary.
        ASSERT_TRUE(properties.isDictionary());
        QPDFObjectHandle groups = properties.getKey("/OCGs");
        EXPECT_EQ(names_of(groups), (std::vector<std::string>{"Antworten", "Notizen", "Wasserzeichen"}));
        // Index 2 is Wasserzeichen by the order just checked. The handle serves below as the
        // reference for identity checks.
        QPDFObjectHandle watermark = groups.getArrayItem(2);
        EXPECT_EQ(watermark.getKey("/Usage").getKey("/Print").getKey("/PrintState").getName(), "/OFF");

        QPDFObjectHandle config = properties.getKey("/D");
        EXPECT_EQ(names_of(config.getKey("/ON")), (std::vector<std::string>{"Wasserzeichen", "Notizen"}));
        EXPECT_EQ(names_of(config.getKey("/OFF")), (std::vector<std::string>{"Antworten"}));
        // The branch labelled "Leer" held U alone, so its label has to go along with it. The other
        // branch shows up here by its label, and the next check reads its full contents.
        EXPECT_EQ(names_of(config.getKey("/Order")), (std::vector<std::string>{"Wasserzeichen", "[Lösungen]"}));
        EXPECT_EQ(names_of(config.getKey("/Order").getArrayItem(1)),
                  (std::vector<std::string>{"Lösungen", "Antworten", "Notizen"}));
        // unparse writes an indirect object as its reference, so this compares object identity,
        // not just names. The pair of A and U is reduced to A.
        EXPECT_EQ(config.getKey("/RBGroups").unparse(), "[ [ " + groups.getArrayItem(0).unparse() + " ] ]");
        QPDFObjectHandle print = config.getKey("/AS").getArrayItem(0);
        EXPECT_EQ(print.getKey("/Event").getName(), "/Print");
        EXPECT_EQ(print.getKey("/Category").unparse(), "[ /Print ]");
        EXPECT_EQ(print.getKey("/OCGs").unparse(), "[ " + watermark.unparse() + " ]");
        EXPECT_EQ(config.getKey("/AS").getArrayItem(1).getKey("/Event").getName(), "/View");
        QPDFObjectHandle alternative = properties.getKey("/Configs").getArrayItem(0);
        EXPECT_EQ(alternative.getKey("/Name").getUTF8Value(), "Druck");
        EXPECT_EQ(alternative.getKey("/OFF").unparse(), "[ " + watermark.unparse() + " ]");

        // The content names the very groups the configuration lists.
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(*written).getAllPages();
        if (mode == OutputMode::ORDER) {
            // Output page 2 is input page 1 (W), page 3 is input page 2 (A).
            EXPECT_EQ(layer_of(pages.at(1).getObjectHandle().getKey("/Resources")).getObjGen(),
                      watermark.getObjGen());
            EXPECT_EQ(name_of(layer_of(pages.at(2).getObjectHandle().getKey("/Resources"))), "Antworten");
            EXPECT_EQ(pages.at(1).getObjectHandle().getKey("/Annots").getArrayItem(0).getKey("/OC").getObjGen(),
                      watermark.getObjGen());
        } else {
            // Sheet 1 carries input pages 4 (left) and 1 (right, with the annotation baked in).
            QPDFObjectHandle right = pages.at(0).getObjectHandle().getKey("/Resources").getKey("/XObject").getKey("/Fx2");
            // The right half nests two levels. The page's own content sits in the form /Fxp and
            // still finds W through /L in its own resources, while the baked annotation is drawn
            // in the outer stream and needs an entry of its own, /OCa1.
            QPDFObjectHandle inner = right.getDict().getKey("/Resources");
            EXPECT_EQ(layer_of(inner.getKey("/XObject").getKey("/Fxp").getDict().getKey("/Resources")).getObjGen(),
                      watermark.getObjGen());
            const std::shared_ptr<Buffer> data = right.getStreamData();
            // The buffer is not a terminated string, so its size is passed along.
            const std::string drawn(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
            EXPECT_NE(drawn.find("/OC /OCa1 BDC"), std::string::npos) << drawn;
            EXPECT_EQ(layer_of(inner, "/OCa1").getObjGen(), watermark.getObjGen());
        }
    }
}

// Page 2 brings in A and the annotation on page 1 brings in W, so the first signature lists both.
// Pages 5 and 8 both use N, which the second signature lists once.
TEST(OptionalContent, EachSignatureKeepsTheGroupsItsPagesUse)
{
    TempDir dir;
    // One sheet per signature: pages 1-4 and 5-8.
    LayeredInput({"", "A", "", "", "N", "", "", "N"}).write(dir / "ebenen.pdf");
    for (OutputMode mode : {OutputMode::ORDER, OutputMode::SHEETS}) {
        SCOPED_TRACE(mode == OutputMode::ORDER ? "order" : "sheets");
        // The last argument limits a signature to one sheet, which holds four pages, so eight
        // pages give two files. The output path names a folder here, not a file.
        const BookletResult result = create_booklet_pdf(dir / "ebenen.pdf", dir / "lagen", mode, {}, {}, 1);
        ASSERT_EQ(result.output_paths().size(), 2u);
        // Page 1's annotation lies in W: the first signature keeps it with its group.
        const std::vector<std::vector<std::string>> expected = {{"Antworten", "Wasserzeichen"}, {"Notizen"}};
        for (std::size_t i = 0; i < 2; ++i) {
            std::unique_ptr<QPDF> written = open(result.output_paths()[i]);
            QPDFObjectHandle properties = written->getRoot().getKey("/OCProperties");
            EXPECT_EQ(names_of(properties.getKey("/OCGs")), expected[i]) << "signature " << i + 1;
        }
    }
}

// The second input defines all four groups and a full configuration but uses none of them: its
// pages have empty keys and the annotation is left out. Defining groups is therefore not enough to
// get /OCProperties into an output.
TEST(OptionalContent, OutputsWithoutGroupsInUseGetNoConfiguration)
{
    TempDir dir;
    testing::write_numbered_pdf(dir / "schlicht.pdf", 3);
    LayeredInput({"", "", ""}, false).write(dir / "ungenutzt.pdf");
    for (const char* input : {"schlicht.pdf", "ungenutzt.pdf"}) {
        for (OutputMode mode : {OutputMode::ORDER, OutputMode::SHEETS}) {
            SCOPED_TRACE(input);
            create_booklet_pdf(dir / input, dir / "ausgabe.pdf", mode);
            // The temporary document lives until the end of the full expression, so the root is
            // still valid when hasKey runs.
            EXPECT_FALSE(open(dir / "ausgabe.pdf")->getRoot().hasKey("/OCProperties"));
        }
    }
}

// Checks both that the walk ends and that the tree written to the output is finite.
TEST(OptionalContent, APanelTreeThatContainsItselfIsWalkedOnce)
{
    TempDir dir;
    // Every level names the tree itself twenty times: walked naively, that is 20^32 branches.
    std::string order = "[6 0 R";
    for (int i = 0; i < 20; ++i) {
        order += " 5 0 R";
    }
    order += "]";
    // The page has to draw in the group. Without a group in use the output would get no
    // configuration, and there would be no panel tree to check.
    const std::string content = "/OC /L BDC 0 0 1 rg 10 10 100 100 re f EMC\n";
    // Objects are numbered from 1 by their place in this list, so the panel tree is object 5 and
    // the group object 6. Inserting an entry earlier shifts the references written in the texts.
    testing::write_bytes(dir / "schleife.pdf",
                         testing::raw_pdf({
                             "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [6 0 R] /D << /Order 5 0 R >> >> >>",
                             "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
                             "/Resources << /Properties << /L 6 0 R >> >> >>",
                             testing::raw_stream("", content),
                             order,
                             "<< /Type /OCG /Name (Ebene) >>",
                         }));
    create_booklet_pdf(dir / "schleife.pdf", dir / "ausgabe.pdf", OutputMode::SHEETS);
    std::unique_ptr<QPDF> written = open(dir / "ausgabe.pdf");
    QPDFObjectHandle config = written->getRoot().getKey("/OCProperties").getKey("/D");
    // The twenty references to the tree shrink to a single nested branch. names_of itself would
    // never return if the output still contained a cycle.
    EXPECT_EQ(names_of(config.getKey("/Order")), (std::vector<std::string>{"Ebene", "[Ebene]"}));
}

}  // namespace
}  // namespace bindorel::pdf
