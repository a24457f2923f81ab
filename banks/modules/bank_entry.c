/* The entry every bank module exports: the address of its table, and nothing else. */
#include "banks/bankformat.h"

extern const struct BankEntry gBankTable[];

BANK_EXPORT const struct BankEntry* GetbankAddress(void) { return gBankTable; }
