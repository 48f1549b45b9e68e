/*
 * Forwards the process's arguments to runProgram, whose result becomes the exit code.
 */
#include "main/Program.h"

int main(int argc, char** argv) { return qeth::program::runProgram(argc, argv); }
