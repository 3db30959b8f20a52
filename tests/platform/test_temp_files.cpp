/*
 * Tests the temporary-file helpers, each inside a TTempFolder removed afterwards. TempDirectory
 * follows TMPDIR only when it names an existing folder. CreateTempFile makes new, empty, mode-0600
 * files under a checked prefix. WriteFileBytes replaces content and refuses symbolic links.
 * FileExists and RemoveFile report on and remove the path. TScopedEnv puts TMPDIR back after each
 * case.
 */
#include "platform/TempFiles.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace nimbrel::test {

namespace fs = std::filesystem;

namespace {

// Reads the whole file so that it can be compared with the string written.
std::string ReadAll(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Views the string's characters as bytes without copying; the string must outlive the span.
std::span<const std::uint8_t> AsBytes(const std::string &s) {
  return {reinterpret_cast<const std::uint8_t *>(s.data()), s.size()};
}

TEST(TempDirectory, FollowsTmpdirWhenItNamesAFolder) {
  TTempFolder folder;
  {
    TScopedEnv env("TMPDIR", folder.path().c_str());
    EXPECT_EQ(platform::TempDirectory(), folder.path());
  }
  // Unset, empty and a nonexistent folder each fall back to /tmp.
  for (const char *value : {static_cast<const char *>(nullptr), "", "/no/such/folder/anywhere"}) {
    TScopedEnv env("TMPDIR", value);
    EXPECT_EQ(platform::TempDirectory(), fs::path("/tmp")) << (value ? value : "(unset)");
  }
}

TEST(CreateTempFile, NewPrivateEmptyFilesWithUnpredictableNames) {
  TTempFolder folder;
  TScopedEnv env("TMPDIR", folder.path().c_str());
  std::set<fs::path> seen;
  for (int i = 0; i < 50; ++i) {
    std::error_code ec;
    // The one-argument form takes its folder from TMPDIR, here the test folder.
    const fs::path p = platform::CreateTempFile("FONT", ec);
    ASSERT_FALSE(ec) << ec.message();
    EXPECT_EQ(p.parent_path(), folder.path());
    const std::string name = p.filename().string();
    EXPECT_EQ(name.rfind("FONT", 0), 0u) << name;
    // The name must be longer than 9 characters, so at least six follow FONT.
    EXPECT_GT(name.size(), 4u + 5u); // a random part follows the prefix
    struct stat st {};
    // lstat rather than stat, so a symbolic link would show as one and fail S_ISREG.
    ASSERT_EQ(::lstat(p.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_size, 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(seen.insert(p).second) << "name repeated: " << p;
  }
  // Exactly 50 entries: each call left its own file and nothing else.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 50);
}

TEST(CreateTempFile, RefusesUnsafePrefixesAndMissingFolders) {
  TTempFolder folder;
  // Empty, path-bearing, spaced, newline and 34-character prefixes must each fail with
  // invalid_argument and create nothing.
  for (const char *prefix : {"", "../FONT", "a/b", "FONT X", "FO\nNT", "0123456789012345678901234567890123"}) {
    std::error_code ec;
    EXPECT_TRUE(platform::CreateTempFile(folder.path(), prefix, ec).empty()) << prefix;
    EXPECT_EQ(ec, std::errc::invalid_argument) << prefix;
  }
  EXPECT_TRUE(fs::is_empty(folder.path()));
  EXPECT_TRUE(fs::is_empty(folder.path().parent_path() / folder.path().filename())); // nothing escaped

  std::error_code ec;
  EXPECT_TRUE(platform::CreateTempFile(folder.path() / "missing", "FONT", ec).empty());
  EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
  // The form without an error code reports failure by throwing std::system_error.
  EXPECT_THROW(platform::CreateTempFile("a/b"), std::system_error);
}

TEST(TempFileBytes, WriteReplacesContentThenRemoveAndExists) {
  TTempFolder folder;
  std::error_code ec;
  const fs::path p = platform::CreateTempFile(folder.path(), "FONT", ec);
  ASSERT_FALSE(ec);
  // The large write first means that a short write which only overwrote in place would leave
  // trailing x characters.
  const std::string big(100000, 'x'), small = "font bytes";
  ASSERT_TRUE(platform::WriteFileBytes(p, AsBytes(big), ec)) << ec.message();
  ASSERT_TRUE(platform::WriteFileBytes(p, AsBytes(small), ec)) << ec.message();
  EXPECT_EQ(ReadAll(p), small); // create mode empties the file first
  ASSERT_TRUE(platform::WriteFileBytes(p, {}, ec));
  EXPECT_EQ(fs::file_size(p), 0u);

  EXPECT_TRUE(platform::FileExists(p));
  EXPECT_TRUE(platform::RemoveFile(p));
  EXPECT_FALSE(platform::FileExists(p));
  // A second removal returns false, since nothing is left.
  EXPECT_FALSE(platform::RemoveFile(p));
  // A missing parent folder makes the write fail with ec set.
  EXPECT_FALSE(platform::WriteFileBytes(folder.path() / "no" / "file", AsBytes(small), ec));
  EXPECT_TRUE(ec);
}

TEST(TempFileBytes, NeverWritesThroughASymbolicLink) {
  TTempFolder folder;
  const fs::path target = folder.path() / "victim";
  { std::ofstream(target) << "precious"; }
  const fs::path link = folder.path() / "FONTlink";
  fs::create_symlink(target, link);
  std::error_code ec;
  // A write through a link must fail with ec set and leave the target's content as it was.
  EXPECT_FALSE(platform::WriteFileBytes(link, AsBytes(std::string("evil")), ec));
  EXPECT_TRUE(ec);
  EXPECT_EQ(ReadAll(target), "precious");

  fs::remove(target);
  EXPECT_TRUE(platform::FileExists(link)); // a dangling link still occupies the name
}

} // namespace

} // namespace nimbrel::test
