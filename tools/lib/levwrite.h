// Level files and their readable text form. The text holds one record a line, a keyword and
// named fields ("LANDSCAPE_ACTOR model=tvrampa.ndo pos=0,0,0"); the binary is what the game
// reads: 4 bytes, the level's name, little-endian 16-bit-tagged records, the end tag.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "level/levelformat.h"

enum LevelFieldType : uint8_t {
    kFieldU8,
    kFieldI16,
    kFieldU16,
    kFieldU32,
    kFieldF32,
    kFieldVec3,
    kFieldModel,  // u32 name hash and 8 bytes of the name
    kFieldHash,   // u32 name hash
    kFieldData,   // raw bytes, written as hex
};

struct LevelField {
    const char* name;
    LevelFieldType type;
    uint8_t bytes;  // kFieldData only
};

// The record of a text keyword, or null.
const LevelRecordFormat* FindLevelRecord(const std::string& keyword);
// The fields of a record in file order; for the records with a kind word the first field is
// that word, and kind picks the rest. A record whose fields are not named yet is one data field.
std::vector<LevelField> LevelRecordFields(int16_t tag, int16_t kind);
uint32_t LevelFieldBytes(const LevelField& field);

// Builds a level file record by record.
struct LevelWriter {
    std::vector<uint8_t> bytes;
    explicit LevelWriter(const char* name, uint32_t header = 0);
    void Tag(int16_t tag);
    void U8(uint8_t v) { bytes.push_back(v); }
    void I16(int16_t v) { U16((uint16_t)v); }
    void U16(uint16_t v);
    void U32(uint32_t v);
    void F32(float v);
    void Vec3(float x, float y, float z);
    void Model(const char* file);  // hash of the whole name, then its first 8 bytes
    void Zeros(uint32_t n) { bytes.insert(bytes.end(), n, 0); }
    void End() { Tag(kTagEnd); }
};

// A record of any tag with every field zero except the kind word; the framing test's tool.
void WriteZeroRecord(LevelWriter* w, int16_t tag, int16_t kind);

// Text to binary and back. On failure the error names the line.
bool LevelTextToBinary(const std::string& text, std::vector<uint8_t>* out, std::string* error);
bool LevelBinaryToText(const std::vector<uint8_t>& image, std::string* out, std::string* error);
