#pragma once

#include <cstdio>
#include <string>

// An open stream and how messages name it: "'in.y4m'" or "standard input".
struct NamedStream {
  std::FILE* file;
  std::string name;
};
