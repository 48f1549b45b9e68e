#pragma once

#include <cstdint>

#include "fyrne/StringId.h"

namespace fyrne {

// Keys of the application metadata in the type database's root group (TypeDb::mutableMetaData):
// texts the application sets when its module is bound. The maker and the application name also name
// the per-user settings folder "<creator>/<name>".
inline constexpr std::uint32_t kAppCreatorString = 0x8519853bu;
inline constexpr std::uint32_t kAppNameString = 0x7a9dbfe2u;
// The version text, the reverse-domain identifier, the legal notice and the maker's web address.
inline constexpr std::uint32_t kAppVersionString = 0x73faacd3u;
inline constexpr std::uint32_t kAppBundleString = 0x41ebda21u;
inline constexpr std::uint32_t kAppCopyrightString = 0xf009a6d2u;
inline constexpr std::uint32_t kAppUrlString = 0xedff72fau;

}  // namespace fyrne
