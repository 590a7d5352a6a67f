#pragma once

#include <cstdio>
#include <string>

// A file argument as the whole run sees it, named once: the path as given,
// how messages name it ("input 'in.y4m'", "standard output"), and its stream
// once it is open.
struct NamedStream {
  std::FILE* file;
  std::string name;
  std::string path;
  // A file flushed to the disk at the end: the disk is asked to take each
  // frame as it is written, so that the final flush finds little left.
  bool write_back = false;

  bool standard() const { return path == "-"; }  // standard input or output
};

// The argument in its role ("input" or "output"), not open yet: the name is
// the role and the path quoted, escaped as text ("output 'a.y4m'"), or the
// standard stream's ("standard output") for "-".
NamedStream NamedArgument(const std::string& path, const std::string& role);
