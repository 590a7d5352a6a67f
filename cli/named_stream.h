#pragma once

#include <cstdio>
#include <string>

// An open stream and how messages name it: "'in.y4m'" or "standard input".
struct NamedStream {
  std::FILE* file;
  std::string name;
  // A file flushed to the disk at the end: the disk is asked to take each
  // frame as it is written, so that the final flush finds little left.
  bool write_back = false;
};
