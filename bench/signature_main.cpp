// The search signature on its own, for the tests: the same command as
// falcon_match signature, without the match program's other modes.
#include "bench/search_signature.h"

int main(int argc, char **argv) { return run_signature(argc, argv); }
