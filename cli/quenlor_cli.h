#pragma once

#include <string>
#include <vector>

// The whole command: arguments (without the program name) to exit status;
// messages go to standard error. 0 done, 1 bad data, 2 usage error.
int RunQuenlor(const std::vector<std::string>& args);
