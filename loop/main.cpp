// The brisko executable: the game's entry point and nothing else.
#include "loop/startup.h"

int main(int argc, char** argv) { return BriskoMain(argc, argv); }
