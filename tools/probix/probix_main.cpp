/* probix: the factory test console (probix.h). */
#include "probix.h"

int main(int argc, char **argv) { return ProbixMain(argc, argv); }
