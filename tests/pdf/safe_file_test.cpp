// Writing a file completely under a temporary name before it replaces its final name.

#include "bindorel/pdf/safe_file.hpp"
#include "bindorel/pdf/safe_file.hpp"
#include "bindorel/pdf/temporary_files.hpp"
#include "support/files.hpp"
#include "support/processes.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include <sys/stat.h>

namespace bindorel::pdf {
namespace {

using testing::FileSizeLimit;
using testing::names_in;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

// The callback captures its own copy of the text, so it stays usable after a temporary passed here
// is gone. It drops the result of fwrite: a short write shows up only if the code under test
// checks the stream itself, which the size limit test relies on.
std::function<void(std::FILE*)> writes(const std::string& text)
{
    return [text](std::FILE* stream) { std::fwrite(text.data(), 1, text.size(), stream); };
}

// GoogleTest builds a new fixture object for each test, so the folder listings below show only
// what that one test put there.
class SafeFile : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(SafeFile, WritesTheFileAndLeavesNothingElse)
{
    write_file_atomically(dir / "neu.pdf", writes("Inhalt"));
    EXPECT_EQ(read_bytes(dir / "neu.pdf"), "Inhalt");
    // Comparing the whole listing catches a leftover under any name, without the test having to
    // know how temporary files are called.
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"neu.pdf"});

    write_file_atomically(dir / "neu.pdf", writes("Ersatz"));
    EXPECT_EQ(read_bytes(dir / "neu.pdf"), "Ersatz");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"neu.pdf"});
}

TEST_F(SafeFile, AFailedWriteKeepsTheEarlierFileAndLeavesNoTemporaryFile)
{
    write_bytes(dir / "alt.pdf", "frueher");
    EXPECT_THROW(write_file_atomically(dir / "alt.pdf",
                                       [](std::FILE* stream) {
                                           // Some output goes to the stream before the throw, so
                                           // the failure comes with a half-written temporary file.
                                           // The exception has to reach the caller with its own
                                           // type, and the old content has to survive.
                                           std::fputs("halb", stream);
                                           throw std::runtime_error("abgebrochen");
                                       }),
                 std::runtime_error);
    EXPECT_EQ(read_bytes(dir / "alt.pdf"), "frueher");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"alt.pdf"});

    // Here no earlier file exists, so a failure must leave the name absent rather than create an
    // empty file. alt.pdf from the first half is still the only entry.
    EXPECT_THROW(write_file_atomically(dir / "nie.pdf", [](std::FILE*) { throw std::runtime_error("nein"); }),
                 std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists(dir / "nie.pdf"));
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"alt.pdf"});
}

TEST_F(SafeFile, FileSystemErrorsNameThePathAndTheReason)
{
    write_bytes(dir / "alt.pdf", "frueher");
    {
        // The text is 64 * 1024 = 65536 bytes against a limit of 1024, so it cannot fit. The block
        // ends the limit's lifetime before the later writes.
        const FileSizeLimit limit(1024);
        try {
            write_file_atomically(dir / "alt.pdf", writes(std::string(64 * 1024, 'x')));
            FAIL() << "a write beyond the size limit succeeded";
        } catch (const std::system_error& error) {
            EXPECT_EQ(error.code(), std::errc::file_too_large);
            // The exact comparison pins the final name as the prefix of the message; the name of
            // the temporary file, where the write really failed, would not match.
            EXPECT_EQ(std::string(error.what()), (dir / "alt.pdf").string() + ": File too large");
        }
    }
    EXPECT_EQ(read_bytes(dir / "alt.pdf"), "frueher");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"alt.pdf"});

    try {
        write_file_atomically(dir / "fehlt" / "neu.pdf", writes("x"));
        FAIL() << "a file was written into a missing folder";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
        EXPECT_NE(std::string(error.what()).find((dir / "fehlt" / "neu.pdf").string()), std::string::npos);
    }

    std::filesystem::create_directory(dir / "ordner.pdf");
    // A file cannot be renamed onto a folder, not even an empty one. The folder has to stay, and
    // the listing below shows that the finished temporary file is removed after this late failure
    // too.
    EXPECT_THROW(write_file_atomically(dir / "ordner.pdf", writes("x")), std::system_error);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "ordner.pdf"));
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"alt.pdf", "ordner.pdf"}));
}

// A set of files takes its names only on commit, all of them; until then, and when it cannot, every
// name keeps what it held.
TEST_F(SafeFile, ASetTakesItsNamesTogetherOrNotAtAll)
{
    write_bytes(dir / "a.pdf", "frueher a");
    {
        StagedFiles set;
        set.write(dir / "a.pdf", writes("neu a"));
        set.write(dir / "b.pdf", writes("neu b"));
        EXPECT_EQ(read_bytes(dir / "a.pdf"), "frueher a");
        EXPECT_FALSE(std::filesystem::exists(dir / "b.pdf"));
        // Three entries are the old a.pdf and one temporary file each for a.pdf and b.pdf. They
        // lie in the folder of their targets, where a rename does not have to cross file systems.
        EXPECT_EQ(names_in(dir.path()).size(), 3u) << "the two temporary files beside a.pdf";
        // Dropped without commit: nothing of it stays.
    }
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"a.pdf"});

    // A write that fails keeps the files staged before it; dropping the set removes them.
    {
        StagedFiles set;
        set.write(dir / "a.pdf", writes("neu a"));
        EXPECT_THROW(set.write(dir / "b.pdf", [](std::FILE*) { throw std::runtime_error("abgebrochen"); }),
                     std::runtime_error);
        // Two entries are a.pdf and its staged replacement: the failed write has already removed
        // its own temporary file, while the set is still alive.
        EXPECT_EQ(names_in(dir.path()).size(), 2u);
    }
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"a.pdf"});
    EXPECT_EQ(read_bytes(dir / "a.pdf"), "frueher a");

    // A folder under a later name is found before the first file is put in place.
    std::filesystem::create_directory(dir / "c.pdf");
    {
        StagedFiles set;
        set.write(dir / "a.pdf", writes("neu a"));
        // Staging over a folder succeeds, as it writes only under a temporary name. The order
        // matters: a.pdf is staged first, so a commit that renamed one by one without looking
        // ahead would have replaced it before failing here.
        set.write(dir / "c.pdf", writes("neu c"));
        try {
            set.commit();
            FAIL() << "a file replaced a folder";
        } catch (const std::system_error& error) {
            EXPECT_EQ(error.code(), std::errc::is_a_directory);
            EXPECT_EQ(std::string(error.what()), (dir / "c.pdf").string() + ": Is a directory");
        }
    }
    EXPECT_EQ(read_bytes(dir / "a.pdf"), "frueher a");
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"a.pdf", "c.pdf"}));

    // This set lives until the end of the test, so the listing below is taken before its
    // destructor runs: commit alone must leave no temporary names.
    StagedFiles set;
    set.write(dir / "a.pdf", writes("neu a"));
    set.write(dir / "b.pdf", writes("neu b"));
    set.commit();
    EXPECT_EQ(read_bytes(dir / "a.pdf"), "neu a");
    EXPECT_EQ(read_bytes(dir / "b.pdf"), "neu b");
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"a.pdf", "b.pdf", "c.pdf"}));
}

#ifdef __linux__
// The files of a set are synced while the next ones are written, each through a descriptor of its own;
// every one of them is closed again, whether the set is put in place or dropped.
TEST_F(SafeFile, ASetOfManyFilesTakesThemAllAndKeepsNoDescriptor)
{
    // The iterator over /proc/self/fd holds a descriptor of its own, which is counted too. It adds
    // the same to every count, so comparing two counts remains exact.
    const auto open_descriptors = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator{});
    };
    const auto before = open_descriptors();
    constexpr int FILES = 40;
    {
        StagedFiles set;
        for (int i = 0; i < FILES; ++i) {
            // Each file has its own length, from 5000 bytes for file 0 to 5039 for file 39, so
            // contents that ended up under the wrong name are noticed.
            set.write(dir / ("lage-" + std::to_string(i) + ".pdf"), writes(std::string(5000 + i, 'x')));
        }
        set.commit();
    }
    // The count is taken after the set is destroyed, so it does not matter whether commit or the
    // destructor closes the last descriptors.
    EXPECT_EQ(open_descriptors(), before);
    ASSERT_EQ(names_in(dir.path()).size(), static_cast<std::size_t>(FILES)) << "no temporary file left";
    for (int i = 0; i < FILES; ++i) {
        EXPECT_EQ(read_bytes(dir / ("lage-" + std::to_string(i) + ".pdf")), std::string(5000 + i, 'x'));
    }
    {
        StagedFiles set;
        for (int i = 0; i < FILES; ++i) {
            set.write(dir / ("lage-" + std::to_string(i) + ".pdf"), writes("neu"));
        }
    }
    EXPECT_EQ(open_descriptors(), before);
    EXPECT_EQ(names_in(dir.path()).size(), static_cast<std::size_t>(FILES));
    // The 5000 bytes come from the first, committed set; the dropped one had staged "neu" under
    // the same name.
    EXPECT_EQ(read_bytes(dir / "lage-0.pdf"), std::string(5000, 'x'));
}
#endif

// The handlers remove what is registered and end the process by the signal; while a set is being put
// in place, the signal waits until the last rename. The signal is raised by the child itself, so the
// test knows exactly where it came.
TEST_F(SafeFile, AStopSignalRemovesRegisteredFilesAndWaitsWhileHeld)
{
    const Path registered = dir / ".neu.pdf.1234.tmp";
    const Path unregistered = dir / ".fremd.tmp";
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        testing::ChildProcess child(
            [&]() -> std::string {
                const TemporaryName name(registered);
                write_bytes(registered, "halb");
                {
                    // The name is registered and given up again at the end of this block. The file
                    // is created only afterwards, so a signal must not remove it.
                    const TemporaryName gone(unregistered);
                }
                write_bytes(unregistered, "nicht von diesem Lauf");
                {
                    // While this object lives, raise returns and the next write completes. The
                    // signal takes effect when the object is destroyed, so the return below is
                    // reached only if it got lost.
                    const StopSignalsHeld held;
                    std::raise(signal);
                    write_bytes(dir / "nach-dem-signal", "noch geschrieben");
                }
                return "the signal was lost";
            },
            [] { remove_temporary_files_on_signals(); });
        const testing::ChildProcess::Ending ending = child.wait();
        EXPECT_FALSE(ending.exited) << ending.text;
        EXPECT_EQ(ending.code, signal);
        // The default action would end the child by the same signal, so the checks above cannot
        // tell whether the handlers ran. The missing registered file does, and "nach-dem-signal"
        // proves that the signal waited.
        EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{".fremd.tmp", "nach-dem-signal"}));
        // Without this cleanup, the file of one round would satisfy the check of the next even if
        // that signal had not been held.
        std::filesystem::remove(dir / "nach-dem-signal");
        std::filesystem::remove(unregistered);
    }
}

TEST_F(SafeFile, ALinkIsFollowedAndItsTargetReplaced)
{
    std::filesystem::create_directory(dir / "ziel");
    write_bytes(dir / "ziel" / "echt.pdf", "frueher");
    // A relative target is resolved from the folder of the link, not from the working directory.
    // With the second link this makes a chain of two, and both have to survive the write.
    std::filesystem::create_symlink("ziel/echt.pdf", dir / "verweis.pdf");
    std::filesystem::create_symlink(dir / "verweis.pdf", dir / "verweis-2.pdf");

    write_file_atomically(dir / "verweis-2.pdf", writes("neu"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "verweis.pdf"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "verweis-2.pdf"));
    EXPECT_EQ(read_bytes(dir / "ziel" / "echt.pdf"), "neu");
    EXPECT_EQ(names_in(dir / "ziel"), std::vector<std::string>{"echt.pdf"});

    // A link to a file that does not exist yet creates that file.
    std::filesystem::create_symlink("ziel/spaeter.pdf", dir / "vorab.pdf");
    write_file_atomically(dir / "vorab.pdf", writes("da"));
    EXPECT_EQ(read_bytes(dir / "ziel" / "spaeter.pdf"), "da");

    // Creating a link does not check its target, so the first may point to one that does not exist
    // yet. Together they form a circle that resolves to no file.
    std::filesystem::create_symlink("schleife-b", dir / "schleife-a");
    std::filesystem::create_symlink("schleife-a", dir / "schleife-b");
    try {
        write_file_atomically(dir / "schleife-a", writes("x"));
        FAIL() << "a link loop was written through";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::errc::too_many_symbolic_link_levels);
    }
}

TEST_F(SafeFile, KeepsThePermissionsOfTheFileItReplaces)
{
    write_bytes(dir / "geschuetzt.pdf", "frueher");
    // These bits make 0640. That is neither 0600, the usual mode of a private temporary file, nor
    // the 0644 a new file gets under the common umask 022, so a match means the mode was carried
    // over.
    std::filesystem::permissions(dir / "geschuetzt.pdf",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_read);
    write_file_atomically(dir / "geschuetzt.pdf", writes("neu"));
    struct stat info {};
    ASSERT_EQ(stat((dir / "geschuetzt.pdf").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);

    // A new file gets what the umask leaves of rw for everyone, as any other new file.
    const mode_t mask = umask(0);
    // The umask can be read only by setting it, so it is put back at once; otherwise the next file
    // would be created under a mask of 0. With a mask of 022 the expected mode is 0666 & ~022 =
    // 0644.
    umask(mask);
    write_file_atomically(dir / "frisch.pdf", writes("neu"));
    ASSERT_EQ(stat((dir / "frisch.pdf").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0666u & ~mask);
}

}  // namespace
}  // namespace bindorel::pdf
