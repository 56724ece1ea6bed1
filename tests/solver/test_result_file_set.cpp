// The step files of the work folder as a step creates them.
#include "solver/RunFiles.h"

#include "platform/FileOps.h"
#include "support/FaultyFileOps.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string Content(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

// A step file that is there already is replaced by an empty new one (a
// reader of the old one keeps what it held); a link in its place is replaced
// the same way, its target untouched, and said; a folder in its place stops
// the step with the system's reason.
TEST(ResultFileSetCreate, ReplacesAFileOrALinkAndStopsAtAFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path folder = dir.path().toStdString();
    ResultFileSet files;
    ResultFileOpening opening;

    const fs::path current = folder / ResultFileNameOf(ResultFile::Current);
    Write(current, "old currents");
    std::ifstream reader(current, std::ios::binary);
    ASSERT_TRUE(files.Create(ResultFile::Current, folder, &opening));
    EXPECT_FALSE(opening.replacedLink);
    *files.Stream(ResultFile::Current) << "new";
    ASSERT_TRUE(files.Close(ResultFile::Current));
    EXPECT_EQ(Content(current), "new");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reader), {}), "old currents");

    // A link to a file and a link to nowhere: neither target is written.
    const fs::path target = folder / "elsewhere.bin";
    Write(target, "target bytes");
    for (const fs::path& to : {target, folder / "missing.bin"}) {
        SCOPED_TRACE(to.native());
        const fs::path ephi = folder / ResultFileNameOf(ResultFile::Ephi);
        fs::remove(ephi);
        fs::create_symlink(to, ephi);
        ASSERT_TRUE(files.Create(ResultFile::Ephi, folder, &opening));
        EXPECT_TRUE(opening.replacedLink);
        EXPECT_EQ(opening.linkTarget, to.native());
        *files.Stream(ResultFile::Ephi) << "phi";
        ASSERT_TRUE(files.Close(ResultFile::Ephi));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(ephi)));
        EXPECT_EQ(Content(ephi), "phi");
        EXPECT_EQ(Content(target), "target bytes");
        EXPECT_FALSE(fs::exists(folder / "missing.bin"));
    }

    const fs::path etheta = folder / ResultFileNameOf(ResultFile::Etheta);
    fs::create_directory(etheta);
    EXPECT_FALSE(files.Create(ResultFile::Etheta, folder, &opening));
    EXPECT_TRUE(opening.error == std::errc::is_a_directory) << opening.error.message();
    EXPECT_FALSE(files.IsOpen(ResultFile::Etheta));
    EXPECT_TRUE(fs::is_directory(etheta));
    EXPECT_FALSE(files.OpenForReading(ResultFile::Etheta, folder, &opening));
    EXPECT_TRUE(opening.error == std::errc::is_a_directory) << opening.error.message();
    EXPECT_FALSE(files.OpenForReading(ResultFile::Hfield, folder, &opening));
    EXPECT_TRUE(opening.error == std::errc::no_such_file_or_directory) << opening.error.message();
}

// A work folder where nothing can be made (read-only, or full), as the file
// layer reports it: no file is open and the error is the system's.
TEST(ResultFileSetCreate, AFileThatCannotBeMadeGivesTheSystemsReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path folder = dir.path().toStdString();
    for (const int error : {EROFS, ENOSPC, EACCES}) {
        SCOPED_TRACE(error);
        testsupport::CreateFails fails(error);
        platform::ScopedFileOps guard(fails);
        ResultFileSet files;
        ResultFileOpening opening;
        EXPECT_FALSE(files.Create(ResultFile::Current, folder, &opening));
        EXPECT_EQ(opening.error, std::error_code(error, std::generic_category()));
        EXPECT_FALSE(files.IsOpen(ResultFile::Current));
    }
}
