// The table of records with named fields, the writer of level binaries, and the text parser and printer.
#include "tools/lib/levwrite.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

#include "core/namehash.h"

namespace {

// Translates level files between tagged binary records and a text with one record per line and
// name=value fields. LevelTextToBinary, LevelBinaryToText and WriteZeroRecord all ask
// LevelRecordFields for a record's fields in file order, which come from the table in Rows or,
// where a record begins with a kind word, from a function that picks them by kind. WriteField and
// FieldText then convert single values, and LevelWriter collects the bytes. A change to a field
// list therefore changes both directions at once, and the names in it are part of the text format.
struct Row {
    int16_t tag;
    std::vector<LevelField> fields;
};

// The byte count stays 0 because LevelFieldBytes derives the size from the type; just the data
// type made by Raw carries its own.
LevelField F(const char* n, LevelFieldType t) { return {n, t, 0}; }

// Name bytes in the text: printable ones as they are, the rest (and the text's own marks) as %XX,
// so that any bytes a file holds come back the same.
std::string EscapeName(const uint8_t* p, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; i++) {
        uint8_t c = p[i];
        // These marks have a meaning in the text: a slash parts hash from name, # starts a
        // comment, = parts field from value, and a space ends a word. "A#1" is written as "A%231".
        if (c > ' ' && c < 127 && c != '/' && c != '%' && c != '#' && c != '=') {
            out += (char)c;
        } else {
            // Exactly room for the percent sign, two digits and the terminator.
            char b[4];
            snprintf(b, sizeof b, "%%%02X", c);
            out += b;
        }
    }
    return out;
}

// Undoes EscapeName. Returns false when a percent sign is not followed by two hex digits, and out
// then holds just the part decoded so far.
bool UnescapeName(const std::string& text, std::string* out) {
    out->clear();
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] != '%') {
            *out += text[i];
            continue;
        }
        // The second digit must still lie inside the text, so "AB%4" is refused.
        if (i + 2 >= text.size()) return false;
        int v = 0;
        for (size_t k = i + 1; k <= i + 2; k++) {
            char c = text[k];
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (d < 0) return false;
            // Digits build up from the left: %2F gives 2 * 16 + 15 = 47, a slash.
            v = v * 16 + d;
        }
        *out += (char)v;
        // Steps over the two digits; the loop itself steps over the percent sign.
        i += 2;
    }
    return true;
}
// A payload without named fields, shown as one run of hex digits.
LevelField Raw(uint8_t n) { return {"data", kFieldData, n}; }

// The records whose fields have names; the rest of the tags with a fixed payload are one data field.
const std::vector<Row>& Rows() {
    // Built once, on first use. The order in a row is the order of the bytes in the file, so
    // moving a field or changing its type changes the binary layout, and renaming one makes
    // existing text sources fail. Names within a row must differ, because the text reader keeps a
    // line's values by name.
    static const std::vector<Row> rows = {
        {kTagHandStart, {F("pos", kFieldVec3)}},
        {kTagBallStart, {F("mode", kFieldI16), F("pos", kFieldVec3)}},
        {kTagCameraStart, {F("pos", kFieldVec3), F("pitch", kFieldF32), F("yaw", kFieldF32)}},
        {kTagNumTimes, {F("times", kFieldI16)}},
        {kTagAny, {F("need", kFieldI16)}},
        {kTagPlatform, {F("model", kFieldModel)}},
        {kTagMoveSpinLinkX, {F("tag", kFieldI16), F("factor", kFieldF32)}},
        {kTagMoveSpinLinkY, {F("tag", kFieldI16), F("factor", kFieldF32), F("weights", kFieldVec3)}},
        {kTagMoveSpinLinkZ, {F("tag", kFieldI16), F("factor", kFieldF32)}},
        {kTagPush, {F("axes", kFieldI16), F("factor", kFieldF32), F("drag", kFieldF32), F("maxspeed", kFieldF32)}},
        {kTagSettleCount, {F("ticks", kFieldI16)}},
        {kTagLookAtPoint, {F("damping", kFieldF32), F("turnrate", kFieldF32)}},
        {kTagGoForwards, {F("damping", kFieldF32), F("turnrate", kFieldF32), F("drag", kFieldF32), F("roll", kFieldF32)}},
        {kTagLookAtHand, {F("damping", kFieldF32), F("turnrate", kFieldF32)}},
        {kTagLookAtBall, {F("damping", kFieldF32), F("turnrate", kFieldF32)}},
        {kTagDestructible, {F("flags", kFieldI16), F("fragments", kFieldU32), F("model", kFieldModel)}},
        {kTagCrumble, {F("delay", kFieldI16), F("fall", kFieldI16), F("factor", kFieldF32)}},
        {kTagConveyor, {F("dir", kFieldVec3)}},
        {kTagPathPoint, {F("wait", kFieldI16), F("pos", kFieldVec3)}},
        {kTagPathSpeed, {F("speed", kFieldF32)}},
        {kTagPathParameter, {F("accel", kFieldF32)}},
        {kTagBounce, {F("axes", kFieldI16), F("boost", kFieldF32)}},
        {kTagCatapult, {F("delay", kFieldI16), F("cup", kFieldVec3), F("speed", kFieldF32), F("lift", kFieldF32), F("spin", kFieldF32)}},
        {kTagPlatformTag, {F("id", kFieldI16)}},
        {kTagSwingBlur, {F("axis", kFieldI16), F("angle", kFieldF32), F("divisor", kFieldF32), F("blur", kFieldF32), F("settle", kFieldI16)}},
        {kTagParentTag, {F("parent", kFieldI16)}},
        {kTagConfiningBox, {F("min", kFieldVec3), F("size", kFieldVec3)}},
        {kTagMoveSpinVector, {F("word", kFieldU16), F("dir", kFieldVec3)}},
        {kTagMoveSpinOffset, {F("dir", kFieldVec3)}},
        {kTagOrbit, {F("axis", kFieldI16), F("centre", kFieldVec3), F("speed", kFieldF32)}},
        {kTagOrbitPause, {F("pause", kFieldI16), F("stops", kFieldI16)}},
        {kTagOrbitFlip, {F("pause", kFieldI16), F("angle", kFieldF32)}},
        {kTagSpinWord, {F("notches", kFieldI16)}},
        {kTagScale, {F("scale", kFieldVec3)}},
        {kTagScaleAnimation, {F("max", kFieldVec3), F("steps", kFieldI16), F("pause", kFieldI16)}},
        {kTagSpinPause, {F("stops", kFieldI16), F("pause", kFieldI16)}},
        {kTagSpinFlip, {F("pause", kFieldI16), F("angle", kFieldF32)}},
        {kTagSpinFloat, {F("limit", kFieldF32)}},
        {kTagAxisSpin, {F("axis", kFieldI16), F("angle", kFieldF32), F("speed", kFieldF32)}},
        {kTagPendulum, {F("axis", kFieldI16), F("turnrate", kFieldF32), F("limit", kFieldF32), F("angle", kFieldF32),
                        F("maxspin", kFieldF32), F("damping", kFieldF32), F("param", kFieldI16)}},
        {kTagOscillatingSpin, {F("axis", kFieldI16), F("turnrate", kFieldF32), F("limit", kFieldF32), F("span", kFieldF32),
                               F("maxspin", kFieldF32), F("damping", kFieldF32), F("param", kFieldF32), F("limitflags", kFieldI16)}},
        {kTagRope, {F("count", kFieldI16), F("param", kFieldI16), F("axis", kFieldI16), F("model", kFieldModel),
                    F("stiffness", kFieldF32), F("damping", kFieldF32), F("turnrate", kFieldF32), F("limit", kFieldF32),
                    F("angle", kFieldF32), F("maxspin", kFieldF32), F("limitstep", kFieldF32), F("start", kFieldVec3),
                    F("step", kFieldVec3)}},
        {kTagDangerous, {F("hurts", kFieldI16)}},
        {kTagOrbitGroup, {F("axis", kFieldI16), F("count", kFieldI16), F("settle", kFieldI16), F("phase", kFieldI16),
                          F("model", kFieldModel), F("start", kFieldVec3), F("step", kFieldVec3), F("offset", kFieldVec3),
                          F("speed", kFieldF32)}},
        {kTagSwingGroup, {F("count", kFieldI16), F("settle", kFieldI16), F("model", kFieldModel), F("start", kFieldVec3),
                          F("step", kFieldVec3), F("offset", kFieldVec3), F("speed", kFieldF32), F("accel", kFieldF32)}},
        {kTagConveyorPull, {F("dir", kFieldVec3), F("pull", kFieldF32)}},
        {kTagTeleport, {F("flags", kFieldI16), F("target", kFieldI16), F("shrink", kFieldI16), F("grow", kFieldI16),
                        F("dest", kFieldVec3)}},
        {kTagFan, {F("mode", kFieldI16), F("dir", kFieldVec3), F("strength", kFieldF32), F("cone", kFieldF32),
                   F("blend", kFieldF32), F("apex", kFieldF32)}},
        {kTagMagnet, {F("mode", kFieldI16), F("dir", kFieldVec3), F("strength", kFieldF32), F("cone", kFieldF32),
                      F("blend", kFieldF32), F("apex", kFieldF32)}},
        {kTagFreeSpin, {F("damping", kFieldF32), F("param", kFieldF32), F("turnrate", kFieldF32), F("limit", kFieldF32)}},
        {kTagPosition, {F("pos", kFieldVec3)}},
        {kTagStartPoint, {F("index", kFieldI16)}},
        {kTagLevelExit, {F("code", kFieldI16), F("visible", kFieldI16)}},
        {kTagCollisionByte, {F("refresh", kFieldI16)}},
        {kTagPlacement, {F("option", kFieldU32)}},
        {kTagPlatformSound, {F("sample", kFieldU16), F("volume", kFieldU16), F("pitch", kFieldU16)}},
        {kTagPathPointSound, {F("sample", kFieldU16), F("volume", kFieldU16), F("pitch", kFieldU16)}},
        {kTagSpinSound, {F("sample", kFieldU16), F("volume", kFieldU16), F("pitch", kFieldU16)}},
        {kTagOrbitSound, {F("sample", kFieldU16), F("volume", kFieldU16), F("pitch", kFieldU16)}},
        {kTagSpinSound2, {F("sample", kFieldU16), F("volume", kFieldU16), F("pitch", kFieldU16)}},
        {kTagOrbitSound2, {F("sample", kFieldU16), F("volume", kFieldU16), F("pitch", kFieldU16)}},
        {kTagCrumbleSound, {F("sample", kFieldU16), F("volume", kFieldU16), F("pitch", kFieldU16)}},
        {kTagDestructibleSound, {F("sample", kFieldU16), F("volume", kFieldU16), F("pitch", kFieldU16)}},
        {kTagEnemy, {F("type", kFieldI16), F("param", kFieldU16), F("pos", kFieldVec3), F("value", kFieldF32)}},
        {kTagWind, {F("origin", kFieldVec3), F("size", kFieldVec3), F("dir", kFieldVec3), F("strength", kFieldF32),
                    F("param", kFieldF32), F("kind", kFieldU32), F("id", kFieldU32)}},
        {kTagBackgroundActor, {F("model", kFieldModel), F("pos", kFieldVec3)}},
        {kTagLandscapeActor, {F("model", kFieldModel), F("pos", kFieldVec3)}},
        {kTagRotation, {F("angles", kFieldVec3)}},
        {kTagActorScale, {F("scale", kFieldVec3)}},
        {kTagLight, {F("r", kFieldI16), F("g", kFieldI16), F("b", kFieldI16), F("yaw", kFieldF32), F("pitch", kFieldF32)}},
        {kTagAmbient, {F("r", kFieldI16), F("g", kFieldI16), F("b", kFieldI16)}},
        {kTagBackdrop, {F("texture", kFieldHash), F("x", kFieldI16), F("y", kFieldI16), F("sort", kFieldI16),
                        F("voffset", kFieldI16), F("scalex", kFieldI16), F("scaley", kFieldI16), F("unused1", kFieldI16),
                        F("unused2", kFieldI16), F("repeats", kFieldI16), F("unused3", kFieldI16), F("link", kFieldI16)}},
        {kTagWater, {F("corner", kFieldVec3), F("size", kFieldVec3), F("surface", kFieldF32), F("currentx", kFieldF32),
                     F("currentz", kFieldF32), F("id", kFieldI16), F("model", kFieldModel), F("pos", kFieldVec3)}},
        {kTagEnemyBox, {F("corner", kFieldVec3), F("size", kFieldVec3)}},
        {kTagVent, {F("kind", kFieldI16), F("tag", kFieldI16), F("parent", kFieldI16), F("offset", kFieldVec3),
                    F("velocity", kFieldVec3)}},
        {kTagVentTiming, {F("off", kFieldI16), F("on", kFieldI16)}},
        {kTagBuzzer, {F("tag", kFieldI16), F("platforma", kFieldI16), F("platformb", kFieldI16), F("flags", kFieldI16),
                      F("red", kFieldI16), F("green", kFieldI16), F("blue", kFieldI16), F("spread", kFieldI16),
                      F("enda", kFieldVec3), F("endb", kFieldVec3), F("jitter", kFieldF32), F("width", kFieldF32)}},
        {kTagBuzzerTiming, {F("off", kFieldI16), F("on", kFieldI16)}},
        {kTagFog, {F("enable", kFieldU8), F("r", kFieldU8), F("g", kFieldU8), F("b", kFieldU8), F("start", kFieldI16),
                   F("distance", kFieldI16)}},
        {kTagGravity, {F("gravity", kFieldF32)}},
        {kTagSurface, {F("value", kFieldI16)}},
        {kTagTip, {F("pos", kFieldVec3), F("kind", kFieldI16)}},
        {kTagRestartPoint, {F("number", kFieldI16), F("yaw", kFieldF32)}},
        {kTagGemGroup, {F("id", kFieldI16), F("state", kFieldI16)}},
        {kTagGem, {F("pos", kFieldVec3), F("kind", kFieldI16), F("floating", kFieldI16)}},
        {kTagPowerup, {F("kind", kFieldI16), F("respawn", kFieldI16), F("param", kFieldI16), F("pos", kFieldVec3)}},
        {kTagAnimatedActor, {F("model", kFieldModel), F("pos", kFieldVec3)}},
        {kTagAmbientSound, {F("sample", kFieldI16), F("volume", kFieldI16), F("pan", kFieldI16)}},
        {kTagPositionalSound, {F("sample", kFieldI16), F("volume", kFieldI16), F("pitch", kFieldU16), F("period", kFieldU16),
                               F("random", kFieldU16), F("play", kFieldU16), F("platform", kFieldU16), F("extra", kFieldU16),
                               F("pos", kFieldVec3), F("range", kFieldF32)}},
        {kTagCameraProbe, {F("kind", kFieldI16), F("node", kFieldHash)}},
    };
    return rows;
}

// Null means that the tag has no named fields, which LevelRecordFields answers with a data field
// or an empty list.
const Row* RowOf(int16_t tag) {
    for (const Row& r : Rows())
        if (r.tag == tag) return &r;
    return nullptr;
}

// Conditions and actions call their kind word a code.
const char* KindFieldName(LevelKindWord word) { return word == kKindCondition || word == kKindAction ? "code" : "kind"; }

// The kind here is the code less kConditionCodeBase, and the code word itself is not part of the
// result. The sizes vary with it: a box takes 24 bytes, a centre and radius 16, and the default
// pair of words 4.
std::vector<LevelField> ConditionFields(int kind) {
    switch (kind) {
        case 25: return {F("a", kFieldVec3), F("b", kFieldVec3), F("w6", kFieldF32)};
        case 26: case 28: case 30: return {F("min", kFieldVec3), F("size", kFieldVec3)};
        case 27: case 29: case 31: return {F("centre", kFieldVec3), F("radius", kFieldF32)};
        case 32: return {F("x", kFieldF32), F("z", kFieldF32), F("radius", kFieldF32), F("heighta", kFieldF32), F("heightb", kFieldF32)};
        default: return {F("index", kFieldI16), F("value", kFieldI16)};
    }
}

// Takes the code less kActionCodeBase. The cases with a layout of their own return from the
// switch; the others share a common ending, with extra fields in front for some kinds.
std::vector<LevelField> ActionFields(int kind) {
    switch (kind) {
        case 25: case 26: case 27: return {F("c0", kFieldF32), F("delay", kFieldI16)};
        case 40: return {F("texture", kFieldHash), F("delay", kFieldI16)};
        case 28: case 32: return {F("c", kFieldVec3), F("delay", kFieldI16)};
        case 29: return {F("c0", kFieldF32), F("c3", kFieldF32), F("delay", kFieldI16)};
        case 30: case 31: return {F("delay", kFieldI16)};
        case 39: return {F("sample", kFieldU16), F("volume", kFieldI16), F("pitch", kFieldU16), F("period", kFieldU16),
                         F("random", kFieldU16), F("play", kFieldU16), F("value", kFieldI16), F("target", kFieldI16),
                         F("pos", kFieldVec3), F("delay", kFieldI16)};
        case 41: return {F("r", kFieldI16), F("g", kFieldI16), F("b", kFieldI16), F("start", kFieldI16), F("distance", kFieldI16),
                         F("delay", kFieldI16)};
        default: break;
    }
    std::vector<LevelField> f;
    // These kinds put a vector ahead of the common ending, making 12 + 12 = 24 bytes.
    if (kind == 8 || (kind >= 14 && kind <= 19)) f.push_back(F("vector", kFieldVec3));
    // Four words come first here, so the payload is 8 + 12 = 20 bytes.
    if (kind == 34) {
        for (const char* n : {"v0", "v1", "v2", "v3"}) f.push_back(F(n, kFieldI16));
    }
    // The common ending takes 4 + 2 + 2 + 4 = 12 bytes.
    for (LevelField x : {F("value", kFieldF32), F("target", kFieldI16), F("delay", kFieldI16), F("flags", kFieldU32)}) f.push_back(x);
    return f;
}

// A duration, then an operand whose shape depends on the kind, then a fixed ending of 18 bytes.
// With an operand of 12 bytes the fields come to 2 + 12 + 18 = 32, with one word to 24.
std::vector<LevelField> InstructionFields(int kind) {
    std::vector<LevelField> f = {F("duration", kFieldU16)};
    // The operand's fields follow from its size alone: 12 bytes are one point, 24 are two vectors.
    switch (InstructionOperandBytes(kind)) {
        case 12:
            f.push_back(F("point", kFieldVec3));
            break;
        case 24:
            f.push_back(F("a", kFieldVec3));
            f.push_back(F("b", kFieldVec3));
            break;
        default:  // a word, and for a kind the game cannot size the same
            f.push_back(F("operand", kFieldU32));
            break;
    }
    // The arrival radii and the orbit's radius are floats; every other kind's value is a word.
    const bool floatValue = kind == 0 || kind == 1 || kind == 9 || kind == 13;
    for (LevelField x : {F("value", floatValue ? kFieldF32 : kFieldU32), F("min", kFieldF32), F("max", kFieldF32), F("flags", kFieldU32),
                         F("cond", kFieldU16)})
        f.push_back(x);
    return f;
}

// The fields in front depend on the kind, while duration and start close the list for each. Kind 0
// gives 2 + 2 + 2 + 4 + 4 = 14 bytes; a kind without a case has just the closing 4.
std::vector<LevelField> CameoStepFields(int kind) {
    std::vector<LevelField> f;
    switch (kind) {
        case 0: f = {F("subject", kFieldI16), F("anim", kFieldI16), F("loop", kFieldI16), F("speed", kFieldF32)}; break;
        case 1: f = {F("subject", kFieldI16), F("point", kFieldVec3)}; break;
        case 2: f = {F("subject", kFieldI16), F("target", kFieldVec3), F("speed", kFieldF32)}; break;
        case 3: f = {F("subject", kFieldI16), F("amount", kFieldF32)}; break;
        case 4: f = {F("subject", kFieldI16), F("carrier", kFieldI16), F("sphere", kFieldI16)}; break;
        case 5: f = {F("subject", kFieldI16)}; break;
        case 6: f = {F("base", kFieldI16), F("range", kFieldI16)}; break;
        default: break;
    }
    f.push_back(F("duration", kFieldI16));
    f.push_back(F("start", kFieldI16));
    return f;
}

// Puts the value together byte by byte, so p needs no alignment and the host's byte order does not
// matter: 78 56 34 12 gives 0x12345678. The top byte is made unsigned first, as shifting it into
// the sign bit of an int could overflow.
uint32_t Get32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }
uint16_t Get16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }
float GetF(const uint8_t* p) {
    uint32_t u = Get32(p);
    float f;
    // Carries the bits over unchanged, where a cast would convert the number.
    memcpy(&f, &u, 4);
    return f;
}

std::string Fmt(float f) {
    char b[32];
    // Nine significant digits are enough for any finite float to read back as the same value,
    // which the way from binary to text and back relies on.
    snprintf(b, sizeof b, "%.9g", f);
    return b;
}

// Field text parsing.
bool ParseInt(const std::string& s, long long lo, long long hi, long long* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    // Base 0 lets the prefix choose: "16" and "0x10" are both sixteen, but a leading zero means
    // octal, so "010" is eight.
    long long v = strtoll(s.c_str(), &end, 0);
    // The whole text must be used up, so "12x" fails. A number too large for long long comes back
    // as the type's limit and then fails the range test.
    if (*end || v < lo || v > hi) return false;
    *out = v;
    return true;
}

// True when the whole text is a number. The value is stored even when the result is false, so
// callers look at the result first.
bool ParseFloat(const std::string& s, float* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    *out = strtof(s.c_str(), &end);
    return !*end;
}

// Parses one value and appends its bytes, as many as LevelFieldBytes gives for the field. On false
// a data field may already have added some of its bytes; LevelTextToBinary then fails as a whole
// and does not hand them out.
bool WriteField(LevelWriter* w, const LevelField& f, const std::string& v) {
    long long n = 0;
    switch (f.type) {
        case kFieldU8:
            if (!ParseInt(v, 0, 255, &n)) return false;
            w->U8((uint8_t)n);
            return true;
        case kFieldI16:
            if (!ParseInt(v, -32768, 32767, &n)) return false;
            w->I16((int16_t)n);
            return true;
        case kFieldU16:
            if (!ParseInt(v, 0, 65535, &n)) return false;
            w->U16((uint16_t)n);
            return true;
        case kFieldU32:
            // Takes signed and unsigned spellings of the same 32 bits: -1 is written as
            // 0xFFFFFFFF.
            if (!ParseInt(v, -2147483648LL, 4294967295LL, &n)) return false;
            w->U32((uint32_t)n);
            return true;
        case kFieldF32: {
            float x;
            if (!ParseFloat(v, &x)) return false;
            w->F32(x);
            return true;
        }
        case kFieldVec3: {
            float c[3];
            std::stringstream ss(v);
            std::string part;
            int i = 0;
            while (std::getline(ss, part, ',')) {
                // The count is tested before the parse, because a fourth part would be stored past
                // the end of c. An empty part, as in "1,,3", fails in ParseFloat.
                if (i == 3 || !ParseFloat(part, &c[i])) return false;
                i++;
            }
            if (i != 3) return false;
            w->Vec3(c[0], c[1], c[2]);
            return true;
        }
        case kFieldModel: {
            // A model has two spellings. A plain file name is hashed by the writer; the form with
            // a slash, which FieldText prints, gives hash and name bytes separately, because the
            // hash of a longer name cannot be worked out from the eight bytes kept in the file.
            size_t slash = v.find('/');
            if (slash == std::string::npos) {
                if (v.empty()) return false;
                w->Model(v.c_str());
                return true;
            }
            if (!ParseInt(v.substr(0, slash), 0, 4294967295LL, &n)) return false;
            std::string name;
            // The length is checked after unescaping, so "%00" counts as one byte, not three.
            if (!UnescapeName(v.substr(slash + 1), &name) || name.size() > 8) return false;
            w->U32((uint32_t)n);
            // A shorter name is filled up with zeros, which FieldText drops again when it prints.
            for (size_t i = 0; i < 8; i++) w->U8(i < name.size() ? (uint8_t)name[i] : 0);
            return true;
        }
        case kFieldHash:
            // Text starting with 0x is the hash itself, the form FieldText prints; anything else
            // is a name to be hashed here. A name that begins with 0x is therefore read as a
            // number and refused if it is not one.
            if (v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) {
                if (!ParseInt(v, 0, 4294967295LL, &n)) return false;
                w->U32((uint32_t)n);
            } else {
                if (v.empty()) return false;
                w->U32(NameHash(v.c_str()));
            }
            return true;
        case kFieldData:
            // Two digits per byte, no more and no fewer, so a data field cannot change the
            // record's size.
            if (v.size() != 2u * f.bytes) return false;
            for (size_t i = 0; i < v.size(); i += 2) {
                // The added prefix makes each pair hexadecimal; without it "10" would be ten and
                // "08" a faulty octal number.
                if (!ParseInt("0x" + v.substr(i, 2), 0, 255, &n)) return false;
                w->U8((uint8_t)n);
            }
            return true;
    }
    return false;
}

// The reverse of WriteField: what it prints, that function accepts for the same field type. It
// does not check bounds, so the caller makes sure that p has LevelFieldBytes(f) bytes left.
std::string FieldText(const LevelField& f, const uint8_t* p) {
    char b[64];
    switch (f.type) {
        case kFieldU8: return std::to_string(p[0]);
        case kFieldI16: return std::to_string((int16_t)Get16(p));
        case kFieldU16: return std::to_string(Get16(p));
        case kFieldU32: return std::to_string(Get32(p));
        case kFieldF32: return Fmt(GetF(p));
        case kFieldVec3: return Fmt(GetF(p)) + "," + Fmt(GetF(p + 4)) + "," + Fmt(GetF(p + 8));
        case kFieldModel: {
            // The bytes 41 00 42 and five zeros give n = 3 and the text "A%00B". A name of zeros
            // alone leaves nothing after the slash, which WriteField takes back as eight zeros.
            size_t n = 8;  // every byte up to the last that is not zero, zeros inside kept
            while (n > 0 && p[4 + n - 1] == 0) n--;
            snprintf(b, sizeof b, "0x%08X/", Get32(p));
            return b + EscapeName(p + 4, n);
        }
        case kFieldHash:
            // The prefix matters: without it WriteField would take the digits for a name and hash
            // them.
            snprintf(b, sizeof b, "0x%08X", Get32(p));
            return b;
        case kFieldData: {
            std::string s;
            for (int i = 0; i < f.bytes; i++) {
                snprintf(b, sizeof b, "%02x", p[i]);
                s += b;
            }
            return s;
        }
    }
    return "";
}

}  // namespace

// The comparison is exact, so keywords are case-sensitive. Null tells the caller that the text
// names no known record.
const LevelRecordFormat* FindLevelRecord(const std::string& keyword) {
    for (const LevelRecordFormat& r : kLevelRecords)
        if (keyword == r.keyword) return &r;
    return nullptr;
}

// Lists a record's whole payload in file order, without the tag. Where the record has a kind word,
// that is the first field and decides the rest, so the kind must be known before the call. A tag
// without a format gives an empty list.
std::vector<LevelField> LevelRecordFields(int16_t tag, int16_t kind) {
    const LevelRecordFormat* format = FindLevelRecordFormat(tag);
    if (!format) return {};
    std::vector<LevelField> rest;
    switch (format->kindWord) {
        case kKindNone:
            // Named fields are preferred; a fixed payload without a row becomes one data field,
            // and a record without payload has no fields.
            if (const Row* row = RowOf(tag)) return row->fields;
            if (format->bytes > 0) return {Raw((uint8_t)format->bytes)};
            return {};
        // Conditions and actions store their codes with a base added, and the field functions
        // count from zero. Instructions and cameo steps below pass their word on as it is.
        case kKindCondition: rest = ConditionFields(kind - kConditionCodeBase); break;
        case kKindAction: rest = ActionFields(kind - kActionCodeBase); break;
        case kKindInstruction: rest = InstructionFields(kind); break;
        case kKindCameoStep: rest = CameoStepFields(kind); break;
    }
    // Putting the kind word in the list lets the reader and the writer treat it as an ordinary
    // field.
    std::vector<LevelField> f = {F(KindFieldName(format->kindWord), kFieldI16)};
    f.insert(f.end(), rest.begin(), rest.end());
    return f;
}

// The size of a field in the file. It must equal what WriteField appends for the same type, since
// omitted fields are filled with this many zeros and the binary reader steps on by it.
uint32_t LevelFieldBytes(const LevelField& f) {
    switch (f.type) {
        case kFieldU8: return 1;
        case kFieldI16: case kFieldU16: return 2;
        case kFieldU32: case kFieldF32: case kFieldHash: return 4;
        case kFieldVec3: case kFieldModel: return 12;
        case kFieldData: return f.bytes;
    }
    return 0;
}

// Starts the image with the header word and the name with its closing zero; records follow
// directly. The name ends at its first zero byte.
LevelWriter::LevelWriter(const char* name, uint32_t header) {
    U32(header);
    for (const char* c = name; *c; c++) U8((uint8_t)*c);
    U8(0);
}

void LevelWriter::Tag(int16_t tag) { I16(tag); }
// Low byte first. U32 is built on this in the same way, so 0x12345678 goes out as 78 56 34 12 on
// any host.
void LevelWriter::U16(uint16_t v) {
    U8((uint8_t)v);
    U8((uint8_t)(v >> 8));
}
void LevelWriter::U32(uint32_t v) {
    U16((uint16_t)v);
    U16((uint16_t)(v >> 16));
}
void LevelWriter::F32(float v) {
    uint32_t u;
    // Writes the float's own bits, so the value is not rounded.
    memcpy(&u, &v, 4);
    U32(u);
}
void LevelWriter::Vec3(float x, float y, float z) {
    F32(x);
    F32(y);
    F32(z);
}
// The hash covers the whole file name, but just the first eight bytes are stored. A name of eight
// or more fills the space and leaves no closing zero.
void LevelWriter::Model(const char* file) {
    U32(NameHash(file));
    size_t n = strlen(file);
    for (size_t i = 0; i < 8; i++) U8(i < n ? (uint8_t)file[i] : 0);
}

// Writes a record with its kind set and all other fields zero. The kind has to be real even so,
// because it decides how many bytes follow.
void WriteZeroRecord(LevelWriter* w, int16_t tag, int16_t kind) {
    w->Tag(tag);
    std::vector<LevelField> fields = LevelRecordFields(tag, kind);
    for (size_t i = 0; i < fields.size(); i++) {
        // The first field of a tag with a kind is the kind word itself; zeros there would describe
        // a different record.
        if (i == 0 && LevelTagHasKind(tag))
            w->I16(kind);
        else
            w->Zeros(LevelFieldBytes(fields[i]));
    }
}

// Works line by line and checks as it goes. out is assigned at the very end, so after a failure
// the caller's image is as it was, and error names the line.
bool LevelTextToBinary(const std::string& text, std::vector<uint8_t>* out, std::string* error) {
    std::stringstream lines(text);
    std::string line;
    int number = 0;
    // Null until the LEVEL line has been read, so the pointer also tells whether that line was
    // seen.
    LevelWriter* w = nullptr;
    LevelWriter holder("");
    bool ended = false;
    auto fail = [&](const std::string& why) {
        *error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(lines, line)) {
        number++;
        // Cuts the line at the first # wherever it stands, even inside a value; names therefore
        // carry it as %23.
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::stringstream words(line);
        std::string keyword;
        // Skips lines that are blank or held just a comment. Reading by words also swallows the
        // carriage return of a Windows line ending.
        if (!(words >> keyword)) continue;
        std::map<std::string, std::string> values;
        std::string word;
        while (words >> word) {
            // An empty name before the sign is refused here; an empty value passes and is left to
            // the field's own parser.
            size_t eq = word.find('=');
            if (eq == std::string::npos || eq == 0) return fail("field without a value: " + word);
            // emplace does not overwrite, so a repeated field is reported and not quietly
            // replaced.
            if (!values.emplace(word.substr(0, eq), word.substr(eq + 1)).second) return fail("field twice: " + word);
        }
        // Comes after the blank-line test, so comments and empty lines may still follow END.
        if (ended) return fail("record after END");
        if (keyword == "LEVEL") {
            if (w) return fail("LEVEL twice");
            long long header = 0;
            // The header is optional and stays 0 when left out.
            if (values.count("header") && !ParseInt(values["header"], 0, 4294967295LL, &header)) return fail("bad header");
            std::string name;
            // An escaped zero inside the name would end it early in the binary, and what follows
            // would be read as records.
            if (values.count("name") && (!UnescapeName(values["name"], &name) || name.find('\0') != std::string::npos))
                return fail("bad name");
            holder = LevelWriter(name.c_str(), (uint32_t)header);
            w = &holder;
            continue;
        }
        if (!w) return fail("the file starts with LEVEL");
        // Writes a bare tag with no payload. This is the line LevelBinaryToText prints for a tag
        // that has no format, so such tags survive the way back.
        if (keyword == "TAG") {
            long long tag = 0;
            if (!values.count("tag") || !ParseInt(values["tag"], -32768, 32767, &tag)) return fail("TAG needs tag=");
            w->Tag((int16_t)tag);
            continue;
        }
        const LevelRecordFormat* def = FindLevelRecord(keyword);
        if (!def) return fail("unknown record " + keyword);
        int16_t kind = 0;
        if (def->kindWord != kKindNone) {
            const char* kindName = KindFieldName(def->kindWord);
            long long k = 0;
            // The kind is read ahead because the field list depends on it. It stays in values, so
            // the loop below writes it as the first field like any other.
            if (!values.count(kindName) || !ParseInt(values[kindName], -32768, 32767, &k))
                return fail(keyword + " needs " + kindName + "=");
            kind = (int16_t)k;
        }
        w->Tag(def->tag);
        std::vector<LevelField> fields = LevelRecordFields(def->tag, kind);
        // Goes by the format's order, so the fields on a line may stand in any order.
        for (const LevelField& f : fields) {
            auto it = values.find(f.name);
            std::string v = it == values.end() ? "" : it->second;
            if (it == values.end()) {
                // Fields left out are zero.
                w->Zeros(LevelFieldBytes(f));
                continue;
            }
            if (!WriteField(w, f, v)) return fail("bad value for " + std::string(f.name) + ": " + v);
            // Used values are removed, so whatever remains after the loop is a name this record
            // does not have.
            values.erase(it);
        }
        // Catches misspelt names, which would otherwise leave the intended field at zero
        // unnoticed.
        if (!values.empty()) return fail(keyword + " has no field " + values.begin()->first);
        if (def->tag == kTagEnd) ended = true;
    }
    if (!w) return fail("no LEVEL line");
    if (!ended) return fail("no END line");
    *out = w->bytes;
    return true;
}

// Walks the image from front to back and prints one line per record. out is assigned once END is
// reached, so a cut file leaves it untouched.
bool LevelBinaryToText(const std::vector<uint8_t>& image, std::string* out, std::string* error) {
    // The smallest start is the header and the zero that ends an empty name; this also keeps the
    // length for memchr below from wrapping.
    if (image.size() < kLevelHeaderBytes + 1) {
        *error = "too short for a level file";
        return false;
    }
    const uint8_t* p = image.data();
    const uint8_t* end = p + image.size();
    const uint8_t* name = p + kLevelHeaderBytes;
    // The search stops at the end of the image, so a name without a closing zero is an error and
    // not a read past the data.
    const uint8_t* nul = static_cast<const uint8_t*>(memchr(name, 0, image.size() - kLevelHeaderBytes));
    if (!nul) {
        *error = "the level's name has no end";
        return false;
    }
    std::string text = "LEVEL name=" + EscapeName(name, (size_t)(nul - name)) +
                       " header=" + std::to_string(Get32(p)) + "\n";
    // The loop has no step of its own: at moves on by the bytes read, and the way out is END or an
    // error. Bytes after END do not reach the text.
    for (const uint8_t* at = nul + 1;;) {
        if (end - at < 2) {
            *error = "ends without END at byte " + std::to_string(at - p);
            return false;
        }
        int16_t tag = (int16_t)Get16(at);
        // Kept from before the tag, so an error points to where the record begins.
        size_t offset = (size_t)(at - p);
        at += 2;
        const LevelRecordFormat* row = FindLevelRecordFormat(tag);
        if (!row) {
            // With no known length to skip, reading goes on right after the tag, and the next two
            // bytes are taken as a tag of their own.
            text += "TAG tag=" + std::to_string(tag) + "\n";
            continue;
        }
        int16_t kind = 0;
        if (row->kindWord != kKindNone) {
            if (end - at < kKindWordBytes) {
                *error = "cut inside " + std::string(row->keyword) + " at byte " + std::to_string(offset);
                return false;
            }
            // Looked at without moving on, because the field list begins with the kind word and
            // the loop below reads and prints it.
            kind = (int16_t)Get16(at);
        }
        std::vector<LevelField> fields = LevelRecordFields(tag, kind);
        std::string line = row->keyword;
        for (const LevelField& f : fields) {
            uint32_t n = LevelFieldBytes(f);
            // Tested before FieldText, which reads the field's bytes without a check of its own.
            if ((size_t)(end - at) < n) {
                *error = "cut inside " + std::string(row->keyword) + " at byte " + std::to_string(offset);
                return false;
            }
            line += " " + std::string(f.name) + "=" + FieldText(f, at);
            at += n;
        }
        text += line + "\n";
        // Tested after the line is added, so the text gets the END line that LevelTextToBinary
        // insists on.
        if (tag == kTagEnd) break;
    }
    *out = text;
    return true;
}
