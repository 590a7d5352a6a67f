#pragma once

#include <stdexcept>
#include <string>

// A problem with the input or output, reported as one line and exit status 1.
class DataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An input that ends inside a frame: the frames before it are whole, and
// --keep-partial keeps them.
class TruncatedInput : public DataError {
 public:
  using DataError::DataError;
};
