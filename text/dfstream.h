// DFStream: an output text stream whose characters land in a character grid, one row at a
// time, wrapped to fit a box.
//
// (The class is completed with the text-fitting layer; the object model only needs to know
// that a DFStream is a text stream.)
#pragma once
#include <ostream>

class DFStream : public std::ostream {
 public:
  explicit DFStream(std::streambuf* buffer) : std::ostream(buffer) {}
};
