#pragma once

#include <cstdint>

namespace fyrne {

// Keys of the application metadata in the type database's root group (TypeDb::mutableMetaData):
// texts the application sets when its module is bound. The maker and the application name also name
// the per-user settings folder "<creator>/<name>".
inline constexpr std::uint32_t kAppCreatorString = 0x8519853bu;
inline constexpr std::uint32_t kAppNameString = 0x7a9dbfe2u;

}  // namespace fyrne
