#pragma once

namespace fyrne {

// The binary encodings of Serializer::encodeBinary and decodeBinary, by their index. The
// indexes are stored by callers, so they never change.
struct BinaryFormat {
  enum Value : int {
    kBson = 0,         // the document must be an object
    kBjData = 1,       // draft 2, without size or type optimisation
    kCbor = 2,         // tags refused when reading
    kMessagePack = 3,
    kUbjson = 4,       // without size or type optimisation
  };
};

}  // namespace fyrne
