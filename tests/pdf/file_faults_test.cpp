// The file system failing a job: no permission, a file where a folder should be, a write that stops
// halfway, a full disk, the process killed while it writes. Each failure ends with a German sentence that
// names the path, the system's reason after it, and leaves no half-written file under a final name and every earlier output intact.
// What a test must not do to its own process (give up root, meet a size limit, be killed) runs in a
// child process.

#include "bindorel/pdf.hpp"
#include "support/files.hpp"
#include "support/processes.hpp"
#include "support/recipes.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace bindorel::pdf {
namespace {

using testing::ChildProcess;
using testing::DocumentRecipe;
using testing::FileSizeLimit;
using testing::names_in;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

namespace fs = std::filesystem;

std::string joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : " ") + name;
    }
    return text;
}

// What a job did: "done" or the message of what it threw.
std::string run_job(const Path& input, const Path& output, OutputMode mode, std::optional<int> sheets = std::nullopt)
{
    try {
        create_booklet_pdf(input, output, mode, {}, {}, sheets);
        return "done";
    } catch (const std::exception& error) {
        return error.what();
    }
}

// Pages whose content does not compress: a run of them makes a file of a predictable, large size.
DocumentRecipe heavy_pages(int count, std::size_t bytes_per_page)
{
    DocumentRecipe recipe = testing::numbered_pages(count);
    unsigned state = 12345;
    for (testing::PageRecipe& page : recipe.pages) {
        std::string text = "% ";
        while (text.size() < bytes_per_page) {
            state = state * 1103515245u + 12345u;
            text.push_back(static_cast<char>('!' + (state >> 16) % 90));
        }
        page.content = text + "\n0 0 1 rg 0 0 100 100 re f\n";
    }
    return recipe;
}

class FileFaults : public ::testing::Test {
protected:
    TempDir dir;
    Path input;

    void SetUp() override
    {
        // Readable and passable for the unprivileged user of the permission tests.
        fs::permissions(dir.path(), fs::perms::all);
        input = dir / "Heft.pdf";
        testing::write_numbered_pdf(input, 8);
    }
};

TEST_F(FileFaults, AFolderWithoutWritePermissionKeepsItsFiles)
{
    const Path folder = dir / "geschuetzt";
    fs::create_directory(folder);
    write_bytes(folder / "aus.pdf", "frueher");
    const Path lagen = folder / "lagen";
    fs::create_directory(lagen);
    write_bytes(lagen / "Heft-lage-01.pdf", "frueher 1");
    write_bytes(lagen / "druckplan.txt", "alter Plan");
    const bool as_root = ::geteuid() == 0;
    if (!as_root) {
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        fs::permissions(lagen, fs::perms::owner_read | fs::perms::owner_exec);
    }

    ChildProcess child(
        [&] {
            return run_job(input, folder / "aus.pdf", OutputMode::SHEETS) + "\n" +
                   run_job(input, lagen, OutputMode::ORDER, 1) + "\n";
        },
        [&] {
            // root writes everywhere; the user nobody may not write into root's 0755 folders.
            if (as_root) {
                testing::drop_root_privileges();
            }
        });
    const ChildProcess::Ending ending = child.wait();
    fs::permissions(folder, fs::perms::owner_all);
    fs::permissions(lagen, fs::perms::owner_all);

    ASSERT_TRUE(ending.exited);
    EXPECT_EQ(ending.text,
              "Keine Berechtigung, die Ausgabe " + (folder / "aus.pdf").string() + " zu schreiben. (Permission denied)\n"
              "Keine Berechtigung, die Ausgabe " + (lagen / "Heft-lage-01.pdf").string() +
                  " zu schreiben. (Permission denied)\n");
    EXPECT_EQ(read_bytes(folder / "aus.pdf"), "frueher");
    EXPECT_EQ(read_bytes(lagen / "Heft-lage-01.pdf"), "frueher 1");
    EXPECT_EQ(read_bytes(lagen / "druckplan.txt"), "alter Plan");
    EXPECT_EQ(joined(names_in(folder)), "aus.pdf lagen");
    EXPECT_EQ(joined(names_in(lagen)), "Heft-lage-01.pdf druckplan.txt");
}

TEST_F(FileFaults, AFileWhereAFolderShouldBe)
{
    write_bytes(dir / "belegt", "Datei");
    // The message names the folder that could not be made as such, not as the output (a file named like the
    // input, Heft.pdf/aus.pdf, is no output that could not be written).
    const struct {
        const char* name;
        Path output;
        std::optional<int> sheets;
        Path folder;
    } cases[] = {
        {"single output below a file", dir / "belegt" / "aus.pdf", std::nullopt, dir / "belegt"},
        {"signature folder below a file", dir / "belegt" / "lagen", 2, dir / "belegt" / "lagen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run_job(input, c.output, OutputMode::SHEETS, c.sheets),
                  "Der Ordner " + c.folder.string() +
                      " für die Ausgabe kann nicht angelegt werden. (Not a directory)");
        EXPECT_EQ(read_bytes(dir / "belegt"), "Datei");
        EXPECT_EQ(joined(names_in(dir.path())), "Heft.pdf belegt");
    }
}

// The first signature file fits under the size limit, the second does not: the run stops there. The
// first name holds the new file, every later name the file of the earlier run, and the print plan of
// the earlier run stays.
TEST_F(FileFaults, AWriteThatFailsHalfwayKeepsTheFilesOfTheEarlierRun)
{
    const Path lagen = dir / "lagen";
    ASSERT_EQ(run_job(input, lagen, OutputMode::ORDER, 1), "done");
    // The second run reads pages 5 to 8 heavy, and a title that makes each of its files new.
    DocumentRecipe recipe = testing::numbered_pages(8);
    recipe.info = {{"/Title", "Zweiter Lauf"}};
    const DocumentRecipe heavy = heavy_pages(4, 40000);
    std::copy(heavy.pages.begin(), heavy.pages.end(), recipe.pages.begin() + 4);
    testing::write_pdf(input, recipe);
    const std::string old_first = read_bytes(lagen / "Heft-lage-01.pdf");
    const std::string old_second = read_bytes(lagen / "Heft-lage-02.pdf");
    const std::string old_plan = read_bytes(lagen / "druckplan.txt");
    ASSERT_LT(old_first.size(), 20000u);

    ChildProcess child([&] {
        const FileSizeLimit limit(60000);
        return run_job(input, lagen, OutputMode::ORDER, 1);
    });
    const ChildProcess::Ending ending = child.wait();
    ASSERT_TRUE(ending.exited);
    EXPECT_EQ(ending.text, "Kein Platz mehr für die Ausgabe " + (lagen / "Heft-lage-02.pdf").string() +
                               ". (File too large)");
    EXPECT_TRUE(read_bytes(lagen / "Heft-lage-01.pdf") != old_first) << "the first file was not replaced";
    EXPECT_TRUE(read_bytes(lagen / "Heft-lage-02.pdf") == old_second) << "the earlier second file was lost";
    EXPECT_EQ(read_bytes(lagen / "druckplan.txt"), old_plan);
    EXPECT_EQ(joined(names_in(lagen)), "Heft-lage-01.pdf Heft-lage-02.pdf druckplan.txt");
}

// A full disk: a small tmpfs in a mount namespace of the child's own, so nothing outlives the child.
// The checks run in the child, where the mount is.
TEST_F(FileFaults, AFullDiskKeepsTheEarlierFile)
{
    const Path mount_point = dir / "klein";
    fs::create_directory(mount_point);
    ChildProcess child([&]() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=64k") != 0) {
            return "skip: no mount namespace and tmpfs here (needs CAP_SYS_ADMIN)";
        }
        write_bytes(mount_point / "aus.pdf", "frueher");
        testing::write_pdf(input, heavy_pages(8, 40000));
        std::string text = run_job(input, mount_point / "aus.pdf", OutputMode::ORDER) + "\n";
        text += read_bytes(mount_point / "aus.pdf") + "\n" + joined(names_in(mount_point));
        return text;
    });
    const ChildProcess::Ending ending = child.wait();
    ASSERT_TRUE(ending.exited);
    if (ending.text.rfind("skip: ", 0) == 0) {
        GTEST_SKIP() << ending.text.substr(6);
    }
    EXPECT_EQ(ending.text, "Kein Platz mehr für die Ausgabe " + (mount_point / "aus.pdf").string() +
                               ". (No space left on device)\nfrueher\naus.pdf");
}

// The temporary files of writes in progress to final: hidden names beside it, ".{name}.{token}.tmp".
std::vector<Path> temporary_files(const Path& final)
{
    const std::string prefix = "." + final.filename().string() + ".";
    std::vector<Path> found;
    for (const auto& entry : fs::directory_iterator(final.parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0 && name.size() > prefix.size() + 4 && name.substr(name.size() - 4) == ".tmp") {
            found.push_back(entry.path());
        }
    }
    return found;
}

TEST_F(FileFaults, AJobKilledWhileWritingLeavesTheEarlierOutputs)
{
    // Every file of the job is larger than the limit at which the child dies.
    constexpr unsigned long LIMIT = 64 * 1024;
    testing::write_pdf(input, heavy_pages(8, 40000));
    const struct {
        const char* name;
        Path output;
        Path earlier;  // the output of an earlier run that the killed job was replacing
        std::optional<int> sheets;
    } cases[] = {
        {"single output", dir / "aus.pdf", dir / "aus.pdf", std::nullopt},
        {"signature run", dir / "lagen", dir / "lagen" / "Heft-lage-01.pdf", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories(c.earlier.parent_path());
        write_bytes(c.earlier, "frueher");
        ChildProcess child([&] {
            testing::die_at_file_size(LIMIT);
            return run_job(input, c.output, OutputMode::SHEETS, c.sheets);
        });
        const ChildProcess::Ending ending = child.wait();
        ASSERT_FALSE(ending.exited) << "the job ended without being killed: " << ending.text;
        EXPECT_EQ(ending.code, SIGKILL);
        EXPECT_EQ(read_bytes(c.earlier), "frueher");
        EXPECT_EQ(joined(names_in(c.earlier.parent_path())).find("druckplan"), std::string::npos);
        // Only the killed write's temporary file is left over, under a hidden name of its own, cut off
        // where the job died.
        const std::vector<Path> left = temporary_files(c.earlier);
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(fs::file_size(left.front()), LIMIT);
        fs::remove(left.front());
    }
}

}  // namespace
}  // namespace bindorel::pdf
