// Path terms on both platforms' path text.

#include "bindorel/pdf/path_terms.hpp"

#include <gtest/gtest.h>

namespace bindorel::pdf {
namespace {

// Checks path functions that work on text under an explicitly passed flavor, so a single run
// covers both the POSIX and the Windows rules whatever the host. The splitting functions are
// tested first, then normalisation to native form, and then the functions that build new paths,
// whose expected results are in native form too. The cases are plain tables or literals with no
// shared state, and the paths in them need not exist on disk.
constexpr PathFlavor POSIX = PathFlavor::POSIX;
constexpr PathFlavor WINDOWS = PathFlavor::WINDOWS;

struct TermsCase {
    PathFlavor flavor;
    const char* path;
    const char* last;
    const char* suffix;
    const char* stem;
    const char* parent;
};

TEST(PathTerms, ComponentsSuffixStemAndParent)
{
    // In each row stem plus suffix gives back the last component. A dot that starts or ends the
    // name opens no suffix, so ".pdf" and "Heft." are all stem. A path without a last component is
    // its own parent, except that the empty path yields ".".
    const std::vector<TermsCase> cases = {
        {POSIX, "/data/Heft.pdf", "Heft.pdf", ".pdf", "Heft", "/data"},
        {POSIX, "/data/Heft.final.PDF", "Heft.final.PDF", ".PDF", "Heft.final", "/data"},
        {POSIX, "Heft.pdf", "Heft.pdf", ".pdf", "Heft", "."},
        {POSIX, "/data/x-bindelagen/", "x-bindelagen", "", "x-bindelagen", "/data"},
        {POSIX, "/data/.pdf", ".pdf", "", ".pdf", "/data"},
        {POSIX, "/data/Heft.", "Heft.", "", "Heft.", "/data"},
        {POSIX, "/data/Heft", "Heft", "", "Heft", "/data"},
        {POSIX, "/Heft.pdf", "Heft.pdf", ".pdf", "Heft", "/"},
        {POSIX, "/data/..", "..", "", "..", "/data"},
        {POSIX, "a\\b.pdf", "a\\b.pdf", ".pdf", "a\\b", "."},  // the backslash is an ordinary character here
        {POSIX, "/", "", "", "", "/"},
        {POSIX, ".", "", "", "", "."},
        {POSIX, "", "", "", "", "."},
        {WINDOWS, "C:\\Docs\\Heft.pdf", "Heft.pdf", ".pdf", "Heft", "C:\\Docs"},
        {WINDOWS, "C:/Docs//Sub/./Heft.pdf", "Heft.pdf", ".pdf", "Heft", "C:\\Docs\\Sub"},
        {WINDOWS, "C:Heft.pdf", "Heft.pdf", ".pdf", "Heft", "C:"},
        {WINDOWS, "C:/Heft.pdf", "Heft.pdf", ".pdf", "Heft", "C:\\"},
        {WINDOWS, "C:", "", "", "", "C:"},
        {WINDOWS, "C:\\", "", "", "", "C:\\"},
        {WINDOWS, "\\\\server\\share\\Heft.pdf", "Heft.pdf", ".pdf", "Heft", "\\\\server\\share"},
    };
    for (const TermsCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(last_component(c.path, c.flavor), c.last);
        EXPECT_EQ(suffix(c.path, c.flavor), c.suffix);
        EXPECT_EQ(stem(c.path, c.flavor), c.stem);
        EXPECT_EQ(parent(c.path, c.flavor), c.parent);
    }
}

TEST(PathTerms, NativeForm)
{
    // Repeated separators, "." components and a trailing separator go, but ".." stays: removing it
    // together with the component before it could name another file when that component is a
    // symbolic link.
    const std::vector<std::tuple<PathFlavor, const char*, const char*>> cases = {
        {POSIX, "/out//x/./Heft.pdf", "/out/x/Heft.pdf"},
        {POSIX, "/out/x/", "/out/x"},
        {POSIX, "/out/../x", "/out/../x"},
        {POSIX, "./Heft.pdf", "Heft.pdf"},
        {POSIX, "//", "/"},
        {POSIX, "a/./b/../c", "a/b/../c"},
        {WINDOWS, "C:/Druck/Heft-druckbogen.pdf", "C:\\Druck\\Heft-druckbogen.pdf"},
        {WINDOWS, "C:\\Druck\\\\Sub\\.\\", "C:\\Druck\\Sub"},
        {WINDOWS, "C:/", "C:\\"},
        {WINDOWS, "..\\x/y", "..\\x\\y"},
        {WINDOWS, "//server/share/x", "\\\\server\\share\\x"},
    };
    for (const auto& [flavor, path, native] : cases) {
        EXPECT_EQ(native_form(path, flavor), native) << path;
    }
}

TEST(PathTerms, ReplacingTheLastComponentGivesNativeForm)
{
    EXPECT_EQ(replace_last_component("C:/Docs//Sub/./Heft.pdf", "Heft-druckbogen.pdf", WINDOWS),
              "C:\\Docs\\Sub\\Heft-druckbogen.pdf");
    EXPECT_EQ(replace_last_component("/data/x-bindelagen/", "y", POSIX), "/data/y");
    EXPECT_EQ(replace_last_component("Heft.final.PDF", "Heft.final-bindelagen", POSIX), "Heft.final-bindelagen");
    // With no last component to replace, the result is nullopt rather than a guessed path; "//"
    // belongs here because it reduces to the root.
    for (const char* none : {"/", ".", "", "//"}) {
        EXPECT_EQ(replace_last_component(none, "x", POSIX), std::nullopt) << none;
    }
    for (const char* none : {"C:", "C:\\", "\\", "."}) {
        EXPECT_EQ(replace_last_component(none, "x", WINDOWS), std::nullopt) << none;
    }
}

TEST(PathTerms, SuffixReplacementOfAnOutputPath)
{
    // Only the text from the last dot is exchanged, so "Heft.final" loses ".final", while
    // ".hidden" has no suffix and gets one appended. A trailing separator is dropped first:
    // "/out/" becomes "/out.pdf" beside the directory, not a file inside it.
    const std::vector<std::tuple<PathFlavor, const char*, const char*>> cases = {
        {POSIX, "/out/Heft", "/out/Heft.pdf"},
        {POSIX, "/out/Heft.txt", "/out/Heft.pdf"},
        {POSIX, "/out/Heft.final", "/out/Heft.pdf"},
        {POSIX, "/out/.hidden", "/out/.hidden.pdf"},
        {POSIX, "/out", "/out.pdf"},
        {POSIX, "/out/", "/out.pdf"},
        {POSIX, "/out//x/./Heft", "/out/x/Heft.pdf"},
        {WINDOWS, "C:/Out/Heft.final", "C:\\Out\\Heft.pdf"},
    };
    for (const auto& [flavor, path, corrected] : cases) {
        EXPECT_EQ(replace_suffix(path, ".pdf", flavor), corrected) << path;
    }
    EXPECT_EQ(replace_suffix("/", ".pdf", POSIX), std::nullopt);
}

TEST(PathTerms, Joining)
{
    // A trailing separator on the directory must not be doubled.
    EXPECT_EQ(join_path("/out/Heft-bindelagen/", "druckplan.txt", POSIX), "/out/Heft-bindelagen/druckplan.txt");
    EXPECT_EQ(join_path("C:/Druck/Heft-bindelagen", "Heft-lage-01.pdf", WINDOWS),
              "C:\\Druck\\Heft-bindelagen\\Heft-lage-01.pdf");
    // The current directory adds no "./" prefix to the joined name.
    EXPECT_EQ(join_path(".", "x.pdf", POSIX), "x.pdf");
}

}  // namespace
}  // namespace bindorel::pdf
