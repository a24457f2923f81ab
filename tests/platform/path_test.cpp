// Tests of game paths on disk: any-case components, the drive letter, new files, results too long.
#include "platform/plat_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "support/temp_dir.h"

namespace {

// Turns game paths with backslashes, drive letters and any letter case into paths on the host's
// disk, and checks the result against real files in a temporary folder. Resolve wraps
// PlatResolvePath for paths that must succeed; refusals call it directly. Folder listings are
// cached between calls, so tests that build their own folder flush the cache before resolving in
// it.
std::string Resolve(const std::string& p) {
    char out[1024];
    EXPECT_TRUE(PlatResolvePath(p.c_str(), out, sizeof out)) << p;
    return out;
}

TEST(Paths, GamePathsFindTheFilesOnDisk) {
    TempDir dir;
    mkdir((dir / "Data").c_str(), 0755);
    mkdir((dir / "Data/Textures").c_str(), 0755);
    std::ofstream(dir / "Data/Textures/Logo.BMP") << "x";
    PlatFlushPathCache();
    struct Case {
        std::string game, host;
    } cases[] = {
        {"\\data\\textures\\logo.bmp", "/Data/Textures/Logo.BMP"},
        {"\\DATA\\TEXTURES\\LOGO.BMP", "/Data/Textures/Logo.BMP"},
        {"/Data/textures\\logo.bmp", "/Data/Textures/Logo.BMP"},
        {"\\data\\\\textures\\logo.bmp", "/Data/Textures/Logo.BMP"},       // doubled separator
        {"\\data\\textures\\missing.bmp", "/Data/Textures/missing.bmp"},  // new file keeps its name
        {"\\data\\New\\Sub\\f.txt", "/Data/New/Sub/f.txt"},               // missing folders too
        {"\\data\\", "/Data/"},
    };
    for (const Case& c : cases) {
        // The temporary folder's own separators are turned round too, so the resolver has to
        // convert the path from its first character on.
        std::string game = dir.path + c.game;
        for (char& ch : game)
            if (ch == '/') ch = '\\';
        EXPECT_EQ(Resolve(game), dir.path + c.host) << c.game;
    }
    // Opening goes through the same lookup: the name differs in case from Logo.BMP, yet the byte
    // written above is read back.
    FILE* f = PlatFopen((dir.path + "\\DATA\\textures\\LOGO.bmp").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(fgetc(f), 'x');
    fclose(f);
}

TEST(Paths, ADriveLetterIsTheCurrentFolder) {
    // The drive letter and the backslash after it are both dropped, which leaves a relative path
    // and not one from the root.
    EXPECT_EQ(Resolve("c:\\brisko.log"), "brisko.log");
    EXPECT_EQ(Resolve("C:\\Some\\file.txt"), "Some/file.txt");
    EXPECT_EQ(Resolve("relative\\name"), "relative/name");
}

TEST(Paths, ANewlyCreatedFileIsFoundByAnyCase) {
    TempDir dir;
    PlatFlushPathCache();
    // This first lookup puts the still empty folder in the cache and keeps the spelling asked for.
    // Without it the last check would not prove that a stale listing is renewed.
    EXPECT_EQ(Resolve(dir.path + "/Save.001"), dir.path + "/Save.001");
    std::ofstream(dir / "save.001") << "1";
    // The cached listing of the folder is renewed when the folder changes.
    EXPECT_EQ(Resolve(dir.path + "/SAVE.001"), dir.path + "/save.001");
}

TEST(Paths, ResultsThatDoNotFitAreRefused) {
    // The converted path needs 18 characters and a terminator, far over these 8 bytes. A refusal
    // must leave an empty string, not a cut path that might name another file.
    char out[8];
    EXPECT_FALSE(PlatResolvePath("a\\much\\longer\\path", out, sizeof out));
    EXPECT_STREQ(out, "");
    EXPECT_FALSE(PlatResolvePath(nullptr, out, sizeof out));
    EXPECT_EQ(PlatFopen("", "rb"), nullptr);
}

}  // namespace
