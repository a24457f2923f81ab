#pragma once

const char* LoadFonts();
