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
#include <map>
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

// Every entry of a folder and its bytes (a folder's own entries are not looked into).
std::map<std::string, std::string> contents_of(const Path& folder)
{
    std::map<std::string, std::string> files;
    for (const std::string& name : names_in(folder)) {
        files[name] = fs::is_directory(folder / name) ? "(folder)" : read_bytes(folder / name);
    }
    return files;
}

// In a child of its own: a small tmpfs over mount_point in a mount namespace of the child, so nothing
// outlives it. False where the child may not mount (needs CAP_SYS_ADMIN).
bool mount_small_disk(const Path& mount_point, const char* size)
{
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("tmpfs", mount_point.c_str(), "tmpfs", 0, size) == 0;
}

constexpr std::uintmax_t DISK_PAGE = 4096;  // tmpfs gives files whole pages

std::uintmax_t pages_for(std::uintmax_t bytes)
{
    return (bytes + DISK_PAGE - 1) / DISK_PAGE;
}

// Fills the disk of folder until exactly free_pages pages are left; false if fewer are free already.
bool leave_free_pages(const Path& folder, std::uintmax_t free_pages)
{
    const std::uintmax_t available = fs::space(folder).available / DISK_PAGE;
    if (available < free_pages) {
        return false;
    }
    write_bytes(folder / "fuellung", std::string((available - free_pages) * DISK_PAGE, 'x'));
    return fs::space(folder).available / DISK_PAGE == free_pages;
}

// A second signature run into a folder meets a full disk while it writes one of its files. Whatever
// file that is, and whether an earlier set of three signatures is there or not, the folder afterwards
// holds exactly what it held before, byte for byte: the new set is put in place whole or not at all.
TEST_F(FileFaults, AFullDiskDuringASignatureRunLeavesTheFolderAsItWas)
{
    const Path mount_point = dir / "klein";
    fs::create_directory(mount_point);
    const Path lagen = mount_point / "lagen";
    const std::vector<std::string> new_files = {"Heft-lage-01.pdf", "Heft-lage-02.pdf", "druckplan.txt"};
    const struct {
        const char* name;
        int full_at;  // the file whose writing fills the disk: 1 or 2, the signatures; 3, the print plan
        bool earlier_set;
    } cases[] = {
        {"full at signature 1, empty folder", 1, false},
        {"full at signature 2, empty folder", 2, false},
        {"full at the print plan, empty folder", 3, false},
        {"full at signature 1, earlier set", 1, true},
        {"full at signature 2, earlier set", 2, true},
        {"full at the print plan, earlier set", 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // What the child saw: the failed run's message, whether the folder is as it was, then the folder
        // after the same run with room enough.
        ChildProcess child([&]() -> std::string {
            if (!mount_small_disk(mount_point, "size=2m")) {
                return "skip: no mount namespace and tmpfs here (needs CAP_SYS_ADMIN)";
            }
            const Path earlier_input = mount_point / "erster" / "Heft.pdf";
            fs::create_directory(earlier_input.parent_path());
            testing::write_numbered_pdf(earlier_input, 12);
            const Path heft = mount_point / "Heft.pdf";
            testing::write_pdf(heft, heavy_pages(8, 30000));
            const auto prepare = [&](const Path& folder) {
                fs::create_directory(folder);
                return c.earlier_set ? run_job(earlier_input, folder, OutputMode::ORDER, 1) : "done";
            };

            // The sizes of the new files, from the same run into a folder of its own.
            const Path probe = mount_point / "probe";
            if (prepare(probe) != "done" || run_job(heft, probe, OutputMode::ORDER, 1) != "done") {
                return "the runs without a fault failed";
            }
            std::uintmax_t pages_before_fault = 0;
            for (int file = 1; file < c.full_at; ++file) {
                pages_before_fault += pages_for(fs::file_size(probe / new_files[file - 1]));
            }
            const std::uintmax_t faulty_pages = pages_for(fs::file_size(probe / new_files[c.full_at - 1]));
            fs::remove_all(probe);

            if (prepare(lagen) != "done") {
                return "the earlier run failed";
            }
            const std::map<std::string, std::string> before = contents_of(lagen);
            // Room for the files before the faulty one and all but the last page of it.
            if (!leave_free_pages(mount_point, pages_before_fault + faulty_pages - 1)) {
                return "the disk could not be filled";
            }
            std::string seen = run_job(heft, lagen, OutputMode::ORDER, 1) + "\n";
            seen += contents_of(lagen) == before ? "as before\n" : "changed: " + joined(names_in(lagen)) + "\n";

            fs::remove(mount_point / "fuellung");
            seen += run_job(heft, lagen, OutputMode::ORDER, 1);
            seen += ": " + joined(names_in(lagen));
            for (const std::string& name : new_files) {
                if (before.count(name) != 0 && read_bytes(lagen / name) == before.at(name)) {
                    seen += "; " + name + " not replaced";
                }
            }
            return seen;
        });
        const ChildProcess::Ending ending = child.wait();
        ASSERT_TRUE(ending.exited);
        if (ending.text.rfind("skip: ", 0) == 0) {
            GTEST_SKIP() << ending.text.substr(6);
        }
        // The older third signature keeps its name.
        EXPECT_EQ(ending.text, "Kein Platz mehr für die Ausgabe " + (lagen / new_files[c.full_at - 1]).string() +
                                   ". (No space left on device)\nas before\ndone: " +
                                   (c.earlier_set ? "Heft-lage-01.pdf Heft-lage-02.pdf Heft-lage-03.pdf druckplan.txt"
                                                  : "Heft-lage-01.pdf Heft-lage-02.pdf druckplan.txt"));
    }
}

// The first signature file fits under the size limit, the second does not: the run stops there. Without
// the privileges of the full disk below, the same rule: the folder keeps the earlier run's files, all of
// them, the first included.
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
    const std::map<std::string, std::string> before = contents_of(lagen);
    ASSERT_LT(before.at("Heft-lage-01.pdf").size(), 20000u);

    ChildProcess child([&] {
        const FileSizeLimit limit(60000);
        return run_job(input, lagen, OutputMode::ORDER, 1);
    });
    const ChildProcess::Ending ending = child.wait();
    ASSERT_TRUE(ending.exited);
    EXPECT_EQ(ending.text, "Kein Platz mehr für die Ausgabe " + (lagen / "Heft-lage-02.pdf").string() +
                               ". (File too large)");
    EXPECT_TRUE(contents_of(lagen) == before) << joined(names_in(lagen));
}

// A full disk: a small tmpfs in a mount namespace of the child's own, so nothing outlives the child.
// The checks run in the child, where the mount is.
TEST_F(FileFaults, AFullDiskKeepsTheEarlierFile)
{
    const Path mount_point = dir / "klein";
    fs::create_directory(mount_point);
    ChildProcess child([&]() -> std::string {
        if (!mount_small_disk(mount_point, "size=64k")) {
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
        const std::vector<Path> left = testing::temporary_files_of(c.earlier);
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(fs::file_size(left.front()), LIMIT);
        fs::remove(left.front());
    }
}

// Ctrl+C, a closed terminal, a logout: the handlers remove every temporary file of the run, those of
// the signatures written completely as well as the one being written, and the folders the run made,
// and the process then ends by the signal as it would have without them. The folder holds what it held
// before.
TEST_F(FileFaults, AJobStoppedBySignalRemovesItsTemporaryFiles)
{
    const Path long_input = dir / "Lang.pdf";
    testing::write_many_pages_pdf(long_input, 8000);
    const Path lagen = dir / "lagen";
    fs::create_directory(lagen);
    write_bytes(lagen / "Lang-lage-01.pdf", "frueher 1");
    write_bytes(lagen / "Lang-lage-02.pdf", "frueher 2");
    write_bytes(lagen / "druckplan.txt", "alter Plan");
    write_bytes(dir / "aus.pdf", "frueher");
    const std::map<std::string, std::string> before = contents_of(dir.path());
    const std::map<std::string, std::string> lagen_before = contents_of(lagen);

    const struct {
        const char* name;
        int signal;
        Path output;
        Path stopped_at;  // the file whose writing the signal interrupts
        std::optional<int> sheets;
    } cases[] = {
        {"SIGINT, single output", SIGINT, dir / "aus.pdf", dir / "aus.pdf", std::nullopt},
        {"SIGTERM, single output", SIGTERM, dir / "aus.pdf", dir / "aus.pdf", std::nullopt},
        {"SIGHUP, single output", SIGHUP, dir / "aus.pdf", dir / "aus.pdf", std::nullopt},
        // The first signature is complete under its temporary name when the second is begun.
        {"SIGINT, signature run", SIGINT, lagen, lagen / "Lang-lage-02.pdf", 500},
        {"SIGTERM, signature run", SIGTERM, lagen, lagen / "Lang-lage-02.pdf", 500},
        {"SIGHUP, signature run", SIGHUP, lagen, lagen / "Lang-lage-02.pdf", 500},
        {"SIGINT, signature run into new folders", SIGINT, dir / "neu" / "lagen",
         dir / "neu" / "lagen" / "Lang-lage-02.pdf", 500},
        {"SIGTERM, single output into a new folder", SIGTERM, dir / "neu" / "aus.pdf", dir / "neu" / "aus.pdf",
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChildProcess child([&] { return run_job(long_input, c.output, OutputMode::SHEETS, c.sheets); },
                           [] { remove_temporary_files_on_signals(); });
        ASSERT_TRUE(testing::signal_while_writing(child, c.stopped_at, c.signal)) << "the job was never seen writing";
        const ChildProcess::Ending ending = child.wait();
        EXPECT_FALSE(ending.exited) << ending.text;
        EXPECT_EQ(ending.code, c.signal);
        EXPECT_TRUE(contents_of(dir.path()) == before) << joined(names_in(dir.path()));
        EXPECT_TRUE(contents_of(lagen) == lagen_before) << joined(names_in(lagen));
    }
}

}  // namespace
}  // namespace bindorel::pdf
