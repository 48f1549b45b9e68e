// The main of the benchmark programs that have none of their own.
#include "RunBenchmarks.h"

int main(int argc, char** argv) { return fyrne::bench::runBenchmarks(argc, argv); }
