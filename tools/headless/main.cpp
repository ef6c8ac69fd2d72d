// build/bin/headless: runs a program on the virtual platform.
#include "console/platform/linked_programs.h"
#include "tools/headless/runner.h"

int main(int argc, char** argv) { return headless::run(argc, argv, con::linked_programs()); }
