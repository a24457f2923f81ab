// The level file's one format table: whatever the compiler writes for a record, the parser's
// framing gives the same payload size, and the text form names every record.
#include "core/bytes.h"
#include "level_fixture.h"

namespace {

struct Framed {
    int16_t tag;
    int16_t kind;
    int32_t bytes;    // as the parser frames it
    int32_t written;  // as the compiler wrote it
};

// One record alone after the header, framed the way the parser frames it.
Framed WriteAndFrame(int16_t tag, int16_t kind) {
    LevelWriter w("");
    size_t start = w.bytes.size();
    WriteZeroRecord(&w, tag, kind);
    const uint8_t* at = w.bytes.data() + start;
    LevelCursor cursor{at + 2, w.bytes.data() + w.bytes.size()};
    Framed f;
    f.tag = GetLEI16(at);
    f.bytes = FrameLevelRecord(f.tag, &cursor, &f.kind);
    f.written = (int32_t)(w.bytes.size() - start) - 2;
    return f;
}

TEST(LevelFormat, TheParserFramesEveryRecordTheCompilerWritesToItsSize) {
    int checked = 0;
    for (const LevelRecordFormat& record : kLevelRecords) {
        for (int16_t kind : KindWordsOf(record)) {
            SCOPED_TRACE(std::string(record.keyword) + " kind " + std::to_string(kind));
            Framed f = WriteAndFrame(record.tag, kind);
            EXPECT_EQ(f.tag, record.tag);
            EXPECT_EQ(f.kind, record.kindWord == kKindNone ? 0 : kind);
            EXPECT_EQ(f.bytes, f.written);
            EXPECT_LE(f.bytes, kMaxRecordBytes);
            checked++;
        }
    }
    EXPECT_GT(checked, 200);
}

// The compiler writes an operand word for an instruction kind the game has no size for; the
// parser must refuse it rather than take that word for its size.
TEST(LevelFormat, InstructionsOfNoKnownKindCannotBeFramed) {
    for (const LevelRecordFormat& record : kLevelRecords) {
        if (record.kindWord != kKindInstruction) continue;
        for (int16_t kind : {-1, kInstructionKinds, 0x7FFF}) {
            SCOPED_TRACE(std::string(record.keyword) + " kind " + std::to_string(kind));
            EXPECT_EQ(WriteAndFrame(record.tag, kind).bytes, kPayloadUnsized);
        }
    }
}

// An image that ends before a kind word is whole cannot be framed; a tag of no record costs
// its two bytes alone, whatever follows.
TEST(LevelFormat, CutKindWordsAndUnlistedTags) {
    const uint8_t after[] = {3, 0, 0, 0};
    for (const LevelRecordFormat& record : kLevelRecords) {
        if (record.kindWord == kKindNone) continue;
        for (int left : {0, 1}) {
            LevelCursor cursor{after, after + left};
            int16_t kind = -1;
            EXPECT_EQ(FrameLevelRecord(record.tag, &cursor, &kind), kPayloadCut) << record.keyword << " " << left;
            EXPECT_EQ(cursor.at, after);
        }
    }
    for (int16_t tag : {0, 9, 87, 136, 172, 178, 201, -5, 31999}) {
        LevelCursor cursor{after, after + sizeof after};
        int16_t kind = -1;
        EXPECT_EQ(FrameLevelRecord(tag, &cursor, &kind), kPayloadUnlisted) << tag;
        EXPECT_EQ(kind, 0);
    }
}

// Every record and kind, decompiled to its keyword and fields and compiled again, comes back
// byte for byte.
TEST(LevelFormat, EveryRecordGoesToTextAndBack) {
    LevelWriter w("ALL");
    for (const LevelRecordFormat& record : kLevelRecords) {
        if (record.tag == kTagEnd) continue;
        for (int16_t kind : KindWordsOf(record)) WriteZeroRecord(&w, record.tag, kind);
    }
    w.End();
    std::string text, error;
    ASSERT_TRUE(LevelBinaryToText(w.bytes, &text, &error)) << error;
    EXPECT_EQ(text.find("TAG tag="), std::string::npos) << "a record decompiled as a bare tag";
    std::vector<uint8_t> again;
    ASSERT_TRUE(LevelTextToBinary(text, &again, &error)) << error;
    EXPECT_EQ(again, w.bytes);
}

}  // namespace
