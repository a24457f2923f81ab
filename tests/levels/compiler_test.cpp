// Tests of the level compiler: text to binary and back, bad sources naming their line, damaged binaries.
#include "level_fixture.h"
#include "core/bytes.h"

namespace {

// The source goes to binary, back to text and to binary again, and the two binaries are compared.
// The texts are not compared, so a difference in spelling or layout that compiles to the same
// bytes is no failure. Each conversion is an ASSERT because the next one takes its output.
TEST(LevelCompiler, TextAndBinaryGoBothWays) {
    const std::string source =
        "LEVEL name=ROUND header=7\n"
        "HAND_START pos=1,2.5,-3  # where the hand starts\n"
        "LANDSCAPE_ACTOR model=tvrampa.ndo pos=0,0,0\n"
        "CONDITION code=35 min=1,2,3 size=4,5,6\n"
        "ACTION code=84 sample=5 volume=100 pos=1,1,1 delay=3\n"
        "NORMAL kind=3 a=1,2,3 b=4,5,6 flags=0x40\n"
        "CAMERA_STEP kind=2 subject=-2 target=0,10,0 speed=0.5 duration=-1 start=-1\n"
        "BACKDROP texture=sky.bmp repeats=4\n"
        "PUSH axes=5 factor=0.5 drag=0.9 maxspeed=4\n"
        "TAG tag=55\n"
        "END\n";
    std::vector<uint8_t> binary;
    std::string error;
    ASSERT_TRUE(LevelTextToBinary(source, &binary, &error)) << error;
    std::string text;
    ASSERT_TRUE(LevelBinaryToText(binary, &text, &error)) << error;
    std::vector<uint8_t> again;
    ASSERT_TRUE(LevelTextToBinary(text, &again, &error)) << error << "\n" << text;
    EXPECT_EQ(again, binary);
    // Equal binaries alone would not show that the text in between is readable, so two records are
    // also looked for as they were written, one with a fraction.
    EXPECT_NE(text.find("HAND_START pos=1,2.5,-3"), std::string::npos) << text;
    EXPECT_NE(text.find("TAG tag=55"), std::string::npos);
}

// Names are bytes: spaces, control bytes, zeros inside a model name and the text's own marks
// all come back from the binary unchanged.
TEST(LevelCompiler, NameBytesOfEveryKindSurviveTheRoundTrip) {
    // The level name holds the text's own marks (space, #, = and %), which have to come out as %
    // and two hex digits or they would split the line.
    LevelWriter w("A B#C=D%\x01\xFF");
    w.Tag(kTagLandscapeActor);
    w.U32(0x12345678);
    // The name field is eight bytes. The zero in second place has bytes after it and is printed as
    // %00, while the last zero is left out of the text and has to be filled in again for the
    // binaries to match.
    for (uint8_t b : {0x61, 0x00, 0x20, 0x2F, 0x25, 0x7F, 0x80, 0x00}) w.U8(b);  // a, 0, space, /, %, ...

    w.Vec3(0, 0, 0);
    w.End();
    std::string text, error;
    ASSERT_TRUE(LevelBinaryToText(w.bytes, &text, &error)) << error;
    EXPECT_NE(text.find("LEVEL name=A%20B%23C%3DD%25%01%FF "), std::string::npos) << text;
    EXPECT_NE(text.find("model=0x12345678/a%00%20%2F%25%7F%80 "), std::string::npos) << text;
    std::vector<uint8_t> again;
    ASSERT_TRUE(LevelTextToBinary(text, &again, &error)) << error << "\n" << text;
    EXPECT_EQ(again, w.bytes);
    // An escape with one digit, one with a digit that is not hex, and a zero in the level name.
    // That name ends at its zero in the binary, so unlike a model name it cannot hold one.
    for (const char* bad : {"LEVEL name=A%2\nEND\n", "LEVEL name=%G0\nEND\n", "LEVEL name=A%00B\nEND\n"})
        EXPECT_FALSE(LevelTextToBinary(bad, &again, &error)) << bad;
}

TEST(LevelCompiler, BadSourcesNameTheirLine) {
    struct Case {
        const char* source;
        const char* error;
    };
    // A missing END belongs to no line, so that case expects none. The sample 70000 is over the
    // 65535 that 16 bits hold, and toolongname has 11 characters for a field of eight.
    const Case cases[] = {
        {"HAND_START pos=1,2,3\nEND\n", "line 1: the file starts with LEVEL"},
        {"LEVEL name=A\nHOVERCRAFT x=1\nEND\n", "line 2: unknown record HOVERCRAFT"},
        {"LEVEL name=A\nHAND_START pos=1,2\nEND\n", "line 2: bad value for pos"},
        {"LEVEL name=A\nAMBIENT_SOUND sample=70000\nEND\n", "line 2: bad value for sample"},
        {"LEVEL name=A\nGRAVITY gravity=1 wind=2\nEND\n", "line 2: GRAVITY has no field wind"},
        {"LEVEL name=A\nCONDITION index=1\nEND\n", "line 2: CONDITION needs code="},
        {"LEVEL name=A\nPLATFORM model=0x1/toolongname\nEND\n", "line 2: bad value for model"},
        {"LEVEL name=A\nGRAVITY gravity=1\n", "no END line"},
        {"LEVEL name=A\nEND\nGRAVITY gravity=1\n", "line 3: record after END"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so a message left by the one before cannot pass for this one.
        std::vector<uint8_t> out;
        std::string error;
        EXPECT_FALSE(LevelTextToBinary(c.source, &out, &error)) << c.source;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(LevelCompiler, DamagedBinariesAreRefused) {
    LevelWriter w("CUT");
    w.Tag(kTagHandStart);
    w.Vec3(1, 2, 3);
    std::vector<uint8_t> noEnd = w.bytes;
    // The last four bytes are the z of the position, so this binary stops inside the record, while
    // noEnd stops cleanly after it.
    std::vector<uint8_t> cut(w.bytes.begin(), w.bytes.end() - 4);
    std::string text, error;
    EXPECT_FALSE(LevelBinaryToText(noEnd, &text, &error));
    EXPECT_NE(error.find("ends without END"), std::string::npos) << error;
    EXPECT_FALSE(LevelBinaryToText(cut, &text, &error));
    EXPECT_NE(error.find("cut inside HAND_START"), std::string::npos) << error;
}

}  // namespace

namespace {

// An instruction's value is a float for the kinds that take a radius, a word for the rest.
TEST(LevelCompiler, InstructionValuesAreFloatsOnlyWhereTheKindTakesOne) {
    struct Case {
        const char* line;
        // For example 15.5 under kind 0 is stored as the float 0x41780000, but 12 under kind 7 as
        // the plain integer 12.
        uint32_t valueWord;  // the value's four bytes as the game reads them
    } cases[] = {
        {"NORMAL kind=0 point=1,2,3 value=15.5", 0x41780000u},  {"NORMAL kind=1 point=1,2,3 value=2", 0x40000000u},
        {"CONDITIONAL kind=9 point=0,0,0 value=0.25", 0x3E800000u}, {"ATTACK kind=13 point=0,0,0 value=40", 0x42200000u},
        {"NORMAL kind=4 operand=2 value=1", 1u},                    {"NORMAL kind=7 operand=-1 value=12", 12u},
        {"NORMAL kind=3 a=0,0,0 b=10,0,10 value=30", 30u},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> binary;
        std::string error;
        ASSERT_TRUE(LevelTextToBinary(std::string("LEVEL name=V\n") + c.line + "\nEND\n", &binary, &error)) << error;
        // The header, the name and its zero, the tag, then the kind, the duration and the operand.
        const size_t kindAt = 4 + 2 + 2;
        // The kind is at byte 8, so the operand starts at 12 and the value follows it, at a
        // distance that depends on the kind. The 8 counts on the one-letter level name V.
        const size_t at = kindAt + 2 + 2 + (size_t)InstructionOperandBytes(GetLEI16(&binary[kindAt]));
        ASSERT_LT(at + 4, binary.size()) << c.line;
        EXPECT_EQ(GetLE32(&binary[at]), c.valueWord) << c.line;
    }
}

}  // namespace
