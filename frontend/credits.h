// The credits list: headings and names, in the order they are shown.
#pragma once

// A heading row has an empty name, a name row an empty heading, a blank row both empty.
struct CreditRow {
    const char* name;
    const char* heading;
};
constexpr int kCreditRows = 192;
// The rows, then the end row, whose heading begins with three blanks.
extern const CreditRow gCredits[kCreditRows + 1];
inline bool IsCreditEnd(const CreditRow* row) {
    return row->heading[0] == ' ' && row->heading[1] == ' ' && row->heading[2] == ' ';
}
