/*
 * Hands the arguments, without the program's name, to RunQuenlor and returns its result.
 */
#include <string>
#include <vector>

#include "cli/quenlor_cli.h"

int main(int argc, char** argv) { return RunQuenlor(std::vector<std::string>(argv + 1, argv + argc)); }
