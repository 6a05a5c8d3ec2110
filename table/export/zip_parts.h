#pragma once
// Office packages (.xlsx, .odt) are zip archives of named parts. These read one from
// memory and build one in memory, so that a file is only ever written through the
// program's atomic save.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct zip;

namespace table {

struct ZipPart {
  ZipPart() = default;
  ZipPart(std::string n, std::string d, bool s = false) : name(std::move(n)), data(std::move(d)), stored(s) {}
  std::string name;
  std::string data;
  bool stored = false;  // kept uncompressed (an ODF mimetype must be)
  // When set, the data comes in pieces while the archive is packed, instead of from
  // `data`: each call appends the next piece to its argument, false once all is out.
  // Long work the user stops (platform::ProgressCancelled) fails the packing there.
  std::function<bool(std::string&)> pieces;
  // When set, the part is entry `index` of this open archive, copied compressed as it
  // stands there (its method kept; nothing is unpacked or packed again).
  struct zip* from = nullptr;
  unsigned long long index = 0;
};

// The parts of an archive in their order; nullopt with a Chinese reason when the bytes
// are not a zip archive we can read. A part larger than `maxPart` is refused too.
std::optional<std::vector<ZipPart>> ReadZip(const std::string& bytes, std::string* error,
                                            std::size_t maxPart = std::size_t(256) << 20);

// The archive of `parts` in their order.
std::optional<std::string> MakeZip(const std::vector<ZipPart>& parts, std::string* error);

}  // namespace table
