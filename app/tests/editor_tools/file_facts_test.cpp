/*
 * Checks the facts shown about a file, namely its size, relative path and PDF stem, and the check
 * made before an image is decoded. The text tests work on plain values and made-up paths, while
 * the image test creates real files in a temporary folder.
 */
#include "editor_tools/file_facts.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "ombrix/testing/temp_folder.hpp"

namespace ombrix::app::file_facts_test {
namespace {

TEST(FileSizeText, BytesBelowOneKilobyteElseOneDecimal) {
    struct Case {
        uint64_t bytes;
        std::string want;
    };
    // The unit changes at exactly 1024 bytes and goes no higher than KB, so 10 MiB reads as
    // 10240.0 KB.
    for (const Case& c : std::vector<Case>{{0, "0 B"},
                                           {1023, "1023 B"},
                                           {1024, "1.0 KB"},
                                           {1536, "1.5 KB"},
                                           {10 * 1024 * 1024, "10240.0 KB"}}) {
        EXPECT_EQ(other_file_size_text(c.bytes), c.want) << c.bytes;
    }
    // Unlike the function above, this one uses KB below 1024 bytes too.
    EXPECT_EQ(kilobyte_text(0), "0.0 KB");
    EXPECT_EQ(kilobyte_text(1536), "1.5 KB");
}

TEST(RelativePathText, InsideTheRootOrWhole) {
    EXPECT_EQ(relative_path_text("/v/a/b.pdf", "/v"), "a/b.pdf");
    EXPECT_EQ(relative_path_text("/v/a/b.pdf", "/v/"), "a/b.pdf");
    // "/vault2" begins with the characters "/v" but is another folder, so a plain prefix
    // comparison would be wrong here.
    EXPECT_EQ(relative_path_text("/vault2/b.pdf", "/v"), "/vault2/b.pdf");
    EXPECT_EQ(relative_path_text("/elsewhere/b.pdf", "/v"), "/elsewhere/b.pdf");
    // The byte 0xFF is not valid UTF-8 and is shown as U+FFFD, whose encoding is EF BF BD.
    EXPECT_EQ(relative_path_text("/v/\xff.pdf", "/v"), "\xEF\xBF\xBD.pdf");
}

TEST(PdfStem, FallsBackForMissingOrInvalidStems) {
    EXPECT_EQ(pdf_stem_text("/v/Paper.pdf"), "Paper");
    // Here an invalid name is not repaired byte by byte: the whole stem gives way to the fallback
    // word.
    EXPECT_EQ(pdf_stem_text("/v/\xff\xfe.pdf"), "文档");
    EXPECT_EQ(pdf_reading_note_path("/v", "Paper"), std::filesystem::path("/v/Paper 读书批注.md"));
    EXPECT_EQ(pdf_reading_note_path("/v", "文档"), std::filesystem::path("/v/文档 读书批注.md"));
}

TEST(ImageFileCheck, OnlyRegularFilesUpToTheLimitAreDecoded) {
    testing::TempFolder dir;
    auto png = dir.write("ok.png", "not really an image");
    // Opening a pipe for reading blocks until something writes to it, so the check has to
    // recognise it without opening it that way.
    ASSERT_EQ(::mkfifo((dir.path() / "pipe.png").c_str(), 0600), 0);
    std::filesystem::create_directory(dir.path() / "folder.png");
    auto big = dir.write("big.png", "");
    // Sets the length without writing any content. One byte over the limit is too large, while a
    // file of exactly the limit passes.
    std::filesystem::resize_file(big, kMaxImageBytes + 1);
    auto limit = dir.write("limit.png", "");
    std::filesystem::resize_file(limit, kMaxImageBytes);

    // The content is plain text, so Decodable speaks for the file's type and size, not for a valid
    // image.
    EXPECT_EQ(check_image_file(png), ImageFileCheck::Decodable);
    EXPECT_EQ(check_image_file(limit), ImageFileCheck::Decodable);
    EXPECT_EQ(check_image_file(big), ImageFileCheck::TooLarge);
    EXPECT_EQ(check_image_file(dir.path() / "pipe.png"), ImageFileCheck::NotRegularFile);
    EXPECT_EQ(check_image_file(dir.path() / "folder.png"), ImageFileCheck::NotRegularFile);
    EXPECT_EQ(check_image_file(dir.path() / "gone.png"), ImageFileCheck::Missing);
    // The pipe's size reads as 0 and asking does not block.
    EXPECT_EQ(file_size_or_zero(dir.path() / "pipe.png"), 0u);
    EXPECT_EQ(file_size_or_zero(dir.path() / "gone.png"), 0u);
    // The text written to ok.png is 19 bytes long.
    EXPECT_EQ(file_size_or_zero(png), 19u);
}

}  // namespace
}  // namespace ombrix::app::file_facts_test
