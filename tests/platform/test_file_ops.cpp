// Whole reads of regular files only, bounded, never waiting on a pipe; and
// the second name a commit gives an old file.
#include "platform/FileOps.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Puts a path into a known state, reads it through platform::ReadRegularFile and compares the
// bytes and the error value, one table row per state. A separate test follows the contents of an
// old file through a link and a rename by platform::FileOps. Both work on real files in temporary
// folders, filled by Write.
struct ReadCase {
    const char* name;
    std::function<void(const fs::path& file)> make;
    std::uintmax_t maxBytes;
    // An empty string is not nullptr: it expects a successful read of zero bytes.
    const char* bytes;  // nullptr: nothing is read
    int error;          // 0 for none
};

class ReadRegularFile : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadRegularFile, ReadsOnlyARegularFileWithinItsBound)
{
    // Removed with its contents at the end of the test, so each row starts without the file.
    QTemporaryDir dir;
    const fs::path file = fs::path(dir.path().toStdString()) / "Yagi.txt";
    GetParam().make(file);
    std::error_code error;
    const std::optional<std::string> bytes =
        platform::ReadRegularFile(file, GetParam().maxBytes, error);
    if (GetParam().bytes) {
        // Stops here on failure, since the next line dereferences the optional.
        ASSERT_TRUE(bytes.has_value()) << error.message();
        EXPECT_EQ(*bytes, GetParam().bytes);
    } else {
        EXPECT_FALSE(bytes.has_value());
    }
    EXPECT_EQ(error.value(), GetParam().error) << error.message();
}

void Write(const fs::path& file, const std::string& bytes)
{
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the caller goes on.
    std::ofstream(file, std::ios::binary) << bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadRegularFile,
    ::testing::Values(
        ReadCase{"AFile", [](const fs::path& f) { Write(f, "notes\r\n"); }, 100, "notes\r\n", 0},
        ReadCase{"AFileOfTheBound", [](const fs::path& f) { Write(f, "12345"); }, 5, "12345", 0},
        ReadCase{"AnEmptyFile", [](const fs::path& f) { Write(f, ""); }, 5, "", 0},
        ReadCase{"AFileOverTheBound", [](const fs::path& f) { Write(f, "123456"); }, 5, nullptr,
                 EFBIG},
        ReadCase{"ALinkToAFile",
                 [](const fs::path& f) {
                     // The suffix goes onto a copy of the path, giving "Yagi.txt.real", so f stays
                     // free for the link.
                     Write(fs::path(f) += ".real", "linked");
                     fs::create_symlink(fs::path(f) += ".real", f);
                 },
                 100, "linked", 0},
        ReadCase{"APipe", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }, 100,
                 nullptr, EINVAL},
        ReadCase{"AFolder", [](const fs::path& f) { fs::create_directory(f); }, 100, nullptr,
                 EISDIR},
        ReadCase{"NoFile", [](const fs::path&) {}, 100, nullptr, ENOENT}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileOpsLink, GivesASecondNameAndNeverReplacesOne)
{
    QTemporaryDir dir;
    const fs::path folder(dir.path().toStdString());
    Write(folder / "Yagi.emm", "old settings");
    Write(folder / "Yagi.wre", "old wires");
    platform::FileOps ops;
    // An error code converts to false when it holds no error, so this expects success.
    EXPECT_FALSE(ops.Link(folder / "Yagi.emm", folder / "Yagi.emm.old~"));
    // The new file replaces the old name; the second name keeps the old file.
    Write(folder / "Yagi.emm.new~", "new settings");
    EXPECT_FALSE(ops.Rename(folder / "Yagi.emm.new~", folder / "Yagi.emm"));
    // A symbolic link to the name would read "new settings" here.
    std::ifstream aside(folder / "Yagi.emm.old~", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), "old settings");
    EXPECT_EQ(ops.Link(folder / "Yagi.wre", folder / "Yagi.emm.old~"),
              std::make_error_code(std::errc::file_exists));
}

}  // namespace
