/*
 * Checks how asset files are read and how asset folders are listed. Two readers, one on the C
 * library and one on SDL, must give the same result, bytes and reason for the same set of files.
 * Listings come from a walk of the folder or, when the root holds an index file, from that index,
 * and the tests compare the two. Each test builds its files in a temporary folder, which the
 * fixture removes afterwards.
 */
#include "AssetsFixture.h"

#include "engine/assets/AssetFile.h"
#include "engine/core/Log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using chase::testing::TestModeData;
using engine::AssetFileResult;
using engine::Assets;
using engine::LogCapture;
using engine::LogLevel;
using ::testing::ElementsAre;

// Creates the folders above the file and replaces an existing file. Binary mode keeps line endings
// and zero bytes as given, and the temporary stream closes at the end of the statement, so the
// file is complete on return.
void WriteFile(const fs::path& file, std::string_view text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

class AssetFileTest : public chase::testing::AssetsTest {
protected:
    // The process id keeps test processes running at the same time out of each other's folders.
    // Clearing it first removes what an aborted run with the same id may have left.
    AssetFileTest() : m_Folder(fs::temp_directory_path() / ("chase-asset-file-" + std::to_string(getpid())))
    {
        fs::remove_all(m_Folder);
        fs::create_directories(m_Folder);
    }
    ~AssetFileTest() override { fs::remove_all(m_Folder); }

    // The index the build makes, written into root.
    static void MakeIndex(const fs::path& root)
    {
        // CMake's script mode needs the -D definitions before -P. The quotes keep paths with
        // spaces in one piece in the shell.
        const std::string command = std::string("'") + CHASE_CMAKE_COMMAND + "' -DASSETS_DIR='" + root.string() +
                                    "' -DINDEX_FILE='" + (root / Assets::IndexFileName).string() + "' -P '" +
                                    CHASE_SOURCE_DIR "/cmake/AssetIndex.cmake'";
        // A failed ASSERT leaves only this function; the calling test goes on.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    const fs::path m_Folder;
};

TEST_F(AssetFileTest, ReadsWholeFilesOrSaysWhyNot)
{
    // 204,807 bytes, deliberately not a round size, so the last block of a read in chunks is a
    // partial one.
    std::string binary(200 * 1024 + 7, '\0');
    for (std::size_t i = 0; i < binary.size(); ++i) {
        // The values run through 0 to 250 and repeat every 251 bytes, so zero bytes and line
        // endings occur and a shifted or repeated block shows up in the comparison.
        binary[i] = static_cast<char>(i * 31 % 251);
    }
    WriteFile(m_Folder / "big.bin", binary);
    WriteFile(m_Folder / "empty.json", "");
    // Sparse: as large as it says without taking the disk.
    std::ofstream(m_Folder / "huge.bin").close();
    // One byte over the limit, the smallest size that must be refused.
    fs::resize_file(m_Folder / "huge.bin", engine::MaxAssetFileSize + 1);

    struct Case {
        const char* Name;
        AssetFileResult Expected;
        std::string Bytes;
    };
    // A path that goes through a regular file counts as not found, while the folder itself exists
    // but cannot be read as a file.
    const Case cases[] = {
        {"big.bin", AssetFileResult::Read, binary},
        {"empty.json", AssetFileResult::Read, ""},
        {"missing.json", AssetFileResult::NotFound, ""},
        {"missing-folder/file.json", AssetFileResult::NotFound, ""},
        {"big.bin/below-a-file.json", AssetFileResult::NotFound, ""},
        {".", AssetFileResult::Unreadable, ""},
        {"huge.bin", AssetFileResult::TooLarge, ""},
    };
    // The desktop's reader and the one a phone uses (SDL's streams) answer alike.
    using Reader = AssetFileResult (*)(const fs::path&, std::string&, std::string&);
    for (const auto& [readerName, read] : {std::pair<const char*, Reader>{"C library", &engine::ReadAssetFileWithC},
                                           std::pair<const char*, Reader>{"SDL", &engine::ReadAssetFileThroughSdl}}) {
        SCOPED_TRACE(readerName);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.Name);
            // Starts non-empty to show that a reader replaces old content, and clears it when it
            // fails.
            std::string bytes = "left over";
            std::string why;
            EXPECT_EQ(read(m_Folder / c.Name, bytes, why), c.Expected);
            EXPECT_EQ(bytes, c.Bytes);
            // A reason is given for Unreadable alone; NotFound and TooLarge say enough by
            // themselves.
            EXPECT_EQ(why.empty(), c.Expected != AssetFileResult::Unreadable) << why;
        }
        std::string bytes;
        std::string why;
        read(m_Folder, bytes, why);
        EXPECT_EQ(why, "Is a directory") << "the reason, not only that the read failed";
    }
}

// Where a folder cannot be walked (an Android package), the index is the listing: its entries are
// listed whether or not the folder shows them, and a line that leaves the root is refused.
TEST_F(AssetFileTest, RootWithAnIndexIsListedFromIt)
{
    WriteFile(m_Folder / "Modes/a.json", R"({"type": "TestModeData", "m_Index": 7})");
    WriteFile(m_Folder / "Modes/Unlisted.json", "not even JSON");
    // Mixes both line endings with a comment, a blank line, a file that is not JSON, a path out of
    // the root and a duplicate. Modes/a-b.json has no file behind it, and Unlisted.json exists but
    // is missing here.
    WriteFile(m_Folder / Assets::IndexFileName, "# made by the build\r\n"
                                                "Modes/a.json\r\n"
                                                "Modes/a-b.json\n"
                                                "\n"
                                                "Modes/deep/c.json\n"
                                                "Modes/readme.txt\n"
                                                "../Escape.json\n"
                                                "Other/d.json\n"
                                                "Modes/a.json\n");
    Assets::SetRoot(m_Folder);

    const LogCapture log;
    // Sorted by the path without its extension: with it, a-b.json would come before a.json,
    // because '-' sorts before '.'.
    EXPECT_THAT(Assets::List("Modes/"), ElementsAre("Modes/a", "Modes/a-b", "Modes/deep/c"));
    EXPECT_THAT(Assets::List(""), ElementsAre("Modes/a", "Modes/a-b", "Modes/deep/c", "Other/d"));
    // Still one after two listings, so the bad line is not reported again for each of them.
    EXPECT_EQ(log.Count(LogLevel::Error), 1u) << "the line that leaves the root";
    EXPECT_TRUE(Assets::List("Nowhere").empty());
    EXPECT_EQ(log.Count(LogLevel::Error), 2u) << "a folder the index does not know";

    const auto mode = Assets::Load<TestModeData>(Assets::List("Modes/").front());
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->m_Index, 7);
}

// The index the build makes lists what a walk of the folder lists, for the game's own data, the
// test data and a folder with linked and dangling files.
TEST_F(AssetFileTest, IndexMadeByTheBuildListsWhatTheFolderWalkLists)
{
    const fs::path linked = m_Folder / "linked";
    WriteFile(linked / "Modes/Default.json", "{}");
    WriteFile(linked / "Elsewhere/Alpha.json", "{}");
    // Together with a/b.json this tests the order: '-' sorts before '/', so a-b comes before a/b,
    // which a walk folder by folder could get wrong.
    WriteFile(linked / "Modes/a-b.json", "{}");
    WriteFile(linked / "Modes/a/b.json", "{}");
    fs::create_symlink("../Elsewhere/Alpha.json", linked / "Modes/Linked.json");
    fs::create_symlink("../Elsewhere/Gone.json", linked / "Modes/Dangling.json");
    fs::create_symlink("../Elsewhere", linked / "Modes/LinkedFolder");

    const std::pair<const char*, fs::path> roots[] = {
        {"game", CHASE_SOURCE_DIR "/assets"}, {"fixtures", FixtureRoot()}, {"linked", linked}};
    for (const auto& [name, source] : roots) {
        SCOPED_TRACE(name);
        const fs::path root = m_Folder / "copy" / name;
        fs::create_directories(root.parent_path());
        // Links are copied as links; their relative targets still work because the whole tree is
        // copied.
        fs::copy(source, root, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        std::vector<std::vector<std::string>> walked;
        Assets::SetRoot(root);
        // Must run before MakeIndex, since the index then takes the place of the walk. The linked
        // root has no Templates or Skins/Data, so absent folders are compared too.
        for (const char* folder : {"", "Modes/", "Templates", "Skins/Data"}) {
            walked.push_back(Assets::List(folder));
        }
        MakeIndex(root);
        Assets::SetRoot(root);
        std::size_t i = 0;
        for (const char* folder : {"", "Modes/", "Templates", "Skins/Data"}) {
            // The counter pairs results by position, so both loops must name the folders in the
            // same order.
            EXPECT_EQ(Assets::List(folder), walked[i++]) << folder;
        }
    }
}

} // namespace
