// The smaller Compose table given to libX11 where it keeps no cache: it
// must make every key sequence type what the whole table made the window
// type, and be found the way libX11 finds the locale's file.

#include "hosts/window/compose_table.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace kaleidra {
namespace {

namespace fs = std::filesystem;

// A line stays when at least one character of its text is in the code page. A line that fails this
// can still stay, because a prefix must not vanish altogether: <dead_acute> <w> goes since <e>
// still holds <dead_acute>, but of the two <dead_ogonek> lines the first remains. Repeats are
// settled before that: the later <dead_acute> <e> replaces the typable one, and is then kept as
// the only line under its prefix.
TEST(TypableComposeLines, KeepWhatTypesAndWhatSwallowsKeys) {
    const struct {
        const char* what;
        std::string file;
        std::string kept;
    } cases[] = {
        {"text in the code page, comment dropped",
         "# accents\n<dead_acute> <e>\t: \"\xC3\xA9\" eacute # E WITH ACUTE\n\n",
         "<dead_acute> <e>\t: \"\xC3\xA9\" eacute\n"},
        {"a '#' in the text is not a comment", "<Multi_key> <plus> <plus> : \"#\"\n",
         "<Multi_key> <plus> <plus> : \"#\"\n"},
        {"text the code page lacks, under a prefix kept: dropped",
         "<dead_acute> <e> : \"\xC3\xA9\"\n<dead_acute> <w> : \"\xE1\xBA\x83\" wacute\n",
         "<dead_acute> <e> : \"\xC3\xA9\"\n"},
        {"under a prefix nothing else keeps: the first kept, so its keys are swallowed",
         "<dead_ogonek> <a> : \"\xC4\x85\"\n<dead_ogonek> <e> : \"\xC4\x99\"\n",
         "<dead_ogonek> <a> : \"\xC4\x85\"\n"},
        {"one key typing nothing stays", "<dead_hook> : \"\xCC\x89\"\n",
         "<dead_hook> : \"\xCC\x89\"\n"},
        {"a sequence given again: the last one counts",
         "<dead_acute> <e> : \"\xC3\xA9\"\n<dead_acute> <e> : \"\xC4\x99\"\n",
         "<dead_acute> <e> : \"\xC4\x99\"\n"},
        {"some of the text typable: kept", "<Multi_key> <x> : \"a\xC4\x99\"\n",
         "<Multi_key> <x> : \"a\xC4\x99\"\n"},
        {"lines not taken apart stay as they are",
         "include \"%L\"\n!Ctrl <a> : \"\xC4\x99\"\n<Multi_key> <q> : \"\\x41\"\n"
         "<Multi_key> <k> : dead_acute\n",
         "include \"%L\"\n!Ctrl <a> : \"\xC4\x99\"\n<Multi_key> <q> : \"\\x41\"\n"
         "<Multi_key> <k> : dead_acute\n"},
        {"escaped quote", "<Multi_key> <quotedbl> : \"\\\"\" quotedbl\n",
         "<Multi_key> <quotedbl> : \"\\\"\" quotedbl\n"},
    };
    // The whole output is compared, so line order, tabs and final newlines count as well as which
    // lines survive.
    for (const auto& c : cases) EXPECT_EQ(typableComposeLines(c.file), c.kept) << c.what;
}

// Builds a small locale tree for each test, laid out as libX11 expects: an alias file, an index of
// Compose files and one Compose file.
class ComposeTableFiles : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(root_);
        fs::create_directories(root_ / "locale/en_US.UTF-8");
        // The alias comes first and the locale's full name second. One entry ends the alias with
        // tabs and the other with a colon, so both forms must be understood.
        write("locale/locale.alias",
              "# aliases\nC.UTF-8\t\t\ten_US.UTF-8\nen_US.utf8: en_US.UTF-8\n");
        // Here the order is reversed: the file, relative to the locale folder, then its locale.
        // C.UTF-8 thus becomes en_US.UTF-8, which leads to en_US.UTF-8/Compose.
        write("locale/compose.dir", "# files\nen_US.UTF-8/Compose\t\ten_US.UTF-8\n");
        write("locale/en_US.UTF-8/Compose", "<dead_acute> <e> : \"\xC3\xA9\" # E\n");
    }
    void TearDown() override { fs::remove_all(root_); }
    void write(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the caller goes on. An existing file is replaced.
        std::ofstream(root_ / name, std::ios::binary) << text;
    }
    // A file that cannot be opened reads as an empty string.
    static std::string read(const std::string& path) {
        std::ifstream in(path);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The process id keeps test processes running at the same time out of each other's folders.
    const fs::path root_ =
        fs::temp_directory_path() / ("kaleidra-compose-table-" + std::to_string(getpid()));
};

TEST_F(ComposeTableFiles, TheLocalesFileIsFoundThroughItsAlias) {
    const std::string folder = (root_ / "locale").string();
    const std::string file = folder + "/en_US.UTF-8/Compose";
    const struct {
        const char* locale;
        std::string file;
    } cases[] = {
        {"C.UTF-8", file},    {"en_US.UTF-8", file},
        {"en_US.utf8", file}, {"en_US.Utf-8", file},  // as libX11 retries it
        {"de_DE.UTF-8", ""},
    };
    // de_DE.UTF-8 is in neither the alias file nor the index, so its result is empty.
    for (const auto& c : cases) EXPECT_EQ(localeComposeFile(folder, c.locale), c.file) << c.locale;
}

TEST_F(ComposeTableFiles, TheTableIsMadeOnceAndAgainForANewSource) {
    const std::string source = (root_ / "locale/en_US.UTF-8/Compose").string();
    const std::string folder = root_.string();
    const std::string table = typableComposeTableMade(folder, source);
    // Stops here on failure, since the steps below need a real path.
    ASSERT_FALSE(table.empty());
    EXPECT_EQ(fs::path(table).parent_path(), root_);
    const std::string made = read(table);
    // The newline right after the closing quote shows that the space before the comment went too.
    EXPECT_NE(made.find("<dead_acute> <e> : \"\xC3\xA9\"\n"), std::string::npos) << made;
    EXPECT_EQ(made.find("# E"), std::string::npos) << made;

    // Made again only when its source changed: a mark left in it survives
    // a second start, not a new source.
    write(fs::path(table).filename().string(), made + "<Multi_key> <m> : \"m\"\n");
    EXPECT_EQ(typableComposeTableMade(folder, source), table);
    EXPECT_NE(read(table).find("<m>"), std::string::npos);
    // This source is four bytes shorter than the first, so it differs in size even if both were
    // written within one timestamp tick.
    write("locale/en_US.UTF-8/Compose", "<dead_grave> <e> : \"\xC3\xA8\"\n");
    EXPECT_EQ(typableComposeTableMade(folder, source), table);
    EXPECT_EQ(read(table).find("<m>"), std::string::npos);
    EXPECT_NE(read(table).find("<dead_grave> <e>"), std::string::npos);

    // A missing source or a missing target folder is reported as an empty path.
    EXPECT_EQ(typableComposeTableMade(folder, (root_ / "missing").string()), "");
    EXPECT_EQ(typableComposeTableMade((root_ / "gone").string(), source), "");
}

}  // namespace
}  // namespace kaleidra
