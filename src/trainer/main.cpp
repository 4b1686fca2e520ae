/*
 * Hands the command line to RunOporplan and returns its exit code.
 */
#include "trainer/mainseq.h"

int main(int argc, char** argv) { return RunOporplan(argc, argv); }
