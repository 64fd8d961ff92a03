/*
 * Exercises the in-memory file store through File: static calls store, rename and remove entries
 * by path, and File objects open them for reading and writing. An entry holds either its own
 * bytes, given to setFile, or borrowed ones, given to setFixedFile, and the tests pin what happens
 * when the two kinds meet under one name. Other tests cover positions, byte order, refused opens
 * and open files whose entry changes beneath them. The store is shared state, so the fixture
 * empties it around each test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "contsrv/File.h"

namespace file_store_test
{

namespace
{

using namespace ContSrv;

class FileStore : public testing::Test
{
protected:
    // Entries outlive the test that made them, and setFile keeps the bytes already under a name,
    // so a leftover would hide what the next test stores.
    void SetUp() override { File::remove("*"); }
    void TearDown() override { File::remove("*"); }
};

// A file that can read its whole contents back, and move its position.
class Reader : public File
{
public:
    using File::File;
    using File::setPosition;
    std::string all()
    {
        std::string text(length(), '\0');
        unsigned long long got = 0;
        // The marker text keeps a failed read apart from an empty file, which gives an empty
        // string.
        if (!readBytes(reinterpret_cast<unsigned char*>(text.data()), text.size(), got))
            return "<invalid>";
        text.resize(got);
        return text;
    }
};

TEST_F(FileStore, SetFileTwiceKeepsTheFirstBytes)
{
    EXPECT_TRUE(File::setFile("a", "first", 5));
    // True here does not mean that these bytes were stored: the name was taken and the first five
    // bytes stay.
    EXPECT_TRUE(File::setFile("a", "second", 6));
    Reader reader("a", OpenMode_Read);
    EXPECT_EQ(reader.all(), "first");
}

TEST_F(FileStore, FixedFileReplacesOwnedAndOwnedReplacesFixed)
{
    // Static because the entry goes on using the caller's array, and TearDown removes it after the
    // test body's locals are gone.
    static const char borrowed[] = "borrowed";
    File::setFile("p", "owned", 5);
    File::setFixedFile("p", borrowed, 8);
    {
        Reader reader("p", OpenMode_Read);
        EXPECT_TRUE(reader.isBorrowed());
        EXPECT_EQ(reader.all(), "borrowed");
    }
    // Over a borrowed entry setFile does replace, unlike over an owned one, where the first bytes
    // win.
    File::setFile("p", "again", 5);
    Reader reader("p", OpenMode_Read);
    EXPECT_FALSE(reader.isBorrowed());
    EXPECT_EQ(reader.all(), "again");
}

TEST_F(FileStore, ReadWriteOnBorrowedGivesEmptyOwnedThatHidesIt)
{
    static const char borrowed[] = "xyz";
    File::setFixedFile("b", borrowed, 3);
    // Opening for writing cannot touch the borrowed array, so a new, empty entry takes the name:
    // its size is 0, not 3.
    File rw("b", OpenMode_ReadWrite);
    EXPECT_TRUE(rw.isOpen());
    EXPECT_TRUE(rw.isCreated());
    EXPECT_TRUE(File::exists("b"));
    EXPECT_EQ(File::filesize("b"), 0u);
}

TEST_F(FileStore, PrefixPatternRemovesOnlyMatchingPaths)
{
    static const char bytes[] = "x";
    File::setFile("voice/001", "1", 1);
    File::setFixedFile("voice/x", bytes, 1);
    File::setFile("voices.cfg", "c", 1);
    EXPECT_TRUE(File::remove("voice/*"));
    EXPECT_FALSE(File::exists("voice/001"));
    EXPECT_FALSE(File::exists("voice/x"));
    EXPECT_TRUE(File::exists("voices.cfg"));
    // A pattern that matches nothing answers false, while a plain name that is missing counts as
    // removed and answers true.
    EXPECT_FALSE(File::remove("voice/*"));
    EXPECT_TRUE(File::remove("*"));
    EXPECT_FALSE(File::exists("voices.cfg"));
}

TEST_F(FileStore, RemoveOfEmptyNameIsFalseAndOfMissingNameTrue)
{
    EXPECT_FALSE(File::remove(""));
    EXPECT_TRUE(File::remove("not-there"));
}

TEST_F(FileStore, RenameOntoExistingNameOfEitherKindChangesNothing)
{
    static const char fixed[] = "fixed";
    File::setFile("from", "abc", 3);
    File::setFile("owned", "o", 1);
    File::setFixedFile("borrowed", fixed, 5);
    EXPECT_FALSE(File::rename("from", "owned"));
    EXPECT_FALSE(File::rename("from", "borrowed"));
    EXPECT_FALSE(File::rename("borrowed", "owned"));
    EXPECT_EQ(File::filesize("from"), 3u);
    EXPECT_EQ(File::filesize("owned"), 1u);
    EXPECT_TRUE(File::rename("from", "to"));
    EXPECT_FALSE(File::exists("from"));
    EXPECT_EQ(File::filesize("to"), 3u);
    EXPECT_FALSE(File::rename("missing", "x"));
}

TEST_F(FileStore, ThreeWordsWriteTwelveBigEndianBytesSeenByAnotherReader)
{
    File writer("w", OpenMode_Write);
    const unsigned int words[3] = {0x01020304, 0xA0B0C0D0, 0x00000005};
    // This overload counts words, not bytes: each call answers 1 but moves the position by four,
    // so three calls end at 12.
    for (unsigned int w : words)
        EXPECT_EQ(writer.fwrite(&w, 1), 1u);
    EXPECT_EQ(writer.getPosition(), 12u);
    Reader reader("w", OpenMode_Read);
    // The explicit length is needed because the ninth byte is NUL; without it the string would end
    // after eight.
    const std::string expected("\x01\x02\x03\x04\xA0\xB0\xC0\xD0\x00\x00\x00\x05", 12);
    EXPECT_EQ(reader.all(), expected);
}

TEST_F(FileStore, WritingInsideOverwritesAndPastTheEndExtends)
{
    File::setFile("g", "abc", 3);
    Reader file("g", OpenMode_ReadWrite);
    ASSERT_TRUE(file.isOpen());
    EXPECT_FALSE(file.isCreated());
    ASSERT_TRUE(file.setPosition(2));
    // The file has three bytes, so 4 lies past its end. The refused move leaves the position at 2,
    // where X then replaces c while Y and Z extend the file to five bytes.
    EXPECT_FALSE(file.setPosition(4));
    const unsigned char bytes[3] = {'X', 'Y', 'Z'};
    EXPECT_EQ(file.fwrite(bytes, 3), 3u);
    EXPECT_EQ(file.getLastResult(), ContRes_Success);
    EXPECT_EQ(Reader("g", OpenMode_Read).all(), "abXYZ");
}

TEST_F(FileStore, BorrowedFileRefusesWrites)
{
    static const char fixed[] = "ro";
    File::setFixedFile("ro", fixed, 2);
    File file("ro", OpenMode_Read);
    ASSERT_TRUE(file.isOpen());
    const unsigned char bytes[1] = {1};
    EXPECT_EQ(file.fwrite(bytes, 1), 0u);
    EXPECT_EQ(file.getLastResult(), ContRes_InvalidParameter);
}

TEST_F(FileStore, MissingFileOrUnknownModeStaysClosedWithOpenError)
{
    File missing("nowhere/at/all", OpenMode_Read);
    EXPECT_FALSE(missing.isOpen());
    EXPECT_EQ(missing.getLastResult(), ContRes_OpenError);
    File::setFile("m", "x", 1);
    // The file exists, so the refusal can come from the mode alone.
    File odd("m", 7);
    EXPECT_FALSE(odd.isOpen());
    EXPECT_EQ(odd.getLastResult(), ContRes_OpenError);
}

TEST_F(FileStore, TextFileIsNeverOpenAndReadsNothing)
{
    File::setFile("t", "text", 4);
    TextFile text("t", OpenMode_Read);
    EXPECT_FALSE(text.isOpen());
    char buffer[4] = {'k', 'e', 'e', 'p'};
    EXPECT_EQ(text.fgetc(buffer, 4), nullptr);
    EXPECT_EQ(buffer[0], 'k');
}

// An open file whose stored entry goes away must not touch the old bytes.
TEST_F(FileStore, OpenFileFailsCleanlyAfterItsEntryIsRemovedRenamedOrReplaced)
{
    struct Case
    {
        const char* name;
        void (*change)();
    };
    // Static storage lets the lambda below use the array without a capture, and a lambda without
    // captures is what converts to the plain function pointer in Case.
    static char borrowed[] = "new";
    const Case cases[] = {
        {"removed", [] { File::remove("e"); }},
        {"renamed", [] { File::rename("e", "e2"); }},
        {"replaced by a borrowed file", [] { File::setFixedFile("e", borrowed, 3); }},
    };
    for (const Case& c : cases)
    {
        File::remove("*");
        File::setFile("e", "old bytes", 9);
        Reader file("e", OpenMode_ReadWrite);
        ASSERT_TRUE(file.isOpen()) << c.name;
        c.change();
        const unsigned char byte = 1;
        EXPECT_EQ(file.fwrite(&byte, 1), 0u) << c.name;
        EXPECT_EQ(file.getLastResult(), ContRes_InvalidParameter) << c.name;
        EXPECT_EQ(file.all(), "<invalid>") << c.name;
        EXPECT_EQ(file.length(), 0u) << c.name;
    }
}

TEST_F(FileStore, ConcurrentWritersAndRemoversKeepTheStoreConsistent)
{
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [t, &stop]
            {
                const std::string path = "c/" + std::to_string(t);
                for (int i = 0; i < 2000 && !stop; ++i)
                {
                    File file(path.c_str(), OpenMode_Write);
                    const unsigned int word = static_cast<unsigned int>(i);
                    file.fwrite(&word, 1);
                    // The pattern covers the paths of all four threads, so an entry can vanish
                    // between another thread's open and its write.
                    if (i % 7 == 0)
                        File::remove("c/*");
                    File::setFile((path + "x").c_str(), "y", 1);
                }
            });
    }
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < 4; ++t)
    {
        const std::string path = "c/" + std::to_string(t);
        const unsigned long size = File::filesize(path.c_str());
        // One word is four bytes. A size of 0 is what a removal may leave; any other size would
        // mean a torn write or two writes laid end to end.
        EXPECT_TRUE(size == 0 || size == 4) << path;
    }
}

} // namespace

} // namespace file_store_test
