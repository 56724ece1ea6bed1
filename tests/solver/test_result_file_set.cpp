// The step files of the work folder as a step creates them.
#include "solver/RunFiles.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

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
// reader of the old one keeps what it held); a link in its place stays a
// link, its target emptied as before; a folder in its place stops the step.
TEST(ResultFileSetCreate, ReplacesAFileKeepsALinkAndStopsAtAFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path folder = dir.path().toStdString();
    ResultFileSet files;

    const fs::path current = folder / ResultFileNameOf(ResultFile::Current);
    Write(current, "old currents");
    std::ifstream reader(current, std::ios::binary);
    ASSERT_TRUE(files.Create(ResultFile::Current, folder));
    *files.Stream(ResultFile::Current) << "new";
    ASSERT_TRUE(files.Close(ResultFile::Current));
    EXPECT_EQ(Content(current), "new");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reader), {}), "old currents");

    const fs::path target = folder / "elsewhere.bin";
    Write(target, "target bytes");
    const fs::path ephi = folder / ResultFileNameOf(ResultFile::Ephi);
    fs::create_symlink(target, ephi);
    ASSERT_TRUE(files.Create(ResultFile::Ephi, folder));
    ASSERT_TRUE(files.Close(ResultFile::Ephi));
    EXPECT_TRUE(fs::is_symlink(ephi));
    EXPECT_EQ(Content(target), "");

    const fs::path etheta = folder / ResultFileNameOf(ResultFile::Etheta);
    fs::create_directory(etheta);
    EXPECT_FALSE(files.Create(ResultFile::Etheta, folder));
    EXPECT_TRUE(fs::is_directory(etheta));
}
