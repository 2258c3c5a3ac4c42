#include "platform/Files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/ServicesTestSupport.h"

namespace facet {
namespace {

// Every byte comes back as written, however the file is cut into reads: a text over several
// blocks, with a NUL, carriage returns and bytes past ASCII; an empty file is an empty text.
TEST(FilesTest, ReadsEveryByteOfAFile) {
  test::TempDir dir;
  std::string big;
  for (int i = 0; i < 50000; ++i) big += static_cast<char>(i % 256);
  for (const std::string& text : {std::string(), std::string("a\r\nb\0c\xff", 7), big}) {
    const auto file = dir / "file.bin";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    const std::optional<std::string> read = ReadWholeFile(file);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, text);
  }
}

TEST(FilesTest, AMissingFileOrAFolderIsNothing) {
  test::TempDir dir;
  EXPECT_FALSE(ReadWholeFile(dir / "missing.json").has_value());
  EXPECT_FALSE(ReadWholeFile(dir.path()).has_value());
}

}  // namespace
}  // namespace facet
