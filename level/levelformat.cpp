// The level file's format: finding a tag's record and sizing its payload, with the checks that
// hold the tables together at compile time.
#include "level/levelformat.h"

#include <cstddef>
#include <iterator>

namespace {

// Answers which record format a tag has and how many bytes its payload takes. A tag goes through a
// direct index to its row in kLevelRecords; the row gives a fixed size or says which table the
// record's kind word selects. The index is built and the tables are checked at compile time.
constexpr size_t kRecordCount = std::size(kLevelRecords);
constexpr int16_t kMaxListedTag = 200;  // every tag but the end's is at most this
constexpr uint8_t kNoRecord = 0xFF;

constexpr int32_t ConditionBytes(int32_t kind) {
    return kind >= 0 && kind < kConditionKinds ? kConditionBytes[kind] : kConditionOtherBytes;
}

constexpr int32_t ActionBytes(int32_t kind) {
    return kind >= 0 && kind < kActionKinds ? kActionBytes[kind] : kActionOtherBytes;
}

// Unlike conditions and actions, an unknown instruction has no fallback size; -1 makes the whole
// payload unsized.
constexpr int32_t OperandBytes(int32_t kind) { return kind >= 0 && kind < kInstructionKinds ? kOperandBytes[kind] : -1; }

constexpr int32_t CameoStepBytes(int32_t kind) {
    return (kind >= 0 && kind < kCameoStepKinds ? kCameoStepBytes[kind] : 0) + kCameoStepTimingBytes;
}

constexpr int32_t PayloadBytes(const LevelRecordFormat& record, int16_t kind) {
    switch (record.kindWord) {
        case kKindNone: return record.bytes;
        // Conditions and actions are stored as codes from a base, so the base comes off before the
        // table is indexed. Every size returned includes the kind word.
        case kKindCondition: return kKindWordBytes + ConditionBytes(kind - kConditionCodeBase);
        case kKindAction: return kKindWordBytes + ActionBytes(kind - kActionCodeBase);
        case kKindCameoStep: return kKindWordBytes + CameoStepBytes(kind);
        case kKindInstruction: break;
    }
    int32_t operand = OperandBytes(kind);
    if (operand < 0) return kPayloadUnsized;
    return kKindWordBytes + kInstructionDurationBytes + operand + kInstructionTailBytes;
}

// Row of kLevelRecords by tag, for the tags up to kMaxListedTag.
struct TagIndex {
    uint8_t row[kMaxListedTag + 1];
    constexpr TagIndex() : row() {
        for (uint8_t& r : row) r = kNoRecord;
        // The last row, the end record, is left out because its tag lies beyond the index.
        for (size_t i = 0; i + 1 < kRecordCount; i++) row[kLevelRecords[i].tag] = (uint8_t)i;
    }
};
constexpr TagIndex kTagIndex;

constexpr bool TableHolds() {
    // Rows are stored in a byte with 0xFF meaning none, so the row count must stay below that.
    if (kLevelRecords[kRecordCount - 1].tag != kTagEnd || kRecordCount >= kNoRecord) return false;
    for (size_t i = 0; i + 1 < kRecordCount; i++) {
        const LevelRecordFormat& r = kLevelRecords[i];
        // Strictly ascending tags also rule out duplicates, which would overwrite each other in
        // the index.
        if (r.tag < 0 || r.tag > kMaxListedTag || r.tag >= kLevelRecords[i + 1].tag) return false;
        if (r.kindWord != kKindNone && r.bytes != 0) return false;
    }
    return true;
}
static_assert(TableHolds(), "level records: tags ascending up to the end record, sizes only where no kind word sizes them");

// The largest payload of any record, for any kind word.
constexpr int32_t LargestPayload() {
    int32_t largest = 0;
    for (const LevelRecordFormat& r : kLevelRecords) {
        // Fixed records need one pass; for the others -1 stands for kinds outside the tables.
        for (int kind = -1; kind <= (r.kindWord == kKindNone ? -1 : 255); kind++) {
            int32_t bytes = PayloadBytes(r, (int16_t)kind);
            if (bytes > largest) largest = bytes;
        }
    }
    return largest;
}
static_assert(LargestPayload() == kMaxRecordBytes, "kMaxRecordBytes is the largest payload");

}  // namespace

const LevelRecordFormat* FindLevelRecordFormat(int16_t tag) {
    // Must come first: the range test below would reject the end tag.
    if (tag == kTagEnd) return &kLevelRecords[kRecordCount - 1];
    if (tag < 0 || tag > kMaxListedTag || kTagIndex.row[tag] == kNoRecord) return nullptr;
    return &kLevelRecords[kTagIndex.row[tag]];
}

bool LevelTagHasKind(int16_t tag) {
    const LevelRecordFormat* record = FindLevelRecordFormat(tag);
    return record && record->kindWord != kKindNone;
}

int32_t LevelPayloadBytes(int16_t tag, int16_t kind) {
    const LevelRecordFormat* record = FindLevelRecordFormat(tag);
    return record ? PayloadBytes(*record, kind) : kPayloadUnlisted;
}

int32_t InstructionOperandBytes(int32_t kind) { return OperandBytes(kind); }
